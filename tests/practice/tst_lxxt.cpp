// Chapter practice: groups and paging, question buttons, grid pictures, type tabs, the
// per-question timer, discarding, opening and closing, and missing pictures.
#include "authoring/utedit.h"
#include "platform/db/connection.h"
#include "platform/desktop/modal.h"
#include "practice/picturebutton.h"
#include "practice/questionpanel.h"
#include "practice/ubj.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/udlg.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"
#include "ui_questionpanel.h"
#include "ui_ubj.h"
#include "ui_udlg.h"
#include "ui_ulxxt.h"
#include "ui_utedit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Every added question gets this code in A10. newQuestionsSql matches A10 on its first six
// characters, and init registers the same code as the second tab_kmmc row.
const QString Chapter = QStringLiteral("310101");
// init copies these grid pictures into the bank's pic folder. missingPicture removes each one in
// turn and expects OpenPractice to return false, so opening needs every one of them.
const QStringList Pictures = {"qorvup.bmp",   "qorvdw.bmp",   "qorvyes.bmp",  "qorvno.bmp",
                              "qorvdw_r.bmp", "qorvdw_w.bmp", "qorvtxup.bmp", "qorvtxdw.bmp"};
// The catalog's statement for the new questions of a chapter.
QString newQuestionsSql(const QString& code)
{
    // left(A10, n) uses the code's own length, so "310101" becomes left(A10,6)='310101'. Only rows
    // with E2 empty or null and F1 not 1 are kept. Ordering by a13 first groups the list by type,
    // and xx then follows the key order that addQuestions gives.
    return QStringLiteral("select a1 ,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,"
                          "f1,xx,csbs,ecount from tab_answ where (left(A10,%1) = '%2') and (E2 = '' or E2 "
                          "is null)  and (f1<>1)  order by a13,a10,xx,a1")
        .arg(code.size())
        .arg(code);
}
} // namespace

// init builds a fresh clock, bank, data module, scripted dialogs and (through open) window for
// each test. cleanup tears them down in the reverse order.
class TestLxxt : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    // This is the temporary bank folder, created empty. init adds pic/ and the grid pictures
    // before the data module opens it.
    std::unique_ptr<TempBank> bank_;
    // The data module on the bank folder. init also publishes it as the global DM1, and tests read
    // the question list through DM1->Cn1Query_tm.
    std::unique_ptr<TDM1> dm_;
    // answerDialog registers a handler whose return value becomes the dialog's result, and
    // messages() records what was shown. timeUpWaitsForAnOpenMessage resets this so that real
    // modal loops run instead.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    // The window under test. cleanup resets it first, while the dialogs and data module it was
    // built with still exist.
    std::unique_ptr<TFrmLxxt> w_;

    // Adds questions q001.. of a type to the chapter; correct answer "B", four options.
    void addQuestions(int count, int type, int from = 1, int f1 = 0)
    {
        // Keys run from `from` to `from + count - 1`, and xx gets the same number. Within one type
        // the list order therefore follows the keys.
        for (int i = from; i < from + count; ++i) {
            // The key is zero-padded to three digits: i = 7 gives "q007" and i = 45 gives "q045".
            const QString key = QStringLiteral("q%1").arg(i, 3, 10, QLatin1Char('0'));
            // E2 is left null so newQuestionsSql picks the row up. E2_1 starts as 'C', which
            // openingEmptiesVisitAnswers and the unanswered case expect opening to clear. A2 'B'
            // is the right answer, and A2_1 4 matches ReadAnswerControls(0, 4).
            dm_->ADOCn1.execute(
                QStringLiteral("insert into tab_answ (A1, A2, A2_1, A10, A13, E2_1, E3, E4, F1, "
                               "xx, ecount) values (:k, 'B', 4, :c, :t, 'C', 0, 0, :f, :x, 0)"),
                {{"k", key}, {"c", Chapter}, {"t", type}, {"f", f1}, {"x", i}});
            // The question body sits in tab_exer under the same key, stored as the bytes of a
            // short RTF text.
            dm_->ADOCn1.execute(QStringLiteral("insert into tab_exer (A1, A15) values (:k, :t)"),
                                {{"k", key}, {"t", QByteArray("{\\rtf1 question}")}});
        }
    }
    // This sets the chapter statement and the global FrmLxxt before OpenPractice runs. A window
    // with no questions would make every check meaningless, so that case stops the run.
    TFrmLxxt& open()
    {
        // QuestionSql must be set before OpenPractice. emptySet and missingPicture set it by hand
        // because they build the window themselves.
        QuestionSql = newQuestionsSql(Chapter);
        w_ = std::make_unique<TFrmLxxt>();
        FrmLxxt = w_.get();
        // qFatal ends the whole run. QVERIFY cannot be used here, because this helper returns a
        // reference.
        if (!w_->OpenPractice()) qFatal("no questions");
        w_->show();
        return *w_;
    }
    // Looks the button up by object name anywhere under the window. A missing name gives nullptr,
    // and the callers dereference it straight away.
    QPushButton* button(const char* name) { return w_->findChild<QPushButton*>(QLatin1String(name)); }
    // Cells are numbered 1 to 20 within a group. "cellState" is the released picture (right, wrong
    // or unanswered), and "pressedState" is the one shown while a cell is checked.
    QString cellState(int n) { return w_->cell(n)->property("cellState").toString(); }
    QVariant col(const QString& key, const char* c)
    {
        // The column name is spliced into the statement and the key is bound. The value is read
        // straight from the bank, not from the window's list.
        return dm_->ADOCn1.scalar(QStringLiteral("select %1 from tab_answ where A1=:k").arg(QLatin1String(c)),
                                  {{"k", key}});
    }
    // A key pressed on the window, as the learner does (letters, Backspace, Enter).
    void press(Qt::Key key) { QTest::keyClick(w_.get(), key); }
    // Finds a type tab by its "code" property. Code 0 is the first tab, the one for every type. An
    // unknown code gives nullptr.
    PictureButton* tab(int code)
    {
        for (PictureButton* t : w_->typeTabs())
            if (t->property("code").toInt() == code) return t;
        return nullptr;
    }

