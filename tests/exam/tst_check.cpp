// Score records: totals and pass mark, the tip line, deleting papers, reviewing one.
#include "exam/papergen.h"
#include "exam/ucheck.h"
#include "exam/uexam.h"
#include "platform/db/connection.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "shell/uprogress.h"
#include "support/fakes.h"
#include "support/menuwindow.h"
#include "support/modalscript.h"
#include "support/tempbank.h"
#include "ui_ucheck.h"
#include "ui_udlg.h"
#include "ui_uexam.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Each test starts the program on an empty bank with LeastMark 60 and the three type rows of
// setFullMarks(0), adds score rows to tab_cj, then drives the records window either through run()
// or through a ModalScript started from the start window's "cj" command.
class TestCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    // The tests built on a ModalScript reset this to empty, and from then on the script's steps
    // answer each window; cleanup resets it again, which does nothing on an empty pointer.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Named parameters in p fill the matching ":name" placeholders, as in setFullMarks where {"n",
    // extra} fills :n.
    void exec(const QString& s, const db::Params& p = {}) { DM1->ADOCn1.execute(s, p); }
    int scalar(const QString& s) { return DM1->ADOCn1.scalar(s).toInt(); }
    // Full marks: 30 x 1 + 40 x 2 + extra.
    void setFullMarks(int extra)
    {
        // All rows are deleted first, so the table keeps only the three rows below however often
        // this runs.
        exec(QStringLiteral("delete * from tab_tx1"));
        // Each row gives a type, B2 questions and B3 points each: 30 x 1 + 40 x 2 + extra x 1, so
        // extra 0 gives 110 and extra -2 gives 108.
        exec(QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values (61, 'a', 30, 1, 1), "
                            "(65, 'b', 40, 2, 1), (66, 'c', :n, 1, 1)"),
             {{"n", extra}});
        // Closed after the rewrite, as init does with the plan table, so the next use reads the
        // new rows.
        DM1->Cn1Table_tx.close();
    }
    // n names both the table tab_exam<n> and the paper number A3_1; a null score also leaves the
    // time D2 null; withTable false leaves a score row with no paper table behind it.
    void addPaper(int n, const QVariant& score, bool withTable = true, int kind = 1)
    {
        const QString table = QStringLiteral("tab_exam%1").arg(n);
        exec(QStringLiteral(
                 "insert into tab_cj (A1, A3, A3_1, D1, A6, D2) values (:a, :n, :k, '2026-12-11', :s, :d)"),
             {{"a", table},
              {"n", PaperName(QDate(2026, 12, 11), kind, n)},
              {"k", n},
              {"s", score},
              {"d", score.isNull() ? QVariant() : QVariant(QStringLiteral("1:02:03"))}});
        // Creates the paper table empty, and the reviewing tests fill it themselves when they need
        // a question.
        if (withTable) exec(PaperTableDdl(table));
    }
    // Opens the records from the menu; act() works on the open window.
    void run(const std::function<void(TFrmCheck&)>& act)
    {
        RunMenuWindow<TFrmCheck>(*dialogs_, QStringLiteral("cj"), "SpeedButton3", act);
        // Once the records window has closed, the global FrmCheck must be null again.
        QVERIFY(FrmCheck == nullptr);
    }
    // Reads the three number panels as "first|second|third", the form every expected board string
    // uses.
    static QString board(TFrmCheck& w)
    {
        return QStringLiteral("%1|%2|%3")
            .arg(w.ui->epNumPanel1->intValue())
            .arg(w.ui->epNumPanel2->intValue())
            .arg(w.ui->epNumPanel3->intValue());
    }

