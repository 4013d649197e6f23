// Shared helpers: the message dialog, durations, full marks, volume, and paper-table upkeep.
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/udlg.h"
#include "shell/uprogress.h"
#include "support/fakes.h"
#include "support/tempbank.h"
#include "ui_udlg.h"
#include "ui_uprogress.h"

#include <QPushButton>
#include <QTest>

// Qt Test case whose private slots each run as one test function, driving the shell's helpers
// directly against fake dialogs and a temporary bank.
class TestHelpers : public QObject {
    Q_OBJECT

    struct Seen {
        // Whether buttons 1 to 3 were visible when the dialog came up.
        bool b1, b2, b3;
        // Captions of buttons 1 to 3, in the same order as the flags above.
        QString c1, c2, c3;
        // Window width and the notebook's current page, read before the button is pressed.
        int width, page;
    };

    // Shows the dialog, records what it shows, and presses one button.
    static int show(ScriptedDialogs& dialogs, TFrmDlg& dlg, int layout, const QString& variant,
                    const char* press, Seen* seen, int page = 1)
    {
        // The scripted answer runs in place of the modal loop, so everything is read before the
        // click, because the click ends the dialog; press is copied because the lambda may outlive
        // the caller's argument.
        dialogs.answerDialog([&, press](QDialog& d) {
            auto* f = static_cast<TFrmDlg*>(&d);
            *seen = {!f->ui->fcShapeBtn1->isHidden(),
                     !f->ui->fcShapeBtn2->isHidden(),
                     !f->ui->fcShapeBtn3->isHidden(),
                     f->ui->fcShapeBtn1->text(),
                     f->ui->fcShapeBtn2->text(),
                     f->ui->fcShapeBtn3->text(),
                     f->width(),
                     f->ui->epNoteBook1->currentIndex()};
            // Clicking sets the dialog's result, which is returned below and becomes ShowDlg's
            // return value, so the caller sees the button number.
            f->findChild<QPushButton*>(QLatin1String(press))->click();
            return f->result();
        });
        // The page argument selects the notebook page; the return value is the number of the
        // pressed button.
        return dlg.ShowDlg(QStringLiteral("提示"), QStringLiteral("请先做出答案！"), layout, page, variant);
    }

private slots:
    void timeToSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // 1 hour gives 3600, 5 minutes gives 300, plus 30 seconds, for 3930.
        QTest::newRow("h:mm:ss") << "1:05:30" << qint64(3930);
        QTest::newRow("noon") << "12:00:00" << qint64(43200);
        // Parts need no padding: 2*3600 + 3*60 + 4 = 7384.
        QTest::newRow("short parts") << "2:3:4" << qint64(7384);
        // Only hours and minutes count here: 1*3600 + 2*60 = 3720.
        QTest::newRow("third colon drops seconds") << "1:2:3:4" << qint64(3720);
        // Without a colon the text is not read as seconds; the result is 0.
        QTest::newRow("no colon") << "3600" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        // One colon reads the hours only: 1 hour gives 3600 and the 30 is dropped.
        QTest::newRow("one colon counts hours only") << "1:30" << qint64(3600);
        QTest::newRow("long hours") << "100:00:01" << qint64(360001);
        // Only two characters after the second colon are read, so "123" gives 12 seconds.
        QTest::newRow("seconds take two characters") << "0:0:123" << qint64(12);
    }
    void timeToSeconds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(TimeToSeconds(text), seconds);
    }

    void secondsToTime()
    {
        // 7570 is 2*3600 + 6*60 + 10; hours are padded to two digits, and values above 99 widen
        // the field, as the next line shows.
        QCOMPARE(SecondsToTime(7570), QStringLiteral("02:06:10"));
        QCOMPARE(SecondsToTime(360001), QStringLiteral("100:00:01"));
        QCOMPARE(SecondsToTime(0), QStringLiteral("00:00:00"));
    }

    void dialogLayoutsAndVariants()
    {
        ScriptedDialogs dialogs;
        TFrmDlg dlg;
        Seen s{};
        QCOMPARE(dlg.windowTitle(), QStringLiteral("提示框"));
        // Layout 0 shows buttons 1 and 2, with button 2 captioned 取消.
        QCOMPARE(show(dialogs, dlg, 0, QStringLiteral("NO"), "fcShapeBtn2", &s), 2);
        QVERIFY(s.b1 && s.b2 && !s.b3);
        QCOMPARE(s.c2, QStringLiteral("取消"));
        // Layout 1 shows only button 3, and the page argument 2 opens notebook page 2.
        QCOMPARE(show(dialogs, dlg, 1, QStringLiteral("NO"), "fcShapeBtn3", &s, 2), 3);
        QVERIFY(!s.b1 && !s.b2 && s.b3);
        QCOMPARE(s.c3, QStringLiteral("确定"));
        QCOMPARE(s.page, 2);
        // The variant "Exam" gives the three captions of the exam layout.
        QCOMPARE(show(dialogs, dlg, 2, QStringLiteral("Exam"), "fcShapeBtn2", &s, 0), 2);
        QVERIFY(s.b1 && s.b2 && s.b3);
        QCOMPARE((QStringList{s.c1, s.c2, s.c3}), (QStringList{"确定", "作废", "取消"}));
        // The lower-case "exam" does not match that variant, so button 2 keeps 取消 and button 3
        // keeps 确定.
        QCOMPARE(show(dialogs, dlg, 2, QStringLiteral("exam"), "fcShapeBtn1", &s), 1);
        QCOMPARE((QStringList{s.c1, s.c2, s.c3}), (QStringList{"确定", "取消", "确定"}));
        // Layout 3 narrows the window; the next call is back at the design width.
        show(dialogs, dlg, 3, QString(), "fcShapeBtn1", &s);
        QVERIFY(s.b1 && !s.b2 && !s.b3);
        // Layout 3 shows only button 1 and narrows the window to 200.
        QCOMPARE(s.width, 200);
        show(dialogs, dlg, 1, QString(), "fcShapeBtn3", &s);
        QCOMPARE(s.width, dlg.designWidth());
        // An unknown layout keeps the buttons of the previous call.
        show(dialogs, dlg, 0, QString(), "fcShapeBtn1", &s);
        // Layout 7 is not a known layout, so the visibility left by layout 0 stays.
        show(dialogs, dlg, 7, QString(), "fcShapeBtn1", &s);
        QVERIFY(s.b1 && s.b2 && !s.b3);
        // The title goes to the strip and the caption; Escape (reject) answers 取消.
        QCOMPARE(dlg.ui->Label1->text(), QStringLiteral("提示"));
        QCOMPARE(dlg.ui->fcLabel1->text(), QStringLiteral("请先做出答案！"));
        // The result is cleared first, so the 2 checked below can only come from reject.
        dlg.setResult(0);
        static_cast<QDialog&>(dlg).reject();
        QCOMPARE(dlg.result(), 2);
        // Every scripted answer queued above has been used.
        QCOMPARE(dialogs.unanswered(), 0);
    }

    void progressNotice()
    {
        TFrmProgress p;
        // The default text is in place before any notice is shown.
        QCOMPARE(p.notice(), QStringLiteral("请等待..."));
        p.ShowNotice(QStringLiteral("正在初始化数据..."));
        QVERIFY(p.isVisible());
        // The notice is modeless, so the caller keeps running while it is up.
        QVERIFY(!p.isModal());
        p.SetNotice(QStringLiteral("正在建立数据表..."));
        QCOMPARE(p.ui->Label1->text(), QStringLiteral("正在建立数据表..."));
        p.HideNotice();
        QVERIFY(!p.isVisible());
    }

    void waveVolume_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("word");
        // Levels 0 and 1 both give silence, and 16 or more gives all bits set.
        QTest::newRow("0 is silent") << 0 << 0u;
        QTest::newRow("1 is silent") << 1 << 0u;
        QTest::newRow("start-up level") << 10 << 0x99999999u;
        QTest::newRow("16 is full") << 16 << 0xFFFFFFFFu;
        QTest::newRow("20 is full") << 20 << 0xFFFFFFFFu;
    }
    void waveVolume()
    {
        QFETCH(int, level);
        QFETCH(uint, word);
        QCOMPARE(SetWaveVolume(level), uint32_t(word));
        // Reading the volume back gives the same word, so the setter stores what it returns.
        QCOMPARE(CurrentWaveVolume(), uint32_t(word));
    }

    void totalScoreAndPaperTables()
    {
        TempBank bank(TempBank::EmptyBank{});
        TDM1 dm(bank.folder());
        // TotalScore and DropPaperTable work through the global DM1; it is reset at the end,
        // before dm goes out of scope.
        DM1 = &dm;
        QCOMPARE(TotalScore(), 0); // empty type table
        // The cached type table is closed so that TotalScore reopens it and sees the rows inserted
        // below.
        dm.Cn1Table_tx.close();
        dm.ADOCn1.execute(QStringLiteral(
            "insert into tab_tx1 (A1, B1, B2, B3, [time]) values (61, '单项选择题', 30, 1, 1)"));
        dm.ADOCn1.execute(QStringLiteral(
            "insert into tab_tx1 (A1, B1, B2, B3, [time]) values (65, '多项选择题', 40, 2, 1.5)"));
        // 110 is consistent with summing B2 times B3 over the rows: 30*1 + 40*2.
        QCOMPARE(TotalScore(), 110);

        // A paper table and its score row go together.
        dm.ADOCn1.execute(
            QStringLiteral("CREATE TABLE tab_exam1 (A1 TEXT(20) NOT NULL PRIMARY KEY, A2 TEXT(100), "
                           "A14 MEMO, E2 TEXT(100), E2_1 TEXT(100), csbs TEXT(2))"));
        // The empty string inserted next into E2_1 relies on this call.
        AllowZeroLength(QStringLiteral("tab_exam1"), bank.connectionString());
        dm.ADOCn1.execute(QStringLiteral("insert into tab_exam1 (A1, E2_1) values ('k', '')"));
        // Score rows are added for both tab_exam1 and tab_exam2, but only tab_exam1 exists as a
        // table.
        for (const char* t : {"tab_exam1", "tab_exam2"})
            dm.ADOCn1.execute(
                QStringLiteral("insert into tab_cj (A1, A3, A3_1, D1) values (:t, '试卷', 1, '2026-12-11')"),
                {{"t", QString::fromLatin1(t)}});
        // The upper-case name still removes the lower-case table and its score row.
        DropPaperTable(QStringLiteral("TAB_EXAM1"));
        QVERIFY(!dm.ADOCn1.tableExists(QStringLiteral("tab_exam1")));
        QCOMPARE(dm.ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj where A1='tab_exam1'")).toInt(),
                 0);
        // A score row without a table is left alone.
        DropPaperTable(QStringLiteral("tab_exam2"));
        // tab_exam2 has no table, so its score row survives.
        QCOMPARE(dm.ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj where A1='tab_exam2'")).toInt(),
                 1);
        // A failure is silent.
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 AllowZeroLength(QStringLiteral("tab_exam9"), bank.connectionString()));
        // DM1 is cleared so that nothing reaches dm after it is destroyed.
        DM1 = nullptr;
    }
};

// Generates the main function, which runs every private slot in order.
QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