private slots:
    void init()
    {
        // Globals such as QuestionSql, TypeIds, TypeIntervals, ConfigMode and ScreenMode are set
        // by single tests, so they are cleared before anything else is built.
        ResetGlobals();
        // Tests advance this clock by hand. The study clock label follows it, for example 65 000
        // ms shows as "0:01:05" in closing.
        clock_ = std::make_unique<FakeClock>();
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        // folder() is joined to "pic/" with no separator, so it ends in one.
        QDir(bank_->folder()).mkpath(QStringLiteral("pic"));
        // QFile::copy returns false if the target already exists or the source is missing, and
        // either case stops the test here.
        for (const QString& p : Pictures)
            QVERIFY(QFile::copy(QStringLiteral(PREPDESK_SOURCE_DIR "/assets/pic/") + p,
                                bank_->folder() + QStringLiteral("pic/") + p));
        // The data module opens only after the pictures are in place.
        dm_ = std::make_unique<TDM1>(bank_->folder());
        DM1 = dm_.get();
        // Four types with codes 21, 61, 65 and 71. Together with the tab for every type, they make
        // the five tabs that typeTabs counts.
        dm_->ADOCn1.execute(QStringLiteral(
            "insert into tab_tx1 (A1, B1, B2, B3, [time]) values (21, '填空题', 5, 1, 1.0), "
            "(61, '单项选择题', 20, 1, 1.0), (65, '多项选择题', 10, 2, 1.5), (71, '简答题', 2, 10, 5.0)"));
        // Two catalog rows. bankHeldByAnotherProgram watches D1 of the '3' row go from 0 to 1 once
        // an answer lands.
        dm_->ADOCn1.execute(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2) values "
                                           "(1, '3', 'S', 0, 0, 0, 0), (2, '310101', 'C', 0, 0, 0, 0)"));
        dialogs_ = std::make_unique<ScriptedDialogs>();
    }
    void cleanup()
    {
        // The window goes first, then the dialogs. DM1 is cleared before the data module is
        // destroyed, so the global never points at a dead object.
        w_.reset();
        dialogs_.reset();
        DM1 = nullptr;
        dm_.reset();
        bank_.reset();
        clock_.reset();
    }

    // Questions are shown twenty to a group. For example, 45 questions give groups of 20, 20 and
    // 5.
    void groups_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("45: 20, 20, 5") << 45 << QList<int>{20, 20, 5};
        QTest::newRow("exactly 20") << 20 << QList<int>{20};
        QTest::newRow("21: 20, 1") << 21 << QList<int>{20, 1};
        QTest::newRow("3") << 3 << QList<int>{3};
    }
    // Walks forward through every group with "BtnNextGroup" and back again with "BtnPrevGroup",
    // checking each group both ways.
    void groups()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        addQuestions(count, 61);
        TFrmLxxt& w = open();
        const int groups = int(sizes.size());
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共%1组%2道题").arg(groups).arg(count));
        // Cells past the group's size are off. For the third group of 45, cells 1 to 5 are enabled
        // and cells 6 to 20 are not.
        auto check = [&](int g) {
            QCOMPARE(w.ui->LbGroup->text(), QStringLiteral("第%1组").arg(g));
            for (int n = 1; n <= 20; ++n)
                QCOMPARE(w.cell(n)->isEnabled(), n <= sizes[g - 1]);
            QCOMPARE(button("BtnPrevGroup")->isEnabled(), g > 1);
            QCOMPARE(button("BtnNextGroup")->isEnabled(), g < groups);
            // The group's first question is shown, as cell 1.
            QCOMPARE(w.currentRecord(), (g - 1) * 20 + 1);
            QVERIFY(w.cell(1)->isChecked());
            QVERIFY(w.ui->LbQuestion->text().startsWith(QStringLiteral("第1题")));
        };
        check(1);
        for (int g = 2; g <= groups; ++g) {
            button("BtnNextGroup")->click();
            check(g);
        }
        for (int g = groups - 1; g >= 1; --g) {
            button("BtnPrevGroup")->click();
            check(g);
        }
    }

    // The step buttons cross group borders. "BtnNext" from record 20 moves into group 2, and
    // "BtnPrev" from 21 goes to record 1 rather than 20.
    void questionButtonsAcrossGroups()
    {
        addQuestions(45, 61);
        TFrmLxxt& w = open();
        QVERIFY(!button("BtnPrev")->isEnabled());
        QVERIFY(button("BtnNext")->isEnabled());
        w.cell(20)->click();
        QCOMPARE(w.currentRecord(), 20);
        // Record 20 is cell 20 of group 1, so its label number and record number agree. Record 21
        // would show as question 1 of group 2.
        QCOMPARE(w.ui->LbQuestion->text(), QStringLiteral("第20题（第1次出现）"));
        button("BtnNext")->click(); // question 21, cell 1 of group 2
        QCOMPARE(w.currentRecord(), 21);
        QCOMPARE(w.ui->LbGroup->text(), QStringLiteral("第2组"));
        QVERIFY(w.cell(1)->isChecked());
        QVERIFY(button("BtnPrevGroup")->isEnabled());
        button("BtnPrev")->click(); // the first question of group 1, not the 20th
        QCOMPARE(w.currentRecord(), 1);
        QCOMPARE(w.ui->LbGroup->text(), QStringLiteral("第1组"));
        QVERIFY(!button("BtnPrevGroup")->isEnabled());
        QVERIFY(button("BtnNextGroup")->isEnabled());
        // Within a group the buttons step by one.
        button("BtnNext")->click();
        button("BtnNext")->click();
        QCOMPARE(w.currentRecord(), 3);
        QVERIFY(w.cell(3)->isChecked());
        button("BtnPrev")->click();
        QCOMPARE(w.currentRecord(), 2);
        // The last record: "下一题" disabled, and pressing it anyway does nothing.
        button("BtnNextGroup")->click();
        button("BtnNextGroup")->click();
        // Two "BtnNextGroup" clicks reach group 3, and cell 5 there is (3-1)*20+5 = 45, the last
        // record.
        w.cell(5)->click();
        QCOMPARE(w.currentRecord(), 45);
        QVERIFY(!button("BtnNext")->isEnabled());
        QVERIFY(button("BtnPrev")->isEnabled());
    }

    void keysAndGridPictures_data()
    {
        // Zero means no letter is pressed before moving on. Otherwise the row holds the key code.
        QTest::addColumn<int>("key"); // 0: no answer
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stored");
        QTest::newRow("right") << int(Qt::Key_B) << "right"
                               << "B";
        QTest::newRow("wrong") << int(Qt::Key_A) << "wrong"
                               << "A";
        QTest::newRow("unanswered") << 0 << "unanswered"
                                    << "";
    }
    // "B" is right because addQuestions stores 'B' in A2. Moving away stores the chosen letter in
    // E2_1, or "" if none, and sets cell 1's released picture.
    void keysAndGridPictures()
    {
        QFETCH(int, key);
        QFETCH(QString, state);
        QFETCH(QString, stored);
        addQuestions(3, 61);
        TFrmLxxt& w = open();
        // Page 0 is what a type-61 question shows. typeTabs sees page 1 for type 65.
        QCOMPARE(w.ui->Panel->page(), 0);
        if (key) press(Qt::Key(key));
        press(Qt::Key_Return); // "下一题"
        QCOMPARE(w.currentRecord(), 2);
        QCOMPARE(cellState(1), state);
        QCOMPARE(col("q001", "E2_1").toString(), stored);
        // Coming back restores the stored letter into the answer controls and cell 1's pressed
        // picture.
        press(Qt::Key_Backspace); // "上一题": the answer comes back on screen
        QCOMPARE(w.currentRecord(), 1);
        QCOMPARE(w.cell(1)->property("pressedState").toString(), state);
        QCOMPARE(w.ui->Panel->ReadAnswerControls(0, 4), stored);
        press(Qt::Key_Backspace); // disabled on record 1: stays
        QCOMPARE(w.currentRecord(), 1);
        // "完成" gives the pressed picture and leaves the released one alone.
        press(Qt::Key_B);
        button("BtnDone")->click();
        QCOMPARE(w.cell(1)->property("pressedState").toString(), QStringLiteral("right"));
        QCOMPARE(cellState(1), state);
        QVERIFY(button("BtnReveal")->isEnabled());
    }

    // "BtnDone" with nothing chosen shows a message. E3 stays 0, so nothing is counted.
    void doneWithoutAnswer()
    {
        addQuestions(2, 61);
        open();
        QStringList shown;
        // The handler records the message text, and 1 becomes the dialog's result.
        dialogs_->answerDialog([&](QDialog& d) {
            shown << static_cast<TFrmDlg&>(d).ui->fcLabel1->text();
            return 1;
        });
        button("BtnDone")->click();
        QCOMPARE(shown, QStringList{QStringLiteral("请先做出答案！")});
        QCOMPARE(col("q001", "E3").toInt(), 0);
    }

    // Another program holds the bank's write lock: the answer waits a moment, then is refused
    // in the program's words; nothing of it is counted, the learner's choice stays on screen,
    // and it lands whole once the bank is free.
    void bankHeldByAnotherProgram()
    {
        addQuestions(2, 61);
        TFrmLxxt& w = open();
        press(Qt::Key_A);
        // A second connection opens a transaction and writes to tab_kmmc. This holds the bank's
        // write lock until the rollback.
        db::Connection other;
        other.open(bank_->connectionString());
        other.begin();
        // Setting C4 to itself changes no data but still takes the lock.
        other.execute(QStringLiteral("update tab_kmmc set C4=C4"));
        w.cell(2)->click(); // the learner moves on
        // Exactly one message is expected for the refused save, not one per retry.
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text,
                 QStringLiteral("题库正被其他程序使用，本次操作没有保存。请稍后再试。"));
        // The window stays on the question: its cell pressed, "下一题" still there.
        QCOMPARE(w.currentRecord(), 1);
        QVERIFY(w.cell(1)->isChecked());
        QVERIFY(button("BtnNext")->isEnabled());
        QCOMPARE(w.ui->Panel->ReadAnswerControls(0, 4), QStringLiteral("A"));
        QCOMPARE(col("q001", "E3").toInt(), 0);
        // Neither a log row in tab_rz nor the '3' row's D1 shows the answer while the lock is
        // held.
        QCOMPARE(dm_->ADOCn1.scalar(QStringLiteral("select count(*) from tab_rz")).toInt(), 0);
        QCOMPARE(dm_->ADOCn1.scalar(QStringLiteral("select D1 from tab_kmmc where C1='3'")).toInt(), 0);
        // Releasing the lock lets the next move save. E2, E3, the tab_rz row and D1 all change
        // together.
        other.rollback();
        press(Qt::Key_Return); // "下一题"
        QCOMPARE(w.currentRecord(), 2);
        QCOMPARE(col("q001", "E2").toString(), QStringLiteral("A"));
        QCOMPARE(col("q001", "E3").toInt(), 1);
        QCOMPARE(dm_->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz")).toInt(), 1);
        QCOMPARE(dm_->ADOCn1.scalar(QStringLiteral("select D1 from tab_kmmc where C1='3'")).toInt(), 1);
    }

    // The set is q001–q003 of type 61, q004–q005 of type 65 and q006 of type 71. That makes six
    // questions in a single group on the tab for every type.
    void typeTabs()
    {
        addQuestions(3, 61);
        addQuestions(2, 65, 4);
        addQuestions(1, 71, 6);
        TFrmLxxt& w = open();
        const QList<PictureButton*> tabs = w.typeTabs();
        QCOMPARE(tabs.size(), 5);
        QCOMPARE(tabs.first()->text(), QStringLiteral("任意"));
        QVERIFY(tabs.first()->isChecked());
        // Type 21 is in tab_tx1 but has no question here, so its tab is off.
        QVERIFY(!tab(21)->isEnabled()); // no fill-in question in the set
        QVERIFY(tab(61)->isEnabled() && tab(65)->isEnabled() && tab(71)->isEnabled());
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共1组6道题"));
        QCOMPARE(w.ui->Panel->subjectiveLabel(), QStringLiteral("主\n观"));

        // Changing tabs saves the answer on screen without any dialog. E2_1 gets 'A' and E3
        // becomes 1.
        press(Qt::Key_A); // wrong answer on q001, then change the tab: saved silently
        tab(65)->click();
        QCOMPARE(dialogs_->dialogTitles(), QStringList());
        QCOMPARE(col("q001", "E2_1").toString(), QStringLiteral("A"));
        QCOMPARE(col("q001", "E3").toInt(), 1);
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共1组2道题"));
        QCOMPARE(w.currentRecord(), 1);
        // Type 65's list starts with q004 because the list is filtered to that type. Its first
        // record is therefore q004, on page 1 with only cells 1 and 2 enabled.
        QCOMPARE(DM1->Cn1Query_tm.text("a1"), QStringLiteral("q004"));
        QCOMPARE(w.ui->Panel->page(), 1);
        QVERIFY(!w.cell(3)->isEnabled());
        QVERIFY(button("BtnNext")->isEnabled()); // record 1 of the tab's 2
        w.cell(2)->click();
        QVERIFY(!button("BtnNext")->isEnabled()); // the last of the tab
        tab(71)->click();
        QCOMPARE(w.ui->Panel->subjectiveLabel(), QStringLiteral("简\n答"));
        // Back on "任意": the wrong answer shows on its cell.
        tabs.first()->click();
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共1组6道题"));
        QCOMPARE(cellState(1), QStringLiteral("wrong"));
    }

    void questionTimer()
    {
        addQuestions(2, 61);
        // Type 99 has no row in TypeIds. Its question, q003, gets the interval used when a type
        // has none.
        addQuestions(1, 99, 3); // a type missing from the type table
        TypeIds = {61, 65};
        // TypeIds and TypeIntervals are parallel lists. 0.01 minutes gives a 6 ms gauge step, and
        // type 65's entry goes unused because no type-65 question is added.
        TypeIntervals = {IntervalOfMinutes(0.01), IntervalOfMinutes(1.5)};
        QStringList shown;
        dialogs_->answerDialog([&](QDialog& d) {
            shown << static_cast<TFrmDlg&>(d).ui->fcLabel1->text();
            return 1;
        });
        TFrmLxxt& w = open();
        // Following the 0.01 minutes to 6 ms step, the 600 ms step seen later for type 99 matches
        // what a one-minute interval would give.
        QCOMPARE(w.questionTimer()->interval(), 6);
        // QTRY_COMPARE keeps the event loop running until the gauge runs out and the message is
        // recorded.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), QStringLiteral("到时间了"));
        // Running out marks the shown question with csbs 'Y'. q002, never shown, stays empty.
        QTRY_COMPARE(col("q001", "csbs").toString(), QStringLiteral("Y"));
        QVERIFY(!w.questionTimer()->isActive());
        QCOMPARE(w.ui->Gauge->value(), 100);
        QCOMPARE(dialogs_->unanswered(), 0); // the message came once
        QCOMPARE(col("q002", "csbs").toString(), QString());
        // Cell 3 is q003 of type 99. Showing it resets the gauge to 0 and restarts the timer with
        // its own step.
        w.cell(3)->click(); // another question restarts the gauge with its type's interval
        QCOMPARE(w.ui->Gauge->value(), 0);
        QCOMPARE(w.questionTimer()->interval(), 600);
        QVERIFY(w.questionTimer()->isActive());
    }

    // Minimised (桌面, or the desktop's own minimise) the practice waits: its study clock and
    // the question's gauge stand still until it is back on screen.
    void minimisedPracticeWaits()
    {
        addQuestions(2, 61);
        TypeIds = {61};
        TypeIntervals = {IntervalOfMinutes(0.01)}; // a gauge step every 6 ms
        dialogs_->answerDialog([](QDialog&) { return 1; });
        TFrmLxxt& w = open();
        // 10 s pass on screen. The 600 s while minimised do not count, and 5 s pass after
        // restoring, so the clock reads 0:00:15.
        clock_->advance(10'000);
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        QVERIFY(w.isMinimized());
        const int gauge = w.ui->Gauge->value();
        clock_->advance(600'000);
        // 100 ms of real time would be about 16 gauge steps at 6 ms each if the practice kept
        // running.
        QTest::qWait(100);
        QCOMPARE(w.ui->Gauge->value(), gauge);
        QVERIFY(dialogs_->dialogTitles().isEmpty()); // no "到时间了" for a window nobody sees
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
        clock_->advance(5'000);
        QTRY_VERIFY(w.ui->Gauge->value() > gauge);
        w.findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
        QCOMPARE(w.ui->LbClock->text(), QStringLiteral("0:00:15"));
    }

    // 修改本题 with a new type: the learner stays on the edited question with its notice and its time,
    // under a type tab the list becomes the new type's, and a tab left without questions goes off.
    void editChangesType()
    {
        // q001–q022 are type 61, which makes groups of 20 and 2. q030 is the only type-65
        // question.
        addQuestions(22, 61);
        addQuestions(1, 65, 30);
        TFrmLxxt& w = open();
        // Scripts the edit dialog: choose a type by name, set the answer to "B", and click
        // SpeedButton4. The gauge is set to 40 first so the test can check the question's time is
        // kept.
        auto editTo = [&](const QString& typeName) {
            dialogs_->answerDialog([&](QDialog& d) {
                auto& e = static_cast<TfrmTedit&>(d);
                e.show();
                e.ui->ComboBox1->setCurrentText(typeName);
                // Setting the text does not emit activated, so the signal is emitted by hand as a
                // user's choice would.
                emit e.ui->ComboBox1->activated(e.ui->ComboBox1->currentIndex());
                e.ui->Edit1->setText(QStringLiteral("B"));
                e.findChild<QPushButton*>(QStringLiteral("SpeedButton4"))->click();
                return e.result();
            });
            w.ui->Gauge->setValue(40);
            button("BtnEdit")->click();
            // A nonzero count means the edit handler was never used. The last message is then
            // printed as the reason.
            QVERIFY2(dialogs_->unanswered() == 0,
                     qPrintable(dialogs_->messages().empty() ? QString() : dialogs_->messages().back().text));
        };
        // Moves the window's list to the current record and reads its key.
        auto shown = [&] {
            DM1->Cn1Query_tm.setRecNo(w.currentRecord());
            return DM1->Cn1Query_tm.text("a1");
        };
        tab(61)->click();
        // Group 2, cell 2 is record 22, which is q022.
        button("BtnNextGroup")->click();
        w.cell(2)->click();
        QCOMPARE(shown(), QStringLiteral("q022"));
        // Type 65's list becomes q022 then q030, by xx, so q022 is cell 1 of two. Type 61 keeps 21
        // questions and stays enabled.
        editTo(QStringLiteral("多项选择题"));
        QCOMPARE(col("q022", "a13").toInt(), 65);
        QVERIFY(tab(65)->isChecked());
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共1组2道题"));
        QCOMPARE(shown(), QStringLiteral("q022"));
        QVERIFY(w.cell(1)->isChecked());
        QCOMPARE(w.ui->LbEdited->text(), QStringLiteral("本题被您修改过"));
        QCOMPARE(w.ui->Gauge->value(), 40);
        QVERIFY(w.questionTimer()->isActive());
        QVERIFY(tab(61)->isEnabled());
        // The new list shows the edited question in its group.
        w.cell(2)->click();
        QCOMPARE(shown(), QStringLiteral("q030"));
        // Type 61 is now q001–q021 plus q030. That is 22 questions, and q030 comes last at record
        // 22, which is group 2, cell 2.
        editTo(QStringLiteral("单项选择题"));
        QVERIFY(tab(61)->isChecked());
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共2组22道题"));
        QCOMPARE(w.ui->LbGroup->text(), QStringLiteral("第2组"));
        QCOMPARE(shown(), QStringLiteral("q030"));
        QVERIFY(w.cell(2)->isChecked());
        QCOMPARE(w.ui->LbEdited->text(), QStringLiteral("本题被您修改过"));
        QVERIFY(tab(65)->isEnabled()); // q022 is still of that type
        // The last question of a type leaves: its tab goes off.
        tab(65)->click();
        QCOMPARE(shown(), QStringLiteral("q022"));
        // Moving q022 back gives 23 type-61 questions. By xx, q022 is record 22 (group 2, cell 2),
        // and type 65 is left empty so its tab goes off.
        editTo(QStringLiteral("单项选择题"));
        QVERIFY(!tab(65)->isEnabled());
        QVERIFY(tab(61)->isChecked());
        QCOMPARE(w.ui->LbGroups->text(), QStringLiteral("共2组23道题"));
        QCOMPARE(shown(), QStringLiteral("q022"));
        QVERIFY(w.cell(2)->isChecked());
        // Under "任意" the list stays; the question stays on screen.
        tab(0)->click();
        w.cell(5)->click();
        const QString fifth = shown();
        editTo(QStringLiteral("填空题"));
        QVERIFY(tab(0)->isChecked());
        QCOMPARE(shown(), fifth);
        QCOMPARE(w.ui->LbEdited->text(), QStringLiteral("本题被您修改过"));
        QVERIFY(tab(21)->isEnabled());
    }

    // The real loops: a question's time running out under another message waits for it to
    // close, then "到时间了" comes once; after it, "修改本题" (saved or cancelled) does not start the
    // gauge again until another question is shown.
    void timeUpWaitsForAnOpenMessage_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("edit cancelled") << false;
        QTest::newRow("edit saved") << true;
    }
    // The test checks ordering when modal loops nest: a time-out during the message waits for it,
    // comes once, and an edit afterward leaves the gauge stopped.
    void timeUpWaitsForAnOpenMessage()
    {
        QFETCH(bool, save);
        addQuestions(2, 61);
        TypeIds = {61};
        TypeIntervals = {IntervalOfMinutes(0.01)};
        TFrmLxxt& w = open();
        // Dropping the scripted dialogs lets the windows run their own modal loops, which the
        // ModalScript steps drive.
        dialogs_.reset();
        ModalScript script;
        QString underMessage;
        bool stillUp = false, restartedOnNext = false;
        script
            .on<TFrmLxxt>([&](TFrmLxxt& p) {
                // Setting the gauge to 100 makes the next tick run the time out, while the message
                // from "BtnDone" is up.
                p.ui->Gauge->setValue(100);
                button("BtnDone")->click(); // nothing chosen: "请先做出答案！"
            })
            .on<TFrmDlg>([&](TFrmDlg& d) {
                // Waiting lets several 6 ms ticks fall due while only the message's loop is
                // running.
                QTest::qWait(200); // the gauge's ticks fall due under the message
                underMessage = d.ui->fcLabel1->text();
                d.ui->fcShapeBtn3->click();
            })
            .on<TFrmDlg>([&](TFrmDlg& d) {
                script.log << d.ui->fcLabel1->text();
                d.ui->fcShapeBtn3->click();
            })
            .on<TFrmLxxt>([&](TFrmLxxt& p) {
                // "BtnEdit" opens the editing window, which the last step closes. stillUp then
                // checks the time-up state survived the edit with the timer stopped.
                button("BtnEdit")->click(); // the editing window runs its loop, then is cancelled
                stillUp = p.questionTimeUp() && !p.questionTimer()->isActive();
                button("BtnNext")->click();
                restartedOnNext = !p.questionTimeUp() && p.questionTimer()->isActive();
                button("BtnClose")->click();
            })
            .on<TfrmTedit>([&](TfrmTedit& e) {
                QTest::qWait(200);
                e.findChild<QPushButton*>(QLatin1String(save ? "SpeedButton4" : "SpeedButton3"))->click();
                QTest::qWait(200); // a restarted gauge would run out again here
            });
        // The qualified call uses QWidget's setVisible rather than any override, so execModal can
        // show the window itself.
        w.QWidget::setVisible(false);
        desktop::execModal(w);
        // Every listed step must have run. The log names the messages seen, for diagnosis.
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(underMessage, QStringLiteral("请先做出答案！"));
        // Only one time-up message appears across both dialog steps.
        QCOMPARE(script.log.filter(QStringLiteral("到时间了")).size(), 1);
        QCOMPARE(col("q001", "csbs").toString(), QStringLiteral("Y"));
        QVERIFY(stillUp);
        QVERIFY(restartedOnNext);
    }

    // Law-article practice is this window with its differences: a list without ecount,
    // its own discard captions, clock caption and empty-answer message, no "修改本题", and a
    // subjective page that keeps its label.
    void lawArticleVariant()
    {
        addQuestions(2, 61);
        addQuestions(1, 71, 3);
        // The article list matches the article code in any of k3–k12. It has csbs but no ecount.
        QuestionSql = QStringLiteral("select a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,"
                                     "e2_1,e3,e4,f1, csbs from tab_answ where '010101001' in "
                                     "(k3,k4,k5,k6,k7,k8,k9,k10,k11,k12)");
        // Every row gets the article code in k7 and ecount 3. Since the list never reads ecount,
        // LbEdited stays empty.
        dm_->ADOCn1.execute(QStringLiteral("update tab_answ set k7='010101001', ecount=3"));
        // The window is built here instead of through open(), which would overwrite QuestionSql
        // with the chapter statement.
        w_ = std::make_unique<TFrmLxxt>(nullptr, PracticeVariant::lawArticle());
        QVERIFY(w_->OpenPractice());
        w_->SetBoardTitle(QStringLiteral("第一条"));
        w_->show();
        TFrmLxxt& w = *w_;
        QCOMPARE(w.ui->LbTitle->text(), QStringLiteral("第一条"));
        QCOMPARE(w.ui->LbClockCaption->text(), QStringLiteral("时 钟"));
        QVERIFY(w.ui->BtnEdit->isHidden());
        QCOMPARE(w.ui->LbEdited->text(), QString()); // the list has no ecount and none is read
        QCOMPARE(button("BtnDiscard")->text(), QStringLiteral("本题作废"));
        // Discarding toggles F1 between 1 and 0, and the caption flips with it.
        button("BtnDiscard")->click();
        QCOMPARE(col("q001", "F1").toInt(), 1);
        QCOMPARE(button("BtnDiscard")->text(), QStringLiteral("取消作废"));
        button("BtnDiscard")->click();
        QCOMPARE(col("q001", "F1").toInt(), 0);
        QCOMPARE(button("BtnDiscard")->text(), QStringLiteral("本题作废"));
        QStringList shown;
        dialogs_->answerDialog([&](QDialog& d) {
            shown << static_cast<TFrmDlg&>(d).ui->fcLabel1->text();
            // The message handler's result here is 3.
            return 3;
        });
        button("BtnDone")->click();
        QCOMPARE(shown, QStringList{QStringLiteral("题还没做呢！")});
        tab(71)->click();
        QCOMPARE(w.ui->Panel->subjectiveLabel(), QStringLiteral("主\n观"));
    }

    void discardAndRestore_data()
    {
        // f1 2 marks a question the learner added, which shows its own notice when opening.
        QTest::addColumn<int>("f1");
        QTest::addColumn<QString>("firstNotice");
        QTest::newRow("ordinary") << 0 << "";
        QTest::newRow("added by the learner") << 2 << "本题是您加入的题目！";
    }
    void discardAndRestore()
    {
        QFETCH(int, f1);
        QFETCH(QString, firstNotice);
        addQuestions(2, 61, 1, f1);
        TFrmLxxt& w = open();
        QCOMPARE(w.ui->LbNotice->text(), firstNotice);
        // Discarding sets F1 1 and writes "zero" to E2. Restoring sets F1 back to 0 and leaves E2
        // as it is.
        button("BtnDiscard")->click();
        QCOMPARE(col("q001", "F1").toInt(), 1);
        QCOMPARE(col("q001", "E2").toString(), QStringLiteral("zero"));
        QCOMPARE(w.ui->LbNotice->text(), QStringLiteral("本题已被您作废！"));
        QCOMPARE(button("BtnDiscard")->text(), QStringLiteral("取消作废"));
        button("BtnNext")->click(); // a discarded question stays in the list
        button("BtnPrev")->click();
        QCOMPARE(w.ui->LbNotice->text(), QStringLiteral("本题已被您作废！"));
        QCOMPARE(button("BtnDiscard")->text(), QStringLiteral("取消作废"));
        button("BtnDiscard")->click();
        QCOMPARE(col("q001", "F1").toInt(), 0);
        QCOMPARE(col("q001", "E2").toString(), QStringLiteral("zero"));
        QCOMPARE(w.ui->LbNotice->text(), QStringLiteral("本题曾被作废，现已被您取消！"));
        // After a restore, the caption differs from the "本题作废" of a question never discarded.
        QCOMPARE(button("BtnDiscard")->text(), QStringLiteral("题目作废"));
        button("BtnNext")->click();
        button("BtnPrev")->click();
        // F1 is now 0, so a question first added with F1 2 no longer shows the added notice.
        QCOMPARE(w.ui->LbNotice->text(), QString()); // no longer "added by the learner"
    }

    void editedNotice()
    {
        addQuestions(2, 61);
        // Only q002 has a nonzero ecount, so the edited notice follows the shown question.
        dm_->ADOCn1.execute(QStringLiteral("update tab_answ set ecount=2 where A1='q002'"));
        TFrmLxxt& w = open();
        QCOMPARE(w.ui->LbEdited->text(), QString());
        button("BtnNext")->click();
        QCOMPARE(w.ui->LbEdited->text(), QStringLiteral("本题被您修改过"));
        button("BtnPrev")->click();
        QCOMPARE(w.ui->LbEdited->text(), QString());
    }

    void openingEmptiesVisitAnswers()
    {
        addQuestions(2, 61);
        // This row belongs to another chapter and is outside the set. Opening still clears its
        // E2_1, so the clearing covers the whole table.
        dm_->ADOCn1.execute(
            QStringLiteral("insert into tab_answ (A1, A2, A2_1, A10, A13, E2_1, E2, F1) values "
                           "('other', 'B', 4, '320101', 61, 'B', 'B', 0)"));
        TFrmLxxt& w = open();
        // SQL's <> drops null rows, so rows with E2_1 null are not counted either.
        QCOMPARE(dm_->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ where E2_1 <> ''")).toInt(),
                 0);
        QCOMPARE(cellState(1), QStringLiteral("unanswered"));
        QCOMPARE(cellState(2), QStringLiteral("unanswered"));
        QCOMPARE(FirstQuestionId, QStringLiteral("q001"));
        QCOMPARE(w.ui->LbTitle->text(), CurrentChapterTitle);
        QCOMPARE(w.ui->LbClock->text(), QStringLiteral("0:00:00"));
        QVERIFY(!button("BtnLaw")->isEnabled());
    }

    // With no matching rows, OpenPractice returns false.
    void emptySet()
    {
        QuestionSql = newQuestionsSql(Chapter);
        TFrmLxxt w;
        QVERIFY(!w.OpenPractice());
    }

    void closing()
    {
        addQuestions(2, 61);
        // One earlier log row with 10 minutes of study in D1. Closing adds this visit's time to
        // it.
        dm_->ADOCn1.execute(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2, A4, D1) values "
                                           "('2026-12-11', 0, 0, 0, 0, '0', '0:10:00')"));
        QuestionSql = newQuestionsSql(Chapter);
        TFrmLxxt w;
        QVERIFY(w.OpenPractice());
        // With the scripted dialogs in place, execModal goes through this handler. It answers "B",
        // lets 65 s pass and closes the window from inside.
        dialogs_->answerDialog([&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_B);
            clock_->advance(65'000);
            w.findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
            return d.result();
        });
        desktop::execModal(w);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.ui->LbClock->text(), QStringLiteral("0:01:05"));
        // 600 s logged plus 65 s gives 665 s, written as SecondsToTime(665).
        QCOMPARE(dm_->ADOCn1.scalar(QStringLiteral("select D1 from tab_rz")).toString(),
                 SecondsToTime(10 * 60 + 65)); // the 10 minutes logged before and this visit
        QCOMPARE(col("q001", "E2_1").toString(), QStringLiteral("B")); // the question on screen
        QCOMPARE(col("q001", "E3").toInt(), 1);
        // Closing leaves the question list and type table closed.
        QVERIFY(!dm_->Cn1Query_tm.isOpen());
        QVERIFY(!dm_->Cn1Table_tx.isOpen());
    }

    void notesAndSettings()
    {
        addQuestions(2, 61);
        TFrmLxxt& w = open();
        // The notes dialog writes "记住" into A14 for the shown question. The notes caption reflects
        // whether that question has notes.
        dialogs_->answerDialog([&](QDialog& d) {
            static_cast<TFrmBj&>(d).ui->DBMemo1->insertPlainText(QStringLiteral("记住"));
            d.accept();
            return d.result();
        });
        button("BtnNotes")->click();
        QCOMPARE(button("BtnNotes")->text(), QStringLiteral("有内容"));
        QCOMPARE(col("q001", "A14").toString(), QStringLiteral("记住"));
        button("BtnNext")->click();
        QCOMPARE(button("BtnNotes")->text(), QStringLiteral("笔记"));
        // With ConfigMode 1, the settings dialog opens and ConfigMode is back to 0 afterward. The
        // current record is unchanged.
        ConfigMode = 1;
        button("BtnSettings")->click();
        QCOMPARE(dialogs_->dialogTitles().last(), QStringLiteral("系统设置"));
        QCOMPARE(ConfigMode, 0);
        QCOMPARE(w.currentRecord(), 2);
    }

    void arrangements_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << "800" << QSize(800, 600);
        QTest::newRow("1024") << "1024" << QSize(1024, 768);
    }
    // ScreenMode picks the layout, and the fake room is exactly that size. The window fills it, is
    // frameless, and keeps every button inside.
    void arrangements()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        FakeScreenArea area(QRect(QPoint(0, 0), size));
        ScreenMode = mode;
        addQuestions(1, 61);
        TFrmLxxt& w = open();
        QCOMPARE(w.size(), size);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!w.ui->Panel->answerPanelOpen());
        // Every control lies inside the window.
        for (QWidget* c : w.findChildren<QPushButton*>())
            QVERIFY2(QRect(QPoint(0, 0), size).contains(QRect(c->mapTo(&w, QPoint(0, 0)), c->size())),
                     qPrintable(c->objectName()));
    }

    void missingPicture_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& p : Pictures)
            QTest::newRow(qPrintable(p)) << p;
    }
    // With any one grid picture gone, opening shows an error dialog and OpenPractice returns
    // false.
    void missingPicture()
    {
        QFETCH(QString, file);
        addQuestions(1, 61);
        QVERIFY(QFile::remove(bank_->folder() + QStringLiteral("pic/") + file));
        QStringList shown;
        dialogs_->answerDialog([&](QDialog& d) {
            auto& dlg = static_cast<TFrmDlg&>(d);
            // The dialog's two labels are joined with '/' so one string checks both.
            shown << dlg.ui->Label1->text() + u'/' + dlg.ui->fcLabel1->text();
            return 1;
        });
        QuestionSql = newQuestionsSql(Chapter);
        TFrmLxxt w;
        QVERIFY(!w.OpenPractice());
        QCOMPARE(shown, QStringList{QStringLiteral("错误/无法提取资源文件！")});
    }
};

// The class is declared in this file with Q_OBJECT, so the moc output is included here.
QTEST_MAIN(TestLxxt)
#include "tst_lxxt.moc"
