#include "bankupdate.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "schema.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace bankupdate {

namespace {

const QStringList MergedTables = {QStringLiteral("tab_kmmc"), QStringLiteral("tab_exer"),
                                  QStringLiteral("tab_answ"), QStringLiteral("tab_rule"),
                                  QStringLiteral("tab_fgmc")};
const QString LinkColumns = QStringLiteral("K3,K4,K5,K6,K7,K8,K9,K10,K11,K12");

// The chapter rows (with their ancestors) and the articles, key points and laws that the
// update's questions fall under.
struct Touched {
    QSet<QString> chapters;
    QSet<QString> articles;
    QSet<QString> lawRows; // key points (6 characters) and laws (2 characters)
};

QStringList linksOf(const db::Recordset& q)
{
    QStringList out;
    for (int k = 3; k <= 12; ++k) {
        const QString code = q.text(QStringLiteral("K%1").arg(k));
        if (!code.isEmpty() && !out.contains(code)) out << code;
    }
    return out;
}

Touched touchedBy(db::Connection& update)
{
    Touched t;
    db::Recordset q(update);
    q.open(QStringLiteral("select A10,") + LinkColumns + QStringLiteral(" from tab_answ"));
    for (q.first(); !q.eof(); q.next()) {
        const QString chapter = q.text(QStringLiteral("A10"));
        for (int n : {1, 2, 4, 6})
            if (chapter.size() >= n) t.chapters.insert(chapter.left(n));
        for (const QString& code : linksOf(q)) {
            t.articles.insert(code);
            t.lawRows.insert(code.left(6));
            t.lawRows.insert(code.left(2));
        }
    }
    return t;
}

// C3 of a chapter row is the number of questions whose chapter code starts with its code.
void recountChapters(db::Connection& bank, const QSet<QString>& chapters)
{
    QHash<QString, int> perChapter;
    db::Recordset q(bank);
    q.open(QStringLiteral("select A10, count(*) as n from tab_answ group by A10"));
    for (q.first(); !q.eof(); q.next())
        perChapter.insert(q.text(QStringLiteral("A10")), int(q.integer(QStringLiteral("n"))));
    for (const QString& code : chapters) {
        int n = 0;
        for (auto it = perChapter.cbegin(); it != perChapter.cend(); ++it)
            if (it.key().startsWith(code, Qt::CaseInsensitive)) n += it.value();
        bank.execute(QStringLiteral("update tab_kmmc set C3=:n where C1=:c"),
                     {{QStringLiteral("n"), n}, {QStringLiteral("c"), code}});
    }
}

// q counts each question once per article, key point and law it links (K3 to K12).
void recountArticles(db::Connection& bank, const Touched& t)
{
    QHash<QString, int> perArticle, perLawRow;
    db::Recordset q(bank);
    q.open(QStringLiteral("select ") + LinkColumns + QStringLiteral(" from tab_answ"));
    for (q.first(); !q.eof(); q.next()) {
        QSet<QString> rows;
        for (const QString& code : linksOf(q)) {
            if (t.articles.contains(code)) perArticle[code] += 1;
            rows.insert(code.left(6));
            rows.insert(code.left(2));
        }
        for (const QString& r : std::as_const(rows))
            if (t.lawRows.contains(r)) perLawRow[r] += 1;
    }
    for (const QString& code : t.articles)
        bank.execute(QStringLiteral("update tab_rule set q=:n where ftid=:p"),
                     {{QStringLiteral("n"), perArticle.value(code)}, {QStringLiteral("p"), code}});
    for (const QString& id : t.lawRows)
        bank.execute(QStringLiteral("update tab_fgmc set q=:n where id=:p"),
                     {{QStringLiteral("n"), perLawRow.value(id)}, {QStringLiteral("p"), id}});
}

} // namespace

UpdateId OpenUpdate(db::Connection& cn, const QString& path)
{
    try {
        if (cn.isOpen()) cn.close();
        cn.open(schema::connectionString(path, QString()));
        db::Recordset sj(cn);
        sj.open(QStringLiteral("select * from tab_sj"));
        return {sj.text(QStringLiteral("sjbs")), sj.text(QStringLiteral("cpbs"))};
    } catch (...) {
        cn.close();
        throw;
    }
}

Verdict Check(db::Connection& bank, const UpdateId& id)
{
    if (bank.scalar(QStringLiteral("select count(*) from tab_sj where cpbs=:cpbs"),
                    {{QStringLiteral("cpbs"), id.cpbs}})
            .toInt() == 0)
        return Verdict::OtherProduct;
    if (bank.scalar(QStringLiteral("select count(*) from tab_sj where sjbs=:sjbs"),
                    {{QStringLiteral("sjbs"), id.sjbs}})
            .toInt() > 0)
        return Verdict::AlreadyApplied;
    return Verdict::Ready;
}

void Merge(db::Connection& bank, db::Connection& update, const QString& path, const UpdateId& id)
{
    const Touched touched = touchedBy(update);
    db::Transaction merging(bank);
    for (const QString& table : MergedTables)
        bank.execute(QStringLiteral("insert into ") + table + QStringLiteral(" select * from ") + table +
                     QStringLiteral(" in ") + db::quoted(path));
    bank.execute(QStringLiteral("insert into tab_sj(sjbs,cpbs) values(:sjbs,:cpbs)"),
                 {{QStringLiteral("sjbs"), id.sjbs}, {QStringLiteral("cpbs"), id.cpbs}});
    // The figures of existing rows that new questions fall under agree with the questions.
    recountChapters(bank, touched.chapters);
    recountArticles(bank, touched);
    merging.commit();
}

} // namespace bankupdate
