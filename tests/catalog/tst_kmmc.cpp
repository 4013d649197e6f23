// Subject catalog: rows and columns, the totals board, returning to the launched row, the
// question-set statements, empty sets, real practice, arrangements and the menu command.
#include "catalog/ukmmc.h"
#include "platform/widgets/elidedtips.h"
#include "platform/widgets/recordsetmodel.h"
#include "practice/picturebutton.h"
#include "practice/ujx.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/uconfig.h"
#include "shell/udlg.h"
#include "shell/windowkit.h"
#include "support/fakes.h"
#include "support/tempbank.h"
#include "ui_udlg.h"
#include "ui_ukmmc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLCDNumber>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {
// Column list and FROM clause shared by every expected statement in questionSql_data. The
// catalog's text must match it character for character between the leading select of a1 and the
// where clause, so reordering a column breaks each comparison.
const QString Cols =
    QStringLiteral("a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,f1,"
                   "xx,csbs,ecount from tab_answ");
// Exact message expected when a chapter has no new question left; emptySets compares it verbatim
// against the text the program's message dialog shows.
const QString NewText = QStringLiteral("请联系书店，购买Veldmark《Orvanta》一书！");
} // namespace

// Each test builds a fresh program on a temporary bank with start(), then opens the catalog with
// open(). cleanup() tears down the window, the program, the dialog scripting and the bank in that
// order.
class TestKmmc : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    // Answers modal dialogs with scripted results and records message boxes. It is replaced on
    // every start(), so answers scripted in one test never reach the next.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    // Owns the catalog window. open() points the Frmkmmc global at it and cleanup() clears that
    // global, so the global never refers to a destroyed window.
    std::unique_ptr<TFrmkmmc> w_;
    // What answerNext keeps from each program message dialog. A page of -1 means the notebook
    // index was never read.
    struct DlgSeen {
        QString title, text;
        int page = -1;
    };
    // Collected in order of appearance and emptied by init() before every test.
    std::vector<DlgSeen> dlgs_;

    // Runs one statement on the main connection with named parameters bound from p.
    void sql(const QString& s, const db::Params& p = {}) { DM1->ADOCn1.execute(s, p); }
    // Returns the row count of select. It reuses Cn1Query2, so whatever that query had open is
    // replaced.
    int count(const QString& select)
    {
        DM1->Cn1Query2.open(select);
        return DM1->Cn1Query2.recordCount();
    }

    // The bank is stored before StartProgram opens its folder, and it must outlive the program. A
    // failed QVERIFY here leaves only this helper, not the calling test.
    void start(std::unique_ptr<TempBank> bank)
    {
        bank_ = std::move(bank);
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    // The small bank with the pictures the practice window draws its question grid with.
    // False when the source tree has no pictures to copy.
    bool startWithPictures()
    {
        // The bank is started before the pictures are looked for, so cleanup() has a program to
        // stop even when this returns false and the test skips.
        start(std::make_unique<TempBank>());
        const QString pics = QFINDTESTDATA("../../assets/pic");
        const QStringList files = QDir(pics).entryList({QStringLiteral("*.bmp")});
        // QFINDTESTDATA yields an empty path when nothing is found. Either an empty path or a
        // folder without .bmp files counts as absent.
        if (pics.isEmpty() || files.isEmpty()) return false;
        // Names are appended straight onto folder(), so folder() is expected to end in a
        // separator.
        QDir().mkpath(bank_->folder() + QStringLiteral("pic"));
        for (const QString& f : files)
            QFile::copy(pics + u'/' + f, bank_->folder() + QStringLiteral("pic/") + f);
        return true;
    }
    // Creates the catalog and shows it, as the menu's modal loop would.
    TFrmkmmc& open()
    {
        // The global is pointed at the new window before show(), and a second open() destroys the
        // previous window first.
        w_ = std::make_unique<TFrmkmmc>();
        Frmkmmc = w_.get();
        w_->show();
        return *w_;
    }
    // Answers the next modal dialog: the program's message dialog is recorded, others rejected.
    void answerNext()
    {
        // Scripts only the next modal dialog. Title, message text and notebook page come from
        // Label1, fcLabel1 and epNoteBook1, and every dialog is rejected so control returns to the
        // launch.
        dialogs_->answerDialog([this](QDialog& d) {
            if (auto* dlg = qobject_cast<TFrmDlg*>(&d))
                dlgs_.push_back({dlg->ui->Label1->text(), dlg->ui->fcLabel1->text(),
                                 dlg->ui->epNoteBook1->currentIndex()});
            return int(QDialog::Rejected);
        });
    }
    // Makes the row with code current through the grid, as a click would.
    void selectRow(TFrmkmmc& w, const QString& code)
    {
        // Matches C1 exactly, case included, and makes column 0 of that row current. The check
        // after it proves the dataset followed the grid. A code with no row fails the test.
        for (int r = 0; r < w.GridModel->rowCount(); ++r)
            if (w.GridModel->value(r, QStringLiteral("C1")).toString() == code) {
                w.ui->DBGrid1->setCurrentIndex(w.GridModel->index(r, 0));
                QCOMPARE(DM1->Cn1Table_kmmc.text(QStringLiteral("C1")), code);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no grid row ") + code));
    }
    // A trigger of "double" emits doubleClicked on the current index and "explain" clicks
    // SpeedButton7. Any other trigger is a digit, so "2" selects b[1], SpeedButton2. The data rows
    // use only these values.
    void launch(TFrmkmmc& w, const QString& trigger)
    {
        if (trigger == u"double") {
            emit w.ui->DBGrid1->doubleClicked(w.ui->DBGrid1->currentIndex());
            return;
        }
        if (trigger == u"explain") {
            w.ui->SpeedButton7->click();
            return;
        }
        QPushButton* b[] = {w.ui->SpeedButton1, w.ui->SpeedButton2, w.ui->SpeedButton3};
        b[trigger.toInt() - 1]->click();
    }
    // A bank with a subject, a part and chapters whose figures the test chooses.
    void addChapter(int bh, const QString& code, int c3, int d1, int d2)
    {
        // C4 is 0 and C6 is '0'. Title and name are fixed words followed by the code, so chapter
        // A10102 gets the title 标题A10102, which returnsToLastChapter checks.
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C1_1, C2, C3, C4, D1, D2, C6) "
                           "values (:bh, :c, :t, :n, :c3, 0, :d1, :d2, '0')"),
            {{"bh", bh},
             {"c", code},
             {"t", QStringLiteral("标题") + code},
             {"n", QStringLiteral("名称") + code},
             {"c3", c3},
             {"d1", d1},
             {"d2", d2}});
    }

