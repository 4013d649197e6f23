// Question-bank updates: the merge in one transaction after a backup, its refusals, and the
// figures of the rows the new questions fall under.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/table.h"
#include "shell/backup.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/schema.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "shell/ustxz.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_udlg.h"
#include "ui_ustxz.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

class TestStxz : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<TempBank> bank_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    QStringList shown_;

    QVariant sql(const QString& s) { return DM1->ADOCn1.scalar(s); }
    // An update file of the bank's format without a password, holding one new chapter row and
    // one question (in an existing chapter, linked to an existing article).
    QString makeUpdate(const QString& name, const QString& sjbs, const QString& cpbs,
                       const QString& question = QStringLiteral("N0001"))
    {
        const QString path = bank_->scratch(name);
        db::Connection::create(path, QString());
        db::Connection cn;
        cn.open(schema::connectionString(path, QString()));
        schema::createBankTables(cn);
        cn.execute(QStringLiteral("delete from tab_plan"));
        cn.execute(QStringLiteral("update tab_sj set sjbs=:s, cpbs=:c"), {{"s", sjbs}, {"c", cpbs}});
        cn.execute(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2) values "
                                  "(9, '310109', '新章', 0, 0, 0, 0)"));
        cn.execute(QStringLiteral("insert into tab_answ (A1, A2, A2_1, A10, A13, E3, E4, F1, K3) values "
                                  "(:k, 'B', 4, '310101', 61, 0, 0, 0, '010101001')"),
                   {{"k", question}});
        cn.execute(QStringLiteral("insert into tab_exer (A1, A15) values (:k, '{\\rtf1 new}')"),
                   {{"k", question}});
        return path;
    }
    void answerMessages()
    {
        for (int i = 0; i < 4; ++i)
            dialogs_->answerDialog([this](QDialog& d) {
                shown_ << static_cast<TFrmDlg&>(d).ui->fcLabel1->text();
                return 1;
            });
    }
    int rows(const char* table)
    {
        return sql(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
    }
    // A digest of every row of every table of the bank.
    QMap<QString, QByteArray> checksums()
    {
        QMap<QString, QByteArray> out;
        for (const QString& table : DM1->ADOCn1.userTables()) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            db::Recordset r(DM1->ADOCn1);
            r.open(QStringLiteral("select * from ") + table);
            for (r.first(); !r.eof(); r.next())
                for (int i = 0; i < r.fieldCount(); ++i) {
                    const QVariant v = r.value(i);
                    h.addData(db::Recordset::isNullValue(v) ? QByteArray("\\N") : v.toString().toUtf8());
                    h.addData(QByteArray(1, '\x1f'));
                }
            out.insert(table, h.result());
        }
        return out;
    }
    // Rows whose figures disagree with the questions: C3 of a chapter row counts the questions
    // whose chapter code starts with its code; q of an article, key point or law counts each
    // question linking it (or an article below it) once.
    QStringList figureMismatches()
    {
        QHash<QString, int> chapters, lawRows;
        db::Recordset a(DM1->ADOCn1);
        a.open(QStringLiteral("select * from tab_answ"));
        for (a.first(); !a.eof(); a.next()) {
            const QString c = a.text(QStringLiteral("A10"));
            for (int n : {1, 2, 4, 6})
                if (c.size() >= n) chapters[c.left(n)] += 1;
            QSet<QString> linked;
            for (int k = 3; k <= 12; ++k) {
                const QString code = a.text(QStringLiteral("K%1").arg(k));
                if (!code.isEmpty()) linked << code << code.left(6) << code.left(2);
            }
            for (const QString& l : std::as_const(linked))
                lawRows[l] += 1;
        }
        QStringList out;
        db::Recordset r(DM1->ADOCn1);
        r.open(QStringLiteral("select C1, C3 from tab_kmmc"));
        for (r.first(); !r.eof(); r.next())
            if (r.integer(QStringLiteral("C3")) != chapters.value(r.text(QStringLiteral("C1"))))
                out << QStringLiteral("kmmc ") + r.text(QStringLiteral("C1"));
        r.open(QStringLiteral("select ftid as id, q from tab_rule union all select id, q from tab_fgmc"));
        for (r.first(); !r.eof(); r.next())
            if (r.integer(QStringLiteral("q")) != lawRows.value(r.text(QStringLiteral("id"))))
                out << QStringLiteral("law ") + r.text(QStringLiteral("id"));
        return out;
    }
    void restartOn(const QString& fixture)
    {
        StopProgram();
        bank_ = std::make_unique<TempBank>(fixture);
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }

