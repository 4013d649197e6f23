/*
 * Reads an update file's identity, decides whether it may be applied, and merges it into the bank.
 * Merge needs the update open on its own connection, as OpenUpdate leaves it. It reads from that
 * connection what the update touches, then copies the update's tables by path within one bank
 * transaction.
 */
#include "bankupdate.h"

#include "bankfigures.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "schema.h"

#include <QSet>
#include <QStringList>

namespace bankupdate {

namespace {

const QStringList MergedTables = {QStringLiteral("tab_kmmc"), QStringLiteral("tab_exer"),
                                  QStringLiteral("tab_answ"), QStringLiteral("tab_rule"),
                                  QStringLiteral("tab_fgmc")};
// The chapter rows (with their ancestors) and the articles that the update's questions fall under.
struct Touched {
    QSet<QString> chapters;
    QStringList articles;
};

Touched touchedBy(db::Connection& update)
{
    Touched t;
    db::Recordset q(update);
    q.open(QStringLiteral("select A10,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12 from tab_answ"));
    for (q.first(); !q.eof(); q.next()) {
        const QString chapter = q.text(QStringLiteral("A10"));
        // Ancestors are taken by prefix: chapter 010203 adds 0, 01, 0102 and 010203, while a
        // shorter code adds only the prefixes it can fill.
        for (int n : {1, 2, 4, 6})
            if (chapter.size() >= n) t.chapters.insert(chapter.left(n));
        t.articles << LinkedArticles(q);
    }
    return t;
}

} // namespace

UpdateId OpenUpdate(db::Connection& cn, const QString& path)
{
    try {
        // Any earlier file on cn is closed first; on any failure cn is closed again and the error
        // rethrown.
        if (cn.isOpen()) cn.close();
        cn.openReadOnly(schema::connectionString(path, QString()));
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
    // The product is checked first, so an update for another product reports OtherProduct even
    // when its sjbs is recorded.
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
    // These are gathered from the update's rows before the transaction starts, so only these rows
    // get recounted.
    const Touched touched = touchedBy(update);
    db::Transaction merging(bank);
    for (const QString& table : MergedTables)
        bank.execute(QStringLiteral("insert into ") + table + QStringLiteral(" select * from ") + table +
                     QStringLiteral(" in ") + db::quoted(path));
    bank.execute(QStringLiteral("insert into tab_sj(sjbs,cpbs) values(:sjbs,:cpbs)"),
                 {{QStringLiteral("sjbs"), id.sjbs}, {QStringLiteral("cpbs"), id.cpbs}});
    // The figures of existing rows that new questions fall under agree with the questions.
    RecountChapterRows(bank, touched.chapters);
    RecountLawRows(bank, touched.articles);
    // The commit comes after the recounts, so the new counts include the merged questions and roll
    // back with them.
    merging.commit();
}

} // namespace bankupdate