private slots:
    // Globals are reset before each test, so values such as ScreenMode, ConfigMode or
    // LastChapterCode set by one test do not leak into the next.
    void init()
    {
        ResetGlobals();
        dlgs_.clear();
    }
    void cleanup()
    {
        // The window goes first while DM1 still exists. The program stops before the bank folder
        // it uses is deleted.
        w_.reset();
        Frmkmmc = nullptr;
        StopProgram();
        dialogs_.reset();
        bank_.reset();
    }

    // The grid lists every row except those coded xx, ordered by bh, and indents names by code
    // length.
    void gridShowsRowsInOrderWithoutXx()
    {
        start(std::make_unique<TempBank>());
        // Hidden rows are placed at both ends of the bh order, once in lower and once in upper
        // case. If the grid failed to filter either, the row count would differ from the reference
        // query.
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3) values (0, 'xx', '隐藏', 1)"));
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3) values (99999, 'XX', '隐藏', 1)"));
        TFrmkmmc& w = open();
        DM1->Cn1Query2.open(QStringLiteral("select C1, C2 from tab_kmmc where c1<>'xx' order by bh"));
        QVERIFY(DM1->Cn1Query2.recordCount() > 8);
        // Comparing against this reference query requires the grid to filter exactly as the query
        // does, including however the bank compares 'XX' with 'xx'.
        QCOMPARE(w.GridModel->rowCount(), DM1->Cn1Query2.recordCount());
        for (int r = 0; !DM1->Cn1Query2.eof(); DM1->Cn1Query2.next(), ++r) {
            const QString code = DM1->Cn1Query2.text(QStringLiteral("C1"));
            QCOMPARE(w.GridModel->value(r, QStringLiteral("C1")).toString(), code);
            // Names are indented one full-width blank per level below the subject.
            const int level = code.length() <= 1 ? 0 : code.length() == 2 ? 1 : code.length() <= 4 ? 2 : 3;
            QCOMPARE(w.GridModel->index(r, 0).data().toString(),
                     QString(level, QChar(0x3000)) + DM1->Cn1Query2.text(QStringLiteral("C2")));
        }
        const QStringList headings{"章节名称", "习题数目", "已做题数", "已做道次", "做错道次", "综合成绩"};
        QCOMPARE(w.GridModel->columnCount(), 6);
        for (int c = 0; c < 6; ++c)
            QCOMPARE(w.GridModel->headerData(c, Qt::Horizontal).toString(), headings[c]);
        // The name stands left, the figures right.
        QVERIFY(w.GridModel->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
        for (int c = 1; c < 6; ++c)
            QVERIFY2(w.GridModel->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                     qPrintable(headings[c]));
        // Figures cannot be edited; together with row selection and no edit triggers, the grid
        // only navigates.
        QVERIFY(!(w.GridModel->flags(w.GridModel->index(0, 1)) & Qt::ItemIsEditable));
        QCOMPARE(w.ui->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(w.ui->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Grid and dataset follow each other, and the chapter title follows the row.
        selectRow(w, QStringLiteral("320101"));
        QCOMPARE(CurrentChapterTitle, DM1->Cn1Table_kmmc.text(QStringLiteral("C1_1")));
        QVERIFY(!CurrentChapterTitle.isEmpty());
        // The reverse direction: moving the dataset must move the grid's current row.
        QVERIFY(DM1->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("100201")));
        QCOMPARE(w.GridModel->value(w.ui->DBGrid1->currentIndex().row(), QStringLiteral("C1")).toString(),
                 QStringLiteral("100201"));
        // A figure written through the dataset appears in the grid.
        DM1->Cn1Table_kmmc.setValue(QStringLiteral("D1"), 4321);
        DM1->Cn1Table_kmmc.post();
        QCOMPARE(w.GridModel->index(w.ui->DBGrid1->currentIndex().row(), 3).data().toString(),
                 QStringLiteral("4321"));
    }

    // The board sums only the two six-character chapters, with subject and part rows excluded. The
    // total shows c3*2 and the score is (d1-d2)/d1 in percent. For 3 and 1 that is (6-2)/6 =
    // 66.67, and for 8 and 3 it is (16-6)/16 = 62.50. A c3 of 12345 sums to 24690 and is expected
    // to show 10000.
    void board_data()
    {
        QTest::addColumn<int>("c3");
        QTest::addColumn<int>("d1");
        QTest::addColumn<int>("d2");
        QTest::addColumn<int>("shownAll");
        QTest::addColumn<QString>("score");
        QTest::newRow("two thirds") << 40 << 3 << 1 << 80 << "66.67";
        QTest::newRow("eight and three") << 40 << 8 << 3 << 80 << "62.50";
        QTest::newRow("capped") << 12345 << 10 << 0 << 10000 << "100.00";
        QTest::newRow("all wrong") << 6 << 5 << 5 << 12 << "0.00";
        // With no answers the label does not show a figure; the expected text is its fixed word.
        QTest::newRow("no answers") << 7 << 0 << 0 << 14 << "分数";
    }
    void board()
    {
        QFETCH(int, c3);
        QFETCH(int, d1);
        QFETCH(int, d2);
        QFETCH(int, shownAll);
        QFETCH(QString, score);
        start(std::make_unique<TempBank>(TempBank::EmptyBank{}));
        // Two chapters share the figures; the subject and part rows repeat them and must not count.
        addChapter(1, QStringLiteral("3"), c3 * 2, d1 * 2, d2 * 2);
        addChapter(2, QStringLiteral("31"), c3 * 2, d1 * 2, d2 * 2);
        addChapter(3, QStringLiteral("310101"), c3, d1, d2);
        addChapter(4, QStringLiteral("310102"), c3, d1, d2);
        TFrmkmmc& w = open();
        QCOMPARE(int(w.ui->epNum_all->value()), shownAll);
        QCOMPARE(int(w.ui->epNum_ok->value()), d1 * 2);
        QCOMPARE(int(w.ui->epNum_Err->value()), d2 * 2);
        // Five digits are needed for the largest shown total, 10000.
        QCOMPARE(w.ui->epNum_all->digitCount(), 5);
        QCOMPARE(w.ui->Lb_fs->text(), score);
    }

    // A score of 75.00 comes from (4-1)/4. After answers are zeroed and the window shown again,
    // the counts refresh to 0 but the label keeps the last computed score.
    void scoreKeptWithoutAnswers()
    {
        start(std::make_unique<TempBank>(TempBank::EmptyBank{}));
        addChapter(1, QStringLiteral("310101"), 10, 4, 1);
        TFrmkmmc& w = open();
        QCOMPARE(w.ui->Lb_fs->text(), QStringLiteral("75.00"));
        sql(QStringLiteral("update tab_kmmc set D1=0, D2=0"));
        w.hide();
        w.show();
        QCOMPARE(int(w.ui->epNum_ok->value()), 0);
        QCOMPARE(w.ui->Lb_fs->text(), QStringLiteral("75.00"));
    }

    void returnsToLastChapter()
    {
        start(std::make_unique<TempBank>(TempBank::EmptyBank{}));
        addChapter(1, QStringLiteral("A"), 0, 0, 0);
        addChapter(2, QStringLiteral("A1"), 0, 0, 0);
        addChapter(3, QStringLiteral("A10101"), 0, 0, 0);
        addChapter(4, QStringLiteral("A10102"), 0, 0, 0);
        TFrmkmmc& w = open();
        QCOMPARE(DM1->Cn1Table_kmmc.text(QStringLiteral("C1")), QStringLiteral("A")); // fresh: first row
        QCOMPARE(w.ui->DBGrid1->currentIndex().row(), 0);
        // Lower case on purpose: matching the stored code ignores case. A10102 is the fourth row
        // by bh, hence row 3.
        w.LastChapterCode = QStringLiteral("a10102");
        w.hide();
        w.show();
        QCOMPARE(DM1->Cn1Table_kmmc.text(QStringLiteral("C1")), QStringLiteral("A10102"));
        QCOMPARE(w.ui->DBGrid1->currentIndex().row(), 3);
        QCOMPARE(CurrentChapterTitle, QStringLiteral("标题A10102"));
        // A code with no row leaves the dataset on the first record.
        w.LastChapterCode = QStringLiteral("Z9");
        w.hide();
        w.show();
        QCOMPARE(DM1->Cn1Table_kmmc.recNo(), 1);
    }

    // Rows whose codes have one or two characters are subject or part headings. Every trigger on
    // them is refused with the same information box.
    void headingRowsAreRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("subject, new") << "3"
                                      << "1";
        QTest::newRow("part, wrong") << "31"
                                     << "2";
        QTest::newRow("part, review") << "32"
                                      << "3";
        QTest::newRow("subject, double click") << "1"
                                               << "double";
        QTest::newRow("subject, 解析指导") << "3"
                                           << "explain";
        QTest::newRow("part, 解析指导") << "31"
                                        << "explain";
    }
    void headingRowsAreRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, trigger);
        start(std::make_unique<TempBank>());
        TFrmkmmc& w = open();
        selectRow(w, code);
        launch(w, trigger);
        // Exactly one message and no other dialog. QuestionSql staying empty shows that no
        // statement was built before the refusal.
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text, QStringLiteral("请选择具体章节目录！"));
        QCOMPARE(dialogs_->messages()[0].title, QStringLiteral("提示"));
        QCOMPARE(dialogs_->messages()[0].icon, QMessageBox::Information);
        QVERIFY(dialogs_->dialogTitles().isEmpty());
        QVERIFY(QuestionSql.isEmpty());
        // The launch buttons and double-click record the row even when refused; the explanation
        // button is not checked for this.
        if (trigger != u"explain") QCOMPARE(w.LastChapterCode, code);
        QVERIFY(w.isVisible());
    }

    // Expected statements are compared as exact text, including double spaces and "a1 ," against
    // "a1,". The prefix length in left(A10,n) equals the code length: "3201" gives 4, and "31'02"
    // gives 5 with its quote doubled.
    void questionSql_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("expected");
        const QString where = QStringLiteral(" where (left(A10,6) = '310102')");
        QTest::newRow("new") << "310102"
                             << "1"
                             << "select a1 ," + Cols + where +
                                    " and (E2 = '' or E2 is null)  and (f1<>1)  order by a13,a10,xx,a1";
        QTest::newRow("wrong") << "310102"
                               << "2"
                               << "select a1," + Cols + " " + where +
                                      " and (E4 < 0)  and (f1<>1) order by a13,e3,e4,e1,xx,a1";
        QTest::newRow("review") << "310102"
                                << "3"
                                << "select a1," + Cols + where +
                                       " and (E2 is not null and E2 <> '') order by a13,e3,e4,e1,xx,a1";
        QTest::newRow("double click") << "310102"
                                      << "double"
                                      << "select a1 ," + Cols + where +
                                             " and (E2 = '' or E2 is null)  and (f1<>1)  order by a13,a10,xx";
        QTest::newRow("section") << "3201"
                                 << "1"
                                 << "select a1 ," + Cols +
                                        " where (left(A10,4) = '3201') and (E2 = '' or E2 is null)  and "
                                        "(f1<>1)  order by a13,a10,xx,a1";
        QTest::newRow("quote doubled") << "31'02"
                                       << "3"
                                       << "select a1," + Cols +
                                              " where (left(A10,5) = '31''02') and (E2 is not null and E2 "
                                              "<> '') order by a13,e3,e4,e1,xx,a1";
    }
    void questionSql()
    {
        QFETCH(QString, code);
        QFETCH(QString, trigger);
        QFETCH(QString, expected);
        start(std::make_unique<TempBank>());
        // The row is added at bh 99999 so that every data code, including the one with a quote,
        // has a grid row to select.
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3) values (99999, :c, '引号', 0)"),
            {{"c", code}});
        TFrmkmmc& w = open();
        selectRow(w, code);
        // Rejects the practice window or message dialog that the launch opens.
        answerNext();
        launch(w, trigger);
        QCOMPARE(QuestionSql, expected);
        QCOMPARE(w.LastChapterCode, code);
        QVERIFY(dialogs_->messages().empty());
        // The statement runs on the bank.
        DM1->Cn1Query2.open(QuestionSql);
        QVERIFY(DM1->Cn1Query2.isOpen());
    }

    // Each setup leaves the chapter's chosen set empty. The expected notebook page is 0 for the
    // no-new-questions text and 1 for the other two messages.
    void emptySets_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        const QString all = QStringLiteral("update tab_answ set E2='A', E4=0 where A10 like '310102%'");
        QTest::newRow("no wrong questions") << ""
                                            << "2"
                                            << "本章节下没有错题！" << 1;
        QTest::newRow("never answered") << ""
                                        << "3"
                                        << "本章节习题还未曾做过！" << 1;
        QTest::newRow("only empty answers") << "update tab_answ set E2='' where A10 like '310102%'"
                                            << "3"
                                            << "本章节习题还未曾做过！" << 1;
        QTest::newRow("all answered") << all << "1" << NewText << 0;
        QTest::newRow("all answered, double click") << all << "double" << NewText << 0;
        // A null f1 makes f1<>1 unknown rather than true under SQL rules, so no row qualifies as
        // new.
        QTest::newRow("f1 null") << "update tab_answ set f1=null where A10 like '310102%'"
                                 << "1" << NewText << 0;
        // E4 of -1 would count as wrong, but f1=1 removes it through the f1<>1 condition.
        QTest::newRow("wrong but voided") << "update tab_answ set E4=-1, f1=1 where A10 like '310102%'"
                                          << "2"
                                          << "本章节下没有错题！" << 1;
    }
    void emptySets()
    {
        QFETCH(QString, setup);
        QFETCH(QString, trigger);
        QFETCH(QString, text);
        QFETCH(int, page);
        if (!startWithPictures()) QSKIP("the practice pictures are not in the source tree");
        // Guards the premise: the chapter has questions, so emptiness comes only from the setup.
        QVERIFY(count(QStringLiteral("select a1 from tab_answ where A10 like '310102%'")) > 0);
        if (!setup.isEmpty()) sql(setup);
        TFrmkmmc& w = open();
        selectRow(w, QStringLiteral("310102"));
        answerNext();
        launch(w, trigger);
        QCOMPARE(count(QuestionSql), 0);
        QCOMPARE(dlgs_.size(), size_t(1));
        QCOMPARE(dlgs_[0].title, QStringLiteral("提示"));
        QCOMPARE(dlgs_[0].text, text);
        QCOMPARE(dlgs_[0].page, page);
        QVERIFY(w.isVisible());
        // No practice window remains and the wait cursor has been restored, even though the launch
        // ended at a message.
        QVERIFY(!FrmLxxt);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(DM1->Cn1Table_kmmc.text(QStringLiteral("C1")), QStringLiteral("310102"));
    }

    // The voided review row still launches, because the review statement has no f1 condition.
    void launchesPractice_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("new") << ""
                             << "1";
        QTest::newRow("wrong") << "update tab_answ set E2='B', E4=-1 where A10 like '320101%'"
                               << "2";
        QTest::newRow("review of a voided one")
            << "update tab_answ set E2='zero', f1=1 where A10 like '320101%'"
            << "3";
    }
    void launchesPractice()
    {
        QFETCH(QString, setup);
        QFETCH(QString, trigger);
        if (!startWithPictures()) QSKIP("the practice pictures are not in the source tree");
        if (!setup.isEmpty()) sql(setup);
        TFrmkmmc& w = open();
        selectRow(w, QStringLiteral("320101"));
        selectRow(w, QStringLiteral("310102")); // elsewhere, then back: the launched row is what counts
        selectRow(w, QStringLiteral("320101"));
        const QString title = CurrentChapterTitle;
        bool catalogHidden = false;
        bool isPractice = false;
        // Checks that the dialog is the practice window named by the FrmLxxt global and that the
        // catalog is hidden meanwhile. The D1 change made while the practice is open makes the
        // return reread the bank.
        dialogs_->answerDialog([&](QDialog& d) {
            isPractice = qobject_cast<TFrmLxxt*>(&d) && FrmLxxt == &d;
            catalogHidden = !w.isVisible();
            // Something the practice counts: the catalog shows it on return.
            sql(QStringLiteral("update tab_kmmc set D1=D1+7 where C1='320101'"));
            return int(QDialog::Rejected);
        });
        selectRow(w, QStringLiteral("3")); // the board must come back fresh, not from this row
        selectRow(w, QStringLiteral("320101"));
        // Read after returning to 320101, so the +7 can only come from a refresh after the
        // practice.
        const int before = int(w.ui->epNum_ok->value());
        launch(w, trigger);
        QVERIFY(count(QuestionSql) > 0);
        QVERIFY(isPractice);
        QVERIFY(catalogHidden);
        QVERIFY(dlgs_.empty());
        QVERIFY(w.isVisible());
        QVERIFY(!FrmLxxt);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(CurrentChapterTitle, title);
        QCOMPARE(DM1->Cn1Table_kmmc.text(QStringLiteral("C1")), QStringLiteral("320101"));
        // 320101 is a six-character chapter, so its D1 counts on the board, which must be rebuilt
        // when the catalog shows again.
        QCOMPARE(int(w.ui->epNum_ok->value()), before + 7);
    }

    // A double-click on 练习新题: its second click, queued before the practice window showed,
    // does not act in it; a click given once the window is on screen does.
    void doubleClickStaysOutOfPractice()
    {
        if (!startWithPictures()) QSKIP("the practice pictures are not in the source tree");
        // Unguard switches the guard off on every exit, including an early return from a failed
        // QVERIFY.
        GuardFreshWindows();
        struct Unguard {
            ~Unguard() { GuardFreshWindows(false); }
        } unguard;
        TFrmkmmc& w = open();
        selectRow(w, QStringLiteral("320101"));
        // The catalog has been shown longer than a double-click interval, so the button click
        // below counts as a first click.
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the catalog has been on screen a while
        int before = -1, afterQueued = -1, afterLater = -1;
        dialogs_->answerDialog([&](QDialog& d) {
            // The cast assumes the only dialog opened here is the practice window.
            auto& p = static_cast<TFrmLxxt&>(d);
            p.show();
            // currentRecord should not change on the click made at once, and should change on the
            // click made after a further double-click interval.
            before = p.currentRecord();
            QTest::mouseClick(p.cell(2), Qt::LeftButton); // the double-click's second click
            afterQueued = p.currentRecord();
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(p.cell(2), Qt::LeftButton);
            afterLater = p.currentRecord();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w.ui->SpeedButton1, Qt::LeftButton);
        QVERIFY(before != -1);
        QCOMPARE(afterQueued, before);
        QVERIFY(afterLater != before);
    }

    // Checks button captions, the frameless window, and what each of the remaining buttons opens.
    void buttons()
    {
        start(std::make_unique<TempBank>());
        TFrmkmmc& w = open();
        const std::pair<QPushButton*, const char*> captions[] = {
            {w.ui->SpeedButton1, "练习新题"}, {w.ui->SpeedButton2, "错题重做"},
            {w.ui->SpeedButton3, "习题重温"}, {w.ui->SpeedButton5, "试题录入"},
            {w.ui->SpeedButton4, "设置"},     {w.ui->SpeedButton6, "关闭"},
            {w.ui->SpeedButton7, "解析指导"}};
        for (const auto& [b, caption] : captions)
            QCOMPARE(b->text(), QString::fromUtf8(caption));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // Entry does nothing yet.
        w.ui->SpeedButton5->click();
        QVERIFY(dialogs_->dialogTitles().isEmpty());
        // Explanation of the current row, then the normal cursor.
        selectRow(w, QStringLiteral("310102"));
        bool jx = false;
        // The explanation window is the dialog named by the FrmJx global. Afterwards the global is
        // cleared and the cursor restored.
        dialogs_->answerDialog([&](QDialog& d) {
            jx = qobject_cast<TFrmJx*>(&d) && FrmJx == &d;
            return int(QDialog::Accepted);
        });
        w.ui->SpeedButton7->click();
        QVERIFY(jx);
        QVERIFY(!FrmJx);
        QVERIFY(!QApplication::overrideCursor());
        // Settings in music mode, owned by the catalog.
        ConfigMode = 1;
        bool config = false;
        dialogs_->answerDialog([&](QDialog& d) {
            config = qobject_cast<TFrmConfig*>(&d) && FrmConfig == &d && d.parent() == &w && ConfigMode == 0;
            return int(QDialog::Rejected);
        });
        w.ui->SpeedButton4->click();
        QVERIFY(config);
        QVERIFY(!FrmConfig);
        // Closing closes the catalog's datasets.
        QVERIFY(DM1->Cn1Table_kmmc.isOpen() && DM1->Cn1Query1.isOpen());
        // Closing hides the catalog and closes both of its datasets.
        w.ui->SpeedButton6->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!DM1->Cn1Table_kmmc.isOpen());
        QVERIFY(!DM1->Cn1Query1.isOpen());
    }

    void arrangements_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800") << "800" << QSize(800, 600);
        QTest::newRow("1024") << "1024" << QSize(1024, 768);
    }
    void arrangements()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, screen);
        // The fake screen area lives for the whole test. ScreenMode is set after start() and
        // before open(), so the window is built in that arrangement.
        FakeScreenArea area(QRect(QPoint(0, 0), screen));
        start(std::make_unique<TempBank>());
        ScreenMode = mode;
        TFrmkmmc& w = open();
        QVERIFY(w.width() <= screen.width() && w.height() <= screen.height());
        // Integer arithmetic: at 800 wide the window must be wider than 600.
        QVERIFY(w.width() > screen.width() * 3 / 4);
        QList<QWidget*> parts{w.ui->DBGrid1,      w.ui->BoardFrame,   w.ui->SpeedButton1,
                              w.ui->SpeedButton2, w.ui->SpeedButton3, w.ui->SpeedButton7,
                              w.ui->SpeedButton5, w.ui->SpeedButton4, w.ui->SpeedButton6};
        // Every part must lie inside the window, and each pair is checked both ways for overlap: 9
        // parts give 72 checks.
        for (QWidget* p : parts) {
            QVERIFY2(w.rect().contains(p->geometry()), qPrintable(p->objectName()));
            for (QWidget* q : parts)
                if (p != q) QVERIFY2(!p->geometry().intersects(q->geometry()), qPrintable(p->objectName()));
        }
        // Geometry is compared with BoardFrame's own rect, which presumes these widgets are placed
        // directly in the frame.
        for (QWidget* v : {static_cast<QWidget*>(w.ui->epNum_all), static_cast<QWidget*>(w.ui->Lb_fs)})
            QVERIFY(w.ui->BoardFrame->rect().contains(v->geometry()));
        // The figure columns fit beside a name column that keeps most of the width.
        int figures = 0;
        for (int c = 1; c < 6; ++c)
            figures += w.ui->DBGrid1->columnWidth(c);
        // A sum of 300 for the figure columns, for example, requires a name column of at least
        // 200.
        QVERIFY(w.ui->DBGrid1->columnWidth(0) >= figures * 2 / 3);
    }

    // A chapter name too long for its column ends in "…"; resting the pointer on it shows the
    // name whole. A name that fits has no tip.
    void longNamesShowWhole_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800") << "800" << QSize(800, 600);
        QTest::newRow("1024") << "1024" << QSize(1024, 768);
    }
    void longNamesShowWhole()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, screen);
        FakeScreenArea area(QRect(QPoint(0, 0), screen));
        start(std::make_unique<TempBank>(TempBank::EmptyBank{}));
        ScreenMode = mode;
        // Long enough to be elided in the name column at both screen sizes. The short name fits at
        // both.
        const QString longName = QStringLiteral(
            "第四章　建设项目安全设施“三同时”与安全投入、安全生产费用提取和使用管理的基本要求");
        const QString shortName = QStringLiteral("第五章　概述");
        addChapter(1, QStringLiteral("3"), 2, 0, 0);
        addChapter(2, QStringLiteral("31"), 2, 0, 0);
        addChapter(3, QStringLiteral("3101"), 2, 0, 0);
        addChapter(4, QStringLiteral("310104"), 1, 0, 0);
        addChapter(5, QStringLiteral("310105"), 1, 0, 0);
        sql(QStringLiteral("update tab_kmmc set C2=:n where C1='310104'"), {{"n", longName}});
        sql(QStringLiteral("update tab_kmmc set C2=:n where C1='310105'"), {{"n", shortName}});
        TFrmkmmc& w = open();
        QTableView* grid = w.ui->DBGrid1;
        // Returns the last row matching the code. With no match the row stays -1 and the index is
        // invalid.
        auto nameCell = [&](const QString& code) {
            int row = -1;
            for (int r = 0; r < w.GridModel->rowCount(); ++r)
                if (w.GridModel->value(r, QStringLiteral("C1")).toString() == code) row = r;
            return w.GridModel->index(row, 0);
        };
        auto tipAt = [&](const QString& code) {
            const QModelIndex cell = nameCell(code);
            grid->scrollTo(cell);
            QToolTip::hideText(); // the tip of the last cell goes after a moment
            // A tip still up from the last cell would make the next reading meaningless; the
            // sentinel text then makes the comparison fail visibly.
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("tip stays");
            const QPoint at = grid->visualRect(cell).center();
            // The help event carries the cell centre in viewport coordinates plus its global
            // position, as a resting pointer would.
            QHelpEvent e(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &e);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QVERIFY(widgets::ElidedTextTips::isElided(grid, nameCell(QStringLiteral("310104"))));
        QCOMPARE(tipAt(QStringLiteral("310104")), longName);
        QVERIFY(!widgets::ElidedTextTips::isElided(grid, nameCell(QStringLiteral("310105"))));
        QCOMPARE(tipAt(QStringLiteral("310105")), QString());
        // Hidden so no tip carries into the next test.
        QToolTip::hideText();
    }

    // The menu word picks the subject: lx gives 1, lx3 gives 3, lx5 gives 5.
    void menuCommandOpensCatalog_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("subject");
        QTest::newRow("lx") << "lx" << 1;
        QTest::newRow("lx3") << "lx3" << 3;
        QTest::newRow("lx5") << "lx5" << 5;
    }
    void menuCommandOpensCatalog()
    {
        QFETCH(QString, word);
        QFETCH(int, subject);
        start(std::make_unique<TempBank>());
        bool opened = false;
        int seenSubject = 0;
        // The callback checks that the dialog is the catalog named by the Frmkmmc global and reads
        // CurrentSubject while it is open. It shows the dialog, closes it with SpeedButton6 and
        // returns the resulting code.
        dialogs_->answerDialog([&](QDialog& d) {
            auto* w = qobject_cast<TFrmkmmc*>(&d);
            opened = w && Frmkmmc == w;
            seenSubject = CurrentSubject;
            d.show(); // what the modal loop does first
            if (w) w->ui->SpeedButton6->click();
            return d.result();
        });
        FrmStart->ShockwaveFlash1FSCommand(word, QString());
        QVERIFY(opened);
        QCOMPARE(seenSubject, subject);
        QCOMPARE(CurrentSubject, subject);
        // After the command returns, the global is cleared, the cursor restored, and the catalog's
        // dataset closed.
        QVERIFY(!Frmkmmc);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!DM1->Cn1Table_kmmc.isOpen());
    }
};

QTEST_MAIN(TestKmmc)
#include "tst_kmmc.moc"
