// The question counts the bank keeps in its catalogues, recounted from the questions themselves,
// for changes that add or relink questions (a bank update, editing a question).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
class Recordset;
} // namespace db

// The article codes of the current row's K3..K12, blanks left out, each once.
QStringList LinkedArticles(const db::Recordset& row);

// C3 of each named chapter row: the questions whose chapter code starts with the row's code.
void RecountChapterRows(db::Connection& bank, const QSet<QString>& chapterCodes);

// q of each named article, of its key point (first 6 characters) and of its law (first 2): a
// question linking the article, or any article below the key point or law, in K3..K12 counts
// once. One pass over the questions, whatever the number of codes.
void RecountLawRows(db::Connection& bank, const QStringList& articleCodes);
