// The law catalog, its article detail panel, law-article practice and the question-to-law
// view, on a small bank whose figures are known.
#include "catalog/uanswfagui.h"
#include "catalog/udetails.h"
#include "catalog/ulaws.h"
#include "exam/papergen.h"
#include "exam/uexam.h"
#include "platform/db/connection.h"
#include "practice/answer.h"
#include "practice/questionpanel.h"
#include "practice/urulelxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/udlg.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_uanswfagui.h"
#include "ui_udetails.h"
#include "ui_udlg.h"
#include "ui_uexam.h"
#include "ui_ulaws.h"
#include "ui_ulxxt.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Headings 01 and 02; key point A (010101) has four articles with 5, 3, 2 and 0 questions
// (threshold 10 / 4 = 2), B (010102) four with 1, 1, 1, 0 (3 / 4 = 0, so 1), C (010103) none,
// D (020101) two without questions (q = 0, so 1). "第一条" is a title of both A and B; A's
// second article is stored with trailing blanks.
const char* const Setup[] = {
    "insert into tab_fgmc (id, bh, n, q, q1, q2, q4) values "
    "('01', 1, '安全生产法', 13, 0, 0, 0), ('010101', 2, '安全生产工作的方针与工作机制', 10, 0, 0, 0), "
    "('010102', 3, '生产经营单位主要负责人的安全生产职责', 3, 0, 0, 0), ('010103', 4, '安全生产教育', 0, 0, "
    "0, 0), "
    "('02', 5, '消防法', 0, 0, 0, 0), ('020101', 6, '消防工作的方针与原则', 0, 0, 0, 0)",
    "insert into tab_rule (id, ftid, sn, n, q, q1, q2, q4) values "
    "('010101', '010101001', '第一条', '{\\rtf1 A1 text}', 5, 0, 0, 0), "
    "('010101', '010101002', '第二条  ', '{\\rtf1 A2 text}', 3, 0, 0, 0), "
    "('010101', '010101003', '第三条', '{\\rtf1 A3 text}', 2, 0, 0, 0), "
    "('010101', '010101004', '第四条', '{\\rtf1 A4 text}', 0, 0, 0, 0), "
    "('010102', '010102001', '第一条', '{\\rtf1 B1 text}', 1, 0, 0, 0), "
    "('010102', '010102002', '第五条', '{\\rtf1 B2 text}', 1, 0, 0, 0), "
    "('010102', '010102003', '第六条', '{\\rtf1 B3 text}', 1, 0, 0, 0), "
    "('010102', '010102004', '第七条', '{\\rtf1 B4 text}', 0, 0, 0, 0), "
    "('020101', '020101001', '第九条', '{\\rtf1 D1 text}', 0, 0, 0, 0), "
    "('020101', '020101002', '第十条', '{\\rtf1 D2 text}', 0, 0, 0, 0)",
    "insert into tab_tx1 (A1, B1, B2, B3, [time]) values (61, '单项选择题', 20, 1, 1.0)",
    "insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2) values (1, '3', 'S', 0, 0, 0, 0), "
    "(2, '31', 'P', 0, 0, 0, 0), (3, '3101', 'X', 0, 0, 0, 0), (4, '310101', 'C', 0, 0, 0, 0)",
    // w01: A's second article; w02: A's first and second; w03: k3 empty, A's second in k4;
    // w04: A's third only in k7; w05: both articles titled "第一条"; w06: no article.
    "insert into tab_answ (A1, A2, A2_1, A10, A13, E3, E4, F1, K3, K4, K5, K6, K7) values "
    "('w01', 'B', 4, '310101', 61, 0, 0, 0, '010101002', NULL, NULL, NULL, NULL), "
    "('w02', 'B', 4, '310101', 61, 0, 0, 0, '010101001', '010101002', NULL, NULL, NULL), "
    "('w03', 'B', 4, '310101', 61, 0, 0, 0, NULL, '010101002', NULL, NULL, NULL), "
    "('w04', 'B', 4, '310101', 61, 0, 0, 0, '010101001', '010102002', '010102003', '010101004', "
    "'010101003'), "
    "('w05', 'B', 4, '310101', 61, 0, 0, 0, '010101001', '010102001', NULL, NULL, NULL), "
    "('w06', 'B', 4, '310101', 61, 0, 0, 0, NULL, NULL, NULL, NULL, NULL)",
    "insert into tab_exer (A1, A15) select A1, '{\\rtf1 question ' || A1 || '}' from tab_answ",
};

