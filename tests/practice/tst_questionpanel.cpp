// The question panel: loading and reading every answer page, keys, reveal, button states, stems.
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "practice/answer.h"
#include "practice/questionpanel.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "support/fakes.h"
#include "support/tempbank.h"
#include "ui_questionpanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// The panel's own test looks at its inner widgets; windows use its accessors.
struct Panel : QuestionPanel {
    using QuestionPanel::ui;
};

// Each private slot is one test, and each *_data slot fills a table whose rows QFETCH reads back
// in the slot of the same name, once per row.
class TestQuestionPanel : public QObject {
    Q_OBJECT

    QString shownLetters(QuestionPanel& p, int page)
    {
        // Walks the six option slots of a page in index order and joins the text of the visible
        // ones, so options beyond the loaded count drop out. With four options the loadAndRead
        // rows expect "ABCD".
        QString out;
        for (int i = 0; i < 6; ++i)
            if (!p.optionButton(page, i)->isHidden()) out += p.optionButton(page, i)->text();
        return out;
    }

private slots:
    // Pins the type-to-page mapping the other tests rely on. 62 and 66 both land on the indefinite
    // page, six codes share the subjective page, and an unlisted code gives NoPage. Among the
    // subjective codes checked, 71 and 74 are no-reveal and 70 is not.
    void answerPages()
    {
        QCOMPARE(AnswerPageOf(61), int(PageSingle));
        QCOMPARE(AnswerPageOf(65), int(PageMultiple));
        QCOMPARE(AnswerPageOf(66), int(PageIndefinite));
        QCOMPARE(AnswerPageOf(62), int(PageIndefinite));
        QCOMPARE(AnswerPageOf(21), int(PageFill));
        QCOMPARE(AnswerPageOf(31), int(PageJudge));
        for (int t : {64, 70, 71, 72, 73, 74})
            QCOMPARE(AnswerPageOf(t), int(PageSubjective));
        QCOMPARE(AnswerPageOf(99), int(NoPage));
        QVERIFY(IsNoRevealType(71) && IsNoRevealType(74) && !IsNoRevealType(70));
    }

    void loadAndRead_data()
    {
        // Row layout: raw page index, the stored answer handed to the loader, the option count,
        // the letters expected to be visible, and the string ReadAnswerControls should give back.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("read");
        // Pages are raw ints here. As these rows and the reveal rows use them, 0 is single, 1
        // multiple, 2 fill, 3 judge, 4 subjective and 5 indefinite.
        QTest::newRow("single") << 0 << "B" << 4 << "ABCD"
                                << "B";
        // A stored letter past the option count is not kept: with three options E is hidden, and
        // reading gives an empty string rather than E.
        QTest::newRow("single E hidden by three options") << 0 << "E" << 3 << "ABC"
                                                          << "";
        QTest::newRow("multiple stored ACD") << 1 << "ACD" << 5 << "ABCDE"
                                             << "ACD";
        // Multiple choice reads back in letter order, not stored order, so "CA" reads "AC".
        QTest::newRow("multiple stored CA reads AC") << 1 << "CA" << 4 << "ABCD"
                                                     << "AC";
        // Letters past the option count are dropped on read: "AE" with three options reads only
        // "A".
        QTest::newRow("multiple beyond options") << 1 << "AE" << 3 << "ABC"
                                                 << "A";
        QTest::newRow("indefinite") << 5 << "BD" << 6 << "ABCDEF"
                                    << "BD";
        // Fill and subjective pages have no option buttons, so "shown" stays empty and only the
        // read-back is checked.
        QTest::newRow("fill") << 2 << "12,5" << 1 << ""
                              << "12,5";
        QTest::newRow("judge A") << 3 << "A" << 2 << "对错"
                                 << "A";
        QTest::newRow("judge B") << 3 << "B" << 2 << "对错"
                                 << "B";
        // On the judge page any stored value other than A or B leaves both controls released, so
        // the read is empty.
        QTest::newRow("judge other releases both") << 3 << "C" << 2 << "对错"
                                                   << "";
        QTest::newRow("subjective knows") << 4 << "1" << 1 << ""
                                          << "1";
        QTest::newRow("subjective does not know") << 4 << "0" << 1 << ""
                                                  << "0";
        // An empty subjective answer reads as empty, which is distinct from "0".
        QTest::newRow("subjective nothing") << 4 << "" << 1 << ""
                                            << "";
        QTest::newRow("empty single") << 0 << "" << 4 << "ABCD"
                                      << "";
    }
    // Loads all six letters first and then the row's answer, so any control the second load fails
    // to reset shows up in the read-back.
    void loadAndRead()
    {
        QFETCH(int, page);
        QFETCH(QString, stored);
        QFETCH(int, options);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        Panel p;
        // A previous question left everything pressed: loading must reset it.
        p.LoadAnswerControls(page, QStringLiteral("ABCDEF"), 6);
        p.LoadAnswerControls(page, stored, options);
        // Visible letters are compared only on the pages that use option buttons: 0, 1 and 5.
        if (page == 0 || page == 1 || page == 5) QCOMPARE(shownLetters(p, page), shown);
        // The read uses the same option count as the load, so buttons beyond it cannot add
        // letters.
        QCOMPARE(p.ReadAnswerControls(page, options), read);
    }

