// Question authoring: the law-article picker, question entry and question editing, on a small
// bank whose figures are known.
#include "authoring/uinput.h"
#include "authoring/uselectfg.h"
#include "authoring/utedit.h"
#include "catalog/ukmmc.h"
#include "platform/db/connection.h"
#include "platform/desktop/modal.h"
#include "practice/picturebutton.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_uinput.h"
#include "ui_ukmmc.h"
#include "ui_ulxxt.h"
#include "ui_uselectfg.h"
#include "ui_utedit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLCDNumber>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>

namespace {

// Key point 010101 has articles 001..004, key point 010102 articles 001..002, under law 01;
// law 02 has key point 020101 with one article. Question q01 (single choice) links 010101001
// and 010101002; q02 (a case question, shared stem) links nothing; q03 is of a subjective type.
const char* const Setup[] = {
    "insert into tab_fgmc (id, bh, n, q, q1, q2, q4) values ('01', 1, '安全生产法', 1, 0, 0, 0), "
    "('010101', 2, '方针与机制', 1, 0, 0, 0), ('010102', 3, '主要负责人职责', 0, 0, 0, 0), "
    "('02', 4, '消防法', 0, 0, 0, 0), ('020101', 5, '消防方针', 0, 0, 0, 0)",
    "insert into tab_rule (id, ftid, sn, n, q, q1, q2, q4) values "
    "('010101', '010101001', '第一条', '{\\rtf1 a}', 1, 0, 0, 0), "
    "('010101', '010101002', '第二条', '{\\rtf1 b}', 1, 0, 0, 0), "
    "('010101', '010101003', '第三条', '{\\rtf1 c}', 0, 0, 0, 0), "
    "('010101', '010101004', '第四条', '{\\rtf1 d}', 0, 0, 0, 0), "
    "('010102', '010102001', '第五条', '{\\rtf1 e}', 0, 0, 0, 0), "
    "('010102', '010102002', '第六条', '{\\rtf1 f}', 0, 0, 0, 0), "
    "('020101', '020101001', '第七条', '{\\rtf1 g}', 0, 0, 0, 0)",
    "insert into tab_tx1 (A1, B1, B2, B3, [time]) values (61, '单项选择题', 20, 1, 1.0), "
    "(65, '多项选择题', 10, 2, 1.5), (74, '计算题', 1, 8, 5.0), (64, '案例分析题', 1, 20, 10.0)",
    "insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2) values (1, '3', 'S', 3, 0, 0, 0), "
    "(2, '31', 'P', 3, 0, 0, 0), (3, '3101', 'X', 3, 0, 0, 0), (4, '310101', 'C', 3, 0, 0, 0), "
    "(5, '310102', 'D', 0, 0, 0, 0)",
    "insert into tab_answ (A1, A2, A2_1, A10, A13, E3, E4, F1, xx, ecount, K3, K4) values "
    "('q01', 'B', 4, '310101', 61, 0, 0, 0, 1, 0, '010101001', '010101002'), "
    "('3101016400000001-1', 'A', 4, '310101', 64, 0, 0, 0, 2, 0, NULL, NULL), "
    "('q03', '1', 1, '310101', 74, 0, 0, 0, 3, 0, NULL, NULL)",
    "insert into tab_exer (A1, A15, jx) values ('q01', '{\\rtf1 stem {\\b bold} q01}', '{\\rtf1 why}'), "
    "('3101016400000001-1', '{\\rtf1 sub question}', NULL), ('q03', '{\\rtf1 compute}', NULL)",
    "insert into tab_title (A1, A15) values ('3101016400000001', '{\\rtf1 shared stem}')",
};

// Finds a push button by its object name anywhere below w. It returns null when there is none.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// The texts of a list widget's items, top to bottom.
QStringList lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Ticks the first n articles of the picker as the learner does.
void tick(TFrmSelectFG& picker, int n)
{
    // Items 0..n-1 of the article list, the entries shown for the current key point. n must not
    // exceed the count.
    for (int i = 0; i < n; ++i)
        picker.ui->CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

} // namespace

// Each test runs on a fresh bank holding Setup's rows, under a fixed clock and with scripted
// answers to modal windows and messages.
class TestAuthoring : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    // A temporary bank folder, replaced for each test so that one test's writes never reach
    // another.
    std::unique_ptr<TempBank> bank_;
    // Answers message boxes and dialogs in the order they are scripted and records each message
    // shown, so texts() lists exactly the messages of the current test.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Reads one value through the program's own connection, so it sees what the windows have
    // committed.
    QVariant sql(const QString& s) { return DM1->ADOCn1.scalar(s); }
    // The q column of one row, for example the count on an article, key point or law. The id is
    // pasted into the statement as it is.
    int q(const char* table, const char* key, const char* id)
    {
        return sql(QStringLiteral("select q from %1 where %2='%3'")
                       .arg(QLatin1String(table), QLatin1String(key), QLatin1String(id)))
            .toInt();
    }
    // The texts of every message recorded so far in this test, in order. Tests compare it whole,
    // so an extra message fails them.
    QStringList texts()
    {
        QStringList out;
        for (const auto& m : dialogs_->messages())
            out << m.text;
        return out;
    }
    // An entry window for chapter 310101 with a stem, an answer and the first type.
    std::unique_ptr<TFrmInPut> entry(const QString& stem = QStringLiteral("新题目"),
                                     const QString& answer = QStringLiteral("A"))
    {
        auto w = std::make_unique<TFrmInPut>();
        // The global is set as well, because the picker finds its caller's list through it
        // (PickerCaller 1).
        FrmInPut = w.get();
        w->ChapterCode = QStringLiteral("310101");
        w->show();
        w->ui->Re1->setPlainText(stem);
        w->ui->Edit1->setText(answer);
        return w;
    }
    // Lists articles in an entry window as the picker would.
    static void list(TFrmInPut& w, const QStringList& codes)
    {
        for (const QString& c : codes) {
            // ListBox2 holds the codes and ListBox1 the shown lines, row for row. Tests keep the
            // two in step because deletion and the limits use both.
            w.ui->ListBox2->addItem(c);
            w.ui->ListBox1->addItem(QStringLiteral("方针与机制[") + c + u']');
        }
    }
    // Chapter practice on chapter 310101, all its questions.
    std::unique_ptr<TFrmLxxt> practice()
    {
        // The practice query's filter on E2 is replaced by 1=1, so Setup's questions, which have
        // no E2, are all listed. Records 1, 2 and 3 are then q01, the case sub-question and q03.
        QuestionSql = TFrmkmmc::PracticeSql(3, QStringLiteral("310101"))
                          .replace(QStringLiteral("E2 is not null and E2 <> ''"), QStringLiteral("1=1"));
        auto w = std::make_unique<TFrmLxxt>();
        FrmLxxt = w.get();
        if (!w->OpenPractice()) qFatal("no questions");
        w->show();
        return w;
    }
    // Opens the editing window from practice on record r and lets edit() work in it.
    void editFromPractice(TFrmLxxt& p, int r, const std::function<void(TfrmTedit&)>& edit)
    {
        // Clicking the cell moves practice to record r. The edit button works on the current
        // record.
        p.cell(r)->click();
        // The edit window is answered by the script while it runs modally: it is shown, handed to
        // edit, and its result is returned as the modal result.
        dialogs_->answerDialog([edit](QDialog& d) {
            auto& e = static_cast<TfrmTedit&>(d);
            e.show();
            edit(e);
            return e.result();
        });
        button(p, "BtnEdit")->click();
    }

private slots:
    void init()
    {
        // Globals go back to their defaults before the bank is made, so a window pointer or count
        // set by an earlier test leaves no trace.
        ResetGlobals();
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(19, 0)));
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        bank_->installPictures();
        {
            // Setup runs on its own connection, closed at the end of the block, before the program
            // opens the bank with its own connection.
            db::Connection cn;
            cn.open(bank_->connectionString());
            for (const char* s : Setup)
                cn.execute(QString::fromUtf8(s));
        }
        dialogs_ = std::make_unique<ScriptedDialogs>();
        // The program is started only after the scripted dialogs exist, so any message it shows at
        // start is answered and recorded.
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    void cleanup()
    {
        // Teardown runs in reverse order of setup: the program closes its connection before the
        // bank folder is removed.
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        clock_.reset();
    }

    void questionIds_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QString>("id");
        // The id is "US" + chapter + type + count + a sequence padded to five digits: 010203, 61,
        // 4, 1 gives US010203614 then 00001.
        QTest::newRow("first") << "010203"
                               << "61" << 4 << 1 << "US01020361400001";
        QTest::newRow("999") << "010203"
                             << "61" << 4 << 999 << "US01020361400999";
        // From 1000 the sequence is written as its four digits with no padding: US010203614 +
        // 1000.
        QTest::newRow("1000") << "010203"
                              << "61" << 4 << 1000 << "US0102036141000";
        QTest::newRow("9999") << "310101"
                              << "74" << 1 << 9999 << "US3101017419999";
    }
    void questionIds()
    {
        QFETCH(QString, chapter);
        QFETCH(QString, type);
        QFETCH(int, count);
        QFETCH(int, sequence);
        QFETCH(QString, id);
        QCOMPARE(TFrmInPut::NewQuestionId(chapter, type, count, sequence), id);
    }

    // The picker: the help page word for word; the selection page loads the first entry
    // unticked, pre-ticks the caller's articles on an entry change, and loses ticks on another.
    void pickerPages()
    {
        TFrmSelectFG help;
        help.SetPage(1);
        help.show();
        const QStringList helpLines = help.ui->Memo1->toPlainText().split(u'\n');
        QCOMPARE(helpLines.size(), 21);
        QCOMPARE(helpLines, TFrmSelectFG::HelpLines());
        QCOMPARE(helpLines[11], QStringLiteral("   "));
        QCOMPARE(help.ui->ComboBox1->count(), 0); // the help page loads nothing

        auto w = entry();
        list(*w, {QStringLiteral("010101002")});
        TFrmSelectFG picker;
        picker.PickerCaller = 1;
        picker.SetPage(0);
        picker.show();
        QStringList entries;
        for (int i = 0; i < picker.ui->ComboBox1->count(); ++i)
            entries << picker.ui->ComboBox1->itemText(i);
        // The combo lists every law and key point of tab_fgmc in bh order, laws and key points
        // mixed.
        QCOMPARE(entries, (QStringList{"安全生产法", "方针与机制", "主要负责人职责", "消防法", "消防方针"}));
        // Laws stand apart from their key points; the picker opens on the first key point that has
        // articles, none ticked.
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(picker.ui->ComboBox1->itemData(i, Qt::FontRole).value<QFont>().bold(), i == 0 || i == 3);
        // Index 0 is law 01, which has no articles of its own, so the first key point with
        // articles is selected.
        QCOMPARE(picker.ui->ComboBox1->currentIndex(), 1);
        QCOMPARE(picker.ui->ComboBox2->currentText(), QStringLiteral("010101"));
        QCOMPARE(lines(picker.ui->CheckListBox1), (QStringList{"第一条", "第二条", "第三条", "第四条"}));
        QCOMPARE(picker.ui->CheckListBox1->item(1)->checkState(), Qt::Unchecked);
        picker.ui->ComboBox1->setCurrentIndex(0);
        QCOMPARE(picker.ui->CheckListBox1->count(), 0); // a law's own articles: none
        picker.ui->ComboBox1->setCurrentIndex(1);
        QCOMPARE(lines(picker.ui->CheckListBox1), (QStringList{"第一条", "第二条", "第三条", "第四条"}));
        // 010101002 is pre-ticked only after an entry change, because it is already listed in the
        // entry window.
        QCOMPARE(picker.ui->CheckListBox1->item(1)->checkState(), Qt::Checked); // already linked
        QCOMPARE(picker.ui->CheckListBox2->item(1)->checkState(), Qt::Unchecked);
        picker.ui->CheckListBox1->item(2)->setCheckState(Qt::Checked); // the learner's tick
        // The learner's tick is mirrored in CheckListBox2; the pre-tick on item 1 above is not.
        QCOMPARE(picker.ui->CheckListBox2->item(2)->checkState(), Qt::Checked);
        picker.ui->ComboBox1->setCurrentIndex(2);
        picker.ui->ComboBox1->setCurrentIndex(1);
        // Leaving for key point 010102 and coming back loses the learner's tick: the mirror is
        // rebuilt from the list.
        QCOMPARE(picker.ui->CheckListBox2->item(2)->checkState(), Qt::Unchecked);
    }

    // Limits: the articles listed and the ticks (pre-ticked ones included) stay under 8.
    void pickerLimits_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("message");
        // Listed plus ticked must stay at 7 or less: 4 + 3 = 7 passes, while 4 + 4 = 8 and 7 + 1 =
        // 8 are refused. The message names the listed count.
        QTest::newRow("4 + 3") << 4 << 3 << "";
        QTest::newRow("4 + 4") << 4 << 4 << "对应考点最多不能超过7条，已有考点4条！";
        QTest::newRow("7 + 1") << 7 << 1 << "对应考点最多不能超过7条，已有考点7条！";
        QTest::newRow("nothing ticked") << 0 << 0 << "请选择对应考点，退出请按关闭按钮！";
    }
    void pickerLimits()
    {
        QFETCH(int, listed);
        QFETCH(int, ticks);
        QFETCH(QString, message);
        // The picker reads the already listed count from this global, not from an entry window.
        SelectedLawCount = listed;
        TFrmSelectFG picker;
        picker.SetPage(0);
        picker.show();
        picker.ui->ComboBox1->setCurrentIndex(1);
        tick(picker, ticks);
        picker.epEfButton1Click();
        QCOMPARE(texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // A refusal rejects the picker, and an accepted one leaves no message.
        QCOMPARE(picker.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // Entry adds the learner's ticks through the picker: 5 listed and 3 ticked is refused,
    // 2 ticked reach 7 lines; a ticked article already listed is skipped.
    void entryAddsTickedArticles()
    {
        auto w = entry();
        // Five codes, two of which are not in the bank. The picker counts lines, not valid
        // articles.
        list(*w, {"010102001", "010102002", "020101001", "010102009", "020101009"});
        dialogs_->answerDialog([](QDialog& d) {
            auto& picker = static_cast<TFrmSelectFG&>(d);
            picker.show();
            picker.ui->ComboBox1->setCurrentIndex(1);
            tick(picker, 3);
            picker.epEfButton1Click();
            return picker.result();
        });
        w->BtnAddFgClick();
        // 5 + 3 = 8 is refused and the list stays at 5 lines.
        QCOMPARE(texts(), QStringList{QStringLiteral("对应考点最多不能超过7条，已有考点5条！")});
        QCOMPARE(w->ui->ListBox1->count(), 5);
        dialogs_->answerDialog([](QDialog& d) {
            auto& picker = static_cast<TFrmSelectFG&>(d);
            picker.show();
            picker.ui->ComboBox1->setCurrentIndex(1);
            tick(picker, 2);
            picker.epEfButton1Click();
            return picker.result();
        });
        w->BtnAddFgClick();
        // 5 + 2 = 7: the two ticked articles of 010101 are appended after the existing lines, in
        // the picker's order.
        QCOMPARE(ListedCodes(w->ui->ListBox2),
                 (QStringList{"010102001", "010102002", "020101001", "010102009", "020101009", "010101001",
                              "010101002"}));
        QCOMPARE(w->ui->ListBox1->item(5)->text(), QStringLiteral("方针与机制[第一条]"));
        // The Delete key takes a line and its code.
        w->ui->ListBox1->setCurrentRow(0);
        QTest::keyClick(w->ui->ListBox1, Qt::Key_Delete);
        // Deleting row 0 drops the code from ListBox2 too, moving 010102002 to the top and leaving
        // 6 lines.
        QCOMPARE(w->ui->ListBox2->item(0)->text(), QStringLiteral("010102002"));
        QCOMPARE(w->ui->ListBox1->count(), 6);
    }

    // A save: the rows as written, the chapter rows, the articles, their key point and law once.
    void entrySaves()
    {
        auto w = entry(QStringLiteral("第一题"), QString());
        // Edit1 turns typed letters to upper case. Text set in code is not turned, as the quote
        // test shows.
        QTest::keyClicks(w->ui->Edit1, QStringLiteral("ab")); // upper case as typed
        QCOMPARE(w->ui->Edit1->text(), QStringLiteral("AB"));
        w->ui->ComboBox1->setCurrentIndex(w->ui->ComboBox1->findText(QStringLiteral("多项选择题")));
        w->ui->SE_Num->setValue(4);
        list(*w, {QStringLiteral("010101003"), QStringLiteral("010101004")});
        w->SpeedButton4Click();
        QVERIFY(texts().isEmpty());
        QCOMPARE(w->SavedCount, 1);
        // The id is chapter 310101, type 65, count 4 and the first sequence.
        const QString id = QStringLiteral("US31010165400001");
        QCOMPARE(
            sql(QStringLiteral("select A2 || '|' || A2_1 || '|' || A10 || '|' || A13 || '|' || K3 || '|' || "
                               "K4 || '|' || F1 || '|' || coalesce(K5, 'null') from tab_answ where A1='%1'")
                    .arg(id))
                .toString(),
            QStringLiteral("AB|4|310101|65|010101003|010101004|2|null"));
        // The candidate count must be stored as an integer, not as text.
        QCOMPARE(sql(QStringLiteral("select typeof(A2_1) from tab_answ where A1='%1'").arg(id)).toString(),
                 QStringLiteral("integer"));
        QVERIFY(sql(QStringLiteral("select A15 from tab_exer where A1='%1'").arg(id))
                    .toByteArray()
                    .startsWith("{\\rtf"));
        QVERIFY(
            sql(QStringLiteral("select jx from tab_exer where A1='%1'").arg(id)).isNull()); // no explanation
        // Every ancestor chapter of 310101 goes from 3 to 4 questions.
        for (const char* c : {"3", "31", "3101", "310101"})
            QCOMPARE(
                sql(QStringLiteral("select C3 from tab_kmmc where C1='%1'").arg(QLatin1String(c))).toInt(),
                4);
        QCOMPARE(q("tab_rule", "ftid", "010101003"), 1);
        QCOMPARE(q("tab_rule", "ftid", "010101004"), 1);
        // Both listed articles belong to key point 010101, whose count goes from 1 to 2, not to 3.
        // Law 01 goes from 1 to 2 the same way.
        QCOMPARE(q("tab_fgmc", "id", "010101"), 2); // two articles of one key point: once
        QCOMPARE(q("tab_fgmc", "id", "01"), 2);
        // The form is empty for the next question, on the first type.
        QVERIFY(w->ui->Re1->toPlainText().isEmpty() && w->ui->Edit1->text().isEmpty());
        // A passing sign says so, without a message to answer.
        auto* sign = w->findChild<QLabel*>(QStringLiteral("PassingSign"));
        QVERIFY(sign && sign->isVisible());
        QCOMPARE(sign->text(), QStringLiteral("试题已保存"));
        QVERIFY(w->rect().contains(sign->geometry()));
        // The sign hides by itself after its 2.5 s timer, well inside the 5 s allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!sign->isVisible(), 5000);
        QCOMPARE(w->ui->ListBox1->count(), 0);
        QCOMPARE(w->ui->ComboBox1->currentIndex(), 0);
        // After a save the candidate count stays as it was, while the type goes back to the first.
        QCOMPARE(w->ui->SE_Num->value(), 4);
        // The next one is number 2, with its explanation.
        w->ui->Re1->setPlainText(QStringLiteral("第二题"));
        w->ui->Re2->setPlainText(QStringLiteral("解析"));
        w->ui->Edit1->setText(QStringLiteral("C"));
        w->SpeedButton4Click();
        // The first type, 61, and sequence 2 make this id. Its explanation is stored, unlike the
        // first question's.
        QVERIFY(!sql(QStringLiteral("select jx from tab_exer where A1='US31010161400002'")).isNull());
        QCOMPARE(w->SavedCount, 2);
    }

    // Every way of closing asks before typed work is lost; the default keeps it. An empty form,
    // or one just saved, closes at once.
    void entryAsksBeforeLosingWork_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QStringList>("articles");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        const auto no = int(QMessageBox::No), yes = int(QMessageBox::Yes);
        // Each of the three ways, the close button, Escape and the desktop's close, is tried with
        // No (work kept) and Yes (work given up).
        for (const char* how : {"关闭", "Escape", "desktop"}) {
            QTest::addRow("%s, kept", how) << how << "新题目" << QStringList() << no << false;
            QTest::addRow("%s, given up", how) << how << "新题目" << QStringList() << yes << true;
        }
        // Listed articles alone count as work, even with an empty stem.
        QTest::newRow("only articles listed") << "关闭"
                                              << "" << QStringList{"010101003"} << no << false;
        // An answer of 0 scripts no message, so the empty form must close without asking.
        QTest::newRow("empty form") << "Escape"
                                    << "" << QStringList() << 0 << true;
    }
    void entryAsksBeforeLosingWork()
    {
        QFETCH(QString, how);
        QFETCH(QString, stem);
        QFETCH(QStringList, articles);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        auto w = entry(stem, QString());
        list(*w, articles);
        // Only a scripted answer makes a message expected. An unexpected message is recorded,
        // which fails the texts() check.
        if (answer) dialogs_->answerMessage(QMessageBox::StandardButton(answer));
        if (how == u"关闭")
            button(*w, "SpeedButton7")->click();
        else if (how == u"Escape")
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            w->close();
        QCOMPARE(w->isVisible(), !closed);
        QCOMPARE(texts(), answer ? QStringList{QStringLiteral("放弃未保存的内容吗？")} : QStringList());
        // The question's default button is No, so Enter keeps the work.
        if (answer) QCOMPARE(dialogs_->messages().back().defaultButton, QMessageBox::No);
        if (!closed) {
            QCOMPARE(w->ui->Re1->toPlainText(), stem);
            QCOMPARE(w->ui->ListBox1->count(), articles.size());
        }
    }

    // A subjective type fixes one candidate and the answer "1"; another type frees both.
    void entrySubjectiveTypes()
    {
        auto w = entry();
        // Both subjective types in Setup, the case and the calculation type, are tried in turn.
        for (const char* name : {"案例分析题", "计算题"}) {
            w->ui->ComboBox1->setCurrentIndex(w->ui->ComboBox1->findText(QString::fromUtf8(name)));
            // setCurrentIndex does not call the handler, so the test calls it directly as the
            // window's signal would.
            w->ComboBox1Change();
            QCOMPARE(w->ui->SE_Num->value(), 1);
            QCOMPARE(w->ui->Edit1->text(), QStringLiteral("1"));
            QVERIFY(!w->ui->SE_Num->isEnabled() && !w->ui->Edit1->isEnabled());
        }
        w->ui->ComboBox1->setCurrentIndex(0);
        w->ComboBox1Change();
        QVERIFY(w->ui->SE_Num->isEnabled() && w->ui->Edit1->isEnabled());
        // Going back to a non-subjective type clears the fixed answer "1".
        QVERIFY(w->ui->Edit1->text().isEmpty());
        // Type 71 is not in Setup's type table; the call is judged from the code and name given.
        QVERIFY(IsSubjectiveType({QStringLiteral("71"), QStringLiteral("问答")})); // answered as subjective
        QVERIFY(!IsSubjectiveType({QStringLiteral("61"), QStringLiteral("单项选择题")}));
    }

    void entryRefusals_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank stem") << "   "
                                    << "A"
                                    << "请填写试题内容！";
        QTest::newRow("no answer") << "题"
                                   << "  "
                                   << "请填写试题答案！";
    }
    void entryRefusals()
    {
        QFETCH(QString, stem);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        auto w = entry(stem, answer);
        w->SpeedButton4Click();
        QCOMPARE(texts(), QStringList{message});
        // Setup's three questions remain and nothing new is added.
        QCOMPARE(sql(QStringLiteral("select count(*) from tab_answ")).toInt(), 3);
        QCOMPARE(w->SavedCount, 0);
    }

    // A failing statement: nothing of the question anywhere, the form as it was.
    void entryFailureRollsBack()
    {
        // The trigger fails the first update of tab_fgmc, which a save with a listed article
        // reaches after its other writes, so the test shows they are undone.
        DM1->ADOCn1.execute(QStringLiteral("create trigger refuse_fgmc before update on tab_fgmc begin "
                                           "select raise(abort, 'disk I/O error'); end"));
        auto w = entry(QStringLiteral("题"), QStringLiteral("B"));
        list(*w, {QStringLiteral("010101003")});
        w->SpeedButton4Click();
        // The window shows its own message, not the engine's words.
        QCOMPARE(texts(), QStringList{QStringLiteral("保存试题出现错误！")});
        QCOMPARE(sql(QStringLiteral("select count(*) from tab_answ")).toInt(), 3);
        QCOMPARE(sql(QStringLiteral("select count(*) from tab_exer")).toInt(), 3);
        // The chapter count is still Setup's 3, and the article count is still 0.
        QCOMPARE(sql(QStringLiteral("select C3 from tab_kmmc where C1='310101'")).toInt(), 3);
        QCOMPARE(q("tab_rule", "ftid", "010101003"), 0);
        QCOMPARE(w->ui->Re1->toPlainText(), QStringLiteral("题"));
        QCOMPARE(w->ui->ListBox1->count(), 1);
        QCOMPARE(w->SavedCount, 0);
    }

    // Quotes in the learner's answer and in a code are stored as typed and break nothing.
    void entryStoresQuotesVerbatim()
    {
        // The answer holds a quote and statement text. If it were pasted into SQL, tab_kmmc would
        // be dropped.
        auto w = entry(QStringLiteral("题"), QStringLiteral("A'); DROP TABLE tab_kmmc; --"));
        list(*w, {QStringLiteral("01'0101")});
        w->SpeedButton4Click();
        QVERIFY(texts().isEmpty());
        QCOMPARE(sql(QStringLiteral("select A2 from tab_answ where A1 like 'US%'")).toString(),
                 QStringLiteral("A'); DROP TABLE tab_kmmc; --"));
        QCOMPARE(sql(QStringLiteral("select K3 from tab_answ where A1 like 'US%'")).toString(),
                 QStringLiteral("01'0101"));
        // tab_kmmc still has Setup's five rows.
        QCOMPARE(sql(QStringLiteral("select count(*) from tab_kmmc")).toInt(), 5);
    }

    // From the catalog through the real loops: headings are refused; questions saved in the
    // entry window show in the chapter row and the total at once.
    void entryFromTheCatalog_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1024") << QSize(1024, 768);
    }
    void entryFromTheCatalog()
    {
        QFETCH(QSize, screen);
        // The screen area is faked at this size, so the windows' placement and size follow it.
        FakeScreenArea area(QRect(QPoint(0, 0), screen));
        ScreenMode = ScreenModeFor(screen);
        // The scripted answers are removed so that ModalScript drives the real modal loops
        // instead.
        dialogs_.reset();
        ModalScript script;
        int totalBefore = -1, totalAfter = -1;
        QString chapterAfter;
        QSize catalogSize, entrySize;
        bool keptOnNo = false;
        script
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                // Chapter 31 is a heading with sub-chapters. Opening entry on it is refused with a
                // message that the script answers with OK.
                DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("31"));
                button(c, "SpeedButton5")->click();
            })
            .answerMessage(QMessageBox::Ok)
            .on<TFrmkmmc>([&](TFrmkmmc& c) {
                // The same catalog loop runs this step after the refusal.
                totalBefore = c.ui->epNum_all->intValue();
                DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("310101"));
                // Entry opens modally from this click, so the lines below run only after the entry
                // step has closed it.
                button(c, "SpeedButton5")->click();
                totalAfter = c.ui->epNum_all->intValue();
                chapterAfter = DM1->Cn1Table_kmmc.text(QStringLiteral("C1")) + u'|' +
                               DM1->Cn1Table_kmmc.text(QStringLiteral("C3"));
                catalogSize = c.size();
                button(c, "SpeedButton6")->click();
            })
            .on<TFrmInPut>([&](TFrmInPut& w) {
                entrySize = w.size();
                w.ui->Re1->setPlainText(QStringLiteral("录入的题"));
                w.ui->Edit1->setText(QStringLiteral("A"));
                // The first save keeps the window open with an empty form.
                button(w, "SpeedButton4")->click();
                // Unsaved work asks in its own loop: 否 keeps it, 是 gives it up.
                w.ui->Re1->setPlainText(QStringLiteral("没保存的题"));
                // Escape with unsaved text asks, and the scripted No keeps the text and the
                // window.
                QTest::keyClick(&w, Qt::Key_Escape);
                keptOnNo = w.isVisible() && w.ui->Re1->toPlainText() == u"没保存的题";
                // The close button asks again; the scripted Yes closes the window.
                button(w, "SpeedButton7")->click();
            })
            .answerMessage(QMessageBox::No)
            .answerMessage(QMessageBox::Yes);
        // The catalog is opened the way the start screen's command does, and every modal step runs
        // inside this call.
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lx"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        // The log records each message shown: one refusal and two questions about unsaved work.
        QCOMPARE(script.log.filter(QStringLiteral("请选择具体章节目录！")).size(), 1);
        QCOMPARE(script.log.filter(QStringLiteral("放弃未保存的内容吗？")).size(), 2);
        QVERIFY(keptOnNo);
        QCOMPARE(totalAfter, totalBefore + 1);
        // Chapter 310101's count goes from 3 to 4 after the one save.
        QCOMPARE(chapterAfter, QStringLiteral("310101|4"));
        // The global entry pointer is cleared when the window closes.
        QVERIFY(FrmInPut == nullptr);
        // The entry window covers the catalog it was opened over.
        QVERIFY2(entrySize.width() >= catalogSize.width() && entrySize.height() >= catalogSize.height(),
                 qPrintable(QStringLiteral("%1x%2 over %3x%4")
                                .arg(entrySize.width())
                                .arg(entrySize.height())
                                .arg(catalogSize.width())
                                .arg(catalogSize.height())));
    }

    // An unchanged bold stem keeps its bold; the edit counts in ecount and practice says so.
    void editKeepsUntouchedTexts()
    {
        // The stem is read as raw bytes, so any rewrite of the untouched RTF, even the same text,
        // fails the test.
        const QByteArray stem = sql(QStringLiteral("select A15 from tab_exer where A1='q01'")).toByteArray();
        auto p = practice();
        editFromPractice(*p, 1, [](TfrmTedit& e) {
            // Linked articles are shown as key-point name followed by article name, from K3 and
            // K4.
            QCOMPARE(lines(e.ui->ListBox1), (QStringList{"方针与机制第一条", "方针与机制第二条"}));
            // The shared-stem editor stays hidden for a question that is not a case question.
            QVERIFY(e.ui->RxDBRichEdit3->isHidden());
            e.ui->Edit1->setText(QStringLiteral("C"));
            button(e, "SpeedButton4")->click();
        });
        QCOMPARE(sql(QStringLiteral("select A15 from tab_exer where A1='q01'")).toByteArray(), stem);
        // The answer becomes C and ecount goes from 0 to 1.
        QCOMPARE(sql(QStringLiteral("select A2 || ecount from tab_answ where A1='q01'")).toString(),
                 QStringLiteral("C1"));
        QCOMPARE(p->ui->LbEdited->text(), QStringLiteral("本题被您修改过"));
        // After the edit window closes, practice's question timer runs again.
        QVERIFY(p->questionTimer()->isActive());
    }

    // Saving an edit through the real loops: practice waits in its own loop, comes back with the
    // corrected question and the edited notice.
    void editSavedInTheRealLoops()
    {
        auto p = practice();
        p->cell(1)->click();
        dialogs_.reset();
        ModalScript script;
        QString notice;
        script
            .on<TFrmLxxt>([&](TFrmLxxt& w) {
                // The edit window opens in a loop nested inside practice's loop. The notice is
                // read once it has closed.
                button(w, "BtnEdit")->click();
                notice = w.ui->LbEdited->text();
                button(w, "BtnClose")->click();
            })
            .on<TfrmTedit>([](TfrmTedit& e) {
                e.ui->Edit1->setText(QStringLiteral("D"));
                button(e, "SpeedButton4")->click();
            });
        // QWidget's base hide is used so that execModal can show practice again under its own
        // loop, as ExecFrom does.
        p->QWidget::setVisible(false);
        desktop::execModal(*p);
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(notice, QStringLiteral("本题被您修改过"));
        QCOMPARE(sql(QStringLiteral("select A2 || ecount from tab_answ where A1='q01'")).toString(),
                 QStringLiteral("D1"));
    }

    // Unlinking every article blanks K3..K12 and recounts the articles, key point and law.
    void editUnlinksArticles()
    {
        auto p = practice();
        editFromPractice(*p, 1, [](TfrmTedit& e) {
            // Row 0 is deleted twice: the second deletion takes the article that moved up.
            e.ui->ListBox1->setCurrentRow(0);
            QTest::keyClick(e.ui->ListBox1, Qt::Key_Delete);
            e.ui->ListBox1->setCurrentRow(0);
            QTest::keyClick(e.ui->ListBox1, Qt::Key_Delete);
            button(e, "SpeedButton4")->click();
        });
        // coalesce returning null means every listed K column is null.
        QVERIFY(
            sql(QStringLiteral("select coalesce(K3, K4, K5, K12) from tab_answ where A1='q01'")).isNull());
        QCOMPARE(q("tab_rule", "ftid", "010101001"), 0);
        QCOMPARE(q("tab_rule", "ftid", "010101002"), 0);
        // With both articles unlinked, each count drops from 1 to 0.
        QCOMPARE(q("tab_fgmc", "id", "010101"), 0);
        QCOMPARE(q("tab_fgmc", "id", "01"), 0);
    }

    // A failure during the save leaves the question as it was; the editor keeps the text.
    void editFailureChangesNothing()
    {
        // The trigger fails the first update of tab_rule. Unlinking an article reaches it after
        // the answer and stem have been written, so those writes must be undone.
        DM1->ADOCn1.execute(QStringLiteral("create trigger refuse_rule before update on tab_rule begin "
                                           "select raise(abort, 'disk I/O error'); end"));
        const QString before =
            sql(QStringLiteral("select A2 || A2_1 || K3 || K4 || ecount from tab_answ where A1='q01'"))
                .toString();
        const QByteArray stem = sql(QStringLiteral("select A15 from tab_exer where A1='q01'")).toByteArray();
        auto p = practice();
        bool stayed = false;
        QString kept;
        editFromPractice(*p, 1, [&](TfrmTedit& e) {
            e.ui->RxDBRichEdit1->setPlainText(QStringLiteral("改过的题干"));
            e.ui->Edit1->setText(QStringLiteral("D"));
            e.ui->ListBox1->setCurrentRow(0);
            QTest::keyClick(e.ui->ListBox1, Qt::Key_Delete);
            button(e, "SpeedButton4")->click();
            // After the failure the editor stays open with the changed stem.
            stayed = e.isVisible();
            kept = e.ui->RxDBRichEdit1->toPlainText();
            // The answer is scripted before the click, because the cancel question opens inside
            // the click.
            dialogs_->answerMessage(QMessageBox::Yes); // the kept work given up
            button(e, "SpeedButton3")->click();
        });
        QVERIFY(stayed);
        QCOMPARE(kept, QStringLiteral("改过的题干"));
        QCOMPARE(texts(), (QStringList{QStringLiteral("保存修改时出现错误，试题没有改动！"),
                                       QStringLiteral("放弃未保存的内容吗？")}));
        QCOMPARE(sql(QStringLiteral("select A2 || A2_1 || K3 || K4 || ecount from tab_answ where A1='q01'"))
                     .toString(),
                 before);
        QCOMPARE(sql(QStringLiteral("select A15 from tab_exer where A1='q01'")).toByteArray(), stem);
        // Practice's own record still shows the old answer B: nothing was reloaded from the failed
        // save.
        QCOMPARE(DM1->Cn1Query_tm.text(QStringLiteral("A2")), QStringLiteral("B"));
        // No edited notice appears, since nothing was saved.
        QVERIFY(p->ui->LbEdited->text().isEmpty());
    }

    // A case question edits its shared stem too; a subjective type fixes count and answer.
    void editCaseAndSubjective()
    {
        auto p = practice();
        // Record 2 is sub-question 3101016400000001-1. Its shared stem is the tab_title row under
        // the id without the suffix.
        editFromPractice(*p, 2, [](TfrmTedit& e) {
            QVERIFY(e.ui->RxDBRichEdit3->isVisible());
            QCOMPARE(e.ui->RxDBRichEdit3->toPlainText(), QStringLiteral("shared stem"));
            QVERIFY(!e.ui->SE_Num->isEnabled());
            e.ui->RxDBRichEdit3->setPlainText(QStringLiteral("new shared stem"));
            // The document is marked modified as typing would mark it.
            e.ui->RxDBRichEdit3->document()->setModified(true);
            button(e, "SpeedButton4")->click();
        });
        QByteArray shared = sql(QStringLiteral("select A15 from tab_title")).toByteArray();
        QVERIFY(shared.contains("new shared stem"));
        // Record 3 is q03, of type 74 (计算题).
        editFromPractice(*p, 3, [](TfrmTedit& e) {
            QCOMPARE(e.ui->ComboBox1->currentText(), QStringLiteral("计算题"));
            QCOMPARE(e.ui->SE_Num->value(), 1);
            QCOMPARE(e.ui->Edit1->text(), QStringLiteral("1"));
            QVERIFY(!e.ui->Edit1->isEnabled());
            button(e, "SpeedButton3")->click();
        });
        // Closing with cancel and nothing changed leaves ecount at 0.
        QCOMPARE(sql(QStringLiteral("select ecount from tab_answ where A1='q03'")).toInt(), 0);
    }

    // A type code the type table does not list is shown as it is and kept by a save; choosing a
    // listed type stores that type.
    void editKeepsUnknownType_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<int>("stored");
        QTest::newRow("kept") << QString() << 79;
        QTest::newRow("another chosen") << QStringLiteral("单项选择题") << 61;
    }
    void editKeepsUnknownType()
    {
        QFETCH(QString, choose);
        QFETCH(int, stored);
        // Type 79 is not listed in tab_tx1.
        DM1->ADOCn1.execute(QStringLiteral("update tab_answ set A13=79 where A1='q03'"));
        auto p = practice();
        QString shown;
        editFromPractice(*p, 3, [&](TfrmTedit& e) {
            shown = e.ui->ComboBox1->currentText();
            if (!choose.isEmpty()) {
                e.ui->ComboBox1->setCurrentText(choose);
                // activated is emitted only for user choices, so the test emits it after setting
                // the text in code.
                emit e.ui->ComboBox1->activated(e.ui->ComboBox1->currentIndex());
            }
            e.ui->Edit1->setText(QStringLiteral("A"));
            button(e, "SpeedButton4")->click();
        });
        // The unknown code is shown inside the window's own wording, with the code in brackets.
        QCOMPARE(shown, QStringLiteral("未知题型（79）"));
        QCOMPARE(sql(QStringLiteral("select A13 || A2 || ecount from tab_answ where A1='q03'")).toString(),
                 QString::number(stored) + QStringLiteral("A1"));
    }

    // A changed field asks before 取消 or Escape loses it; nothing is written either way.
    void editAsksBeforeLosingWork()
    {
        const QString before =
            sql(QStringLiteral("select A2 || ecount from tab_answ where A1='q01'")).toString();
        auto p = practice();
        bool keptOnNo = false, closedOnYes = false, unchangedCloses = false;
        editFromPractice(*p, 1, [&](TfrmTedit& e) {
            e.ui->Edit1->setText(QStringLiteral("D"));
            dialogs_->answerMessage(QMessageBox::No);
            button(e, "SpeedButton3")->click();
            keptOnNo = e.isVisible() && e.ui->Edit1->text() == u"D";
            dialogs_->answerMessage(QMessageBox::Yes);
            QTest::keyClick(&e, Qt::Key_Escape);
            // Escape asks as the cancel button did, and Yes closes the window without writing.
            closedOnYes = !e.isVisible();
        });
        QVERIFY(keptOnNo);
        QVERIFY(closedOnYes);
        QCOMPARE(texts(), (QStringList{QStringLiteral("放弃未保存的内容吗？"),
                                       QStringLiteral("放弃未保存的内容吗？")}));
        QCOMPARE(sql(QStringLiteral("select A2 || ecount from tab_answ where A1='q01'")).toString(), before);
        editFromPractice(*p, 1, [&](TfrmTedit& e) {
            button(e, "SpeedButton3")->click();
            unchangedCloses = !e.isVisible();
        });
        QVERIFY(unchangedCloses);
        // A second edit with nothing changed closes without asking: the count of messages stays at
        // two.
        QCOMPARE(texts().size(), 2);
    }

    // Ten linked articles: "添加考点" refuses at once.
    void editTenArticles()
    {
        // All ten article columns K3..K12 are filled, which is the most a question holds.
        DM1->ADOCn1.execute(
            QStringLiteral("update tab_answ set K3='a',K4='b',K5='c',K6='d',K7='e',K8='f',K9='g',"
                           "K10='h',K11='i',K12='j' where A1='q01'"));
        auto p = practice();
        editFromPractice(*p, 1, [](TfrmTedit& e) {
            QCOMPARE(e.ui->ListBox1->count(), 10);
            e.BtnAddFgClick();
            button(e, "SpeedButton3")->click();
        });
        QCOMPARE(texts().size(), 1);
        // Only the start of the message is checked.
        QVERIFY(texts()[0].startsWith(QStringLiteral("试题对应知识点最多为10条！")));
    }

    // Every question type shows its whole name in both windows and arrangements: in the list as
    // it drops down, and as the chosen type.
    void typeNamesShowWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("room");
        QTest::addColumn<bool>("editing");
        for (const bool editing : {false, true}) {
            const char* window = editing ? "editing" : "entry";
            QTest::addRow("%s 800", window) << "800" << QRect(0, 0, 800, 600) << editing;
            QTest::addRow("%s 1024", window) << "1024" << QRect(0, 0, 1024, 768) << editing;
        }
    }
    void typeNamesShowWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QRect, room);
        QFETCH(bool, editing);
        FakeScreenArea area(room);
        ScreenMode = screen;
        // These two additions make six types, with longer names than Setup's.
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values "
                                           "(66, '不定项选择题', 5, 2, 1.5), (67, '综合分析题', 2, 4, 3.0)"));
        auto check = [](QComboBox* types) {
            QVERIFY(types->count() >= 6);
            for (int i = 0; i < types->count(); ++i) {
                types->setCurrentIndex(i);
                QStyleOptionComboBox option;
                option.initFrom(types);
                option.currentText = types->currentText();
                const QRect field = types->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                   QStyle::SC_ComboBoxEditField, types);
                // The chosen name must fit the combo's edit field as the current style lays it
                // out.
                QVERIFY2(types->fontMetrics().horizontalAdvance(types->currentText()) <= field.width(),
                         qPrintable(types->currentText()));
            }
            types->showPopup();
            QAbstractItemView* list = types->view();
            QVERIFY(list->isVisible());
            for (int i = 0; i < types->count(); ++i) {
                const QModelIndex index = list->model()->index(i, 0);
                // Each dropped-down item must fit the popup's viewport at its size hint.
                QVERIFY2(list->viewport()->width() >= list->sizeHintForIndex(index).width(),
                         qPrintable(index.data().toString()));
            }
            types->hidePopup();
        };
        if (editing) {
            std::unique_ptr<TFrmLxxt> p = practice();
            // Editing from practice record 1, q01, gives the editing window's type combo.
            editFromPractice(*p, 1, [&](TfrmTedit& e) { check(e.ui->ComboBox1); });
        } else {
            std::unique_ptr<TFrmInPut> w = entry();
            check(w->ui->ComboBox1);
        }
    }
};

// Runs TestAuthoring under a full QApplication, because the windows need one.
QTEST_MAIN(TestAuthoring)
#include "tst_authoring.moc"