// Looks the push button up by object name among all of the widget's children; findChild returns
// null for an unknown name, and callers dereference the result directly, so a renamed button
// crashes the test instead of failing a comparison.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// Collects the row texts in display order, so a comparison checks both content and order; an empty
// list gives an empty QStringList.
QStringList lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Maps a key point id to its grid row through LawIds, which follows bh order (row 0 is "01", row 5
// is "020101"); an id not in the catalog gives -1.
int rowOf(const TfrmLawsFaGui& w, const QString& id)
{
    return int(w.LawIds.indexOf(id));
}

} // namespace

// Each test runs against a fresh fixture: a fake clock, a temporary bank seeded from Setup,
// scripted dialogs and a started program; cleanup tears these down in reverse order.
class TestLaws : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    // The temporary bank folder the program is started on; it is seeded from Setup before
    // StartProgram.
    std::unique_ptr<TempBank> bank_;
    // Intercepts modal dialogs and records message boxes; tests that need the real modal loops
    // reset it first and drive the windows with ModalScript.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    // Owns the catalog made by catalog(); cleanup resets it before StopProgram so the widget is
    // destroyed while program state still exists.
    std::unique_ptr<TfrmLawsFaGui> w_;

    // Runs a single-value query through the program's own connection, so it sees what the program
    // has written; it is usable only between StartProgram and StopProgram.
    QVariant sql(const QString& s) { return DM1->ADOCn1.scalar(s); }
    // Returns q1/q2/q4 of one row as "q1/q2/q4", the done-questions, done-times and wrong-times
    // figures that the note shows; the names are pasted into the statement, so only literal table
    // and column names belong here.
    QString figures(const char* table, const char* key, const char* id)
    {
        return sql(QStringLiteral("select q1 || '/' || q2 || '/' || q4 from %1 where %2='%3'")
                       .arg(QLatin1String(table), QLatin1String(key), QLatin1String(id)))
            .toString();
    }
    // Replaces any earlier catalog and sets the global frmLawsFaGui, so program code that reaches
    // the catalog through the global finds this instance; showing it makes the isVisible checks
    // meaningful.
    TfrmLawsFaGui& catalog()
    {
        w_ = std::make_unique<TfrmLawsFaGui>();
        frmLawsFaGui = w_.get();
        w_->show();
        return *w_;
    }
    // Opens a key point from the catalog as "选定(&S)" does.
    void open(TfrmLawsFaGui& w, const QString& id)
    {
        // Selects column 0 of the key point's row; the select button then acts on the current row,
        // and an unknown id gives row -1.
        w.ui->m_grid->setCurrentCell(rowOf(w, id), 0);
        button(w, "m_btnSelect")->click();
    }
    // Both helpers dereference w.Detail, so they are valid only after a key point has been opened.
    QListWidget* articles(TfrmLawsFaGui& w) { return w.Detail->ui->m_LBmenu; }
    QString note(TfrmLawsFaGui& w) { return w.Detail->ui->m_pNote->text(); }