    // Reading the fill page trims only leading and trailing whitespace. Inner characters, such as
    // a full-width comma followed by a blank, are kept as typed; folding happens only when the
    // answer is judged.
    void fillInIsTrimmedOnlyAtTheEnds()
    {
        Panel p;
        p.ui->FlatEdit1->setText(QStringLiteral("  12,5  "));
        QCOMPARE(p.ReadAnswerControls(PageFill, 1), QStringLiteral("12,5"));
        p.ui->FlatEdit1->setText(QStringLiteral("12， 5"));
        QCOMPARE(p.ReadAnswerControls(PageFill, 1), QStringLiteral("12， 5")); // kept as typed
        // On the subjective page, combo index 1 reads back as "1".
        p.ui->FlatComboBox1->setCurrentIndex(1);
        QCOMPARE(p.ReadAnswerControls(PageSubjective, 1), QStringLiteral("1"));
    }

    // Fill-in answers are judged after folding full-width forms and blanks around separators, on both
    // sides; anything else still has to match character for character.
    void fillInJudging_data()
    {
        // "given" is what the learner typed, "correct" is the stored answer, and "right" is the
        // expected IsRightAnswer result.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<bool>("right");
        QTest::newRow("Chinese comma") << "不安全行为，不安全状态"
                                       << "不安全行为,不安全状态" << true;
        // Folding applies to the stored side too, so a full-width comma in the correct answer
        // still matches an ASCII one.
        QTest::newRow("stored full-width") << "12,5"
                                           << "12，5" << true;
        QTest::newRow("blank after comma") << "12, 5"
                                           << "12,5" << true;
        // Full-width semicolon and colon fold like the comma, and blanks on either side of a
        // separator are dropped.
        QTest::newRow("semicolon and colon") << "甲；乙：丙"
                                             << "甲; 乙 :丙" << true;
        // Full-width brackets, Latin letters and digits all fold to their ASCII forms.
        QTest::newRow("brackets, letters, digits") << "（ＰＤＣＡ）１２"
                                                   << "(PDCA)12" << true;
        QTest::newRow("ideographic space at the end") << "三级　"
                                                      << "三级" << true;
        // A blank that is not next to a separator is kept, so the two strings differ.
        QTest::newRow("blank inside a word counts") << "不安全 行为"
                                                    << "不安全行为" << false;
        // Separators do not fold into one another: a semicolon never matches a comma.
        QTest::newRow("other separator") << "甲;乙"
                                         << "甲,乙" << false;
        QTest::newRow("enumeration comma is not folded") << "甲、乙"
                                                         << "甲,乙" << false;
        // The same two parts in swapped order do not match, so parts are compared in order, not as
        // a set.
        QTest::newRow("different text") << "不安全状态,不安全行为"
                                        << "不安全行为,不安全状态" << false;
    }
    void fillInJudging()
    {
        QFETCH(QString, given);
        QFETCH(QString, correct);
        QFETCH(bool, right);
        QCOMPARE(IsRightAnswer(given, correct), right);
    }

    // Counting lambdas on two plain buttons record what HandleKey clicks through
    // setNavigationButtons. Letter keys press options, Return and Backspace each click one
    // navigation button once, and Enter adds nothing while next is disabled.
    void keys()
    {
        Panel p;
        QPushButton prev, next;
        int prevClicks = 0, nextClicks = 0;
        connect(&prev, &QPushButton::clicked, [&] { ++prevClicks; });
        connect(&next, &QPushButton::clicked, [&] { ++nextClicks; });
        p.setNavigationButtons(&prev, &next);
        p.setPage(PageSingle);
        p.LoadAnswerControls(PageSingle, QString(), 4);
        // HandleKey returns true when it takes the key.
        QVERIFY(p.HandleKey(Qt::Key_B));
        QCOMPARE(p.ReadAnswerControls(PageSingle, 4), QStringLiteral("B"));
        p.HandleKey(Qt::Key_E); // the hidden option goes down and releases B
        QCOMPARE(p.ReadAnswerControls(PageSingle, 4), QString());
        p.HandleKey(Qt::Key_Return);
        p.HandleKey(Qt::Key_Backspace);
        next.setEnabled(false);
        p.HandleKey(Qt::Key_Enter);
        QCOMPARE(nextClicks, 1);
        QCOMPARE(prevClicks, 1);
        p.setPage(PageMultiple);
        p.LoadAnswerControls(PageMultiple, QString(), 5);
        // On the multiple page a second D toggles D back off, and C and A read back in letter
        // order as "AC".
        p.HandleKey(Qt::Key_C);
        p.HandleKey(Qt::Key_A);
        p.HandleKey(Qt::Key_D);
        p.HandleKey(Qt::Key_D);
        QCOMPARE(p.ReadAnswerControls(PageMultiple, 5), QStringLiteral("AC"));
        // On the judge page neither the letter nor Return is taken, and Return clicks nothing, so
        // nextClicks stays at 1.
        p.setPage(PageJudge);
        QVERIFY(!p.HandleKey(Qt::Key_A));
        QVERIFY(!p.HandleKey(Qt::Key_Return));
        QCOMPARE(nextClicks, 1);
    }

