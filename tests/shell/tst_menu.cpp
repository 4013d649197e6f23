// Menu commands: exact words, the quit check, settings in both modes, music, shell opens, about.
#include "platform/db/connection.h"
#include "platform/desktop/shellopen.h"
#include "platform/sound/soundcard.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/uabout.h"
#include "shell/uconfig.h"
#include "shell/udlg.h"
#include "support/fakes.h"
#include "support/tempbank.h"
#include "ui_uabout.h"
#include "ui_uconfig.h"
#include "ui_udlg.h"

#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// Drives the start page through the command words it receives, with each test function starting
// the program afresh in init and stopping it in cleanup.
class TestMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    // Takes the place of modal dialogs and message boxes; the answers are queued in order and used
    // one per dialog.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    // Fixes the current time, so that the log rows the tests insert for today are the ones the
    // quit check reads.
    std::unique_ptr<FakeClock> clock_;
    // Paths handed to the desktop open handler, in the order they were requested.
    QStringList opened_;

    // Runs SQL on DM1's connection, which StartProgram sets up.
    void sql(const QString& s, const db::Params& p = {}) { DM1->ADOCn1.execute(s, p); }

    // Answers the next message dialog of the program by pressing its visible button 3 or 1.
    void acceptNextDlg(QStringList* texts)
    {
        // Records the dialog's message text; the returned number becomes ShowDlg's result.
        dialogs_->answerDialog([texts](QDialog& d) {
            auto& dlg = static_cast<TFrmDlg&>(d);
            *texts << dlg.ui->fcLabel1->text();
            return dlg.ui->fcShapeBtn3->isHidden() ? 1 : 3;
        });
    }