private slots:
    // The order matters: globals are reset and the clock fixed before the bank exists, and the
    // bank is filled before the program starts, so startup reads the seeded tables.
    void init()
    {
        ResetGlobals();
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(19, 0)));
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        bank_->installPictures();
        {
            // The seeding connection lives in its own block and is closed before StartProgram
            // opens the bank.
            db::Connection cn;
            cn.open(bank_->connectionString());
            for (const char* s : Setup)
                cn.execute(QString::fromUtf8(s));
        }
        // Dialogs are scripted before StartProgram so that any dialog shown during startup is also
        // intercepted.
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    // Reverse order of init: the catalog goes before StopProgram, and the bank folder only after
    // the program has let go of it.
    void cleanup()
    {
        w_.reset();
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        clock_.reset();
    }

    // The rule the rows trace: questions divided by articles in integer arithmetic, with 1 as the
    // floor; 10/4 gives 2, 3/4 gives 0 and so 1, and zero articles gives 1 without a division.
    void keyThreshold_data()
    {
        QTest::addColumn<qint64>("questions");
        QTest::addColumn<qint64>("articles");
        QTest::addColumn<int>("threshold");
        QTest::newRow("10 over 4") << qint64(10) << qint64(4) << 2;
        QTest::newRow("3 over 4") << qint64(3) << qint64(4) << 1;
        QTest::newRow("no questions") << qint64(0) << qint64(3) << 1;
        QTest::newRow("no articles") << qint64(7) << qint64(0) << 1;
        QTest::newRow("negative figure") << qint64(-8) << qint64(2) << 1;
    }
    void keyThreshold()
    {
        QFETCH(qint64, questions);
        QFETCH(qint64, articles);
        QFETCH(int, threshold);
        // KeyThresholdOf is static, so no catalog window is needed here.
        QCOMPARE(TfrmLawsFaGui::KeyThresholdOf(questions, articles), threshold);
    }

    // The grid: headers by screen mode, rows by bh with right-aligned figures, ids in order.
    void grid_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("blanks");
        // The blank count that pads the first header grows with the screen mode: 19 blanks at 800,
        // 29 at 1024.
        QTest::newRow("800") << "800" << 19;
        QTest::newRow("1024") << "1024" << 29;
    }
    void grid()
    {
        QFETCH(QString, screen);
        QFETCH(int, blanks);
        // The screen area and ScreenMode are set before catalog() because the headers are chosen
        // when the catalog is built; 800 pairs with a height of 600, and anything else here with
        // 768.
        FakeScreenArea area(QRect(0, 0, screen.toInt(), screen == u"800" ? 600 : 768));
        ScreenMode = screen;
        TfrmLawsFaGui& w = catalog();
        QTableWidget* g = w.ui->m_grid;
        QStringList headers;
        for (int c = 0; c < g->columnCount(); ++c)
            headers << g->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{QString(blanks, u' ') + QStringLiteral("考 点 名 称"),
                                       QStringLiteral("  题  数"), QStringLiteral(" 已做题数"),
                                       QStringLiteral(" 已做道次"), QStringLiteral(" 做错道次")}));
        QCOMPARE(w.LawIds, (QStringList{"01", "010101", "010102", "010103", "02", "020101"}));
        QCOMPARE(g->rowCount(), 6);
        QCOMPARE(g->item(1, 0)->text(), QStringLiteral("安全生产工作的方针与工作机制"));
        // Figures are right-aligned to nine characters: "10" gets seven leading blanks and "0"
        // gets eight; the next check shows that a ten-digit figure is kept whole, not cut.
        QCOMPARE(g->item(1, 1)->text(), QStringLiteral("       10"));
        QCOMPARE(g->item(1, 4)->text(), QStringLiteral("        0"));
        QCOMPARE(TfrmLawsFaGui::FigureText(QStringLiteral("1234567890")), QStringLiteral("1234567890"));
        // The hint is the full name of the selected row.
        g->setCurrentCell(2, 3);
        QCOMPARE(g->toolTip(), QStringLiteral("生产经营单位主要负责人的安全生产职责"));
        QCOMPARE(w.ui->m_Ltiltle->text(), QStringLiteral("考 点 目 录")); // as after 返回
        // Before any key point is opened, the key filter and practice buttons are disabled and the
        // back button is hidden.
        QVERIFY(!button(w, "m_btnMost")->isEnabled());
        QVERIFY(!button(w, "m_btnQuestion")->isEnabled());
        QVERIFY(button(w, "m_btnBack")->isHidden());
    }

    // The search always starts at the top; blanks around the text do not count; blanks alone
    // find nothing.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("sign"); // the passing sign when nothing is found
        // Row 5 (消防工作的方针与原则) also contains 方针, but the search starts from the top and stops at row
        // 1; 消防 stops at row 4, the heading 消防法, once the blanks are trimmed.
        QTest::newRow("first from the top") << "方针" << 5 << 1 << "";
        QTest::newRow("trimmed") << "  消防  " << 0 << 4 << "";
        // Blanks alone and a miss both leave the current row where it was; only the miss shows the
        // passing sign.
        QTest::newRow("blanks only") << "   " << 3 << 3 << "";
        QTest::newRow("no match") << "刑法" << 2 << 2 << "没有找到含“刑法”的考点";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, found);
        TfrmLawsFaGui& w = catalog();
        w.ui->m_grid->setCurrentCell(from, 0);
        w.ui->m_editFind->setText(text);
        // Pressing Return twice must land on the same row, which shows that each search restarts
        // at the top instead of continuing after the current row.
        for (int i = 0; i < 2; ++i) { // the same again finds the same row
            QTest::keyClick(w.ui->m_editFind, Qt::Key_Return);
            QCOMPARE(w.ui->m_grid->currentRow(), found);
        }
        button(w, "m_btnFind")->click();
        QCOMPARE(w.ui->m_grid->currentRow(), found);
        QFETCH(QString, sign);
        // A sign label that is absent or hidden counts as an empty sign.
        auto* shown = w.findChild<QLabel*>(QStringLiteral("PassingSign"));
        QCOMPARE(shown && shown->isVisible() ? shown->text() : QString(), sign);
        QVERIFY(dialogs_->messages().empty());
    }

    // An empty catalog: no row, and "选定(&S)" has nothing to open; both menu commands open it.
    void emptyCatalog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("ksdg") << "ksdg";
        QTest::newRow("zsd") << "zsd";
    }
    void emptyCatalog()
    {
        QFETCH(QString, command);
        // Every heading and key point is removed through the program's connection before the menu
        // command builds the catalog.
        DM1->ADOCn1.execute(QStringLiteral("delete from tab_fgmc"));
        int rows = -1;
        bool stayed = false;
        // The catalog opened from the menu is modal, so the checks run inside its loop; returning
        // 0 closes it.
        dialogs_->answerDialog([&](QDialog& d) {
            auto& w = static_cast<TfrmLawsFaGui&>(d);
            w.show();
            rows = w.ui->m_grid->rowCount();
            button(w, "m_btnSelect")->click();
            // With no rows, the select button must leave the grid showing and create no detail
            // panel.
            stayed = w.ui->m_grid->isVisible() && !w.Detail;
            return 0;
        });
        // Each data row drives a different menu command; both are expected to open this catalog.
        FrmStart->ShockwaveFlash1FSCommand(command, QString());
        QCOMPARE(rows, 0);
        QVERIFY(stayed);
        QCOMPARE(dialogs_->unanswered(), 0);
        QVERIFY(dialogs_->messages().empty());
        // Once the modal catalog has closed, the global must be cleared again.
        QVERIFY(frmLawsFaGui == nullptr);
    }

    void headingIsNotOpened()
    {
        TfrmLawsFaGui& w = catalog();
        QStringList shown;
        // The prompt is a TFrmDlg; its title and message are recorded joined by '/'.
        dialogs_->answerDialog([&](QDialog& d) {
            auto& dlg = static_cast<TFrmDlg&>(d);
            shown << dlg.ui->Label1->text() + u'/' + dlg.ui->fcLabel1->text();
            return 1;
        });
        // "01" is a heading, not a key point, so opening it only prompts.
        open(w, QStringLiteral("01"));
        QCOMPARE(shown, QStringList{QStringLiteral("提示/请选择具体章节!")});
        QVERIFY(w.ui->m_grid->isVisible());
        QVERIFY(!w.Detail);
    }

    // Opening a key point: its articles with their counts, the first one's text and figures;
    // the key filter keeps those with at least the threshold, and lines follow the filter.
    void keyPointAndKeyFilter()
    {
        TfrmLawsFaGui& w = catalog();
        open(w, QStringLiteral("010101"));
        // 2 comes from the key point's q of 10 over its four tab_rule rows.
        QCOMPARE(w.KeyThreshold, 2);
        QCOMPARE(w.ui->m_Ltiltle->text(), QStringLiteral("安全生产工作的方针与工作机制"));
        QVERIFY(w.ui->m_grid->isHidden() && w.ui->m_editFind->isHidden() &&
                button(w, "m_btnSelect")->isHidden());
        QVERIFY(button(w, "m_btnBack")->isVisible());
        // A count is shown in parentheses only when it is non-zero, so 第四条 stands bare; 第二条's
        // stored trailing blanks do not show in its line.
        QCOMPARE(lines(articles(w)), (QStringList{"第一条(5)", "第二条(3)", "第三条(2)", "第四条"}));
        QCOMPARE(articles(w)->currentRow(), 0);
        QCOMPARE(note(w), QStringLiteral("相关题数：5题  已做题数：0题  已做道次：0次  做错道次：0次"));
        QVERIFY(button(w, "m_btnQuestion")->isEnabled());
        QVERIFY(w.Detail->ui->Re->plainText().contains(QStringLiteral("A1 text")));
        // An article without questions.
        articles(w)->setCurrentRow(3);
        w.Detail->m_LBmenuClick();
        QCOMPARE(note(w), QStringLiteral("虽然针对该内容的习题没有，您仍要仔细阅读！"));
        QVERIFY(!button(w, "m_btnQuestion")->isEnabled());
        QVERIFY(w.Detail->ui->Re->plainText().contains(QStringLiteral("A4 text")));

        // With threshold 2, the key filter keeps the articles with 5, 3 and 2 questions and drops
        // the one with 0; the button then offers the full list.
        button(w, "m_btnMost")->click();
        QCOMPARE(w.keyTag(), 1);
        QCOMPARE(button(w, "m_btnMost")->text(), QStringLiteral("全部(&A)"));
        QCOMPARE(lines(articles(w)), (QStringList{"第一条(5)", "第二条(3)", "第三条(2)"}));
        articles(w)->setCurrentRow(1);
        w.Detail->m_LBmenuClick();
        // After filtering, list row 1 must still map to the second article's ftid, so the detail
        // query follows the filtered list, not the full one.
        QCOMPARE(DM1->m_queryDetail.text(QStringLiteral("ftid")), QStringLiteral("010101002"));
        QVERIFY(w.Detail->ui->Re->plainText().contains(QStringLiteral("A2 text")));
        QCOMPARE(note(w), QStringLiteral("相关题数：3题  已做题数：0题  已做道次：0次  做错道次：0次"));
        // A second click restores the full list of four.
        button(w, "m_btnMost")->click();
        QCOMPARE(w.keyTag(), 0);
        QCOMPARE(articles(w)->count(), 4);
        QVERIFY(dialogs_->messages().empty());
    }

    void keyFilterEdges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QStringList>("keyLines");
        QTest::addColumn<QString>("message");
        // Key point B: 3/4 gives 0, so the threshold is 1; the three articles with one question
        // each stay and the one with none is dropped.
        QTest::newRow("below one: threshold 1")
            << "010102" << 1 << QStringList{"第一条(1)", "第五条(1)", "第六条(1)"} << "";
        // Key point D: q 0 gives threshold 1, but neither article reaches it, so a message is
        // shown and the full list stays.
        QTest::newRow("no key articles")
            << "020101" << 1 << QStringList{"第九条", "第十条"} << "此考点暂无重点内容！";
    }
    void keyFilterEdges()
    {
        QFETCH(QString, id);
        QFETCH(int, threshold);
        QFETCH(QStringList, keyLines);
        QFETCH(QString, message);
        TfrmLawsFaGui& w = catalog();
        open(w, id);
        QCOMPARE(w.KeyThreshold, threshold);
        button(w, "m_btnMost")->click();
        QCOMPARE(lines(articles(w)), keyLines);
        if (message.isEmpty()) {
            QVERIFY(dialogs_->messages().empty());
            QCOMPARE(w.keyTag(), 1);
        } else {
            QCOMPARE(dialogs_->messages().size(), size_t(1));
            QCOMPARE(dialogs_->messages()[0].text, message);
            QCOMPARE(w.keyTag(), 0); // the button keeps its state, the full list stays
            QCOMPARE(button(w, "m_btnMost")->text(), QStringLiteral("重点(&M)"));
        }
    }

    void keyPointWithoutArticles()
    {
        TfrmLawsFaGui& w = catalog();
        // A key point with no tab_rule rows still opens the detail panel with an empty list, after
        // one message.
        open(w, QStringLiteral("010103"));
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text, QStringLiteral("请联系书店，购买Veldmark《Orvanta》一书!"));
        QVERIFY(w.Detail && articles(w)->count() == 0);
        QVERIFY(button(w, "m_btnBack")->isVisible());
        // Back returns to the grid on the same key point's row and restores the catalog title.
        button(w, "m_btnBack")->click();
        QVERIFY(w.ui->m_grid->isVisible());
        QCOMPARE(w.ui->m_grid->currentRow(), rowOf(w, QStringLiteral("010103")));
        QCOMPARE(w.ui->m_Ltiltle->text(), QStringLiteral("考 点 目 录"));
    }

    // The article's questions are found through its title without trailing blanks and an id
    // in any of K3..K12; an article without questions says so.
    void practiceLookUp_data()
    {
        QTest::addColumn<QString>("keyPoint");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("questions");
        // Row 1 is 第二条, stored with trailing blanks; w01 holds it in K3, and w02 and w03 hold it
        // in K4.
        QTest::newRow("trailing blanks in the title") << "010101" << 1 << QStringList{"w01", "w02", "w03"};
        // 第三条 (010101003) appears only in w04's K7, so the lookup must reach that far into the
        // columns.
        QTest::newRow("linked in k7 only") << "010101" << 2 << QStringList{"w04"};
        // w02, w04 and w05 all hold an article titled 第一条 of key point A, yet only w05 holds B's
        // 010102001, so matching must use the id as well as the title.
        QTest::newRow("same title, other key point") << "010102" << 0 << QStringList{"w05"};
    }
    void practiceLookUp()
    {
        QFETCH(QString, keyPoint);
        QFETCH(int, line);
        QFETCH(QStringList, questions);
        TfrmLawsFaGui& w = catalog();
        open(w, keyPoint);
        articles(w)->setCurrentRow(line);
        w.Detail->m_LBmenuClick();
        QStringList listed;
        QString board;
        // The practice window is modal; its question recordset is read inside the loop, before the
        // window closes.
        dialogs_->answerDialog([&](QDialog& d) {
            auto& p = static_cast<TFrmRuleLxxt&>(d);
            db::Recordset& q = DM1->Cn1Query_tm;
            for (q.first(); !q.eof(); q.next())
                listed << q.text(QStringLiteral("a1"));
            board = p.ui->LbTitle->text();
            // What answering does to the article's figures.
            DM1->ADOCn1.execute(QStringLiteral("update tab_rule set q1=q1+1, q2=q2+2, q4=q4+1"));
            return 0;
        });
        button(w, "m_btnQuestion")->click();
        // The note shows the figures the practice left, at once.
        const QString now =
            sql(QStringLiteral("select q || '题  已做题数：' || q1 || '题  已做道次：' || q2 || "
                               "'次  做错道次：' || q4 || '次' from tab_rule where id='%1' "
                               "order by ftid limit 1 offset %2")
                    .arg(keyPoint)
                    .arg(line))
                .toString();
        QCOMPARE(note(w), QStringLiteral("相关题数：") + now);
        // Sorted because the order of the practice recordset is not asserted.
        listed.sort();
        QCOMPARE(listed, questions);
        // The practice board must carry what ArticleTitle derives from the list line (for example
        // from "第二条(3)"), with no trailing blank.
        QCOMPARE(board, TfrmLawDetail::ArticleTitle(articles(w)->item(line)->text()));
        QVERIFY(!board.endsWith(u' '));
        // The practice global must be cleared once its modal loop ends.
        QVERIFY(FrmRuleLxxt == nullptr);
    }

    // An article that no question holds: the catalog says the questions are done.
    void articleWithoutLinkedQuestions()
    {
        // Article 010102004 now claims 4 questions, which enables practice, although no tab_answ
        // row holds its id.
        DM1->ADOCn1.execute(QStringLiteral("update tab_rule set q=4 where ftid='010102004'"));
        TfrmLawsFaGui& w = catalog();
        open(w, QStringLiteral("010102"));
        articles(w)->setCurrentRow(3);
        w.Detail->m_LBmenuClick();
        QVERIFY(button(w, "m_btnQuestion")->isEnabled());
        QStringList shown;
        dialogs_->answerDialog([&](QDialog& d) {
            shown << static_cast<TFrmDlg&>(d).ui->fcLabel1->text();
            return 1;
        });
        button(w, "m_btnQuestion")->click();
        // An empty lookup shows a single finished prompt instead of opening practice; the catalog
        // stays and the note keeps its 4/0/0/0 figures.
        QCOMPARE(shown, QStringList{QStringLiteral("恭喜你，习题已做完！")});
        QVERIFY(w.isVisible());
        QCOMPARE(note(w), QStringLiteral("相关题数：4题  已做题数：0题  已做道次：0次  做错道次：0次"));
    }

    void questionLaws_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("codes");
        // A NULL K3 is skipped; w04's five codes come back in column order K3 to K7.
        QTest::newRow("k3 empty, k4 filled") << "w03" << QStringList{"010101002"};
        QTest::newRow("up to k7") << "w04"
                                  << QStringList{"010101001", "010102002", "010102003", "010101004",
                                                 "010101003"};
        // A question with no article, an unknown id and an id containing a quote all make
        // LoadQuestionLaws return false.
        QTest::newRow("no article") << "w06" << QStringList{};
        QTest::newRow("not in the bank") << "nobody" << QStringList{};
        QTest::newRow("a quote in the id") << "w01' or '1'='1" << QStringList{};
    }
    void questionLaws()
    {
        QFETCH(QString, question);
        QFETCH(QStringList, codes);
        TfrmAnswFagui view;
        // The return value says whether any code was found; the list is checked only when codes
        // are expected.
        QCOMPARE(view.LoadQuestionLaws(question), !codes.isEmpty());
        if (!codes.isEmpty()) QCOMPARE(lines(view.ui->m_listbox), codes);
    }

    // Two articles of the same title: each shows its own text and its own key point's name.
    void questionToLawView()
    {
        // Both of w05's articles are titled 第一条, and their order is not fixed, so the expected key
        // point names are chosen from the id of the current ADOQuery1 row.
        TfrmAnswFagui view;
        QVERIFY(view.LoadQuestionLaws(QStringLiteral("w05")));
        view.show();
        QCOMPARE(view.windowTitle(), QStringLiteral("相关考点"));
        QCOMPARE(lines(view.ui->ListBox1), (QStringList{"第一条", "第一条"}));
        QCOMPARE(view.ui->ListBox1->currentRow(), 0);
        const QString first = view.ADOQuery1.text(QStringLiteral("id"));
        const QString name = first == u"010101" ? QStringLiteral("安全生产工作的方针与工作机制")
                                                : QStringLiteral("生产经营单位主要负责人的安全生产职责");
        const QString other = first == u"010101" ? QStringLiteral("生产经营单位主要负责人的安全生产职责")
                                                 : QStringLiteral("安全生产工作的方针与工作机制");
        // The label shows the name of the key point that owns the selected article, not the
        // article title.
        QCOMPARE(view.ui->epLabel1->text(), name);
        view.ui->ListBox1->setCurrentRow(1);
        view.ListBox1Click();
        QCOMPARE(view.ui->epLabel1->text(), other);
        // Row 1 is the other article, so its own text shows: B1 when A came first, A1 otherwise.
        QVERIFY(view.ui->Re->plainText().contains(first == u"010101" ? QStringLiteral("B1 text")
                                                                     : QStringLiteral("A1 text")));
        view.ui->ListBox1->setCurrentRow(0);
        view.ListBox1Click();
        QCOMPARE(view.ui->epLabel1->text(), name);
    }

    // A code holding a quote neither breaks nor widens the article statement.
    void codeWithAQuote()
    {
        // K3 is stored as the literal text '||ftid||', quotes included; if spliced into the
        // article statement, it would make ftid compare with itself.
        DM1->ADOCn1.execute(QStringLiteral("update tab_answ set K3='''||ftid||''' where A1='w06'"));
        TfrmAnswFagui view;
        // K3 is non-empty, so the load reports a code, but no article has that code: the list
        // stays empty and the label blank.
        QVERIFY(view.LoadQuestionLaws(QStringLiteral("w06")));
        view.show();
        QCOMPARE(view.ui->ListBox1->count(), 0);
        QCOMPARE(view.ui->epLabel1->text(), QString());
        QVERIFY(dialogs_->messages().empty());
    }

    // A whole visit through the real loops: "ksdg" -> key point -> article -> "练习(&P)" ->
    // two answers (one wrong), "考点" on the way -> close; the figures as a learner expects,
    // fresh in the catalog after "返回(&B)".
    void wholeVisit()
    {
        // Dialogs are no longer scripted, so each window runs its real modal loop; ModalScript
        // answers the windows by type in the order listed.
        dialogs_.reset();
        ModalScript script;
        QStringList lawLines;
        QString lawLabel, noteAfter, gridAfter;
        bool practiceInSight = false, viewOverPractice = false, catalogBack = false;
        // TFrmRuleLxxt appears twice because practice takes the screen again after the law view
        // closes, and the catalog again after practice closes.
        script
            .on<TfrmLawsFaGui>([&](TfrmLawsFaGui& w) {
                // Row 1 of key point A is 第二条, linked to w01, w02 and w03.
                open(w, QStringLiteral("010101"));
                articles(w)->setCurrentRow(1);
                w.Detail->m_LBmenuClick();
                button(w, "m_btnQuestion")->click();
            })
            .on<TFrmRuleLxxt>([&](TFrmRuleLxxt& p) {
                catalogBack = false;
                QuestionPanel& panel = *p.ui->Panel;
                // Practice starts with w01, whose stored answer is B.
                QCOMPARE(DM1->Cn1Query_tm.text(QStringLiteral("a1")), QStringLiteral("w01"));
                // Answer B is loaded for w01, matching its stored answer; the later check finds E2
                // 'B' and E4 0.
                panel.LoadAnswerControls(PageSingle, QStringLiteral("B"), 4);
                button(p, "BtnDone")->click();
                QVERIFY(button(p, "BtnLaw")->isEnabled());
                button(p, "BtnLaw")->click();
            })
            .on<TfrmAnswFagui>([&](TfrmAnswFagui& v) {
                lawLines = lines(v.ui->ListBox1);
                lawLabel = v.ui->epLabel1->text();
                // The view explains the question on screen: it sits over the practice window,
                // which stays in sight.
                practiceInSight = FrmRuleLxxt && FrmRuleLxxt->isVisible();
                // The law view counts as over practice only if its whole frame lies inside the
                // practice window's frame.
                viewOverPractice =
                    practiceInSight && FrmRuleLxxt->frameGeometry().contains(v.frameGeometry());
                // Closing the law view returns to the same practice window.
                button(v, "epEfTrBtn1")->click();
            })
            .on<TFrmRuleLxxt>([&](TFrmRuleLxxt& p) {
                QVERIFY(p.isVisible());
                // Next moves to w02; answer A differs from its stored B, which makes this the
                // wrong answer of the two.
                button(p, "BtnNext")->click();
                QCOMPARE(DM1->Cn1Query_tm.text(QStringLiteral("a1")), QStringLiteral("w02"));
                p.ui->Panel->LoadAnswerControls(PageSingle, QStringLiteral("A"), 4);
                button(p, "BtnClose")->click();
            })
            .on<TfrmLawsFaGui>([&](TfrmLawsFaGui& w) {
                catalogBack = w.isVisible();
                noteAfter = note(w);
                button(w, "m_btnBack")->click();
                // The figures are read after Back, so the grid must have been rebuilt from the
                // bank; columns 2 to 4 are done questions, done times and wrong times.
                gridAfter = w.ui->m_grid->item(rowOf(w, QStringLiteral("010101")), 2)->text() + u'|' +
                            w.ui->m_grid->item(rowOf(w, QStringLiteral("010101")), 3)->text() + u'|' +
                            w.ui->m_grid->item(rowOf(w, QStringLiteral("010101")), 4)->text();
                QCOMPARE(w.ui->m_grid->currentRow(), rowOf(w, QStringLiteral("010101")));
                button(w, "m_btnExit")->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("ksdg"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(lawLines, QStringList{QStringLiteral("第二条  ")});
        QCOMPARE(lawLabel, QStringLiteral("安全生产工作的方针与工作机制"));
        QVERIFY(practiceInSight);
        QVERIFY(viewOverPractice);
        QVERIFY(catalogBack);
        // The note shows the article's figures as the practice left them.
        QCOMPARE(noteAfter, QStringLiteral("相关题数：3题  已做题数：2题  已做道次：2次  做错道次：1次"));
        // Each figure is padded to nine characters: eight blanks and one digit.
        QCOMPARE(gridAfter, QStringLiteral("        2|        2|        1"));
        // The questions, articles, key point, heading and day log.
        QCOMPARE(sql(QStringLiteral("select E2 || '/' || E3 || '/' || E4 from tab_answ where A1='w01'"))
                     .toString(),
                 QStringLiteral("B/1/0"));
        QCOMPARE(sql(QStringLiteral("select E2 || '/' || E3 || '/' || E4 from tab_answ where A1='w02'"))
                     .toString(),
                 QStringLiteral("A/1/-3"));
        // 第二条 gets both answers; 第一条 gets 1/1/1 because w02 also holds it and was answered wrong;
        // 第三条 is untouched.
        QCOMPARE(figures("tab_rule", "ftid", "010101002"), QStringLiteral("2/2/1"));
        QCOMPARE(figures("tab_rule", "ftid", "010101001"), QStringLiteral("1/1/1"));
        QCOMPARE(figures("tab_rule", "ftid", "010101003"), QStringLiteral("0/0/0"));
        // The key point and its heading carry the same totals as the practised article.
        QCOMPARE(figures("tab_fgmc", "id", "010101"), QStringLiteral("2/2/1"));
        QCOMPARE(figures("tab_fgmc", "id", "01"), QStringLiteral("2/2/1"));
        // The scalar reads the first day-log row, which must read "2/1".
        QCOMPARE(sql(QStringLiteral("select A2 || '/' || A3 from tab_rz")).toString(), QStringLiteral("2/1"));
        // All three windows have closed, so their globals are cleared.
        QVERIFY(frmLawsFaGui == nullptr && FrmRuleLxxt == nullptr && frmAnswFagui == nullptr);
    }

    // "考点" in the review of a kept paper opens the question's articles and comes back.
    void lawsFromExamReview()
    {
        dialogs_.reset();
        const QString table = QStringLiteral("tab_exam1");
        // A paper table is created and holds w05 with a kept answer B, so the review has one
        // question with two linked articles.
        DM1->ADOCn1.execute(PaperTableDdl(table));
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_exam1 (A1, A2, A2_1, K3, K4, A10, A13, E2_1, F1) "
                                           "select A1, A2, A2_1, K3, K4, A10, A13, 'B', 0 from tab_answ "
                                           "where A1='w05'"));
        // The paper is registered in tab_cj under the name PaperName builds, bound as the :n
        // parameter.
        const QString name = PaperName(QDate(2026, 12, 10), 1, 1);
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_cj (A1, A3, A3_1, D1, A6, D2) values "
                                           "('tab_exam1', :n, 1, '2026-12-10', 1, '0:10:00')"),
                            {{"n", name}});
        ModalScript script;
        QStringList lawLines;
        bool examBack = false, examInSight = false;
        TFrmExam* exam = nullptr;
        script
            .on<TFrmExam>([&](TFrmExam& e) {
                exam = &e;
                // The exam review's article button must be enabled for a question that has
                // articles.
                QVERIFY(e.ui->epEfTrBtn9->isEnabled());
                e.ui->epEfTrBtn9->click();
            })
            .on<TfrmAnswFagui>([&](TfrmAnswFagui& v) {
                examInSight = exam && exam->isVisible();
                lawLines = lines(v.ui->ListBox1);
                button(v, "epEfTrBtn1")->click();
            })
            .on<TFrmExam>([&](TFrmExam& e) {
                examBack = e.isVisible();
                // This button ends the review, which lets RunExam return.
                e.ui->epEfTrBtn7->click();
            });
        // PaperMode::Old opens the kept paper in review.
        RunExam(nullptr, table, name, PaperMode::Old, 1, QStringLiteral("0:10:00"));
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        // Both of w05's articles are titled 第一条.
        QCOMPARE(lawLines, (QStringList{"第一条", "第一条"}));
        QVERIFY(examInSight);
        QVERIFY(examBack);
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestLaws)
#include "tst_laws.moc"