    void reveal_data()
    {
        // Row layout: the page, the answer loaded into the controls, the correct answer passed to
        // RevealAnswer, the expected text in Memo1 (the learner's side) and Memo2 (the correct
        // side), and whether the tip should say the answer was right.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("same");
        QTest::newRow("single right") << 0 << "C"
                                      << "C"
                                      << "C"
                                      << "C" << true;
        QTest::newRow("nothing chosen") << 0 << ""
                                        << "C"
                                        << ""
                                        << "C" << false;
        QTest::newRow("multiple wrong") << 1 << "AB"
                                        << "ABD"
                                        << "AB"
                                        << "ABD" << false;
        // The judge page shows both sides in words rather than letters: B shows as 错.
        QTest::newRow("judge in words") << 3 << "B"
                                        << "B"
                                        << "错"
                                        << "错" << true;
        QTest::newRow("fill shows the text") << 2 << "应急预案"
                                             << "应急预案"
                                             << "应急预案"
                                             << "应急预案" << true;
        // Subjective "0" and "1" are shown as 不会 and 会, and they are compared with the correct "1"
        // for the tip.
        QTest::newRow("subjective in words") << 4 << "0"
                                             << "1"
                                             << "不会"
                                             << "会" << false;
        QTest::newRow("subjective knows") << 4 << "1"
                                          << "1"
                                          << "会"
                                          << "会" << true;
    }
    void reveal()
    {
        QFETCH(int, page);
        QFETCH(QString, answer);
        QFETCH(QString, correct);
        QFETCH(QString, mine);
        QFETCH(QString, right);
        QFETCH(bool, same);
        Panel p;
        QPushButton revealButton(QStringLiteral("答案"));
        // Only the reveal slot of setButtons is filled here; the other three are passed as null.
        p.setButtons(nullptr, nullptr, &revealButton, nullptr);
        p.resize(600, 400);
        // The panel is shown and sized so widths are real: once open, Panel2 takes the full width
        // of TextArea.
        p.show();
        p.setPage(page);
        // Every row loads five options, whatever the page.
        p.LoadAnswerControls(page, answer, 5);
        p.RevealAnswer(correct);
        QVERIFY(p.answerPanelOpen());
        QCOMPARE(p.ui->Panel2->width(), p.ui->TextArea->width());
        QCOMPARE(revealButton.text(), QStringLiteral("返回"));
        QCOMPARE(p.ui->Memo1->text(), mine);
        QCOMPARE(p.ui->Memo2->text(), right);
        QCOMPARE(p.ui->Lb_answtip->text(),
                 same ? QStringLiteral("恭喜你，做对了！") : QStringLiteral("很遗憾，做错了，请继续努力！"));
        p.RevealAnswer(correct); // "返回" slides it shut
        QVERIFY(!p.answerPanelOpen());
        QCOMPARE(revealButton.text(), QStringLiteral("答案"));
        p.RevealAnswer(correct);
        p.ShutAnswerPanel(); // another question: shut at once
        QCOMPARE(p.ui->Panel2->width(), 0);
        QCOMPARE(revealButton.text(), QStringLiteral("答案"));
    }

