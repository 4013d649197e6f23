/*
 * Recounts the question totals that the chapter catalogue (C3) and the law catalogues (q) store,
 * scanning tab_answ only for the codes a caller names. LinkedArticles reads a question's article
 * columns, both here and for the update merge.
 */
#include "bankfigures.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QHash>

QStringList LinkedArticles(const db::Recordset& row)
{
    QStringList out;
    // Reads K3 to K12 in order; a repeated article is dropped, so one question counts once per
    // article.
    for (int k = 3; k <= 12; ++k) {
        const QString code = row.text(QStringLiteral("K%1").arg(k));
        if (!code.isEmpty() && !out.contains(code)) out << code;
    }
    return out;
}

void RecountChapterRows(db::Connection& bank, const QSet<QString>& chapterCodes)
{
    QHash<QString, int> perChapter;
    db::Recordset q(bank);
    // Runs one grouped query, then sums by prefix in memory: chapter 01 adds the counts of A10
    // values 0101 and 0102. A named chapter with no questions is set to 0.
    q.open(QStringLiteral("select A10, count(*) as n from tab_answ group by A10"));
    for (q.first(); !q.eof(); q.next())
        perChapter.insert(q.text(QStringLiteral("A10")), int(q.integer(QStringLiteral("n"))));
    for (const QString& code : chapterCodes) {
        int n = 0;
        for (auto it = perChapter.cbegin(); it != perChapter.cend(); ++it)
            if (it.key().startsWith(code, Qt::CaseInsensitive)) n += it.value();
        bank.execute(QStringLiteral("update tab_kmmc set C3=:n where C1=:c"),
                     {{QStringLiteral("n"), n}, {QStringLiteral("c"), code}});
    }
}

void RecountLawRows(db::Connection& bank, const QStringList& articleCodes)
{
    QSet<QString> articles, lawRows; // law rows: key points (6 characters) and laws (2)
    for (const QString& code : articleCodes) {
        if (code.isEmpty()) continue;
        articles.insert(code);
        lawRows.insert(code.left(6));
        lawRows.insert(code.left(2));
    }
    if (articles.isEmpty()) return;
    QHash<QString, int> perArticle, perLawRow;
    db::Recordset q(bank);
    q.open(QStringLiteral("select K3,K4,K5,K6,K7,K8,K9,K10,K11,K12 from tab_answ"));
    for (q.first(); !q.eof(); q.next()) {
        // A set, so a question linking two articles of one law adds 1 to that law, not 2.
        QSet<QString> rows;
        for (const QString& code : LinkedArticles(q)) {
            if (articles.contains(code)) perArticle[code] += 1;
            rows.insert(code.left(6));
            rows.insert(code.left(2));
        }
        for (const QString& r : std::as_const(rows))
            if (lawRows.contains(r)) perLawRow[r] += 1;
    }
    // A code that no question links gets 0 from value(), which resets its stored count.
    for (const QString& code : std::as_const(articles))
        bank.execute(QStringLiteral("update tab_rule set q=:n where ftid=:p"),
                     {{QStringLiteral("n"), perArticle.value(code)}, {QStringLiteral("p"), code}});
    for (const QString& id : std::as_const(lawRows))
        bank.execute(QStringLiteral("update tab_fgmc set q=:n where id=:p"),
                     {{QStringLiteral("n"), perLawRow.value(id)}, {QStringLiteral("p"), id}});
}
