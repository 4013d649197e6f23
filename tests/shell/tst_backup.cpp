// Backups of the question bank: one on the first start of each day, pruning to 7 days and 4
// weeks, restoring one from the settings, and a damaged bank offered its newest backup.
#include "platform/db/connection.h"
#include "shell/backup.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/schema.h"
#include "shell/startup.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class TestBackup : public QObject {
    Q_OBJECT

    static int planAmount(const QString& bankPath)
    {
        db::Connection cn;
        cn.openFile(bankPath, QString::fromLatin1(schema::BankPassword));
        return cn.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt();
    }
    static QStringList backupNames()
    {
        QStringList names;
        for (const BankBackup& b : ListBackups())
            names << QFileInfo(b.path).fileName();
        return names;
    }

private slots:
    void init() { ResetGlobals(); }
    void cleanup() { StopProgram(); }

    void onceOnTheFirstStartOfADay()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(backupNames(), QStringList{QStringLiteral("QB51846-20261211-080000.mdb")});
        StopProgram();
        clock.advance(3600 * 1000);
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(ListBackups().size(), 1); // the same day: no second one
        StopProgram();
        clock.set(QDateTime(QDate(2026, 12, 12), QTime(7, 30)));
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(ListBackups().size(), 2);
        QCOMPARE(QFileInfo(ListBackups().first().path).fileName(),
                 QStringLiteral("QB51846-20261212-073000.mdb"));
        // A backup is a whole bank that opens with the bank's password, readable by its owner only.
        QCOMPARE(planAmount(ListBackups().first().path), 100);
        const QFileDevice::Permissions mode = QFile::permissions(ListBackups().first().path);
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QVERIFY(dialogs.messages().empty());
    }

    // Newest of each of the 7 latest days, then newest of each of the 4 latest weeks before.
    void pruningKeepsSevenDaysAndFourWeeks()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 31), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        const QDir dir(BackupFolder());
        const QString made = ListBackups().first().path;
        // Two a day for 60 days before today.
        for (int d = 1; d <= 60; ++d)
            for (const char* time : {"-090000", "-210000"})
                QVERIFY(QFile::copy(
                    made, dir.filePath(QStringLiteral("QB51846-") +
                                       QDate(2026, 12, 31).addDays(-d).toString(QStringLiteral("yyyyMMdd")) +
                                       QLatin1String(time) + QStringLiteral(".mdb"))));
        // Twelve taken before updates, one a day at noon: the newest ten stay, whatever the
        // daily ones are.
        for (int d = 0; d < 12; ++d)
            QVERIFY(QFile::copy(
                made, dir.filePath(QStringLiteral("QB51846-sj-") +
                                   QDate(2026, 12, 31).addDays(-d * 3).toString(QStringLiteral("yyyyMMdd")) +
                                   QStringLiteral("-120000.mdb"))));
        PruneBackups();
        const QList<BankBackup> kept = ListBackups();
        QStringList days, updates;
        for (const BankBackup& b : kept)
            (b.kind == BackupKind::Daily ? days : updates) << b.taken.toString(QStringLiteral("MMdd-HH"));
        QCOMPARE(updates, (QStringList{"1231-12", "1228-12", "1225-12", "1222-12", "1219-12", "1216-12",
                                       "1213-12", "1210-12", "1207-12", "1204-12"}));
        // Today and the 6 days before (the evening backup of each), then the latest of the
        // 4 ISO weeks before Dec 25 (Sundays Dec 20, 13, 6 and Nov 29, evening).
        QCOMPARE(days, (QStringList{"1231-08", "1230-21", "1229-21", "1228-21", "1227-21", "1226-21",
                                    "1225-21", "1220-21", "1213-21", "1206-21", "1129-21"}));
    }

    // The learner restores yesterday's backup from the settings; what they had is backed up
    // first, and everything reads the restored bank.
    void restoringFromTheSettings()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        DM1->ADOCn1.execute(QStringLiteral("update tab_plan set PlanAmount = 77"));
        DM1->Cn1Table_plan.openIfClosed();
        clock.advance(60 * 1000);
        int listed = 0;
        dialogs.answerDialog([&](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("BackupList"));
            listed = list->count();
            list->setCurrentRow(0);
            d.findChild<QPushButton*>(QStringLiteral("BtnRestore"))->click();
            return d.result();
        });
        dialogs.answerMessage(QMessageBox::Ok);
        ChooseAndRestoreBackup(nullptr);
        QCOMPARE(listed, 1);
        QCOMPARE(dialogs.messages().size(), size_t(2));
        QVERIFY(dialogs.messages()[0].text.contains(QStringLiteral("的备份替换现在的题库")));
        QCOMPARE(dialogs.messages()[0].defaultButton, QMessageBox::Cancel); // Enter keeps the bank
        QCOMPARE(dialogs.messages()[1].text, QStringLiteral("题库已恢复。"));
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt(), 100);
        DM1->Cn1Table_plan.openIfClosed();
        DM1->Cn1Table_plan.first();
        QCOMPARE(int(DM1->Cn1Table_plan.integer(QStringLiteral("PlanAmount"))), 100);
        // The bank as it was before restoring is the newest backup now.
        QCOMPARE(ListBackups().size(), 2);
        QCOMPARE(planAmount(ListBackups().first().path), 77);
    }

    void cancellingRestoresNothing()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        DM1->ADOCn1.execute(QStringLiteral("update tab_plan set PlanAmount = 77"));
        dialogs.answerDialog([](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("BtnRestore"))->click();
            return d.result();
        });
        dialogs.answerMessage(QMessageBox::Cancel);
        ChooseAndRestoreBackup(nullptr);
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt(), 77);
        QCOMPARE(ListBackups().size(), 1);
    }

    // A bank damaged since yesterday: nothing is written to it, the learner is offered the
    // newest backup, and the damaged file is kept in the backup folder.
    void damagedBankIsOfferedTheNewestBackup()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        {
            ScriptedDialogs dialogs;
            QVERIFY(StartProgram(nullptr, bank.folder()));
            StopProgram();
        }
        {
            db::Connection cn; // fold the write-ahead log into the file before damaging it
            cn.openFile(bank.path(), QString::fromLatin1(schema::BankPassword));
            cn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QFile f(bank.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        QVERIFY(size > 8 * 4096);
        f.seek(size / 2 / 4096 * 4096);
        f.write(QByteArray(4096, '\x5a'));
        f.close();
        clock.set(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        ScriptedDialogs dialogs;
        dialogs.answerMessage(QMessageBox::Ok);
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(dialogs.messages().size(), size_t(1));
        QVERIFY(dialogs.messages()[0].text.startsWith(
            QStringLiteral("题库文件已损坏。要用 2026年12月11日 08:00:00")));
        QCOMPARE(DM1->ADOCn1.quickCheck(), QStringLiteral("ok"));
        QVERIFY(!QDir(BackupFolder()).entryList({QStringLiteral("damaged-*.mdb")}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
