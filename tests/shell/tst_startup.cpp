// The start sequence: failures with their messages, the single copy, the main window's first show.
#include "platform/db/connection.h"
#include "platform/desktop/singleinstance.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/schema.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "shell/uprogress.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from reset globals and ends with the program stopped, so no window,
    // connection or setting carries over to the next one.
    void init() { ResetGlobals(); }
    void cleanup() { StopProgram(); }

    // Qt's file dialog speaks Chinese once the program has started (where the system has Qt's
    // translations; scripts/install-deps installs them).
    void qtWindowsInChinese()
    {
        // Skipped rather than failed where Qt's Chinese translation file is not in the
        // translations folder, since the button text below comes from it.
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                               QStringLiteral("/qtbase_zh_CN.qm")))
            QSKIP("Qt's Chinese translations are not installed");
        TempBank bank;
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QFileDialog d(nullptr, QString(), QString(), QStringLiteral("升级文件(*.mdb)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        // A native dialog builds no Qt child widgets, so the button box could not be found; the Qt
        // dialog gives a real QDialogButtonBox to read.
        d.setOption(QFileDialog::DontUseNativeDialog);
        const auto* save = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        QVERIFY(save);
        QCOMPARE(save->text(), QStringLiteral("保存(&S)"));
    }

    // Three ways the bank can fail to open: no file at all, a file under a password other than the
    // program's, and a file that is not a database.
    void unreachableBank_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("not a database") << "junk";
    }
    void unreachableBank()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        // The bank is placed under data/ in a fresh folder, so the folder holds nothing else the
        // start could use.
        const QString bank = dir.filePath(QStringLiteral("data/QB51846.mdb"));
        if (kind == u"password") {
            db::Connection::create(bank, QStringLiteral("another-password"));
        } else if (kind == u"junk") {
            QFile f(bank);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of one repeated byte: a file exists, but with no database header.
            f.write(QByteArray(4096, '\x5a'));
        }
        ScriptedDialogs dialogs;
        // Each kind fails the same way: the start returns false, exactly one critical error box is
        // shown, and neither the data module nor the main window is left behind.
        QVERIFY(!StartProgram(nullptr, dir.path()));
        QCOMPARE(dialogs.messages().size(), size_t(1));
        QCOMPARE(dialogs.messages()[0].title, QStringLiteral("错误"));
        QCOMPARE(dialogs.messages()[0].text, QStringLiteral("无法连接数据库！"));
        QCOMPARE(dialogs.messages()[0].icon, QMessageBox::Critical);
        QVERIFY(DM1 == nullptr);
        QVERIFY(FrmStart == nullptr);
        // Only the missing case checks this: a failed start must not create an empty bank at the
        // path.
        if (kind == u"missing") QVERIFY(!QFile::exists(bank)); // nothing is created
    }

    // A bank the program may not write to is refused at start with words that say so, and
    // nothing is written to it. The file is made immutable, which binds the superuser too.
    void readOnlyBankIsRefused()
    {
        TempBank bank;
        {
            db::Connection cn; // a bank at rest: the write-ahead log folded into the file
            cn.openFile(bank.path(), QString::fromLatin1(schema::BankPassword));
            cn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        // With the log folded in, the side files are removed so that any found at the end can only
        // have come from the start.
        QFile::remove(bank.path() + QStringLiteral("-wal"));
        QFile::remove(bank.path() + QStringLiteral("-shm"));
        // Permission bits alone do not stop the superuser, hence the immutable flag below.
        QFile::setPermissions(bank.path(),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const auto immutable = [&](bool on) {
            return QProcess::execute(QStringLiteral("chattr"),
                                     {on ? QStringLiteral("+i") : QStringLiteral("-i"), bank.path()}) == 0;
        };
        // Locked if the flag took, or if the test is not run as the superuser, for whom the
        // read-only bits already suffice; only a superuser on a file system without the flag
        // skips.
        const bool locked = immutable(true) || geteuid() != 0;
        // The guard is built before the skip and every check, so the flag is cleared on any way
        // out of the test and the temporary bank can be deleted.
        struct Unlock {
            std::function<void()> undo;
            ~Unlock() { undo(); }
        } unlock{[&] { immutable(false); }};
        if (!locked) QSKIP("this file system cannot make a file immutable");
        QFile file(bank.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's exact bytes before the start, compared after the refusal.
        const QByteArray before = file.readAll();
        file.close();
        ScriptedDialogs dialogs;
        QVERIFY(!StartProgram(nullptr, bank.folder()));
        QCOMPARE(dialogs.messages().size(), size_t(1));
        QVERIFY2(
            dialogs.messages()[0].text.startsWith(QStringLiteral("题库文件是只读的，学习记录无法保存。")),
            qPrintable(dialogs.messages()[0].text));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // Refused before it is opened: nothing is left beside it to stand in the way later.
        for (const char* side : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(bank.path() + QLatin1String(side)), side);
    }

    void startsOnAGoodBank()
    {
        TempBank bank(TempBank::EmptyBank{});
        {
            db::Connection cn;
            cn.open(bank.connectionString());
            // The expected TypeIntervals are each row's time column times 600, in row order: 1
            // gives 600, 2.25 gives 1350, 0.1 gives 60; TypeIds follow A1 in the same order.
            cn.execute(
                QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values (61, 'a', 30, 1, 1)"));
            cn.execute(
                QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values (71, 'b', 0, 5, 2.25)"));
            cn.execute(
                QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values (65, 'c', 40, 2, 0.1)"));
        }
        ScriptedDialogs dialogs;
        FakeClock clock;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QVERIFY(dialogs.messages().empty());
        QVERIFY(FrmStart && FrmProgress && FrmDlg && DM1);
        QCOMPARE(AppPath, bank.folder());
        QVERIFY(FrmStart->isVisible());
        QVERIFY(!ProgramEnding());
        QVERIFY(FrmStart->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(ScreenMode == u"800" || ScreenMode == u"1024");
        QVERIFY(MusicOn);
        QCOMPARE(PaperKind, 1);
        QCOMPARE(CurrentWaveVolume(), 0x99999999u);
        QCOMPARE(TypeIds, (QVector<int>{61, 71, 65}));
        QCOMPARE(TypeIntervals, (QVector<int>{600, 1350, 60}));
        // Closing the main window asks first (today's plan is met in an empty bank), then
        // closes the connection.
        FrmStart->close();
        // Polled, because the connection closes only after the close is confirmed, not within the
        // close() call.
        QTRY_VERIFY(!DM1->ADOCn1.isOpen());
        QVERIFY(!FrmStart->isVisible());
    }

    // A bank made before the index that serves the emptying of visit answers gets it at start.
    void startAddsTheMissingIndex()
    {
        TempBank bank(TempBank::EmptyBank{});
        // The index is looked up by name in the schema table, so the count is 0 or 1.
        const QString count =
            QStringLiteral("select count(*) from sqlite_master where type='index' and name='ix_answ_e2_1'");
        {
            db::Connection cn;
            cn.open(bank.connectionString());
            // Dropping the index makes the bank look like one created before it.
            cn.execute(QStringLiteral("DROP INDEX ix_answ_e2_1"));
            QCOMPARE(cn.scalar(count).toInt(), 0);
        }
        ScriptedDialogs dialogs;
        FakeClock clock;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QVERIFY(dialogs.messages().empty());
        // Checked through the program's own connection, after a start that showed no message.
        QCOMPARE(DM1->ADOCn1.scalar(count).toInt(), 1);
    }

    void dailyLimit_data()
    {
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("ends");
        // The boundary of the daily limit: one second short of a full day logged leaves the
        // program running, a full day makes it end at start.
        QTest::newRow("just under a day") << "23:59:59" << false;
        QTest::newRow("a whole day") << "24:00:00" << true;
    }
    void dailyLimit()
    {
        QFETCH(QString, logged);
        QFETCH(bool, ends);
        TempBank bank(TempBank::EmptyBank{});
        {
            db::Connection cn;
            cn.open(bank.connectionString());
            cn.execute(QStringLiteral("insert into tab_rz (A1, A2, D1) values ('2026-12-11', 3, :d)"),
                       {{"d", logged}});
        }
        ScriptedDialogs dialogs;
        FakeClock clock;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(ProgramEnding(), ends);
        // Ending at the limit shows no message box.
        QVERIFY(dialogs.messages().empty());
    }

    void emptyTypeTableKeepsTheTimings()
    {
        TempBank bank(TempBank::EmptyBank{});
        // Values set before the start; with no rows in the type table the start must leave them as
        // they were.
        TypeIds = {1};
        TypeIntervals = {2};
        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, bank.folder()));
        QCOMPARE(TypeIds, QVector<int>{1});
        QCOMPARE(TypeIntervals, QVector<int>{2});
    }

    void secondCopyActivatesTheFirst()
    {
        QTemporaryDir locks;
        // Both instances share the key and the lock folder; the first finds no running copy and so
        // becomes the running one.
        desktop::SingleInstance first(QStringLiteral("Orvanta"), locks.path());
        QSignalSpy asked(&first, &desktop::SingleInstance::activationRequested);
        QVERIFY(!first.activateRunningInstance());
        desktop::SingleInstance second(QStringLiteral("Orvanta"), locks.path());
        QVERIFY(second.activateRunningInstance());
        // Polled, because the request reaches the first instance through the event loop rather
        // than within activateRunningInstance().
        QTRY_COMPARE(asked.count(), 1);
        // Another program's key does not block.
        desktop::SingleInstance other(QStringLiteral("Other"), locks.path());
        // A different key with the same lock folder finds no running copy.
        QVERIFY(!other.activateRunningInstance());
    }

    void secondCopyEndsWithoutShowingAnything()
    {
        QTemporaryDir locks;
        desktop::SingleInstance first(QStringLiteral("Orvanta"), locks.path());
        QVERIFY(!first.activateRunningInstance());
        desktop::SingleInstance second(QStringLiteral("Orvanta"), locks.path());
        TempBank bank(TempBank::EmptyBank{});
        ScriptedDialogs dialogs;
        // Given an instance that found a running copy, the start returns false before any window,
        // data module or message box is created.
        QVERIFY(!StartProgram(&second, bank.folder()));
        QVERIFY(DM1 == nullptr && FrmStart == nullptr);
        QVERIFY(dialogs.messages().empty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