private slots:
    void init()
    {
        // Globals are reset before a new clock and bank are made, so no state carries over from
        // the previous test.
        ResetGlobals();
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(20, 0)));
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        dialogs_ = std::make_unique<ScriptedDialogs>();
        // Creates FrmStart and DM1 over the temporary bank.
        QVERIFY(StartProgram(nullptr, bank_->folder()));
        const char* names[] = {"单项选择题", "多项选择题", "不定项选择题",
                               "配伍选择题", "案例分析题", "判断题"};
        // Codes pair with the names by position; in tab_tx3 the sixth code becomes 41 rather than
        // 31, the first of the TypeIds checked later.
        const int codes[] = {61, 65, 66, 62, 64, 31};
        // tab_tx1 and tab_tx3 each get all six types, with score 10, count 1 and time 1.0.
        for (int k : {1, 3})
            for (int i = 0; i < 6; ++i)
                sql(QStringLiteral(
                        "insert into tab_tx%1 (A1, B1, B2, B3, [time]) values (:a, :b, 10, 1, 1.0)")
                        .arg(k),
                    {{"a", codes[i] + (k == 3 && i == 5 ? 10 : 0)},
                     {"b", QString::fromUtf8(names[i]) + u' '}});
        opened_.clear();
        // Nothing is opened; the path is recorded and success is reported.
        desktop::setOpenHandler([this](const QString& p) {
            opened_ << p;
            return true;
        });
    }
    void cleanup()
    {
        // The handler and the sound override are cleared, and StopProgram runs before the bank is
        // destroyed, so the connection is closed before the temporary bank goes.
        desktop::setOpenHandler({});
        sound::setWaveOutputOverride(std::nullopt);
        StopProgram();
        dialogs_.reset();
        bank_.reset();
        clock_.reset();
    }

    void wordsAreExact()
    {
        // The words differ from the real ones only by case or a trailing blank, or are empty or
        // unknown, and none of them may act.
        for (const char* w : {"LX", "Quit", "ABOUT", "music ", "", "unknown"})
            FrmStart->ShockwaveFlash1FSCommand(QString::fromLatin1(w), QString());
        QVERIFY(FrmStart->isVisible());
        QVERIFY(dialogs_->messages().empty());
        QVERIFY(dialogs_->dialogTitles().isEmpty());
        QVERIFY(opened_.isEmpty());
    }

    void quitCheck_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("logged"); // "answers|time" for today, or empty
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closes");
        QTest::newRow("below, cancel")
            << 0 << 50 << 0 << "" << int(QMessageBox::Cancel) << "还未完成今日学习计划，要退出吗？" << false;
        // Twelve answers fall short of a plan of 50; Ok confirms, and the program quits.
        QTest::newRow("below, ok") << 0 << 50 << 0 << "12|0:10:00" << int(QMessageBox::Ok)
                                   << "还未完成今日学习计划，要退出吗？" << true;
        // A plan amount of 0 counts as fulfilled.
        QTest::newRow("no plan amount")
            << 0 << 0 << 0 << "" << int(QMessageBox::Ok) << "恭喜完成今日学习计划！" << true;
        // Five answers against a plan of 2 gives the over-plan message.
        QTest::newRow("above") << 0 << 2 << 0 << "5|0:10:00" << int(QMessageBox::Ok)
                               << "超额完成学习计划，要注意休息呦！" << true;
        // Mark 1 compares time: 0:30:59 still counts as 30 minutes, so it equals the 30-minute
        // plan.
        QTest::newRow("minutes equal")
            << 1 << 0 << 30 << "3|0:30:59" << int(QMessageBox::Ok) << "恭喜完成今日学习计划！" << true;
        // With mark 2 no message is shown and the program stays open.
        QTest::newRow("other mark") << 2 << 50 << 30 << "" << int(QMessageBox::Ok) << "" << false;
    }
    void quitCheck()
    {
        QFETCH(int, mark);
        QFETCH(int, amount);
        QFETCH(int, minutes);
        QFETCH(QString, logged);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        sql(QStringLiteral("update tab_plan set PlanMark=:m, PlanAmount=:a, PlanTime=:t"),
            {{"m", mark}, {"a", amount}, {"t", minutes}});
        // "answers|time" is split into the count A2 and the time D1 of today's log row.
        if (!logged.isEmpty())
            sql(QStringLiteral("insert into tab_rz (A1, A2, D1) values ('2026-12-11', :n, :d)"),
                {{"n", logged.section(u'|', 0, 0).toInt()}, {"d", logged.section(u'|', 1)}});
        DM1->Cn1Table_rz.close(); // opened at start; the next reader opens it afresh
        // One message-box answer is queued before the command that asks.
        dialogs_->answerMessage(QMessageBox::StandardButton(answer));
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("quit"), QString());
        if (message.isEmpty()) {
            QVERIFY(dialogs_->messages().empty());
        } else {
            QCOMPARE(dialogs_->messages().size(), size_t(1));
            QCOMPARE(dialogs_->messages()[0].text, message);
            QCOMPARE(dialogs_->messages()[0].title, QStringLiteral("提示"));
        }
        QCOMPARE(FrmStart->isVisible(), !closes);
        // Quitting also closes the database connection.
        QCOMPARE(DM1->ADOCn1.isOpen(), !closes);
    }

    // The desktop's own close of the start page (its close button, Alt+F4) asks what 退出程序
    // asks, and only the answer closes it.
    void desktopCloseAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel stays") << int(QMessageBox::Cancel) << false;
        QTest::newRow("ok quits") << int(QMessageBox::Ok) << true;
    }
    void desktopCloseAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        sql(QStringLiteral("update tab_plan set PlanMark=0, PlanAmount=50"));
        // Closing the cached plan table makes the check read the plan just written.
        DM1->Cn1Table_plan.close();
        dialogs_->answerMessage(QMessageBox::StandardButton(answer));
        // The question is asked after close returns, so QTRY_COMPARE below waits for the event
        // loop to show it.
        QVERIFY(!FrmStart->close()); // the window system's close is refused until asked
        QVERIFY(FrmStart->isVisible());
        QTRY_COMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text, QStringLiteral("还未完成今日学习计划，要退出吗？"));
        QCOMPARE(FrmStart->isVisible(), !closes);
        QCOMPARE(DM1->ADOCn1.isOpen(), !closes);
    }

    // A damaged bank without its plan table: the learner is told in the program's words and
    // the program quits all the same.
    void quitWithoutPlanTable()
    {
        // With the cached table closed, the next read finds no plan table.
        sql(QStringLiteral("drop table tab_plan"));
        DM1->Cn1Table_plan.close();
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("quit"), QString());
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].text, QStringLiteral("题库文件缺少必要的数据，可能已损坏。"));
        QVERIFY(!FrmStart->isVisible());
        QVERIFY(!DM1->ADOCn1.isOpen());
    }

    // A line break inside Chinese text shows as a stray blank in a browser: the law pages and
    // the help pages keep their Chinese sentences on one line (inline tags included).
    void pagesHaveNoBlanksInChineseText_data()
    {
        QTest::addColumn<QString>("page");
        // Each .htm file in both source folders becomes one data row, named after its file.
        for (const char* folder : {"/assets/htm", "/assets/help"}) {
            QDirIterator it(QStringLiteral(PREPDESK_SOURCE_DIR) + QLatin1String(folder),
                            {QStringLiteral("*.htm")});
            while (it.hasNext()) {
                const QString page = it.next();
                QTest::newRow(qPrintable(QFileInfo(page).fileName())) << page;
            }
        }
    }
    void pagesHaveNoBlanksInChineseText()
    {
        QFETCH(QString, page);
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Covers CJK punctuation, the ideographs and the full-width forms.
        static const QString cjk = QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]");
        static const QString tags = QStringLiteral("(?:</?(?:a|b|strong|em|span|i|code|kbd)\\b[^>]*>)*");
        // Matches a CJK character and a line break, with blanks and inline tags on either side,
        // followed by another CJK character.
        static const QRegularExpression brokenLine(cjk + tags + QStringLiteral("[ \\t]*\\n\\s*") + tags +
                                                   cjk);
        const QRegularExpressionMatch m = brokenLine.match(text);
        // On failure the offending text is printed.
        QVERIFY2(!m.hasMatch(), qPrintable(m.captured()));
    }

    void answerTimesAreSavedOnClose()
    {
        // Kind 3 makes the settings work on tab_tx3.
        PaperKind = 3;
        QStringList names;
        int lines = 0;
        bool musicHidden = false;
        dialogs_->answerDialog([&](QDialog& d) {
            auto& w = static_cast<TFrmConfig&>(d);
            w.show(); // what the modal loop would do first
            musicHidden = w.ui->MusicPanel->isHidden();
            lines = w.lineCount();
            // Field 3 is type 62; 2.5 is saved to tab_tx3 only, as the checks of both tables show.
            if (w.timeField(3)) w.timeField(3)->setValue(2.5);
            // Typed beyond the range: the highest allowed value, not the number cut short.
            for (const auto& [field, typed] : {std::pair{1, "99"}, std::pair{2, "0"}, std::pair{4, "12.5"}}) {
                QDoubleSpinBox* f = w.timeField(field);
                if (!f) continue;
                f->setFocus();
                f->selectAll();
                QTest::keyClicks(f, QLatin1String(typed)); // still in the field when the window closes
            }
            // Button 3 closes the window with its result, and the typed values are taken then.
            w.ui->epFocusButton3->click();
            return w.result();
        });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("sztime"), QString());
        QVERIFY(musicHidden);
        QCOMPARE(lines, 6);
        // FrmConfig is cleared once the window closes.
        QVERIFY(FrmConfig == nullptr);
        QCOMPARE(ConfigMode, 1);
        // Lines follow the table of kind 3 in type-code order; the third is type 62.
        QCOMPARE(TypeIds, (QVector<int>{41, 61, 62, 64, 65, 66}));
        // Each interval is the field value times 600: "99" becomes the maximum 30 (18000), "0"
        // becomes the minimum 0.1 (60), 2.5 becomes 1500, 12.5 becomes 7500, and untouched fields
        // at 1.0 become 600.
        QCOMPARE(TypeIntervals, (QVector<int>{18000, 60, 1500, 7500, 600, 600}));
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select [time] from tab_tx3 where A1=62")).toDouble(),
                 2.5);
        QCOMPARE(DM1->ADOCn1.scalar(QStringLiteral("select [time] from tab_tx1 where A1=62")).toDouble(),
                 1.0);
    }

    void musicModeAndTunes()
    {
        // false stands for no sound card, so each switch change shows the no-card dialog.
        sound::setWaveOutputOverride(false);
        QStringList shown;
        bool listHidden = false;
        QString afterSwitchOn, afterChoice, startState;
        dialogs_->answerDialog([&](QDialog& d) {
            auto& w = static_cast<TFrmConfig&>(d);
            w.show();
            // In music mode the type list is hidden and the music panel is shown.
            listHidden = w.ui->ScrollBox1->isHidden() && !w.ui->MusicPanel->isHidden();
            startState = QStringLiteral("%1|%2|%3")
                             .arg(w.ui->FlatComboBox1->currentIndex())
                             .arg(w.ui->FlatComboBox1->count())
                             .arg(w.ui->RxSwitch1->isChecked());
            // One scripted answer is queued before each of the four switch changes, since each one
            // shows a dialog.
            acceptNextDlg(&shown);
            w.ui->RxSwitch1->setChecked(false); // off: stops, but there is no sound card
            acceptNextDlg(&shown);
            w.ui->RxSwitch1->setChecked(true); // on with no tune chosen: the first tune
            afterSwitchOn = MusicFile;
            acceptNextDlg(&shown);
            w.ui->RxSwitch1->setChecked(false);
            acceptNextDlg(&shown);
            // Index 2 is the third tune, 乐曲03.
            w.ui->FlatComboBox1->setCurrentIndex(2); // chosen while off: stored, not played
            afterChoice = MusicFile;
            w.ui->epFocusButton3->click();
            return w.result();
        });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("music"), QString());
        QVERIFY(listHidden);
        QCOMPARE(startState, QStringLiteral("-1|6|1")); // no tune chosen, six tunes, switch on
        QCOMPARE(afterSwitchOn, AppPath + QStringLiteral("sound/乐曲01.mid"));
        QCOMPARE(afterChoice, AppPath + QStringLiteral("sound/乐曲03.mid"));
        // The switch was left off, so music stays off.
        QVERIFY(!MusicOn);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(dialogs_->unanswered(), 0);
        for (const QString& t : shown)
            QCOMPARE(t, QStringLiteral("没发现声卡！"));
    }

    void unplayableTune()
    {
        // A sound card is reported, so the message comes from the missing file.
        sound::setWaveOutputOverride(true);
        QStringList shown;
        acceptNextDlg(&shown);
        FrmStart->PlayMusic(AppPath + QStringLiteral("sound/none.mid"), true);
        QCOMPARE(shown, QStringList{QStringLiteral("无法播放背景音乐！")});
    }

    void shellOpens()
    {
        // Each word opens its own file under the bank folder, in the order checked below.
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("fg"), QString());
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("lxfs"), QString());
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("help"), QString());
        QCOMPARE(opened_, (QStringList{bank_->folder() + QStringLiteral("htm/Lexcorpus.htm"),
                                       bank_->folder() + QStringLiteral("htm/发行站及专业书店联系方式.htm"),
                                       bank_->folder() + QStringLiteral("zqhelp.chm")}));
    }

    void about()
    {
        bool noSystemButtons = false;
        QString caption, button, version;
        dialogs_->answerDialog([&](QDialog& d) {
            auto& w = static_cast<TFrmAbout&>(d);
            caption = w.windowTitle();
            version = w.ui->VersionLabel->text();
            button = w.ui->epEfTrBtn1->text();
            // There is no close button and no system menu, and equal minimum and maximum sizes
            // make the window fixed in size.
            noSystemButtons = !(w.windowFlags() & Qt::WindowCloseButtonHint) &&
                              !(w.windowFlags() & Qt::WindowSystemMenuHint) &&
                              w.minimumSize() == w.maximumSize();
            w.ui->epEfTrBtn1->click();
            return w.result();
        });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("about"), QString());
        QCOMPARE(caption, QStringLiteral("关于"));
        QCOMPARE(button, QStringLiteral("关 闭"));
        QCOMPARE(version, QStringLiteral("版本 ") + QStringLiteral(PREPDESK_VERSION)); // the package's
        QVERIFY(noSystemButtons);
        // FrmAbout is cleared after the window closes.
        QVERIFY(FrmAbout == nullptr);
    }
};

// Generates the main function, which runs every private slot, with init and cleanup around each
// one.
QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
