// The study plan with its countdown, the study log with its totals, and the study calendar.
#include "platform/db/connection.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/studycalendar.h"
#include "shell/uplan.h"
#include "shell/urz.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"

#include "ui_uplan.h"
#include "ui_urz.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

// Each test restarts the program over an empty bank, with the clock held at 19:00 on a fixed day
// and the messages the windows raise collected by dialogs_. Most tests build TFrmplan or TFrmRz
// directly and read their ui members, while fromTheMenu opens them from the start page instead.
class TestPlan : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<TempBank> bank_;
    // messages() lists what the windows reported, checked by count and text; fromTheMenu drops
    // this before opening windows, so they run through the loops that ModalScript drives.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Returns the single value of a query on the program's own connection, used to read back what
    // the windows stored.
    QVariant sql(const QString& s) { return DM1->ADOCn1.scalar(s); }
    // The update has no where clause, so every plan row gets the date; callers pass a QDate, or a
    // string such as "never" to plant a date that cannot be read.
    void setExamDate(const QVariant& date)
    {
        DM1->ADOCn1.execute(QStringLiteral("update tab_plan set ExamDate=:d"), {{QStringLiteral("d"), date}});
    }

private slots:
    // The clock is made before StartProgram, so the program starts under the fixed time rather
    // than the machine's.
    void init()
    {
        ResetGlobals();
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(19, 0)));
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    // Tears down in the reverse order of init: the program stops while its dialogs, bank and clock
    // still exist.
    void cleanup()
    {
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        clock_.reset();
    }

    // Worked against the fixed day: one day ahead shows "1" in red, seven days are still red, and
    // eight turn green. The same day gives the wish with no number, an earlier day says the exam
    // is over, and three years ahead (more than a thousand days) is shown as 999.
    void countdown_data()
    {
        QTest::addColumn<QDate>("exam");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("number"); // empty: no number shown
        QTest::addColumn<QString>("colour");
        QTest::newRow("tomorrow") << QDate(2026, 12, 12) << "距离考试还有"
                                  << "1"
                                  << "#ff0000";
        QTest::newRow("in 7 days") << QDate(2026, 12, 18) << "距离考试还有"
                                   << "7"
                                   << "#ff0000";
        QTest::newRow("in 8 days") << QDate(2026, 12, 19) << "距离考试还有"
                                   << "8"
                                   << "#64cb25";
        QTest::newRow("today") << QDate(2026, 12, 11) << "祝考试成功！"
                               << ""
                               << "";
        QTest::newRow("yesterday") << QDate(2026, 12, 10) << "考试已结束！"
                                   << ""
                                   << "";
        QTest::newRow("three years") << QDate(2029, 12, 11) << "距离考试还有"
                                     << "999"
                                     << "#64cb25";
    }
    // A fresh window for each row; the number's label and its unit show only when a number is
    // expected, and until 设定 is pressed the date and the radio group stay locked.
    void countdown()
    {
        QFETCH(QDate, exam);
        QFETCH(QString, line);
        QFETCH(QString, number);
        QFETCH(QString, colour);
        setExamDate(exam);
        TFrmplan w;
        w.show();
        QCOMPARE(w.ui->epLabel1->text(), line);
        QCOMPARE(w.ui->Label1->isVisible(), !number.isEmpty());
        QCOMPARE(w.ui->epLabel2->isVisible(), !number.isEmpty());
        if (!number.isEmpty()) {
            QCOMPARE(w.ui->Label1->text(), number);
            QVERIFY2(w.ui->Label1->styleSheet().contains(colour), qPrintable(w.ui->Label1->styleSheet()));
        }
        QCOMPARE(w.ui->DateEdit1->text(), exam.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(!w.ui->DateEdit1->isEnabled() && !w.ui->SeSkinRadioGroup1->isEnabled());
        QVERIFY(dialogs_->messages().empty());
    }

    // "设定" unlocks, "保存" writes the four columns; the chosen item's number is the editable one.
    void savingThePlan()
    {
        TFrmplan w;
        w.show();
        // The empty bank's plan starts at 100 and 120, with the first item chosen.
        QCOMPARE(w.suiNumberEdit1->text(), QStringLiteral("100"));
        QCOMPARE(w.suiNumberEdit2->text(), QStringLiteral("120"));
        QVERIFY(w.suiNumberEdit1->isEnabled() && !w.suiNumberEdit2->isEnabled());
        QCOMPARE(w.suiNumberEdit1->maxLength(), 3);
        // The first click switches the window into editing: the caption becomes 保存 and the date
        // and item choice unlock.
        w.ui->SpeedButton1->click();
        QCOMPARE(w.ui->SpeedButton1->text(), QStringLiteral("保存"));
        QVERIFY(w.ui->DateEdit1->isEnabled() && w.ui->SeSkinRadioGroup1->isEnabled());
        w.ui->RadioItem1->click();
        QVERIFY(!w.suiNumberEdit1->isEnabled() && w.suiNumberEdit2->isEnabled());
        w.suiNumberEdit2->clear();
        // The letter is dropped and three digits fit the length limit of 3, so "9x05" leaves 905.
        QTest::keyClicks(w.suiNumberEdit2, QStringLiteral("9x05")); // digits only, at most 3
        QCOMPARE(w.suiNumberEdit2->text(), QStringLiteral("905"));
        w.ui->DateEdit1->setText(QStringLiteral("2026-12-15"));
        w.ui->SpeedButton1->click();
        QCOMPARE(w.ui->SpeedButton1->text(), QStringLiteral("设定"));
        // The countdown is recomputed on saving: from the fixed day to the 15th is 4 days. The
        // stored row keeps 100 from the now locked first edit, takes 905 for the second, and
        // PlanMark 1 for the second item.
        QCOMPARE(w.ui->Label1->text(), QStringLiteral("4"));
        QCOMPARE(
            sql(QStringLiteral("select PlanMark || '|' || PlanAmount || '|' || PlanTime || '|' || ExamDate "
                               "from tab_plan"))
                .toString(),
            QStringLiteral("1|100|905|2026-12-15"));
    }

    // The date picker speaks Chinese whatever the system's locale (the tests also run under
    // an English one and with none set).
    void datePickerSpeaksChinese()
    {
        TFrmplan w;
        w.show();
        w.ui->SpeedButton1->click(); // 设定: the date can be picked
        QString month, firstDay;
        QLocale::Language language = QLocale::AnyLanguage;
        // The checks right after the DateButton click read these values, so the timer has to fire
        // while the popup is open and closing it ends the click.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            // Without a popup the values stay empty and AnyLanguage, so the checks below fail
            // instead of the test waiting.
            if (!popup) return;
            if (auto* calendar = popup->findChild<QCalendarWidget*>()) {
                language = calendar->locale().language();
                if (auto* b = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
                    month = b->text();
                // Row 0, column 1 of the calendar's table is read as the first weekday's name;
                // only its last character is tested, which fits both short and long Chinese forms.
                if (auto* view = calendar->findChild<QTableView*>())
                    firstDay = view->model()->data(view->model()->index(0, 1)).toString();
            }
            popup->close();
        });
        w.ui->DateButton->click();
        QCOMPARE(language, QLocale::Chinese);
        QVERIFY2(month.endsWith(u'月'), qPrintable(month));
        QVERIFY2(QStringLiteral("一二三四五六日").contains(firstDay.right(1)), qPrintable(firstDay));
    }

    // A date that is no date is refused in our words and not stored; closing while editing
    // drops what was not saved.
    void badDatesAndUnsavedValues()
    {
        {
            TFrmplan w;
            w.show();
            w.ui->SpeedButton1->click();
            // Month 13, day 40 cannot be read; the amount typed alongside it must not be stored
            // either.
            w.ui->DateEdit1->setText(QStringLiteral("2026-13-40"));
            w.suiNumberEdit1->setText(QStringLiteral("5"));
            w.ui->SpeedButton1->click();
            QCOMPARE(dialogs_->messages().size(), size_t(1));
            QVERIFY(dialogs_->messages()[0].text.startsWith(QStringLiteral("考试日期无效")));
            // The refused save leaves the window in editing, still showing 保存.
            QCOMPARE(w.ui->SpeedButton1->text(), QStringLiteral("保存"));
            w.close();
        }
        // After closing, the table still holds the empty bank's amount and date, not 5.
        QCOMPARE(sql(QStringLiteral("select PlanAmount || '|' || ExamDate from tab_plan")).toString(),
                 QStringLiteral("100|2027-10-16"));
        // A bank whose date is no date: the window says so and shows no countdown.
        setExamDate(QStringLiteral("never"));
        // Showing over the unreadable date raises the second message at once; the countdown stays
        // hidden and its line empty.
        TFrmplan w;
        w.show();
        QCOMPARE(dialogs_->messages().size(), size_t(2));
        QVERIFY(dialogs_->messages()[1].text.contains(QStringLiteral("考试日期无效")));
        QVERIFY(w.ui->Label1->isHidden() && w.ui->epLabel1->text().isEmpty());
    }

    // The log: newest day first, the totals from all days, the overall score.
    void log_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("totals");
        // Worked totals: 10+10 questions done, 4+1 wrong, and 75.00, which is both the mean of 60
        // and 90 and 15 right of 20.
        QTest::newRow("two days") << "('2026-12-10', 10, 4, 8, 3, '60.00', '00:20:00'), "
                                     "('2026-12-11', 10, 1, 9, 1, '90.00', '00:10:00')"
                                  << QStringList{"20", "5", "75.00"};
        QTest::newRow("empty") << "" << QStringList{"0", "0", "0"};
    }
    void log()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, totals);
        // An empty row string skips the insert, since "values " with nothing after it is no
        // statement.
        if (!rows.isEmpty())
            DM1->ADOCn1.execute(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2, A4, D1) values ") +
                                rows);
        TFrmRz w;
        w.show();
        QCOMPARE((QStringList{w.ui->epLabel2->text(), w.ui->epLabel3->text(), w.ui->epLabel4->text()}),
                 totals);
        const QAbstractItemModel* m = w.ui->DBGrid1->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 (QStringList{"日期", "做过题数", "做错题数", "做过道次", "做错道次", "总用时", "平均成绩"}));
        if (!rows.isEmpty()) {
            // The day inserted second is the newest, so it heads the grid.
            QVERIFY(
                m->data(m->index(0, 0)).toString().startsWith(QStringLiteral("2026-12-11"))); // today first
            // Column 5 holds the time from D1, so the grid orders its columns differently from the
            // insert.
            QCOMPARE(m->data(m->index(0, 5)).toString(), QStringLiteral("00:10:00"));
            // The date stands left, every figure right.
            QVERIFY(m->data(m->index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
            for (int c = 1; c < m->columnCount(); ++c)
                QVERIFY2(m->data(m->index(0, c), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                         qPrintable(headers[c]));
        }
    }

    // The calendar: a year of days, each shaded by its answers, its figures on hover.
    void calendar()
    {
        // Three days: the fixed day, ten days before it, and one lying more than a year back.
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2, A4, D1) values "
                                           "('2026-12-11', 40, 10, 30, 8, '75.00', '00:30:00'), "
                                           "('2026-12-01', 10, 0, 10, 0, '100.00', '00:05:00'), "
                                           "('2025-01-01', 99, 9, 9, 9, '90.91', '01:00:00')"));
        TFrmRz w;
        w.show();
        // The same button toggles between the grid and the calendar page, its caption naming the
        // page it leads back to.
        w.ui->BtnCalendar->click();
        QCOMPARE(w.ui->Pages->currentWidget(), static_cast<QWidget*>(w.ui->Calendar));
        QCOMPARE(w.ui->BtnCalendar->text(), QStringLiteral("日志列表"));
        StudyCalendar& c = *w.ui->Calendar;
        QCOMPARE(c.lastDay(), QDate(2026, 12, 11));
        // The range starts on a Monday, at most a week before the day one year back, so whole
        // weeks are drawn.
        QCOMPARE(c.firstDay().dayOfWeek(), 1);
        QVERIFY(c.firstDay() <= QDate(2025, 12, 12) && c.firstDay() > QDate(2025, 12, 4));
        QVERIFY(c.dayText(QDate(2026, 12, 11)).contains(QStringLiteral("做过道次：40")));
        // A day in range with no row reads as no study; the old row is outside the range and reads
        // the same.
        QVERIFY(c.dayText(QDate(2026, 12, 2)).contains(QStringLiteral("没有学习记录")));
        // Before the twelve months: not shown.
        QVERIFY(c.dayText(QDate(2025, 1, 1)).contains(QStringLiteral("没有学习记录")));
        // Every cell under the pointer is a day of the range, today's the last.
        QDate last;
        // Samples every third pixel of the upper half; dayAt gives an invalid date off the cells,
        // and the latest day hit must be the fixed day, so today's cell is drawn.
        for (int x = 0; x < c.width(); x += 3)
            for (int y = 0; y < c.height() / 2; y += 3)
                if (const QDate d = c.dayAt(QPoint(x, y)); d.isValid()) {
                    QVERIFY(d >= c.firstDay() && d <= c.lastDay());
                    last = std::max(last, d);
                }
        QCOMPARE(last, QDate(2026, 12, 11));
        w.ui->BtnCalendar->click();
        QCOMPARE(w.ui->Pages->currentWidget(), static_cast<QWidget*>(w.ui->DBGrid1));
    }

    // The labels stay readable in the compact arrangement, where the calendar's cells are only a
    // few pixels high: Sunday's name ("日") is drawn taller than its row of cells.
    void calendarLabelsReadable_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("room");
        QTest::newRow("800") << "800" << QRect(0, 0, 800, 600);
        QTest::newRow("1024") << "1024" << QRect(0, 0, 1024, 768);
    }
    void calendarLabelsReadable()
    {
        QFETCH(QString, screen);
        QFETCH(QRect, room);
        // Replaces the screen's available area with the row's size for the window's lifetime,
        // while ScreenMode picks the arrangement.
        FakeScreenArea area(room);
        ScreenMode = screen;
        TFrmRz w;
        w.show();
        w.ui->BtnCalendar->click();
        StudyCalendar& c = *w.ui->Calendar;
        // Where the cells begin, and Sunday's row.
        int cellsLeft = c.width(), sundayTop = c.height(), sundayBottom = -1;
        // A full scan of the upper half finds the leftmost cell pixel and the vertical extent of
        // the Sunday cells (dayOfWeek 7).
        for (int x = 0; x < c.width(); ++x)
            for (int y = 0; y < c.height() / 2; ++y)
                if (const QDate d = c.dayAt(QPoint(x, y)); d.isValid()) {
                    cellsLeft = std::min(cellsLeft, x);
                    if (d.dayOfWeek() == 7) {
                        sundayTop = std::min(sundayTop, y);
                        sundayBottom = std::max(sundayBottom, y);
                    }
                }
        // Sunday's cells must be at least two pixels high; e.g. rows 50 to 54 give a row of 5.
        QVERIFY(sundayBottom > sundayTop);
        const int row = sundayBottom - sundayTop + 1;
        // The ink of the label left of the cells, within a row either side of Sunday's.
        const QImage picture = c.grab().toImage();
        int inkTop = c.height(), inkBottom = -1;
        // Scans one row above and below Sunday's row, stopping 2 pixels short of the cells; grey
        // under 160 counts as ink. With a row of 5 the band is 15 high, yet the ink must reach 10
        // pixels.
        for (int y = std::max(0, sundayTop - row); y <= std::min(c.height() - 1, sundayBottom + row); ++y)
            for (int x = 0; x < cellsLeft - 2; ++x)
                if (qGray(picture.pixel(x, y)) < 160) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        const int ink = inkBottom - inkTop + 1;
        QVERIFY2(ink >= 10, qPrintable(QStringLiteral("日 is %1 pixels high, its row %2").arg(ink).arg(row)));
    }

    // The line of the daily average score: a day standing alone is a point that can be seen,
    // and a day whose average is not written yet (the program ended before the practice window
    // that wrote its answers was closed) stands at the share of its right answers, not at 0.
    void calendarScoreLine_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("points"); // day=score
        QTest::newRow("one day") << "('2026-12-11', 40, 10, 30, 8, '75.00', '00:30:00')"
                                 << QStringList{"2026-12-11=75.00"};
        // Without an average: 4 done and 1 wrong give 3 of 4, or 75.00; below, 8 done and 6 wrong
        // give 2 of 8, or 25.00.
        QTest::newRow("one day without its average")
            << "('2026-12-11', 4, 1, 4, 1, NULL, NULL)" << QStringList{"2026-12-11=75.00"};
        QTest::newRow("a day without its average after another")
            << "('2026-11-20', 10, 0, 10, 0, '100.00', '00:05:00'), ('2026-12-11', 8, 6, 8, 6, NULL, NULL)"
            << QStringList{"2026-11-20=100.00", "2026-12-11=25.00"};
        // A stored 0.00 stays at 0, so a real zero is told apart from a missing average.
        QTest::newRow("all wrong is 0") << "('2026-11-20', 5, 5, 5, 5, '0.00', '00:02:00'), "
                                           "('2026-12-11', 4, 0, 4, 0, '100.00', '00:03:00')"
                                        << QStringList{"2026-11-20=0.00", "2026-12-11=100.00"};
    }
    void calendarScoreLine()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, points);
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2, A4, D1) values ") + rows);
        TFrmRz w;
        w.show();
        w.ui->BtnCalendar->click();
        StudyCalendar& c = *w.ui->Calendar;
        const QImage picture = c.grab().toImage();
        const QRect area = c.scoreArea();
        // x grows linearly with a day's offset from firstDay, so lastDay sits at the right edge; y
        // rises from the area's bottom by the score's share, e.g. 75 on a height of 100 is 75
        // pixels up.
        const double span = double(c.firstDay().daysTo(c.lastDay()));
        for (const QString& point : points) {
            const QDate day = QDate::fromString(point.section(u'=', 0, 0), Qt::ISODate);
            const QString score = point.section(u'=', 1);
            QVERIFY2(c.dayText(day).contains(QStringLiteral("平均成绩：") + score),
                     qPrintable(c.dayText(day)));
            const QPoint at(qRound(area.left() + area.width() * double(c.firstDay().daysTo(day)) / span),
                            qRound(area.bottom() - area.height() * score.toDouble() / 100.0));
            // The line's colour around the point, enough of it to be seen.
            int ink = 0;
            // A 9 by 9 patch of 81 pixels around the point; a pixel counts when it is dark and
            // bluer than red by at least 70, and 12 are needed, so a lone day must be drawn larger
            // than a dot.
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy) {
                    const QPoint p = at + QPoint(dx, dy);
                    // Near the picture's edge, pixels outside it are skipped instead of read.
                    if (!picture.rect().contains(p)) continue;
                    const QRgb rgb = picture.pixel(p);
                    if (qBlue(rgb) - qRed(rgb) >= 70 && qGray(rgb) < 150) ++ink;
                }
            QVERIFY2(
                ink >= 12,
                qPrintable(
                    QStringLiteral("%1: %2 pixels at %3,%4").arg(point).arg(ink).arg(at.x()).arg(at.y())));
        }
    }

    void shades_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("busiest");
        QTest::addColumn<int>("shade");
        // Shades go by quarters of the busiest day: 10 of 40 is exactly a quarter and stays 1, 11
        // goes to 2, 40 gives 4; no answers give 0, yet a single answer gives 1.
        QTest::newRow("none") << 0 << 40 << 0;
        QTest::newRow("one of forty") << 1 << 40 << 1;
        QTest::newRow("a quarter") << 10 << 40 << 1;
        QTest::newRow("just over a quarter") << 11 << 40 << 2;
        QTest::newRow("the busiest") << 40 << 40 << 4;
    }
    void shades()
    {
        QFETCH(int, answers);
        QFETCH(int, busiest);
        QFETCH(int, shade);
        QCOMPARE(StudyCalendar::shadeOf(answers, busiest), shade);
    }

    // Both windows from the menu through the real loops.
    void fromTheMenu()
    {
        // Each command returns once its window is closed by its own button, with the script's
        // handler run while the window shows.
        dialogs_.reset();
        ModalScript script;
        bool planShown = false, logShown = false;
        script
            .on<TFrmplan>([&](TFrmplan& w) {
                planShown = w.isVisible() && !w.ui->epLabel1->text().isEmpty();
                w.ui->SpeedButton2->click();
            })
            .on<TFrmRz>([&](TFrmRz& w) {
                logShown = w.isVisible();
                w.ui->SpeedButton3->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("szjh"), QString());
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("rz"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QVERIFY(planShown && logShown);
        // Closing clears the global window pointers and closes both tables the windows had opened.
        QVERIFY(Frmplan == nullptr && FrmRz == nullptr);
        QVERIFY(!DM1->Cn1Table_rz.isOpen() && !DM1->Cn1Table_plan.isOpen());
    }
};

// Q_OBJECT in a .cpp file needs the moc output included here; QTEST_MAIN creates the QApplication
// and runs every slot.
QTEST_MAIN(TestPlan)
#include "tst_plan.moc"
