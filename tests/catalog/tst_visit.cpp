// A whole practice visit as a learner makes it: menu "lx" -> catalog -> "练习新题" on a chapter ->
// three answers (one wrong) -> "关闭"; then the wrong one is in "错题重做".
#include "catalog/ukmmc.h"
#include "platform/db/connection.h"
#include "practice/answer.h"
#include "practice/questionpanel.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_udlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLCDNumber>
#include <QPushButton>
#include <QTest>

namespace {

// Builds an answer that is sure to differ from the right one for the page kind: a fill answer gets
// a character appended, a judge answer flips between A and B, a subjective answer becomes "0", and
// any other page gets "B" when the right answer starts with A and "A" otherwise, so "AC" gives
// "B".
QString wrongAnswer(int page, const QString& right)
{
    switch (page) {
    case PageFill:
        return right + QStringLiteral("错");
    case PageJudge:
        return right == u"A" ? QStringLiteral("B") : QStringLiteral("A");
    case PageSubjective:
        return QStringLiteral("0");
    default:
        return right.startsWith(u'A') ? QStringLiteral("B") : QStringLiteral("A");
    }
}

// Callers click the result without a null check, so every name passed here must be an existing
// button in that window.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Each test gets a fresh bank, program and fake clock from init(), and cleanup() tears them down.
class TestVisit : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<FakeClock> clock_;
    // Keys (A1) of the three questions answered in the first visit, in answer order.
    QStringList answered_;
    QString wrongKey_;
    int practiceRows_ = 0;
    // Stays -1 until a visit reads the catalog's "epNum_ok" display.
    int boardOk_ = -1;

    // Reads one value from the program's own connection, so the checks see what the program wrote.
    QVariant sql(const QString& s) { return DM1->ADOCn1.scalar(s); }

    // Opens the catalog from the menu, selects a chapter, launches a mode and lets practise()
    // work in the practice window before it is closed with "关闭".
    void visit(const char* launch, const std::function<void(TFrmLxxt&, QuestionPanel&)>& practise)
    {
        // The catalog's handler is queued before "lx" opens the catalog. Inside it, the practice
        // handler is queued before the launch click, because that click opens the practice window
        // modally and its handler must already be waiting.
        dialogs_->answerDialog([this, launch, practise](QDialog& d) {
            d.show();
            // The launch buttons act on the current catalog row, so the chapter is selected first.
            DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("310102"));
            dialogs_->answerDialog([practise](QDialog& pd) {
                // The next scripted dialog after the launch click is taken to be the practice
                // window.
                auto& p = static_cast<TFrmLxxt&>(pd);
                p.show();
                practise(p, *p.findChild<QuestionPanel*>());
                button(p, "BtnClose")->click();
                return p.result();
            });
            button(d, launch)->click();
            // Read only after the practice window has closed, so it shows the figures the catalog
            // had after the practice window closed.
            boardOk_ = d.findChild<QLCDNumber*>(QStringLiteral("epNum_ok"))->intValue();
            button(d, "SpeedButton6")->click();
            return d.result();
        });
        // Runs the whole chain: catalog, practice and both closes finish before this call returns.
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lx"), QString());
    }

