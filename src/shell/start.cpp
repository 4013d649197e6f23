#include "start.h"

#include "catalog/ukmmc.h"
#include "catalog/ulaws.h"
#include "common.h"
#include "dm.h"
#include "exam/papergen.h"
#include "exam/uchart.h"
#include "exam/ucheck.h"
#include "exam/ueset.h"
#include "exam/uexam.h"
#include "music.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/shellopen.h"
#include "platform/desktop/window.h"
#include "platform/system/clock.h"
#include "uabout.h"
#include "uconfig.h"
#include "ui_start.h"
#include "uplan.h"
#include "uprogress.h"
#include "urz.h"
#include "ustxz.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <memory>

TFrmStart* FrmStart = nullptr;

bool IsSmallFonts()
{
    return std::lround(desktop::logicalDpiX()) == 96;
}

TFrmStart::TFrmStart(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmStart>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    connect(ui->ShockwaveFlash1, &menu::MoviePlayer::FSCommand, this,
            Guarded([this](const QString& command, const QString& args) {
                ShockwaveFlash1FSCommand(command, args);
            }));
    // For the start-up benchmark: the wall-clock time (ms) at which the menu's first complete
    // frame has been rendered and handed to the window, written to the named file.
    if (const QString probe = qEnvironmentVariable("PREPDESK_STARTUP_PROBE"); !probe.isEmpty()) {
        menu::MoviePlayer* movie = ui->ShockwaveFlash1;
        auto written = std::make_shared<bool>(false);
        connect(movie->quickWindow(), &QQuickWindow::afterRendering, this, [movie, probe, written] {
            if (*written || movie->status() != QQuickWidget::Ready || !movie->isVisible()) return;
            *written = true;
            QTimer::singleShot(0, [probe] {
                QFile f(probe);
                if (f.open(QIODevice::WriteOnly))
                    f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
            });
        });
    }
    FormCreate();
}

TFrmStart::~TFrmStart()
{
    CloseBackgroundMusic();
    if (FrmStart == this) FrmStart = nullptr;
}

void TFrmStart::FormCreate()
{
    if (!IsSmallFonts()) {
        desktop::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("推荐您在小字体下使用本软件，请在设置后重新运行！"));
        EndProgram();
        return;
    }
    // The arrangement follows the room the desktop leaves for windows (panels excluded, after
    // scaling), not the screen's size.
    ScreenMode = ScreenModeFor(desktop::availableArea().size());
    resize(desktop::fittedSize(ScreenMode == u"800" ? QSize(800, 600) : QSize(1024, 768)));
}

void TFrmStart::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmStart::FormShow()
{
    // Daily-use limit: a day already logged at 24 hours or more ends the program.
    try {
        DM1->Cn1Table_rz.openIfClosed();
        if (DM1->Cn1Table_rz.locate(QStringLiteral("A1"), platform::today()) &&
            TimeToSeconds(DM1->Cn1Table_rz.text(QStringLiteral("D1"))) / 86400 >= 1)
            EndProgram();
    } catch (const std::exception&) {
        // The log cannot be read: there is nothing to limit.
    }
    // The start page covers the room for windows, not the panels.
    setGeometry(desktop::availableArea(this));
    MusicOn = true;
    SetWaveVolume(10);
    if (PaperKind == 0) PaperKind = 1;
    LoadTypeTimes();
    ui->ShockwaveFlash1->setMovie(AppPath + QStringLiteral("pic/main.qml"));
}

void TFrmStart::LoadTypeTimes()
{
    try {
        DM1->Cn1Query1.open(QStringLiteral("select * from tab_tx") + QString::number(PaperKind));
        if (DM1->Cn1Query1.recordCount() > 0) {
            TypeIds.clear();
            TypeIntervals.clear();
            for (DM1->Cn1Query1.first(); !DM1->Cn1Query1.eof(); DM1->Cn1Query1.next()) {
                TypeIds << int(DM1->Cn1Query1.integer(QStringLiteral("A1")));
                TypeIntervals << IntervalOfMinutes(DM1->Cn1Query1.number(QStringLiteral("time")));
            }
        }
    } catch (const std::exception&) {
        // Without a type table the practice windows use their default interval.
    }
}

int ExecMenuWindow(QDialog& window)
{
    return desktop::execModal(window, FrmStart);
}

void TFrmStart::ShockwaveFlash1FSCommand(const QString& command, const QString& args)
{
    Q_UNUSED(args);
    // Command words are compared exactly; anything else is ignored.
    const QString& c = command;
    if (c == u"music" || c == u"sztime") {
        ConfigMode = c == u"music" ? 0 : 1;
        OpenMenuWindow(FrmConfig, false, [&](TFrmConfig& w) {
            if (ConfigMode == 1) w.ArrangeForAnswerTimes();
        });
    } else if (c == u"cj") {
        OpenMenuWindow(FrmCheck, true, [](TFrmCheck&) {});
    } else if (c == u"tj") {
        OpenMenuWindow(frmchart, true, [](Tfrmchart&) {});
    } else if (c == u"szks") {
        OpenMenuWindow(FrmEset, true, [](TFrmEset&) {});
    } else if (c == u"lx" || c == u"lx2" || c == u"lx3" || c == u"lx4" || c == u"lx5") {
        CurrentSubject = c == u"lx" ? 1 : c.right(1).toInt();
        OpenMenuWindow(Frmkmmc, true, [](TFrmkmmc&) {});
    } else if (c == u"ksdg" || c == u"zsd") {
        OpenMenuWindow(frmLawsFaGui, true, [](TfrmLawsFaGui&) {});
    } else if (c == u"szjh") {
        OpenMenuWindow(Frmplan, true, [](TFrmplan&) {});
    } else if (c == u"rz") {
        OpenMenuWindow(FrmRz, true, [](TFrmRz&) {});
    } else if (c == u"sj") {
        OpenMenuWindow(frmstxz, true, [](Tfrmstxz&) {});
    } else if (c == u"about") {
        OpenMenuWindow(FrmAbout, false, [](TFrmAbout&) {});
    } else if (c == u"fg") {
        desktop::openDocument(AppPath + QStringLiteral("/htm/Lexcorpus.htm"));
    } else if (c == u"lxfs") {
        desktop::openDocument(AppPath + QStringLiteral("/htm/发行站及专业书店联系方式.htm"));
    } else if (c == u"help") {
        desktop::openDocument(AppPath + QStringLiteral("zqhelp.chm"));
    } else if (c == u"quit") {
        QuitCheck();
    } else if (c == u"mnks" || c == u"mnks2" || c == u"mnks3" || c == u"mnks4" || c == u"mnks5") {
        const int kind = c == u"mnks" ? 1 : c.right(1).toInt();
        mnks(kind); // the kind just run stays the current one
    }
}

