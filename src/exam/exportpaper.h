// A marked paper as a word-processor document: the questions by section, a page break, then
// each question's answer, explanation and the law articles behind it.
#pragma once

#include <QString>

namespace db {
class Connection;
class Recordset;
} // namespace db
namespace docwriter {
class DocWriter;
}

// Types the paper into doc: its rows in their order (the recordset's own position is kept),
// texts, stems and articles read from bank, sections from the type table of the paper's kind.
// Throws on a failing query.
void WritePaperDocument(docwriter::DocWriter& doc, db::Connection& bank, const db::Recordset& paper,
                        const QString& paperName, int kind);

// The numeral of a section: "一、" to "五、", "--" beyond.
QString SectionNumeral(int section);

// Where the save dialog proposes to write a paper: the documents folder (the home folder
// when there is none), named after the paper.
QString DefaultExportPath(const QString& paperName);
