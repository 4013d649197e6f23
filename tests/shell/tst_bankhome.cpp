// Where the learner's bank lives: beside the program in a program folder of one's own, in the
// learner's data folder (made from the shipped template on the first start) when installed.
#include "platform/db/connection.h"
#include "shell/backup.h"
#include "shell/bankhome.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/schema.h"
#include "shell/startup.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets an environment variable for the life of the object; null unsets it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class TestBankHome : public QObject {
    Q_OBJECT

    // An installed program folder: the shipped bank made read-only, and the package's marker.
    static void markInstalled(const TempBank& program)
    {
        QFile marker(program.folder() + QString::fromLatin1(InstalledMarker));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        QFile::setPermissions(program.path(),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

private slots:
    void init() { ResetGlobals(); }
    void cleanup() { StopProgram(); }

    void location_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("xdgDataHome"); // "<tmp>" stands for a temporary folder
        QTest::addColumn<QString>("expected");       // "<program>", "<tmp>" and "<home>" stand for folders
        QTest::newRow("own program folder") << false << QByteArray("<tmp>") << "<program>data/QB51846.mdb";
        QTest::newRow("installed, XDG_DATA_HOME set")
            << true << QByteArray("<tmp>") << "<tmp>/prepdesk/data/QB51846.mdb";
        QTest::newRow("installed, XDG_DATA_HOME unset")
            << true << QByteArray() << "<home>/.local/share/prepdesk/data/QB51846.mdb";
        QTest::newRow("installed, XDG_DATA_HOME empty")
            << true << QByteArray("") << "<home>/.local/share/prepdesk/data/QB51846.mdb";
        QTest::newRow("installed, XDG_DATA_HOME relative")
            << true << QByteArray("share") << "<home>/.local/share/prepdesk/data/QB51846.mdb";
    }
    void location()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        TempBank program;
        QTemporaryDir home, data;
        if (installed) markInstalled(program);
        ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
        ScopedEnv xdgEnv("XDG_DATA_HOME",
                         xdgDataHome == "<tmp>" ? QFile::encodeName(data.path()) : xdgDataHome);
        expected.replace(QStringLiteral("<program>"), program.folder())
            .replace(QStringLiteral("<tmp>"), data.path())
            .replace(QStringLiteral("<home>"), home.path());

        QCOMPARE(IsInstalledProgramFolder(program.folder()), installed);
        const BankHome where = LocateBank(program.folder());
        QCOMPARE(where.bank, expected);
        QCOMPARE(where.personal(), installed);
        if (installed) QCOMPARE(where.source, program.path());
    }

    // The first start of an installed program makes the learner's bank from the template and
    // works on it; the second start finds it and keeps what the first wrote. The program
    // folder's bank is never written, and backups follow the learner's bank.
    void firstStartCopiesTheTemplateSecondKeepsTheBank()
    {
        TempBank program;
        markInstalled(program);
        const QByteArray shipped = contents(program.path());
        QTemporaryDir data;
        ScopedEnv xdgEnv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString bank = data.filePath(QStringLiteral("prepdesk/data/QB51846.mdb"));
        FakeClock clock;

        {
            ScriptedDialogs dialogs;
            QVERIFY(StartProgram(nullptr, program.folder()));
            QVERIFY(dialogs.messages().empty());
            QCOMPARE(AppPath, program.folder()); // pictures, tunes and pages: the program folder
            QCOMPARE(DM1->ADOCn1.path(), bank);
            QVERIFY(QFile::permissions(bank) & QFileDevice::WriteOwner);
            QVERIFY(BackupFolder().startsWith(data.path() + QStringLiteral("/prepdesk/data/")));
            QCOMPARE(ListBackups().size(), 1); // the day's first start backs up the learner's bank
            DM1->ADOCn1.execute(QStringLiteral("insert into tab_rz (A1, A2) values ('2026-12-10', 42)"));
            StopProgram();
        }
        QCOMPARE(QDir(data.filePath(QStringLiteral("prepdesk/data")))
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral("QB51846.mdb."))
                     .size(),
                 0); // no temporary copy left behind

        ScriptedDialogs dialogs;
        QVERIFY(StartProgram(nullptr, program.folder()));
        QVERIFY(dialogs.messages().empty());
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz where A1 = '2026-12-10'")).toInt(),
                 42);
        StopProgram();
        QCOMPARE(contents(program.path()), shipped);
        QVERIFY(!QFile::exists(program.path() + QStringLiteral("-wal")));
    }

    // When the learner's bank cannot be made, the program says so in its own words and ends;
    // nothing half-made is left and the template is untouched.
    void bankThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("template missing") << "template";
        QTest::newRow("data folder is a file") << "folder";
    }
    void bankThatCannotBeMade()
    {
        QFETCH(QString, fault);
        TempBank program;
        markInstalled(program);
        QTemporaryDir data;
        QString xdg = data.path();
        if (fault == u"template") {
            QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QVERIFY(QFile::remove(program.path()));
        } else {
            xdg = data.filePath(QStringLiteral("occupied"));
            QFile blocker(xdg);
            QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
        }
        ScopedEnv xdgEnv("XDG_DATA_HOME", QFile::encodeName(xdg));
        const QByteArray shipped = contents(program.path());

        ScriptedDialogs dialogs;
        QVERIFY(!StartProgram(nullptr, program.folder()));
        QVERIFY(DM1 == nullptr);
        QCOMPARE(dialogs.messages().size(), size_t(1));
        QCOMPARE(dialogs.messages()[0].icon, QMessageBox::Critical);
        QVERIFY2(dialogs.messages()[0].text.startsWith(QStringLiteral("无法建立您的题库文件 ")),
                 qPrintable(dialogs.messages()[0].text));
        QCOMPARE(contents(program.path()), shipped);
        // Nothing is made beside what the test put there.
        QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 fault == u"folder" ? QStringList{QStringLiteral("occupied")} : QStringList{});
    }
};

QTEST_MAIN(TestBankHome)
#include "tst_bankhome.moc"
