// Mock papers from the menu: "mnks" ... "mnks5" generate a paper and open it for taking.
#include "exam/uexam.h"
#include "platform/db/connection.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "shell/uprogress.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_udlg.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

// Drives the mock paper menu commands end to end against a temporary bank, with the clock, the
// random source and the modal dialogs all scripted so each run repeats exactly.
class TestMnks : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    // Answers modal dialogs through the callback given to answerDialog; paperInUseShowsNoBusyState
    // drops it so a ModalScript runs the real loops instead.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<ScriptedRandom> random_;

private slots:
    void init()
    {
        ResetGlobals();
        // The fixed date becomes the paper name's prefix, which is why kinds expects names
        // starting "2026年12月11日".
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(15, 0)));
        random_ = std::make_unique<ScriptedRandom>(11);
        bank_ = std::make_unique<TempBank>(QStringLiteral("sample.mdb"));
        bank_->installPictures();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        // Each test needs the program started on the bank's folder; cleanup stops it first, then
        // frees the fakes in reverse order of creation.
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    void cleanup()
    {
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        random_.reset();
        clock_.reset();
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("title");
        // The question counts agree with the draw plans checked in tst_papergen: 30+40+20 = 90 for
        // kind 1, 6 for kind 5.
        QTest::newRow("mnks") << "mnks" << 1 << 90 << "综合知识模拟试卷";
        QTest::newRow("mnks2") << "mnks2" << 2 << 100 << "专业知识（一）模拟试卷";
        QTest::newRow("mnks3") << "mnks3" << 3 << 100 << "专业知识（二）模拟试卷";
        QTest::newRow("mnks4") << "mnks4" << 4 << 10 << "综合分析题专项模拟";
        QTest::newRow("mnks5") << "mnks5" << 5 << 6 << "案例分析题专项模拟";
    }
    void kinds()
    {
        QFETCH(QString, word);
        QFETCH(int, kind);
        QFETCH(int, questions);
        QFETCH(QString, title);
        QString seen;
        int rows = -1;
        bool outOfOrder = false;
        // Returns 0 for any dialog that is not the exam; for the exam it records what it opened,
        // checks the rows, then hands the paper in.
        dialogs_->answerDialog([&](QDialog& d) {
            auto* exam = qobject_cast<TFrmExam*>(&d);
            if (!exam) return 0;
            exam->show();
            seen = (exam->ExamMode == PaperMode::New ? QStringLiteral("new") : QStringLiteral("old")) + u'|' +
                   exam->PaperTable + u'|' + exam->PaperName;
            rows = DM1->Cn1Query_exam.recordCount();
            // Numbered by type, then by key; nothing answered yet in this paper.
            db::Recordset& paper = DM1->Cn1Query_exam;
            QString previous;
            for (int i = 1; i <= paper.recordCount(); ++i) {
                paper.setRecNo(i);
                // Zero-padding the type makes the string order follow the numeric order: type 61
                // with key K9 gives "061|K9", which sorts before "065|A1". The first key always
                // passes because any non-empty key sorts after the empty previous.
                const QString sortKey =
                    QStringLiteral("%1|").arg(paper.integer(QStringLiteral("A13")), 3, 10, QLatin1Char('0')) +
                    paper.text(QStringLiteral("A1"));
                // Using <= rather than < also flags a repeated key; a non-empty E2_1 means a
                // question already has an answer.
                if (sortKey <= previous || !paper.text(QStringLiteral("E2_1")).isEmpty()) outOfOrder = true;
                previous = sortKey;
            }
            // Closing a paper with nothing answered hands it in, and it is deleted without asking.
            exam->findChild<QPushButton*>(QStringLiteral("epEfTrBtn7"))->click();
            return exam->result();
        });
        // Sends the menu word the same way the start screen does, which runs generation and then
        // opens the exam modally.
        FrmStart->ShockwaveFlash1FSCommand(word, QString());
        // The "[1]" is the slot number, since the fresh bank's tab_cj holds no papers yet.
        QCOMPARE(seen, QStringLiteral("new|tab_exam1|2026年12月11日") + title + QStringLiteral("[1]"));
        QCOMPARE(rows, questions);
        QVERIFY(!outOfOrder);
        QCOMPARE(PaperKind, kind); // the kind just run stays current
        QVERIFY(FrmExam == nullptr);
        // Handing in an unanswered paper removes both its table and its score row.
        QVERIFY(!DM1->ADOCn1.tableExists(QStringLiteral("tab_exam1")));
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj")).toInt(), 0);
        QVERIFY(!FrmProgress || !FrmProgress->isVisible());
    }

    // A failure while making a paper is said in the program's words and ends the program;
    // no exam window shows.
    void generationFailures_data()
    {
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("message");
        // Each statement damages the bank before generation starts; here a view already holding
        // the name tab_exam1 stops the paper table from being made.
        QTest::newRow("table cannot be made") << "create view tab_exam1 as select 1 as x"
                                              << "建立数据表时发生错误！";
        QTest::newRow("no candidates") << "delete from tab_answ"
                                       << "没有发现题目！";
        QTest::newRow("drawing fails") << "drop table tab_exer"
                                       << "提取数据时发生错误！";
        QTest::newRow("nothing drawn") << "update tab_tx1 set B2=0"
                                       << "无法打开试卷！";
        // The end of the program says why when the learner can do something about it.
        QTest::newRow("disk full") << "create trigger full before insert on tab_cj begin select raise(abort, "
                                      "'database or disk is full'); end"
                                   << "建立数据表时发生错误！\n磁盘已满。";
        QTest::newRow("bank held by another program") << "create trigger held before insert on tab_cj begin "
                                                         "select raise(abort, 'database is locked'); end"
                                                      << "建立数据表时发生错误！\n题库正被其他程序使用。";
    }
    void generationFailures()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, message);
        DM1->ADOCn1.execute(breakIt);
        QStringList shown;
        bool examShown = false;
        dialogs_->answerDialog([&](QDialog& d) {
            if (qobject_cast<TFrmExam*>(&d))
                examShown = true;
            else if (auto* dlg = qobject_cast<TFrmDlg*>(&d))
                shown << dlg->ui->Label1->text() + u'/' + dlg->ui->fcLabel1->text();
            // Accepts every dialog; only the exam and TFrmDlg dialogs are recorded.
            return 1;
        });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("mnks"), QString());
        // Exactly one dialog is expected, titled "错误" with the message as its label.
        QCOMPARE(shown, QStringList{QStringLiteral("错误/") + message});
        QVERIFY(!examShown);
        QVERIFY(ProgramEnding());
        QVERIFY(FrmExam == nullptr);
        QVERIFY(!FrmProgress->isVisible());
        // Nothing half-made is left behind: no score row, no paper table.
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj")).toInt(), 0);
        // Checks every user table whose name contains tab_exam, not just tab_exam1.
        QCOMPARE(DM1->ADOCn1.userTables().filter(QStringLiteral("tab_exam")), QStringList());
    }

    // The real loops: while the learner sits the paper, no busy cursor and no progress notice.
    void paperInUseShowsNoBusyState()
    {
        // Without the scripted answers, the exam runs its own modal loop, so the cursor and
        // progress state are those the learner would see.
        dialogs_.reset();
        ModalScript script;
        bool idle = false;
        script.on<TFrmExam>([&](TFrmExam& e) {
            idle = QApplication::overrideCursor() == nullptr && !FrmProgress->isVisible() && e.isVisible();
            e.findChild<QPushButton*>(QStringLiteral("epEfTrBtn7"))->click();
        });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("mnks"), QString());
        // On failure, the script's log shows which steps ran.
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QVERIFY(idle);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(TestMnks)
#include "tst_mnks.moc"
