/*
 * TDM1 opens the question-bank connection once it is built and keeps the statistics written at
 * each saved answer: today's row of tab_rz, the chapter counters of tab_kmmc, and the law
 * counters, which are raised by update statements. A failed connection throws nothing out of the
 * constructor; ConnectOk and ConnectError record it for the caller to check. AddStudyTime writes
 * inside one transaction, and on failure it rolls back and calls ForgetUnsavedFigures so the open
 * tables show the stored figures again. The destructor clears the DM1 global only when DM1 points
 * at the module being destroyed.
 */
#include "dm.h"

#include "bankhome.h"
#include "common.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/system/clock.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>

TDM1* DM1 = nullptr;

TDM1::TDM1(const QString& programFolder, QObject* parent) : QObject(parent), programFolder_(programFolder)
{
    Cn1Table_kmmc.setTableName(QStringLiteral("tab_kmmc"));
    Cn1Table_kmmc.setIndexFieldNames(QStringLiteral("bh"));
    Cn1Table_tx.setTableName(QStringLiteral("tab_tx1"));
    Cn1Table_tx.setIndexFieldNames(QStringLiteral("A1"));
    Cn1Table_rz.setTableName(QStringLiteral("tab_rz"));
    Cn1Table_cj.setTableName(QStringLiteral("tab_cj"));
    Cn1Table_fgmc.setTableName(QStringLiteral("tab_fgmc"));
    Cn1Table_plan.setTableName(QStringLiteral("tab_plan"));
    connect(&Cn1DS_kmmc, &db::DataSource::dataChange, this, &TDM1::Cn1DS_kmmcDataChange);
    // Runs last, once the tables are named and the chapter handler is connected.
    DataModuleCreate();
}

TDM1::~TDM1()
{
    if (DM1 == this) DM1 = nullptr;
}

void TDM1::DataModuleCreate()
{
    try {
        // An empty folder falls back to the executable's folder, and the separators are
        // normalised, so "C:\app" ends up as "C:/app/".
        QString folder = programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
        folder = QDir::fromNativeSeparators(folder);
        if (!folder.endsWith(u'/')) folder += u'/';
        AppPath = folder;
        // Pictures, tunes and pages stay in the program folder; the bank may live elsewhere.
        const QString cs =
            schema::connectionString(LocateBank(AppPath).bank, QString::fromLatin1(schema::BankPassword));
        // An open connection is closed first, so DataModuleCreate can be called again to
        // reconnect.
        if (ADOCn1.isOpen()) ADOCn1.close();
        ADOCn1.open(cs);
        ConnectOk = true;
        ConnectError.clear();
    } catch (const std::exception& e) {
        ConnectOk = false;
        ConnectError = QString::fromUtf8(e.what());
    }
}

void TDM1::Cn1DS_kmmcDataChange()
{
    // Cleared first, so a closed or empty table, or a failed read, leaves the title empty instead
    // of showing the previous chapter's.
    CurrentChapterTitle.clear();
    try {
        if (Cn1Table_kmmc.isOpen() && !Cn1Table_kmmc.isEmpty())
            CurrentChapterTitle = Cn1Table_kmmc.text(QStringLiteral("C1_1"));
    } catch (const std::exception&) {
        // The handler never fails visibly.
    }
}

void TDM1::LogAnswer(int firstToday, int wrong, int previousWrong)
{
    Cn1Table_rz.openIfClosed();
    const QDate today = platform::today();
    // A new day's row counts this answer alone: A2 and B1 start at 1, and A3 and B2 start at 1
    // only when wrong is 2. firstToday and previousWrong play no part here.
    if (!Cn1Table_rz.locate(QStringLiteral("A1"), today)) {
        Cn1Table_rz.append();
        Cn1Table_rz.setValue(QStringLiteral("A1"), today);
        Cn1Table_rz.setValue(QStringLiteral("A2"), 1);
        Cn1Table_rz.setValue(QStringLiteral("B1"), 1);
        if (wrong == 2) {
            Cn1Table_rz.setValue(QStringLiteral("A3"), 1);
            Cn1Table_rz.setValue(QStringLiteral("B2"), 1);
        }
        Cn1Table_rz.post();
        return;
    }
    auto add = [this](const char* field, int delta) {
        const QString f = QString::fromLatin1(field);
        Cn1Table_rz.setValue(f, Cn1Table_rz.integer(f) + delta);
    };
    Cn1Table_rz.edit();
    add("A2", 1);
    if (wrong == 2) add("A3", 1);
    // A first answer today adds to B1, and to B2 when it is wrong. A repeat moves B2 with the
    // change of verdict, e.g. previousWrong 2 and wrong 1 takes one off, so B2 tracks the latest
    // verdicts.
    if (firstToday == 2) {
        add("B1", 1);
        if (wrong == 2) add("B2", 1);
    } else {
        if (previousWrong == 1 && wrong == 2) add("B2", 1);
        if (previousWrong == 2 && wrong == 1) add("B2", -1);
    }
    Cn1Table_rz.post();
}

