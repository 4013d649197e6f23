// Opening files, the password gate, transactions, another file's tables, and the catalogue.
#include "platform/db/connection.h"
#include "shell/schema.h"
#include "support/tempbank.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

class TestConnection : public QObject {
    Q_OBJECT

    static QString cs(const QString& path, const QString& pw) { return schema::connectionString(path, pw); }
    // Hashes the whole file with SHA-256, or returns an empty array when the file cannot be opened
    // for reading. readOnlyOpenWritesNothing compares this digest before and after the open to
    // show the bytes did not change.
    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    // Runs body as an ordinary user (the tests may run as the superuser, who ignores file
    // permissions): in a child process that gives up the superuser's rights. Its result, or -1.
    template <typename Body> static int asOrdinaryUser(Body body)
    {
        // When the process is not the superuser, file permissions already apply to it, so body
        // runs here without a child process.
        if (geteuid() != 0) return body();
        // The child gets a copy of this process, including whatever body captured by reference, so
        // nothing it changes comes back to the parent except its exit status.
        const pid_t pid = fork();
        if (pid == 0) {
            // The group is dropped before the user, because after setuid to a non-zero id the
            // process may no longer change its group. Exit code 100 marks a failed drop and is
            // kept apart from the 0, 1 and 2 that readOnlyOpenWritesNothing's body returns.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
            // _exit ends the child without running atexit handlers or static destructors. The exit
            // status keeps only the low 8 bits of body's result.
            _exit(body());
        }
        int status = 0;
        // -1 stands for a failed fork, a failed wait, or a child that did not exit normally (for
        // example, one killed by a signal).
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

private slots:
    // Builds a full connection string and checks its fixed prefix, the password and engine part,
    // and its suffix. It then parses the string back to get the path and password.
    void connectionStringHasTheProviderForm()
    {
        const QString s = cs(QStringLiteral("/p/data/QB51846.mdb"), QStringLiteral("k3z9k1y3qz8qm0ry8ay1"));
        QVERIFY(
            s.startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=/p/data/"
                                        "QB51846.mdb;Mode=Share Deny None;Extended Properties=\"\";")));
        QVERIFY(s.contains(
            QStringLiteral(";Jet OLEDB:Database Password=k3z9k1y3qz8qm0ry8ay1;Jet OLEDB:Engine Type=5;")));
        QVERIFY(
            s.endsWith(QStringLiteral("Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False")));
        // Exactly 19 semicolons: an added or dropped key=value pair anywhere in the string changes
        // this count, even where the prefix and suffix checks would still pass.
        QCOMPARE(s.count(u';'), 19);
        const auto parsed = db::ConnectionString::parse(s);
        QCOMPARE(parsed.dataSource, QStringLiteral("/p/data/QB51846.mdb"));
        QCOMPARE(parsed.password, QStringLiteral("k3z9k1y3qz8qm0ry8ay1"));
        // A connection string built with an empty password parses back to an empty password.
        QCOMPARE(db::ConnectionString::parse(cs(QStringLiteral("/u.mdb"), {})).password, QString());
    }

    // A program folder whose path holds a separator or a quote still names its bank, and the
    // bank opens.
    void pathsWithSeparators_data()
    {
        // Each folder name holds characters that separate or quote parts of a connection string:
        // ';', '"' or '='.
        QTest::addColumn<QString>("folder");
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("quote") << "say \"hi\"";
        QTest::newRow("equals and semicolon") << "x=1;y=2";
    }
    void pathsWithSeparators()
    {
        QFETCH(QString, folder);
        TempBank bank;
        // The scratch path for an empty name is the base folder, and the oddly named subfolder is
        // made inside it.
        QDir place(bank.scratch(QString()));
        QVERIFY(place.mkpath(folder));
        const QString path = place.filePath(folder + QStringLiteral("/QB51846.mdb"));
        // Copies the prepared bank, so the file under the odd path is a real bank with the right
        // password.
        QVERIFY(QFile::copy(bank.path(), path));
        const QString s = cs(path, QString::fromLatin1(schema::BankPassword));
        // parse must return the path unchanged, so whatever connectionString does to the
        // separators inside it has to be undone exactly.
        QCOMPARE(db::ConnectionString::parse(s).dataSource, path);
        QCOMPARE(db::ConnectionString::parse(s).password, QString::fromLatin1(schema::BankPassword));
        db::Connection cn;
        cn.open(s);
        // The open succeeds and a bank table is listed, which shows the driver received the whole
        // path and the password.
        QVERIFY(cn.userTables().contains(QStringLiteral("tab_answ")));
    }

    void passwordGate_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        // The four rows are: the right password, a different password, no password, and the right
        // password in upper case. The last row shows the comparison is case-sensitive.
        QTest::newRow("right") << QString::fromLatin1(schema::BankPassword) << true;
        QTest::newRow("wrong") << QStringLiteral("k3m9q2w7zt5rx8vb1nd7") << false;
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("different case") << QString::fromLatin1(schema::BankPassword).toUpper() << false;
    }
    void passwordGate()
    {
        QFETCH(QString, password);
        QFETCH(bool, opens);
        TempBank bank;
        db::Connection cn;
        if (opens) {
            cn.open(cs(bank.path(), password));
            QVERIFY(cn.userTables().contains(QStringLiteral("tab_answ")));
            // sys_gate is not reported among the user tables, even though the bank has just been
            // opened through it.
            QVERIFY(!cn.userTables().contains(QStringLiteral("sys_gate")));
        } else {
            // A refused password throws db::Error and leaves the connection closed, so isOpen is
            // false afterwards.
            QVERIFY_THROWS_EXCEPTION(db::Error, cn.open(cs(bank.path(), password)));
            QVERIFY(!cn.isOpen());
        }
    }

    // Neither a missing file nor 8192 bytes of 'x' can be opened; each attempt throws db::Error.
    void unopenableFiles()
    {
        TempBank place;
        db::Connection cn;
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.open(cs(place.scratch(QStringLiteral("none.mdb")), {})));
        QVERIFY(!QFile::exists(place.scratch(QStringLiteral("none.mdb")))); // opening never creates
        QFile junk(place.scratch(QStringLiteral("junk.mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.open(cs(junk.fileName(), {})));
    }

    // A file that is not a bank of this password is refused and left exactly as it was: an
    // empty file, a database without the gate, a file that is no database.
    void refusedFilesAreNotWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("zero-length file") << "empty";
        QTest::newRow("database without the gate") << "plain";
        QTest::newRow("no database") << "junk";
    }
    void refusedFilesAreNotWritten()
    {
        QFETCH(QString, kind);
        TempBank place;
        const QString path = place.scratch(QStringLiteral("other.mdb"));
        // "plain" builds a real database with no password and one table, so it is a valid file
        // that lacks the gate.
        if (kind == u"plain") {
            db::Connection maker;
            db::Connection::create(path, QString());
            maker.open(cs(path, {}));
            maker.execute(QStringLiteral("create table t (a integer)"));
            maker.close();
            // Removing the -wal and -shm files leaves only the main file, so the check at the end
            // can tell whether the refused open created a log.
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // "empty" writes nothing and leaves a zero-length file; "junk" writes 4096 bytes of
            // 'x'.
            if (kind == u"junk") f.write(QByteArray(4096, 'x'));
        }
        // Takes the exact bytes before the open, so they can be compared after it is refused.
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        db::Connection cn;
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.open(cs(path, QString::fromLatin1(schema::BankPassword))));
        QVERIFY(!cn.isOpen());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The refused file must be byte-for-byte identical, and no write-ahead log may appear
        // beside it.
        QCOMPARE(after.readAll(), bytes);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // A write-protected file in a read-only folder opens for reading for an ordinary user, directly
    // and as another file's table, and neither the file nor its folder changes. A log left beside
    // a write-ahead-log file cannot be read without shared memory, which that folder cannot hold:
    // such a file is refused.
    void readOnlyOpenWritesNothing_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("opens");
        QTest::newRow("rollback journal") << "delete" << true;
        QTest::newRow("write-ahead log") << "wal" << true;
        QTest::newRow("write-ahead log with its log left") << "wal+log" << false;
    }
    void readOnlyOpenWritesNothing()
    {
        QFETCH(QString, journal);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        // Owner rwx, others r-x, group nothing. The child in asOrdinaryUser runs as another user,
        // and the others-execute bit lets it reach the folder made below.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        const QString made = dir.filePath(QStringLiteral("made.mdb"));
        const QString folder = dir.filePath(QStringLiteral("发布"));
        // The folder and file names hold non-ASCII characters and a space, so the read-only path
        // is also exercised with such names.
        const QString path = folder + QStringLiteral("/升级 1.mdb");
        QVERIFY(QDir().mkpath(folder));
        {
            // The bank is built in the writable temp folder and only copied into the folder that
            // is made read-only later.
            db::Connection::create(made, {});
            db::Connection u;
            u.openFile(made, {});
            schema::createBankTables(u);
            u.execute(QStringLiteral("insert into tab_kmmc (bh, C1, C2) values (9, '999999', 'N')"));
            // Only the "delete" row switches the file to a rollback journal. The other rows keep
            // the journal mode the connection already has.
            if (journal == u"delete")
                QCOMPARE(sqlite3_exec(u.handle(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                         SQLITE_OK);
            if (journal == u"wal+log") { // copied while the log still holds the rows
                // This copy is made inside the block, while u is still alive, so the -wal copied
                // next still holds the inserted row.
                QVERIFY(QFile::copy(made, path));
                QVERIFY(QFile::copy(made + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
            }
        }
        // The other rows copy after u has gone out of scope, and only the main file is copied.
        if (journal != u"wal+log") QVERIFY(QFile::copy(made, path));
        // Takes a snapshot of the folder's file list, the file's digest and its modification time,
        // so the checks after the open can compare against them.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        const QByteArray bytes = digest(path);
        const QDateTime mtime = QFileInfo(path).lastModified();
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        // Read for everyone and write for nobody. The folder below also loses write, so no
        // journal, -wal or -shm file can be created in it.
        QVERIFY(QFile::setPermissions(path, readable));
        QVERIFY(
            QFile::setPermissions(folder, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        // Result codes: 0 means the file opened read-only and both counts were 1; 1 means
        // db::Error was thrown; 2 means it opened but a count or the read-only flag was wrong. 100
        // and -1 come from asOrdinaryUser itself.
        const int result = asOrdinaryUser([&] {
            try {
                db::Connection cn;
                cn.openReadOnly(cs(path, {}));
                const QString count = QStringLiteral("select count(*) from tab_kmmc where C1='999999'");
                const int direct = cn.scalar(count).toInt();
                // The path is put between quotes without doubling any quote, which only works
                // because this path holds no apostrophe.
                const int attached =
                    cn.scalar(QString(count).replace(QStringLiteral("tab_kmmc"),
                                                     QStringLiteral("tab_kmmc in '") + path + u'\''))
                        .toInt();
                return cn.isReadOnly() && direct == 1 && attached == 1 ? 0 : 2;
            } catch (const db::Error&) {
                return 1;
            }
        });
        // Write permission is given back to the owner before any QCOMPARE. A failing QCOMPARE
        // returns at once, and QTemporaryDir could then not remove the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The wal+log row is expected to fail with db::Error; the other two rows are expected to
        // read successfully.
        QCOMPARE(result, opens ? 0 : 1);
        // Contents, modification time and the folder's file list must all match the snapshot, so
        // the open changed nothing on disk.
        QCOMPARE(digest(path), bytes);
        QCOMPARE(QFileInfo(path).lastModified(), mtime);
        QCOMPARE(QDir(folder).entryList(QDir::Files), files);
    }

    // A bank opened through its connection string is expected in write-ahead-log mode with
    // synchronous level 2.
    void durableSettings()
    {
        TempBank bank;
        db::Connection cn;
        cn.open(bank.connectionString());
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    }

    // One statement fails inside a transaction. The rollback after it must undo the insert and the
    // update made before the failure.
    void failedStatementRollsBackTheTransaction()
    {
        TempBank bank;
        db::Connection cn;
        cn.open(bank.connectionString());
        const int before = cn.scalar(QStringLiteral("select count(*) from tab_sj")).toInt();
        cn.begin();
        cn.execute(QStringLiteral("insert into tab_sj(sjbs,cpbs) values(:sjbs,:cpbs)"),
                   {{"sjbs", QStringLiteral("升级包01")}, {"cpbs", QStringLiteral("QB51846")}});
        cn.execute(QStringLiteral("update tab_plan set PlanAmount = 5"));
        // tab_nothing does not exist, so this insert throws db::Error. The transaction is still
        // ended explicitly by the rollback that follows.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.execute(QStringLiteral("insert into tab_nothing values (1)")));
        cn.rollback();
        // After the rollback no transaction level is left open.
        QCOMPARE(cn.transactionLevel(), 0);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from tab_sj")).toInt(), before);
        QVERIFY(cn.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt() != 5);
        // A fresh connection sees the same.
        db::Connection other;
        other.open(bank.connectionString());
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from tab_sj")).toInt(), before);
    }

    // Inner rollback undoes only the PlanTime update, the outer commit keeps PlanAmount = 7, and a
    // commit with no open transaction throws.
    void nestedTransactions()
    {
        TempBank bank;
        db::Connection cn;
        cn.open(bank.connectionString());
        cn.begin();
        cn.execute(QStringLiteral("update tab_plan set PlanAmount = 7"));
        cn.begin();
        cn.execute(QStringLiteral("update tab_plan set PlanTime = 9"));
        // Rolls back only the inner level: PlanTime goes back while the outer level's PlanAmount
        // change remains pending.
        cn.rollback();
        cn.commit();
        QCOMPARE(cn.scalar(QStringLiteral("select PlanAmount from tab_plan")).toInt(), 7);
        QVERIFY(cn.scalar(QStringLiteral("select PlanTime from tab_plan")).toInt() != 9);
        // Both levels are closed by now, so this extra commit has nothing to commit and throws
        // db::Error.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.commit());
    }

    void readsATableOfAnotherFile()
    {
        TempBank bank;
        // An update file: same layout, no password, one new chapter row.
        const QString update = bank.scratch(QStringLiteral("升级 O'Brien.mdb"));
        {
            db::Connection::create(update, {});
            db::Connection u;
            u.openFile(update, {});
            schema::createBankTables(u);
            u.execute(
                QStringLiteral("insert into tab_kmmc (bh, C1, C2) values (9999, '999999', '新增章节')"));
        }
        db::Connection cn;
        cn.open(bank.connectionString());
        const int before = cn.scalar(QStringLiteral("select count(*) from tab_kmmc")).toInt();
        QString quoted = update;
        // Doubles each apostrophe so the path can stand inside single quotes in SQL; for example,
        // O'Brien becomes O''Brien.
        quoted.replace(u'\'', QStringLiteral("''"));
        cn.begin();
        // Copies every row of the update file's tab_kmmc into the bank's tab_kmmc inside a
        // transaction, so the count grows by exactly the one new row.
        cn.execute(QStringLiteral("insert into tab_kmmc select * from tab_kmmc in '") + quoted + u'\'');
        cn.commit();
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from tab_kmmc")).toInt(), before + 1);
        QCOMPARE(cn.scalar(QStringLiteral("select C2 from tab_kmmc where C1='999999'")).toString(),
                 QStringLiteral("新增章节"));
        // The file was let go after the transaction: it can be removed and read again.
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from pragma_database_list")).toInt(), 1);
        // After the transaction, the other file can still be read by the same quoted path; this
        // test expects its tab_sj to hold one row.
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from tab_sj in '") + quoted + u'\'').toInt(), 1);
        // A path that does not exist makes the read throw db::Error.
        QVERIFY_THROWS_EXCEPTION(
            db::Error, cn.scalar(QStringLiteral("select count(*) from tab_sj in '/no/such/file.mdb'")));
    }

    void catalogue()
    {
        TempBank bank;
        db::Connection cn;
        cn.open(bank.connectionString());
        // Makes a table through execute, so the catalogue checks below run on a user table that
        // the bank itself does not have.
        cn.execute(QStringLiteral("CREATE TABLE tab_exam3 (A1 TEXT(20) NOT NULL PRIMARY KEY, A2 TEXT(100), "
                                  "E2_1 TEXT(100), K3 TEXT(12))"));
        QVERIFY(cn.userTables().contains(QStringLiteral("tab_exam3")));
        // Only A1 and A2 are set, so E2_1 and K3 are null in this one row.
        cn.execute(QStringLiteral("insert into tab_exam3 (A1, A2) values ('q1', 'A')"));
        // Empty strings are refused until allowed, and only in the allowed columns.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.execute(QStringLiteral("Update tab_exam3 set E2_1= ''")));
        // allowZeroLength throws db::Error when any named column ("nope" here) does not exist in
        // the table.
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 cn.allowZeroLength(QStringLiteral("tab_exam3"),
                                                    {QStringLiteral("E2_1"), QStringLiteral("nope")}));
        // Column names are matched without regard to case, so "e2_1" allows empty strings in E2_1.
        cn.allowZeroLength(QStringLiteral("tab_exam3"), {QStringLiteral("A2"), QStringLiteral("e2_1")});
        // execute returns the number of affected rows: 1, because the table holds one row.
        QCOMPARE(cn.execute(QStringLiteral("Update tab_exam3 set E2_1= ''")), 1);
        // K3 was never allowed, so an empty string in it is still refused.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.execute(QStringLiteral("Update tab_exam3 set K3= ''")));
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 cn.allowZeroLength(QStringLiteral("tab_exam9"), {QStringLiteral("A2")}));
        // Table names are matched without regard to case, so TAB_EXAM3 drops tab_exam3. Dropping a
        // table that does not exist throws db::Error, and so does dropping sys_gate.
        cn.dropTable(QStringLiteral("TAB_EXAM3"));
        QVERIFY(!cn.tableExists(QStringLiteral("tab_exam3")));
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.dropTable(QStringLiteral("tab_exam3")));
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.dropTable(QStringLiteral("sys_gate")));
    }

    void binaryParameters()
    {
        TempBank bank;
        db::Connection cn;
        cn.open(bank.connectionString());
        // RTF with \' escapes, followed by a zero byte and "tail". The stored value has to come
        // back as the same bytes and must not be cut short at the zero.
        QByteArray rtf("{\\rtf1\\ansi\\ansicpg936 \\'b0\\'b2\\'c8\\'ab}");
        rtf.append('\0').append("tail");
        cn.execute(QStringLiteral("insert into tab_exer (A1, A15) values (:A1, :A15)"),
                   {{"A1", QStringLiteral("ZZ0000000001")}, {"A15", rtf}});
        // The key is looked up in lower case while it was stored in upper case, so this shows A1
        // comparison ignores case.
        QCOMPARE(cn.scalar(QStringLiteral("select A15 from tab_exer where A1=:A1"),
                           {{"A1", QStringLiteral("zz0000000001")}})
                     .toByteArray(),
                 rtf);
        // A bound parameter name that the statement does not contain throws db::Error.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn.execute(QStringLiteral("select 1"), {{"nope", 1}}));
    }
};

// The connection tests need no GUI application object.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