    // Builds three questions in an empty bank: a shared-stem sub-question keyed by its title's A1
    // plus "-01", an answered stand-alone question with an explanation, and an answered type-71
    // question. It then walks them with showRow and checks the text panes, splitter and buttons.
    void buttonsAndStems()
    {
        TempBank bank(TempBank::EmptyBank{});
        TDM1 dm(bank.folder());
        // The code under test reaches the data module through the DM1 global, so it is set here
        // and cleared at the end.
        DM1 = &dm;
        // Records any message or dialog; the final check demands none appeared during the walk.
        ScriptedDialogs dialogs;
        // E2_1 set means answered in this opening, and A14 is the note: two blanks read as no note
        // (笔记), '要点' reads as a note (有内容).
        dm.ADOCn1.execute(
            QStringLiteral("insert into tab_answ (A1, A2, A2_1, K3, A10, A13, A14, E2_1) values "
                           "('310101610001', 'B', 4, '010101003', '310101', 61, '  ', 'B'), "
                           "('310101710001', '1', 1, NULL, '310101', 71, '要点', 'A'), "
                           "('0501010064000001-01', '1', 1, NULL, '050101', 64, NULL, NULL)"));
        // Only the stand-alone question gets a jx column, which is what showRow turns into the
        // explanation flag.
        dm.ADOCn1.execute(QStringLiteral("insert into tab_exer (A1, A15, jx) values (:a, :t, :j)"),
                          {{"a", QStringLiteral("310101610001")},
                           {"t", QByteArray("{\\rtf1 question one}")},
                           {"j", QByteArray("{\\rtf1 why}")}});
        dm.ADOCn1.execute(QStringLiteral("insert into tab_exer (A1, A15) values ('0501010064000001-01', :t)"),
                          {{"t", QByteArray("{\\rtf1 sub question}")}});
        dm.ADOCn1.execute(QStringLiteral("insert into tab_title (A1, A15) values ('0501010064000001', :t)"),
                          {{"t", QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'b0\\'b8\\'c0\\'fd}")}});
        Panel p;
        QPushButton jx, kd, rev, notes;
        p.setButtons(&jx, &kd, &rev, &notes);
        p.setTextSources(&dm.Cn1DS_nr, &dm.Cn1Query2, &dm.Cn1DS2);
        p.resize(700, 500);
        p.show();
        db::Recordset& list = dm.Cn1Query_tm;
        list.open(QStringLiteral("select * from tab_answ order by A1"));
        // Moves the list to a record, opens that question's tab_exer row, shows its text, and
        // passes "has explanation" as a non-empty result with a non-null jx.
        auto showRow = [&](int rec) {
            list.setRecNo(rec);
            dm.cn1query_nr.open(QStringLiteral("select * from tab_exer where A1=:A1"),
                                {{"A1", list.text(QStringLiteral("A1"))}});
            p.ShowQuestionText(list.text(QStringLiteral("A1")));
            p.UpdateQuestionButtons(list, !dm.cn1query_nr.isEmpty() &&
                                              !dm.cn1query_nr.isNull(QStringLiteral("jx")));
        };
        // Ordered by A1, the '0501…' row sorts before both '3101…' rows, so record 1 is the
        // shared-stem question.
        showRow(1); // the shared-stem question: stem above, sub-question below
        QVERIFY(!p.ui->Re2->isHidden());
        // On a shared stem the lower pane starts at 150.
        QCOMPARE(p.ui->FlatSplitter1->sizes().value(1), 150);
        QCOMPARE(p.ui->Re1->toPlainText(), QStringLiteral("案例"));
        QCOMPARE(p.ui->Re2->toPlainText(), QStringLiteral("sub question"));
        QVERIFY(!jx.isEnabled() && !kd.isEnabled() && !rev.isEnabled()); // not answered in this opening
        QCOMPARE(notes.text(), QStringLiteral("笔记"));
        // setSizes asks for 220, but the splitter may adjust it, so only "not 150" is checked
        // before reshowing.
        p.ui->FlatSplitter1->setSizes({200, 220}); // the learner drags the splitter
        const int dragged = p.ui->FlatSplitter1->sizes().value(1);
        QVERIFY(dragged != 150);
        showRow(1);
        // Reshowing the same kind of question keeps the height the learner chose.
        QCOMPARE(p.ui->FlatSplitter1->sizes().value(1), dragged);
        showRow(2); // stand-alone, answered: all three enabled; a blank note reads 笔记
        QVERIFY(p.ui->Re2->isHidden());
        QCOMPARE(p.ui->Re1->toPlainText(), QStringLiteral("question one"));
        QVERIFY(jx.isEnabled() && kd.isEnabled() && rev.isEnabled());
        QCOMPARE(notes.text(), QStringLiteral("笔记"));
        showRow(3); // an essay type: never revealed; a note reads 有内容
        // Type 71 has no reveal, so the reveal and law-point buttons stay off even though it is
        // answered.
        QVERIFY(!rev.isEnabled() && !kd.isEnabled());
        QCOMPARE(notes.text(), QStringLiteral("有内容"));
        showRow(1); // back to a shared stem after a stand-alone: height 150 again
        QCOMPARE(p.ui->FlatSplitter1->sizes().value(1), 150);
        QVERIFY(dialogs.messages().empty() && dialogs.dialogTitles().isEmpty());
        DM1 = nullptr;
    }
};

// QTEST_MAIN creates the application and runs every slot. The .moc include is needed because
// Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestQuestionPanel)
#include "tst_questionpanel.moc"