void TFrmStart::mnks(int kind)
{
    FrmProgress->ShowNotice(QStringLiteral("正在初始化数据..."));
    PaperKind = kind;
    PaperTitle = PaperKindTitle(kind);
    const QDate today = platform::today();
    const PaperSlot slot = NextPaperSlot();
    const QString name = PaperName(today, kind, slot.number);
    FrmProgress->SetNotice(QStringLiteral("正在建立数据表..."));
    // The paper is recorded and drawn whole before its window opens.
    DrawResult made = DrawResult::Ok;
    try {
        made = MakePaper(slot, name, today, kind,
                         [] { FrmProgress->SetNotice(QStringLiteral("正在整理数据...")); });
    } catch (const PaperCreationFailed& failure) {
        FrmProgress->HideNotice();
        // The program ends after this message: it says why when the learner can do something
        // about it (a full disk, another program holding the bank).
        const QString cause = FailureCause(QString::fromUtf8(failure.what()));
        ShowDlg(QStringLiteral("错误"),
                (failure.stage() == PaperCreationFailed::Stage::Creating
                     ? QStringLiteral("建立数据表时发生错误！")
                     : QStringLiteral("提取数据时发生错误！")) +
                    (cause.isEmpty() ? QString() : u'\n' + cause),
                1, 2, QStringLiteral("NO"));
        EndProgram();
        return;
    }
    if (made != DrawResult::Ok) {
        FrmProgress->HideNotice();
        ShowDlg(QStringLiteral("错误"),
                made == DrawResult::NoCandidates ? QStringLiteral("没有发现题目！")
                                                 : QStringLiteral("无法打开试卷！"),
                1, 2, QStringLiteral("NO"));
        EndProgram();
        return;
    }
    RunExam(nullptr, slot.table, name, PaperMode::New, 0, QStringLiteral("0:00:00"));
}

void TFrmStart::QuitCheck()
{
    // Quitting always works: a plan or log that cannot be read (a damaged bank) is no reason
    // to keep the learner in the program.
    bool checked = false;
    Guarded([&] {
        PlanCheck();
        checked = true;
    })();
    if (!checked) CloseProgram();
}

void TFrmStart::PlanCheck()
{
    db::Table& plan = DM1->Cn1Table_plan;
    plan.openIfClosed();
    plan.first();
    const qint64 mark = plan.integer(QStringLiteral("PlanMark"));
    const qint64 amount = plan.integer(QStringLiteral("PlanAmount"));
    const qint64 planMinutes = plan.integer(QStringLiteral("PlanTime"));
    db::Table& log = DM1->Cn1Table_rz;
    log.openIfClosed();
    qint64 done = 0;
    qint64 minutes = 0;
    if (log.locate(QStringLiteral("A1"), platform::today())) {
        done = log.integer(QStringLiteral("A2"));
        minutes = TimeToSeconds(log.text(QStringLiteral("D1"))) / 60;
    }
    qint64 have, want;
    if (mark == 0) {
        have = done;
        want = amount;
    } else if (mark == 1) {
        have = minutes;
        want = planMinutes;
    } else {
        return;
    }
    if (have < want) {
        if (desktop::messageBox(this, QMessageBox::Question, QStringLiteral("提示"),
                                QStringLiteral("还未完成今日学习计划，要退出吗？"),
                                QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
            CloseProgram();
        return;
    }
    desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                        have == want ? QStringLiteral("恭喜完成今日学习计划！")
                                     : QStringLiteral("超额完成学习计划，要注意休息呦！"));
    CloseProgram();
}

void TFrmStart::CloseProgram()
{
    closing_ = true;
    close();
}

void TFrmStart::PlayMusic(const QString& path, bool play)
{
    PlayBackgroundMusic(path, play);
}

bool TFrmStart::FormCloseQuery()
{
    try {
        DM1->ADOCn1.close();
        DM1->Cn1Table_plan.close();
        DM1->Cn1Table_rz.close();
    } catch (...) {
        // Closing always proceeds.
    }
    return true;
}

void TFrmStart::closeEvent(QCloseEvent* e)
{
    // The desktop's own close (its close button, Alt+F4) asks what 退出程序 asks; the answer
    // then closes the window for good. The question runs once this close has been refused,
    // since a window cannot be closed again from inside its own close.
    if (!closing_ && !ProgramEnding()) {
        e->ignore();
        QMetaObject::invokeMethod(
            this, [this] { QuitCheck(); }, Qt::QueuedConnection);
        return;
    }
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}
