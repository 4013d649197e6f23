/*
 * Study log dialog over Cn1Table_rz. The constructor requeries or opens the table sorted newest
 * first, binds a seven-column RecordsetModel to DBGrid1, and fills the totals from a sum query
 * over tab_rz. BtnCalendar switches between the grid and a calendar page, which is loaded on first
 * use from the last 380 days. Size and column widths follow ScreenMode and are applied again on
 * every non-spontaneous show; done closes the log table.
 */
#include "urz.h"

#include "common.h"
#include "dm.h"
#include "platform/db/table.h"
#include "platform/desktop/window.h"
#include "platform/system/clock.h"
#include "platform/widgets/recordsetmodel.h"
#include "studycalendar.h"
#include "uconfig.h"
#include "ui_urz.h"
#include "windowframe.h"
#include "windowkit.h"

#include <QHeaderView>
#include <QShowEvent>

TFrmRz* FrmRz = nullptr;

TFrmRz::TFrmRz(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmRz>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    db::Table& rz = DM1->Cn1Table_rz;
    // Read afresh: the log shows what the bank holds now.
    if (rz.isOpen())
        rz.requery();
    else
        rz.open();
    rz.setSort(QStringLiteral("A1 DESC")); // newest day first

    GridModel = new widgets::RecordsetModel(&DM1->Cn1Table_rz, this);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    GridModel->addColumn(QStringLiteral("A1"), QStringLiteral("日期"), left);
    // The counts stand right, as the grid model places any column of numbers.
    GridModel->addColumn(QStringLiteral("B1"), QStringLiteral("做过题数"));
    GridModel->addColumn(QStringLiteral("B2"), QStringLiteral("做错题数"));
    GridModel->addColumn(QStringLiteral("A2"), QStringLiteral("做过道次"));
    GridModel->addColumn(QStringLiteral("A3"), QStringLiteral("做错道次"));
    GridModel->addColumn(QStringLiteral("D1"), QStringLiteral("总用时"), right);
    GridModel->addColumn(QStringLiteral("A4"), QStringLiteral("平均成绩"), right);
    GridModel->attachView(ui->DBGrid1);
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->horizontalHeader()->setHighlightSections(false);

    connect(ui->BtnCalendar, &QPushButton::clicked, this, Guarded([this] { ToggleCalendar(); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    connect(ui->SpeedButton3, &QPushButton::clicked, this, &QDialog::close);

    ArrangeForScreen();
    ShowTotals();
}

TFrmRz::~TFrmRz()
{
    if (FrmRz == this) FrmRz = nullptr;
}

// For example, 200 answers with 30 wrong give 170 / 200 × 100 = "85.00". A count below 1 gives "0"
// and avoids dividing by zero.
QString TFrmRz::OverallScore(qint64 answers, qint64 wrong)
{
    if (answers < 1) return QStringLiteral("0");
    return QString::number(double(answers - wrong) / double(answers) * 100.0, 'f', 2);
}

void TFrmRz::ShowTotals()
{
    db::Recordset& q = DM1->Cn1Query1;
    // The totals add up the A2 and A3 columns (做过道次, 做错道次) over every day in the log.
    q.open(QStringLiteral("select sum(A2) as count_d1,sum(A3) as count_d2 from tab_rz "));
    const qint64 answers = q.integer(QStringLiteral("count_d1"));
    const qint64 wrong = q.integer(QStringLiteral("count_d2"));
    ui->epLabel2->setText(QString::number(answers));
    ui->epLabel3->setText(QString::number(wrong));
    ui->epLabel4->setText(OverallScore(answers, wrong));
}

void TFrmRz::ToggleCalendar()
{
    // The page shown decides the direction, so each click swaps the grid and the calendar.
    const bool toCalendar = ui->Pages->currentWidget() != ui->Calendar;
    if (toCalendar && !calendarLoaded_) {
        BusyCursor wait;
        const QDate today = platform::today();
        // Loaded once per dialog: study recorded later appears only after the dialog is opened
        // again.
        ui->Calendar->setDays(LoadStudyDays(DM1->ADOCn1, today.addDays(-380), today), today);
        calendarLoaded_ = true;
    }
    ui->Pages->setCurrentWidget(toCalendar ? static_cast<QWidget*>(ui->Calendar) : ui->DBGrid1);
    ui->BtnCalendar->setText(toCalendar ? QStringLiteral("日志列表") : QStringLiteral("学习日历"));
}

void TFrmRz::SpeedButton1Click()
{
    // In mode 0 the settings dialog shows only the music controls and its FormClose stores
    // nothing. FrmConfig points at the dialog on the stack only while it runs.
    ConfigMode = 0; // music mode
    TFrmConfig w(this);
    FrmConfig = &w;
    ExecFrom(nullptr, w);
    FrmConfig = nullptr;
}

void TFrmRz::ArrangeForScreen()
{
    const bool compact = ScreenMode == QLatin1String("800");
    // RestyleWindow runs after the property changes, at the end of this method.
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    setFixedSize(desktop::fittedSize(compact ? QSize(780, 540) : QSize(960, 640), this));
    QHeaderView* h = ui->DBGrid1->horizontalHeader();
    // Compact screens share the width among all columns. Otherwise the date column is 150 px, the
    // others 88 px, and the last one takes what is left.
    if (compact) {
        h->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        // A wide date column, the others of one width.
        h->setSectionResizeMode(QHeaderView::Fixed);
        ui->DBGrid1->setColumnWidth(0, 150);
        for (int c = 1; c < GridModel->columnCount(); ++c)
            ui->DBGrid1->setColumnWidth(c, 88);
        h->setStretchLastSection(true);
    }
    RestyleWindow(this);
}

void TFrmRz::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    ArrangeForScreen();
    desktop::centreOnScreen(this);
}

void TFrmRz::done(int r)
{
    // The constructor of the next log dialog reopens or requeries this table.
    DM1->Cn1Table_rz.close();
    QDialog::done(r);
}