private slots:
    void init()
    {
        ResetGlobals();
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(19, 0)));
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        {
            db::Connection cn;
            cn.open(bank_->connectionString());
            cn.execute(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2) values "
                                      "(1, '3', 'S', 1, 0, 0, 0), (2, '31', 'P', 1, 0, 0, 0), "
                                      "(3, '3101', 'X', 1, 0, 0, 0), (4, '310101', 'C', 1, 0, 0, 0)"));
            cn.execute(QStringLiteral("insert into tab_fgmc (id, bh, n, q, q1, q2, q4) values "
                                      "('01', 1, 'L', 1, 0, 0, 0), ('010101', 2, 'K', 1, 0, 0, 0)"));
            cn.execute(QStringLiteral("insert into tab_rule (id, ftid, sn, n, q, q1, q2, q4) values "
                                      "('010101', '010101001', 'a', '{\\rtf1 a}', 1, 0, 0, 0)"));
            cn.execute(QStringLiteral("insert into tab_answ (A1, A2, A2_1, A10, A13, E3, E4, F1, K3) values "
                                      "('q01', 'B', 4, '310101', 61, 0, 0, 0, '010101001')"));
            cn.execute(QStringLiteral("insert into tab_exer (A1, A15) values ('q01', '{\\rtf1 old}')"));
        }
        dialogs_ = std::make_unique<ScriptedDialogs>();
        shown_.clear();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    void cleanup()
    {
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        clock_.reset();
    }

    // A merge: the new rows, the update recorded, the figures of the chapters and the article
    // the new question falls under, a backup taken first; the same file again changes nothing.
    void mergesOnceWithABackup()
    {
        const QString path = makeUpdate(QStringLiteral("update 1.mdb"), QStringLiteral("U2027-01"),
                                        QString::fromLatin1(schema::ProductId));
        const QString daily = ListBackups().first().path; // the day's first start took one
        clock_->advance(60 * 1000);
        Tfrmstxz w;
        w.show();
        answerMessages();
        w.ui->Edit1->setText(QStringLiteral("  ") + path + QStringLiteral("  ")); // trimmed
        w.ui->epFocusButton1->click();
        QCOMPARE(shown_, QStringList{QStringLiteral("升级成功！")});
        QCOMPARE(rows("tab_answ"), 2);
        QCOMPARE(rows("tab_kmmc"), 5);
        QCOMPARE(sql(QStringLiteral("select count(*) from tab_sj where sjbs='U2027-01'")).toInt(), 1);
        for (const char* c : {"3", "31", "3101", "310101"})
            QCOMPARE(
                sql(QStringLiteral("select C3 from tab_kmmc where C1='%1'").arg(QLatin1String(c))).toInt(),
                2);
        QCOMPARE(sql(QStringLiteral("select q from tab_rule where ftid='010101001'")).toInt(), 2);
        QCOMPARE(sql(QStringLiteral("select q from tab_fgmc where id='010101'")).toInt(), 2);
        QCOMPARE(sql(QStringLiteral("select q from tab_fgmc where id='01'")).toInt(), 2);
        // A backup taken before the merge is the day's newest; it holds the bank as it was.
        const QString taken = ListBackups().first().path;
        QVERIFY(taken != daily);
        QCOMPARE(ListBackups().first().kind, BackupKind::BeforeUpdate);
        {
            db::Connection before;
            before.openFile(taken, QString::fromLatin1(schema::BankPassword));
            QCOMPARE(before.scalar(QStringLiteral("select count(*) from tab_answ")).toInt(), 1);
        }

        w.ui->epFocusButton1->click();
        QCOMPARE(shown_.last(), QStringLiteral("您已升级过了！"));
        QCOMPARE(rows("tab_answ"), 2);
        QCOMPARE(ListBackups().first().path, taken); // no backup for a refused update
    }

    // Refusals: nothing written, no backup taken.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no path") << "none"
                                 << "请点击文件夹按钮选择升级文件！";
        QTest::newRow("another product") << "product"
                                         << "升级文件不属于本软件！";
        QTest::newRow("a bank file") << "bank"
                                     << "无法打开升级文件！";
        QTest::newRow("no database") << "junk"
                                     << "无法打开升级文件！";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString path;
        if (kind == u"product") {
            path = makeUpdate(QStringLiteral("u.mdb"), QStringLiteral("U1"), QStringLiteral("OTHER"));
        } else if (kind == u"bank") {
            path = bank_->scratch(QStringLiteral("copy.mdb"));
            QVERIFY(QFile::copy(bank_->path(), path));
        } else if (kind == u"junk") {
            path = bank_->scratch(QStringLiteral("junk.mdb"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        const QString newest = ListBackups().first().path;
        Tfrmstxz w;
        w.show();
        answerMessages();
        w.ui->Edit1->setText(path);
        w.ui->epFocusButton1->click();
        QCOMPARE(shown_, QStringList{message});
        QCOMPARE(rows("tab_answ"), 1);
        QCOMPARE(rows("tab_sj"), 1);
        QCOMPARE(ListBackups().first().path, newest);
    }

    // The file dialog opens in the documents folder (home without one), then where the last
    // update file was chosen; the path chosen goes into the box, a cancelled dialog leaves it.
    void choosingTheFile_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }
    void choosingTheFile()
    {
        QFETCH(bool, documents);
        FakeHome home(documents);
        Tfrmstxz w;
        w.show();
        const QString path = bank_->scratch(QStringLiteral("升级 1.mdb"));
        dialogs_->answerFile(path);
        w.ui->SpeedButton1->click();
        QCOMPARE(w.ui->Edit1->text(), path);
        w.ui->SpeedButton1->click(); // cancelled
        QCOMPARE(w.ui->Edit1->text(), path);
        QCOMPARE(int(dialogs_->fileRequests().size()), 2);
        QCOMPARE(dialogs_->fileRequests()[0].directory, documents ? home.documents() : home.path());
        QCOMPARE(dialogs_->fileRequests()[1].directory, QFileInfo(path).absolutePath());
    }

    // From the menu through the real loops: no path gets its message, the window stays.
    void fromTheMenu()
    {
        dialogs_.reset();
        ModalScript script;
        bool stayed = false, chosen = false, typing = false;
        script
            .on<Tfrmstxz>([&](Tfrmstxz& w) {
                typing = w.ui->Edit1->hasFocus();
                w.ui->RadioItem0->click(); // the only method cannot be unchosen
                QTest::keyClick(w.ui->RadioItem0, Qt::Key_Space);
                chosen = w.ui->RadioItem0->isChecked();
                w.ui->epFocusButton1->click();
            })
            .on<TFrmDlg>([&](TFrmDlg& d) {
                script.log << d.ui->fcLabel1->text();
                d.ui->fcShapeBtn3->click();
            })
            .on<Tfrmstxz>([&](Tfrmstxz& w) {
                stayed = w.isVisible();
                w.ui->epFocusButton3->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("sj"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(script.log.filter(QStringLiteral("请点击文件夹按钮选择升级文件！")).size(), 1);
        QVERIFY(stayed);
        QVERIFY(chosen);
        QVERIFY(typing);
        QVERIFY(frmstxz == nullptr);
    }

    // A row that cannot be added (its key is in the bank already): the whole merge is undone,
    // every table as it was.
    void failedMergeLeavesTheBank()
    {
        const QString path = makeUpdate(QStringLiteral("u.mdb"), QStringLiteral("U2"),
                                        QString::fromLatin1(schema::ProductId), QStringLiteral("q01"));
        const auto before = checksums();
        Tfrmstxz w;
        w.show();
        answerMessages();
        w.Merge(path);
        QCOMPARE(shown_, QStringList{QStringLiteral("升级失败！")});
        QCOMPARE(rows("tab_kmmc"), 4); // the chapter merged before the questions is gone too
        QCOMPARE(checksums(), before);
        w.close();
        QVERIFY(!DM1->ADOCn2.isOpen());
    }

    // The published sample update on the delivered bank: the new subject shows in the open
    // catalog, its questions can be practised, and every figure of the bank agrees with the
    // questions afterwards, existing rows included.
    void sampleUpdateOnTheDeliveredBank()
    {
        restartOn(QStringLiteral("sample.mdb"));
        QCOMPARE(figureMismatches(), QStringList());
        const int questions = rows("tab_answ");
        const int c3 = sql(QStringLiteral("select C3 from tab_kmmc where C1='310101'")).toInt();
        const int q = sql(QStringLiteral("select q from tab_rule where ftid='010101003'")).toInt();
        db::Table& catalog = DM1->Cn1Table_kmmc;
        catalog.openIfClosed();
        clock_->advance(60 * 1000);
        const QString path = bank_->scratch(QStringLiteral("样例 升级.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(PREPDESK_FIXTURE_DIR "/update.mdb"), path));
        Tfrmstxz w;
        w.show();
        answerMessages();
        w.ui->Edit1->setText(path);
        w.ui->epFocusButton1->click();
        QCOMPARE(shown_, QStringList{QStringLiteral("升级成功！")});
        QCOMPARE(rows("tab_answ"), questions + 60);
        QCOMPARE(figureMismatches(), QStringList());
        // Six of the new questions went into an existing chapter and link an existing article.
        QCOMPARE(sql(QStringLiteral("select C3 from tab_kmmc where C1='310101'")).toInt(), c3 + 6);
        QCOMPARE(sql(QStringLiteral("select q from tab_rule where ftid='010101003'")).toInt(), q + 6);
        QVERIFY(catalog.locate(QStringLiteral("C1"), QStringLiteral("600101")));
        QCOMPARE(int(catalog.integer(QStringLiteral("C3"))), 54);
        catalog.last();
        QCOMPARE(catalog.text(QStringLiteral("C1")), QStringLiteral("600101")); // after the old rows
        db::Recordset practice(DM1->ADOCn1);
        practice.open(QStringLiteral("select * from tab_answ where Left(A10,6)='600101'"));
        QCOMPARE(practice.recordCount(), 54);
        QCOMPARE(ListBackups().first().kind, BackupKind::BeforeUpdate);
    }

    // The update file is only read: write-protected in a read-only folder, it merges; merged or
    // refused, its bytes and time are as they were and nothing appears beside it, whichever
    // journal the publisher left it in.
    void updateFileIsOnlyRead_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        for (const char* journal : {"wal", "delete"}) {
            const QString j = QString::fromLatin1(journal);
            QTest::addRow("%s merged", journal) << j << "new"
                                                << "升级成功！";
            QTest::addRow("%s already applied", journal) << j << "applied"
                                                         << "您已升级过了！";
            QTest::addRow("%s another product", journal) << j << "product"
                                                         << "升级文件不属于本软件！";
        }
    }
    void updateFileIsOnlyRead()
    {
        QFETCH(QString, journal);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString folder = bank_->scratch(QStringLiteral("发布"));
        QVERIFY(QDir().mkpath(folder));
        if (kind == u"applied")
            DM1->ADOCn1.execute(QStringLiteral("insert into tab_sj(sjbs,cpbs) values('U9',:c)"),
                                {{QStringLiteral("c"), QString::fromLatin1(schema::ProductId)}});
        const QString made =
            makeUpdate(QStringLiteral("made.mdb"), QStringLiteral("U9"),
                       kind == u"product" ? QStringLiteral("OTHER") : QString::fromLatin1(schema::ProductId));
        if (journal == u"delete") {
            db::Connection cn;
            cn.open(schema::connectionString(made, QString()));
            QCOMPARE(sqlite3_exec(cn.handle(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        const QString path = folder + QStringLiteral("/升级.mdb");
        QVERIFY(QFile::copy(made, path));
        auto digest = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        };
        const QByteArray bytes = digest();
        const QDateTime mtime = QFileInfo(path).lastModified();
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readable));
        QVERIFY(
            QFile::setPermissions(folder, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        const auto writable = qScopeGuard([&folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const int questions = rows("tab_answ");
        Tfrmstxz w;
        w.show();
        answerMessages();
        w.Merge(path);
        QCOMPARE(shown_, QStringList{message});
        QCOMPARE(rows("tab_answ"), questions + (kind == u"new" ? 1 : 0));
        QVERIFY(DM1->ADOCn2.isReadOnly()); // as the superuser too, who may write any file
        w.close();
        QCOMPARE(digest(), bytes);
        QCOMPARE(QFileInfo(path).lastModified(), mtime);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("升级.mdb")});
    }

    // A backup that cannot be taken stops the update before anything is written.
    void noBackupNoUpdate()
    {
        const QString path =
            makeUpdate(QStringLiteral("u.mdb"), QStringLiteral("U3"), QString::fromLatin1(schema::ProductId));
        QVERIFY(QDir(BackupFolder()).removeRecursively());
        {
            QFile blocker(BackupFolder()); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const auto before = checksums();
        Tfrmstxz w;
        w.show();
        w.Merge(path);
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text,
                 QStringLiteral("无法备份题库，本次没有升级。请检查磁盘空间后再试。"));
        QCOMPARE(checksums(), before);
    }
};

QTEST_MAIN(TestStxz)
#include "tst_stxz.moc"