private slots:
    void init()
    {
        ResetGlobals();
        // The clock is fixed, so the study date written to E1 and the study time are known in
        // advance.
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(19, 0)));
        bank_ = std::make_unique<TempBank>();
        bank_->installPictures();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        // The bank and its pictures must exist before the program starts on that folder.
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    void cleanup()
    {
        // The program stops before the scripted dialogs and the bank folder it uses are released.
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        clock_.reset();
    }

    void newQuestionsThenWrongOnes()
    {
        visit("SpeedButton1", [this](TFrmLxxt&, QuestionPanel& panel) {
            db::Recordset& list = DM1->Cn1Query_tm;
            // The chapter must offer at least three questions for the loop; this is checked after
            // the visit.
            practiceRows_ = list.recordCount();
            for (int i = 0; i < 3; ++i) {
                const int page = panel.page();
                const QString right = list.text(QStringLiteral("A2"));
                // Only the second of the three answers (i == 1) is wrong.
                const QString given = i == 1 ? wrongAnswer(page, right) : right;
                if (i == 1) wrongKey_ = list.text(QStringLiteral("A1"));
                answered_ << list.text(QStringLiteral("A1"));
                panel.LoadAnswerControls(page, given, int(list.integer(QStringLiteral("A2_1"))));
                // 20 s per answer, so three answers give the 00:01:00 of study time checked in the
                // log.
                clock_->advance(20000);
                button(*panel.window(), "BtnNext")->click();
            }
        });
        QVERIFY(practiceRows_ >= 3);
        QCOMPARE(dialogs_->unanswered(), 0);
        // The learning record of the three questions.
        for (const QString& key : answered_) {
            const QString where = QStringLiteral(" from tab_answ where A1='%1'").arg(key);
            QCOMPARE(sql(QStringLiteral("select E3") + where).toInt(), 1);
            // A wrong answer leaves E4 at -3; a right one leaves it at 0.
            QCOMPARE(sql(QStringLiteral("select E4") + where).toInt(), key == wrongKey_ ? -3 : 0);
            QCOMPARE(sql(QStringLiteral("select E1") + where).toString(), QStringLiteral("2026-12-11"));
        }
        // Today's log: three answers, one wrong, the visit's minute of study.
        QCOMPARE(sql(QStringLiteral("select A2 from tab_rz")).toInt(), 3);
        QCOMPARE(sql(QStringLiteral("select A3 from tab_rz")).toInt(), 1);
        QCOMPARE(sql(QStringLiteral("select B1 from tab_rz")).toInt(), 3);
        QCOMPARE(sql(QStringLiteral("select B2 from tab_rz")).toInt(), 1);
        QCOMPARE(sql(QStringLiteral("select D1 from tab_rz")).toString(), QStringLiteral("00:01:00"));
        // 2 right of 3 is 66.666…, stored with two decimals as "66.67".
        QCOMPARE(sql(QStringLiteral("select A4 from tab_rz")).toString(), QStringLiteral("66.67"));
        // The chapter and every ancestor row.
        for (const char* code : {"310102", "3101", "31", "3"}) {
            const QString where = QStringLiteral(" from tab_kmmc where C1='%1'").arg(QLatin1String(code));
            QCOMPARE(sql(QStringLiteral("select C4") + where).toInt(), 3);
            QCOMPARE(sql(QStringLiteral("select D1") + where).toInt(), 3);
            QCOMPARE(sql(QStringLiteral("select D2") + where).toInt(), 1);
            QCOMPARE(sql(QStringLiteral("select C6") + where).toString(), QStringLiteral("66.67"));
        }
        QCOMPARE(boardOk_, 3); // the catalog came back with fresh figures

        // The wrong question is now the chapter's wrong-question set.
        QString onlyKey;
        int rows = 0;
        // The second visit only reads the wrong-question set and answers nothing.
        visit("SpeedButton2", [&](TFrmLxxt&, QuestionPanel&) {
            rows = DM1->Cn1Query_tm.recordCount();
            onlyKey = DM1->Cn1Query_tm.text(QStringLiteral("A1"));
        });
        QCOMPARE(rows, 1);
        QCOMPARE(onlyKey, wrongKey_);
    }

    // The real loops: the catalog steps aside for practice without ending its own loop and
    // comes back alive; neither window in use shows the busy cursor.
    void catalogAndPracticeInTheirRealLoops()
    {
        // Without scripted dialogs the windows run their real modal loops, and ModalScript answers
        // them in the order its handlers are registered.
        dialogs_.reset();
        ModalScript script;
        bool catalogIdle = false, practiceIdle = false, catalogAside = false, catalogBack = false;
        script
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                catalogIdle = QApplication::overrideCursor() == nullptr;
                DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("310102"));
                button(c, "SpeedButton1")->click();
            })
            .on<TFrmLxxt>([&](TFrmLxxt& p) {
                practiceIdle = QApplication::overrideCursor() == nullptr;
                // While practice runs, the catalog object must still exist but be hidden.
                catalogAside = Frmkmmc && !Frmkmmc->isVisible();
                button(p, "BtnClose")->click();
            })
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                catalogBack = c.isVisible() && QApplication::overrideCursor() == nullptr;
                button(c, "SpeedButton6")->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lx"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QVERIFY(catalogIdle);
        QVERIFY(practiceIdle);
        QVERIFY(catalogAside);
        QVERIFY(catalogBack);
        QVERIFY(Frmkmmc == nullptr && FrmLxxt == nullptr);
    }

    // A missing grid picture: after its message the program ends at once; the catalog says
    // nothing more.
    void missingPictureEndsTheProgram()
    {
        // The check confirms the picture existed, so the message cannot come from an earlier gap.
        QVERIFY(QFile::remove(bank_->folder() + QStringLiteral("pic/qorvup.bmp")));
        dialogs_.reset();
        ModalScript script;
        QString shown;
        script
            .on<TFrmkmmc>([](TFrmkmmc& c) {
                DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("310102"));
                button(c, "SpeedButton1")->click();
            })
            .on<TFrmDlg>([&](TFrmDlg& d) {
                shown = d.ui->fcLabel1->text();
                // The message's button ends its modal loop.
                d.ui->fcShapeBtn3->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lx"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(shown, QStringLiteral("无法提取资源文件！"));
        // No practice window appears in the log, so launching stopped at the message.
        QCOMPARE(script.log, (QStringList{QStringLiteral("TFrmkmmc"), QStringLiteral("TFrmDlg")}));
        // The label still holds the first text, so nothing later wrote another message into the
        // dialog.
        QCOMPARE(FrmDlg->ui->fcLabel1->text(), shown); // no later message, not even a flash of one
        QVERIFY(ProgramEnding());
        QVERIFY(Frmkmmc == nullptr && FrmLxxt == nullptr);
    }
};

// Creates the application object and runs each private slot between init() and cleanup().
QTEST_MAIN(TestVisit)
#include "tst_visit.moc"
