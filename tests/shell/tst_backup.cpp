// Backups of the question bank: one on the first start of each day, pruning to 7 days and 4
// weeks, restoring one from the settings, and a damaged bank offered its newest backup.
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "shell/backup.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/schema.h"
#include "shell/startup.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <QDir>
#include <QElapsedTimer>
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
    // Folds a bank's write-ahead log into the file, so that damage to the file is what it reads.
    static void foldLog(const QString& bankPath)
    {
        db::Connection cn;
        cn.openFile(bankPath, QString::fromLatin1(schema::BankPassword));
        cn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Overwrites the page in the middle of a file with junk; false when the file is too small.
    static bool overwriteMiddlePage(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite) || f.size() <= 8 * 4096) return false;
        return f.seek(f.size() / 2 / 4096 * 4096) && f.write(QByteArray(4096, '\x5a')) == 4096;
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
        foldLog(bank.path());
        QVERIFY(overwriteMiddlePage(bank.path()));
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

    // Files in the backup folder that are no whole backup: an empty file and a copy cut short are
    // neither listed nor taken for the day's backup (removed when they are leftovers of a copy).
    void emptyOrCutShortFilesAreNoBackup()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        {
            ScriptedDialogs dialogs;
            QVERIFY(StartProgram(nullptr, bank.folder()));
            StopProgram();
        }
        const QDir dir(bank.folder() + QStringLiteral("data/backup"));
        const QString made = dir.filePath(QStringLiteral("QB51846-20261211-080000.mdb"));
        QVERIFY(QFile::exists(made));
        QFile empty(dir.filePath(QStringLiteral("QB51846-20261212-070000.mdb")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QFile whole(made);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray half = whole.read(whole.size() / 2 + 100);
        for (const char* name : {"QB51846-20261212-071500.mdb", "QB51846-20261212-073000.mdb.part"}) {
            QFile cut(dir.filePath(QLatin1String(name)));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(half);
        }
        clock.set(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(backupNames(), (QStringList{"QB51846-20261212-080000.mdb", "QB51846-20261211-080000.mdb"}));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("QB51846-20261212-073000.mdb.part"))));
        QVERIFY(BackupProblem(ListBackups().first().path).isEmpty());
    }

    // A day's backup that cannot be made is said once, in the program's words; the program starts
    // and nothing half-made is left.
    void failedBackupIsSaid()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        QFile blocker(bank.folder() + QStringLiteral("data/backup")); // a file where the folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(dialogs.messages().size(), size_t(1));
        QCOMPARE(dialogs.messages()[0].text,
                 QStringLiteral("今天的题库备份没有做成。学习记录照常保存，下次启动时再备份。"));
        const QStringList left = QDir(bank.folder() + QStringLiteral("data"))
                                     .entryList({QStringLiteral("QB51846-*")}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // A backup is checked before it replaces anything: refused with its reason, the bank and the
    // backups as they were.
    void unusableBackupsAreRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "empty"
                               << "备份文件不完整或已损坏，不能用来恢复。";
        QTest::newRow("cut short") << "cut"
                                   << "备份文件不完整或已损坏，不能用来恢复。";
        QTest::newRow("hot journal beside it") << "journal"
                                               << "备份没有做完（旁边留有未写完的日志），不能用来恢复。";
        QTest::newRow("damaged page") << "page"
                                      << "备份文件已损坏，不能用来恢复。";
        QTest::newRow("another program's database") << "other"
                                                    << "备份文件不是本程序的题库或已损坏，不能用来恢复。";
    }
    void unusableBackupsAreRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        DM1->ADOCn1.execute(QStringLiteral("update tab_plan set PlanAmount = 77"));
        const QString good = ListBackups().first().path;
        const QString bad = QDir(BackupFolder()).filePath(QStringLiteral("QB51846-20261210-080000.mdb"));
        QFile g(good);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QByteArray bytes = g.readAll();
        g.close();
        if (damage == u"empty")
            bytes.clear();
        else if (damage == u"cut")
            bytes.truncate(bytes.size() / 2 + 100);
        else if (damage == u"page")
            bytes.replace(bytes.size() / 2 / 4096 * 4096, 4096, QByteArray(4096, '\x5a'));
        if (damage == u"other") {
            db::Connection::create(bad, QStringLiteral("another-password"));
        } else {
            QFile b(bad);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.write(bytes);
        }
        if (damage == u"journal") {
            QFile j(bad + QStringLiteral("-journal"));
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(QByteArray(512, '\x01'));
        }
        QCOMPARE(BackupProblem(bad), reason);
        const int backups = int(QDir(BackupFolder()).entryList(QDir::Files).size());
        // Chosen in the settings: its reason, nothing replaced, no backup made for it.
        const bool listed = backupNames().contains(QFileInfo(bad).fileName());
        QCOMPARE(listed, damage == u"page" || damage == u"journal" || damage == u"other");
        if (listed) {
            dialogs.answerDialog([&](QDialog& d) {
                auto* list = d.findChild<QListWidget*>(QStringLiteral("BackupList"));
                list->setCurrentRow(int(backupNames().indexOf(QFileInfo(bad).fileName())));
                d.findChild<QPushButton*>(QStringLiteral("BtnRestore"))->click();
                return d.result();
            });
            dialogs.answerMessage(QMessageBox::Ok);
            ChooseAndRestoreBackup(nullptr);
            QCOMPARE(dialogs.messages().back().text, reason + QStringLiteral("题库没有改动。"));
        } else {
            QVERIFY_THROWS_EXCEPTION(BackupRefused, RestoreBackup(bad));
        }
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt(), 77);
        QCOMPARE(int(QDir(BackupFolder()).entryList(QDir::Files).size()), backups);
    }

    // A backup waits for another program's lock only as long as any statement does, then says so;
    // a backup asked for inside the program's own transaction is refused at once. Nothing is left.
    void waitsHaveABound()
    {
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        const QString good = ListBackups().first().path;
        {
            db::Transaction open(DM1->ADOCn1);
            DM1->ADOCn1.execute(QStringLiteral("update tab_plan set PlanAmount = 66"));
            QVERIFY_THROWS_EXCEPTION(std::exception, MakeBackup());
        }
        QCOMPARE(ListBackups().size(), 1);
        db::Connection other;
        other.openFile(bank.path(), QString::fromLatin1(schema::BankPassword));
        other.execute(QStringLiteral("begin immediate"));
        other.execute(QStringLiteral("update tab_plan set PlanAmount = 55"));
        dialogs.answerDialog([&](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("BtnRestore"))->click();
            return d.result();
        });
        dialogs.answerMessage(QMessageBox::Ok);
        QElapsedTimer took;
        took.start();
        ChooseAndRestoreBackup(nullptr);
        QVERIFY2(took.elapsed() < 15000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(dialogs.messages().back().text.startsWith(QStringLiteral("题库正被其他程序使用")));
        other.execute(QStringLiteral("rollback"));
        const QStringList left = QDir(BackupFolder()).entryList({QStringLiteral("*.part*")}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // A bank too damaged to open at all (cut short, its first page overwritten) is offered the newest
    // good backup, passing over a damaged newer one; without a good backup it cannot connect.
    void unopenableBankIsOfferedAGoodBackup_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("withBackup");
        QTest::newRow("cut short") << "cut" << true;
        QTest::newRow("first page overwritten") << "header" << true;
        QTest::newRow("first page overwritten, no backup") << "header" << false;
    }
    void unopenableBankIsOfferedAGoodBackup()
    {
        QFETCH(QString, damage);
        QFETCH(bool, withBackup);
        TempBank bank;
        FakeClock clock(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        {
            ScriptedDialogs dialogs;
            QVERIFY(StartProgram(nullptr, bank.folder()));
            if (withBackup) {
                // A newer backup that is damaged itself is passed over.
                const QString newer =
                    QDir(BackupFolder()).filePath(QStringLiteral("QB51846-20261211-200000.mdb"));
                QVERIFY(QFile::copy(ListBackups().first().path, newer));
                QVERIFY(overwriteMiddlePage(newer));
            } else {
                for (const BankBackup& b : ListBackups())
                    QFile::remove(b.path);
            }
            StopProgram();
        }
        foldLog(bank.path());
        QFile f(bank.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (damage == u"cut") {
            QVERIFY(f.resize(f.size() / 3));
        } else {
            f.write(QByteArray(100, '\x5a'));
        }
        f.close();
        clock.set(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        ScriptedDialogs dialogs;
        dialogs.answerMessage(QMessageBox::Ok);
        QCOMPARE(StartProgram(nullptr, bank.folder()), withBackup);
        QCOMPARE(dialogs.messages().size(), size_t(1));
        if (!withBackup) {
            QCOMPARE(dialogs.messages()[0].text, QStringLiteral("无法连接数据库！"));
            return;
        }
        QVERIFY2(dialogs.messages()[0].text.startsWith(
                     QStringLiteral("题库文件已损坏。要用 2026年12月11日 08:00:00")),
                 qPrintable(dialogs.messages()[0].text));
        QCOMPARE(DM1->ADOCn1.quickCheck(), QStringLiteral("ok"));
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt(), 100);
        QVERIFY(!QDir(BackupFolder()).entryList({QStringLiteral("damaged-*.mdb")}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