void TDM1::CountChapterAnswer(const QString& chapterCode, int firstEver, int wrong)
{
    Cn1Table_kmmc.openIfClosed();
    // Walks the prefixes from the full code down to one character, so "0102" raises rows "0102",
    // "010", "01" and "0" wherever they exist. Missing prefixes are skipped, and an empty code
    // touches nothing.
    for (qsizetype len = chapterCode.size(); len >= 1; --len) {
        if (!Cn1Table_kmmc.locate(QStringLiteral("C1"), chapterCode.left(len))) continue;
        Cn1Table_kmmc.edit();
        if (firstEver == 2)
            Cn1Table_kmmc.setValue(QStringLiteral("C4"), Cn1Table_kmmc.integer(QStringLiteral("C4")) + 1);
        Cn1Table_kmmc.setValue(QStringLiteral("D1"), Cn1Table_kmmc.integer(QStringLiteral("D1")) + 1);
        if (wrong == 2)
            Cn1Table_kmmc.setValue(QStringLiteral("D2"), Cn1Table_kmmc.integer(QStringLiteral("D2")) + 1);
        Cn1Table_kmmc.post();
    }
}

namespace {
QString percentText(qint64 total, qint64 wrong)
{
    // A total of zero or less gives "0" and avoids the division. Otherwise the right share is
    // given to two decimals, e.g. 8 answers with 2 wrong gives "75.00".
    if (total <= 0) return QStringLiteral("0");
    return QString::number(double(total - wrong) / double(total) * 100.0, 'f', 2);
}
} // namespace

void TDM1::AddStudyTime(const QString& elapsed)
{
    // The day's time and every chapter's overall score land together: one durable write, not
    // one per row.
    db::Transaction adding(ADOCn1);
    try {
        Cn1Table_rz.openIfClosed();
        // Without a row for today, the day's figures are left alone, but the chapters below are
        // still refreshed.
        if (Cn1Table_rz.locate(QStringLiteral("A1"), platform::today())) {
            Cn1Table_rz.edit();
            Cn1Table_rz.setValue(QStringLiteral("A4"),
                                 percentText(Cn1Table_rz.integer(QStringLiteral("A2")),
                                             Cn1Table_rz.integer(QStringLiteral("A3"))));
            const int64_t total =
                TimeToSeconds(Cn1Table_rz.text(QStringLiteral("D1"))) + TimeToSeconds(elapsed);
            Cn1Table_rz.setValue(QStringLiteral("D1"), SecondsToTime(total));
            Cn1Table_rz.post();
        }
        Cn1Table_kmmc.openIfClosed();
        for (Cn1Table_kmmc.first(); !Cn1Table_kmmc.eof(); Cn1Table_kmmc.next()) {
            const QString c6 = percentText(Cn1Table_kmmc.integer(QStringLiteral("D1")),
                                           Cn1Table_kmmc.integer(QStringLiteral("D2")));
            // A row is posted only when C6 is null or differs, so chapters whose score is
            // unchanged cause no writes.
            if (Cn1Table_kmmc.isNull(QStringLiteral("C6")) ||
                Cn1Table_kmmc.text(QStringLiteral("C6")) != c6) {
                Cn1Table_kmmc.setValue(QStringLiteral("C6"), c6);
                Cn1Table_kmmc.post();
            }
        }
        adding.commit();
    } catch (...) {
        // The rollback comes first; the pending edits are then cancelled and the tables requeried,
        // and the original error goes on to the caller.
        adding.rollback();
        ForgetUnsavedFigures();
        throw;
    }
}

void TDM1::CloseDatasets()
{
    for (db::Recordset* r : {&Cn1Query1, &Cn1Query_tm, &Cn1Query2, &cn1query_nr, &Cn1Query_exam, &Cn1Query3,
                             &ADOQ_kl, &ADO_0, &ADOQ_kmmc, &m_query, &m_queryDetail, &ADOQuery3, &Cn2Query1})
        r->close();
    for (db::Table* t :
         {&Cn1Table_kmmc, &Cn1Table_tx, &Cn1Table_rz, &Cn1Table_cj, &Cn1Table_fgmc, &Cn1Table_plan})
        t->close();
}

void TDM1::ForgetUnsavedFigures()
{
    // Only the three tables that the statistics write are reset. Closed ones are skipped, since
    // they read afresh when opened.
    for (db::Table* t : {&Cn1Table_rz, &Cn1Table_kmmc, &Cn1Table_fgmc}) {
        if (!t->isOpen()) continue;
        t->cancel();
        t->requery();
    }
}

void TDM1::CountLawAnswer(const QString& articleList, const QString& keyPointList, const QString& headingList,
                          int firstEver, int wrong)
{
    // Each column is raised in tab_rule for the listed articles and in tab_fgmc for both id lists.
    // The lists are appended to "in" verbatim, so each must already be a parenthesised list such
    // as CodeList builds.
    auto run = [this, &articleList, &keyPointList, &headingList](const QString& column) {
        ADOQuery3.execSql(QStringLiteral("update tab_rule set %1=%1+1 where ftid in ").arg(column) +
                          articleList);
        ADOQuery3.execSql(QStringLiteral("update tab_fgmc set %1=%1+1 where id in ").arg(column) +
                          keyPointList);
        ADOQuery3.execSql(QStringLiteral("update tab_fgmc set %1=%1+1 where id in ").arg(column) +
                          headingList);
    };
    // q2 counts every answer, q1 only first-ever answers (firstEver 2), and q4 only wrong ones
    // (wrong 2).
    run(QStringLiteral("q2"));
    if (firstEver == 2) run(QStringLiteral("q1"));
    if (wrong == 2) run(QStringLiteral("q4"));
}

QString TDM1::CodeList(const QStringList& codes)
{
    QStringList items;
    for (const QString& c : codes)
        items << db::quoted(c);
    // An empty list gives "()".
    return u'(' + items.join(u',') + u')';
}