private slots:
    void init()
    {
        // The globals are reset before the program starts, so no state carries over from an
        // earlier test.
        ResetGlobals();
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
        // 60 is the score below which papers are not kept, the figure the tip line in totals
        // quotes.
        exec(QStringLiteral("update tab_plan set LeastMark = 60"));
        DM1->Cn1Table_plan.close();
        setFullMarks(0);
    }
    void cleanup()
    {
        // Runs in the reverse order of init: the program stops before the dialogs and the bank it
        // uses are released.
        StopProgram();
        dialogs_.reset();
        bank_.reset();
    }

    void totals_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<QVariantList>("scores");
        QTest::addColumn<QString>("expected");
        // 66, 70 and 65.5 give three papers and two passing scores, and their average of 67.17
        // shows as 67.
        QTest::newRow("pass mark 66") << 0 << QVariantList{66, 70, 65.5} << "3|2|67";
        // With full marks 108, a score of 63 passes and 62.9 does not; their average of 62.95
        // shows as 63.
        QTest::newRow("pass mark 63") << -2 << QVariantList{63, 62.9} << "2|1|63";
        // The null score still counts as a paper but stays out of the average: 80 and 81 average
        // 80.5, which shows as 80.
        QTest::newRow("half goes to even") << 0 << QVariantList{80, 81, QVariant()} << "3|2|80";
        QTest::newRow("empty") << 0 << QVariantList{} << "0|0|0";
    }
    void totals()
    {
        QFETCH(int, extra);
        QFETCH(QVariantList, scores);
        QFETCH(QString, expected);
        setFullMarks(extra);
        for (int i = 0; i < scores.size(); ++i)
            addPaper(i + 1, scores[i]);
        // The values are captured inside act because the window no longer exists once run()
        // returns.
        QString got, tip, first;
        bool reviewEnabled = false;
        run([&](TFrmCheck& w) {
            got = board(w);
            tip = w.ui->Lbtip->text();
            reviewEnabled = w.ui->SpeedButton2->isEnabled();
            // The first grid cell is read only when the grid has rows, since the empty case has no
            // index (0, 0).
            first = w.ui->DBGrid1->model()->rowCount() ? w.ui->DBGrid1->model()->index(0, 0).data().toString()
                                                       : QString();
            w.epEfTrBtn1Click(); // reviewing an empty list does nothing
        });
        QCOMPARE(got, expected);
        QCOMPARE(tip, QStringLiteral("[提示]：成绩少于 60 分的试卷，不被保留。"));
        QCOMPARE(reviewEnabled, !scores.isEmpty());
        // The newest paper is the last one added, so its number equals the count of scores.
        if (!scores.isEmpty()) // newest first
            QCOMPARE(first, PaperName(QDate(2026, 12, 11), 1, int(scores.size())));
        else
            QVERIFY(dialogs_->dialogTitles().size() == 1);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("withTable");
        QTest::newRow("cancel") << false << true;
        QTest::newRow("ok") << true << true;
        QTest::newRow("ok, table already gone") << true << false;
    }
    void deleting()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, withTable);
        addPaper(1, 75);
        addPaper(2, 80, withTable);
        // The answer is queued before the window opens, so the confirmation asked inside
        // SpeedButton4Click receives it.
        dialogs_->answerMessage(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
        run([](TFrmCheck& w) { w.SpeedButton4Click(); }); // the newest paper is selected
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text, QStringLiteral("即将删除试卷，要继续么？"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tab_cj where A1='tab_exam2'")), confirm ? 0 : 1);
        // When the table was never created, it is absent whatever the answer.
        QCOMPARE(DM1->ADOCn1.tableExists(QStringLiteral("tab_exam2")), withTable && !confirm);
        // The older paper's score row is left untouched in every case.
        QCOMPARE(scalar(QStringLiteral("select count(*) from tab_cj where A1='tab_exam1'")), 1);
    }

    // Review through the program's real modal loops: the records step aside without ending
    // their loop, the paper shows with its own kind's types, and the records come back alive
    // with fresh totals. Neither window in use shows the busy cursor.
    void reviewing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("belowLeast");
        QTest::addColumn<QString>("typeLine");
        QTest::addColumn<QString>("boardAfter");
        QTest::newRow("kept paper of the current kind") << 1 << false << "a 每题1分 共30分"
                                                        << "1|1|75";
        QTest::newRow("paper of another kind") << 5 << false << "案例分析题 每题20分 共40分"
                                               << "1|1|75";
        QTest::newRow("dropped when its review closes") << 1 << true << "a 每题1分 共30分"
                                                        << "0|0|0";
    }
    void reviewing()
    {
        QFETCH(int, kind);
        QFETCH(bool, belowLeast);
        QFETCH(QString, typeLine);
        QFETCH(QString, boardAfter);
        bank_->installPictures();
        // The current kind stays 1 even when the paper is of kind 5, so the type line must come
        // from the paper's own kind.
        PaperKind = 1;
        addPaper(1, 75, true, kind);
        // One question of type 61, the type code that tab_tx1 and tab_tx5 both define below.
        exec(QStringLiteral("insert into tab_exam1 (A1, A2, A2_1, A10, A13, E2_1) values "
                            "('310101610001', 'B', 4, '310101', 61, 'B')"));
        exec(QStringLiteral("insert into tab_exer (A1, A15) values ('310101610001', :t)"),
             {{"t", QByteArray("{\\rtf1 question}")}});
        // Two questions of 20 points give "每题20分 共40分" for kind 5, while kind 1's row for 61 gives
        // "每题1分 共30分".
        exec(QStringLiteral(
            "insert into tab_tx5 (A1, B1, B2, B3, [time]) values (61, '案例分析题', 2, 20, 1)"));

        dialogs_.reset();
        ModalScript script;
        QString seen, line, boardBefore, boardBack;
        bool recordsHidden = false, noticeGone = false, idleCursor = true, backAlive = false;
        script
            .on<TFrmCheck>([&](TFrmCheck& w) {
                boardBefore = board(w);
                // idleCursor stays true only if no step of the script found an override cursor
                // set.
                idleCursor = idleCursor && QApplication::overrideCursor() == nullptr;
                w.ui->SpeedButton2->click();
            })
            .on<TFrmExam>([&](TFrmExam& exam) {
                seen = QStringList{exam.ExamMode == PaperMode::Old ? QStringLiteral("old")
                                                                   : QStringLiteral("new"),
                                   exam.PaperTable, exam.UsedTime, QString::number(exam.PaperScore)}
                           .join(u'|');
                line = exam.ui->Label7->text();
                // A records window that still exists but is hidden shows that the records stepped
                // aside without closing.
                recordsHidden = FrmCheck && !FrmCheck->isVisible();
                noticeGone = !FrmProgress->isVisible();
                idleCursor = idleCursor && QApplication::overrideCursor() == nullptr;
                // BelowLeast is forced here, so closing the review drops the paper even though its
                // score of 75 is above the least mark of 60.
                exam.BelowLeast = belowLeast;
                exam.ui->epEfTrBtn7->click();
            })
            .on<TFrmCheck>([&](TFrmCheck& w) {
                backAlive = w.isVisible();
                boardBack = board(w);
                idleCursor = idleCursor && QApplication::overrideCursor() == nullptr;
                w.ui->SpeedButton3->click();
            });
        // Starts the whole chain from the menu command, the same entry point that run() uses.
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("cj"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QVERIFY(FrmCheck == nullptr && FrmExam == nullptr);
        // "old" is the review mode; the table name, the time and the score 75 all come from
        // addPaper.
        QCOMPARE(seen, QStringLiteral("old|tab_exam1|1:02:03|75"));
        QCOMPARE(line, typeLine);
        QVERIFY(recordsHidden);
        QVERIFY(noticeGone);
        QVERIFY(idleCursor);
        QVERIFY(backAlive);
        QCOMPARE(boardBefore, QStringLiteral("1|1|75"));
        // The row that drops the paper expects "0|0|0" on return, which shows the totals were read
        // again.
        QCOMPARE(boardBack, boardAfter);
        QCOMPARE(DM1->ADOCn1.tableExists(QStringLiteral("tab_exam1")), !belowLeast);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tab_cj")), belowLeast ? 0 : 1);
    }

    // A score row whose paper is gone or empty (left by an earlier failure) cannot be
    // reviewed: the learner is told so and stays in the records, the program goes on.
    void brokenPaperIsNotReviewed_data()
    {
        QTest::addColumn<bool>("withTable");
        QTest::newRow("table gone") << false;
        QTest::newRow("table empty") << true;
    }
    void brokenPaperIsNotReviewed()
    {
        QFETCH(bool, withTable);
        bank_->installPictures();
        addPaper(1, 75, withTable);
        QStringList shown;
        bool stillOpen = false;
        run([&](TFrmCheck& w) {
            // Every dialog gets the answer 1, and only the texts of TFrmDlg dialogs are collected.
            dialogs_->answerDialog([&](QDialog& d) {
                if (auto* dlg = qobject_cast<TFrmDlg*>(&d)) shown << dlg->ui->fcLabel1->text();
                return 1;
            });
            w.ui->SpeedButton2->click();
            // Read right after the failed attempt, while the window is still inside act.
            stillOpen = w.isVisible();
        });
        QCOMPARE(shown, QStringList{QStringLiteral("无法打开试卷！")});
        QVERIFY(stillOpen);
        QVERIFY(!ProgramEnding());
        QCOMPARE(scalar(QStringLiteral("select count(*) from tab_cj")), 1); // the learner may delete it
    }

    // Enter on the deletion question keeps the paper: deleting is never the Enter default.
    void enterOnTheDeletionQuestionKeepsThePaper()
    {
        addPaper(1, 80);
        dialogs_.reset();
        ModalScript script;
        QString asked;
        script.on<TFrmCheck>([](TFrmCheck& w) { w.ui->SpeedButton4->click(); })
            .on<QMessageBox>([&](QMessageBox& box) {
                asked = box.text();
                // Return on the box must fall to a button other than the one that deletes.
                QTest::keyClick(&box, Qt::Key_Return);
            })
            .on<TFrmCheck>([](TFrmCheck& w) { w.ui->SpeedButton3->click(); });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("cj"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(asked, QStringLiteral("即将删除试卷，要继续么？"));
        // Both the paper table and its score row remain after Enter.
        QVERIFY(DM1->ADOCn1.tableExists(QStringLiteral("tab_exam1")));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tab_cj")), 1);
    }
};

QTEST_MAIN(TestCheck)
#include "tst_check.moc"
