/*
 * Runs the chapter catalog dialog over the data module's table DM1->Cn1Table_kmmc, shown through a
 * RecordsetModel grid with indented names and the learner's figures per row. Each showing opens
 * the table if it is closed and hides rows whose C1 is 'xx'. It then recomputes the board totals
 * from rows with six-character codes and returns to LastChapterCode. The practice buttons and a
 * grid double-click build a select statement into the shared QuestionSql, run a modal practice
 * window, and show a notice when that window has nothing to show. Question entry, settings and
 * explanation open their own windows, and closing the dialog closes both datasets it used.
 */
#include "ukmmc.h"

#include "authoring/uinput.h"
#include "platform/db/sqltext.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/widgets/elidedtips.h"
#include "platform/widgets/recordsetmodel.h"
#include "practice/ujx.h"
#include "practice/ulxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/uconfig.h"
#include "shell/windowkit.h"
#include "ui_ukmmc.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

// Global handle; the destructor clears it when it points to the dialog being destroyed.
TFrmkmmc* Frmkmmc = nullptr;

namespace {

// The column list and source table shared by every practice statement; each PracticeSql branch
// puts a1 in front and its own where clause after.
const QString Fields =
    QStringLiteral("a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,f1,xx,"
                   "csbs,ecount from tab_answ");

// One full-width blank before the name per level below the subject, so that the tree
// reads naturally: subject (1 character), part (2), section (4), chapter (6) and deeper.
QString indentedName(const widgets::RecordsetModel& model, int row, const QVariant& value)
{
    const int n = int(model.value(row, QStringLiteral("C1")).toString().trimmed().length());
    // Example: C1 "0102" has length 4, giving level 2 and two full-width blanks before the name;
    // length 5 or 6 gives 3, and 7 or more gives 4.
    const int level = n <= 1 ? 0 : n == 2 ? 1 : n <= 4 ? 2 : n <= 6 ? 3 : 4;
    // A null name yields only the indent.
    return QString(level, QChar(0x3000)) + (value.isNull() ? QString() : value.toString());
}

} // namespace

TFrmkmmc::TFrmkmmc(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmkmmc>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    EnableDragging(this);

    GridModel = new widgets::RecordsetModel(&DM1->Cn1Table_kmmc, this);
    // C1 stays in the model for indentedName and the locate calls without a column of its own.
    GridModel->addHiddenField(QStringLiteral("C1"));
    GridModel->addColumn(QStringLiteral("C2"), QStringLiteral("章节名称"), Qt::AlignLeft | Qt::AlignVCenter,
                         indentedName);
    // The figures stand right, as the grid model places any column of numbers.
    GridModel->addColumn(QStringLiteral("C3"), QStringLiteral("习题数目"));
    GridModel->addColumn(QStringLiteral("C4"), QStringLiteral("已做题数"));
    GridModel->addColumn(QStringLiteral("D1"), QStringLiteral("已做道次"));
    GridModel->addColumn(QStringLiteral("D2"), QStringLiteral("做错道次"));
    GridModel->addColumn(QStringLiteral("C6"), QStringLiteral("综合成绩"), Qt::AlignRight | Qt::AlignVCenter);
    GridModel->attachView(ui->DBGrid1);
    // A chapter name too long for its column ends in "…"; its tool tip gives it whole.
    widgets::ElidedTextTips::install(ui->DBGrid1);
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->horizontalHeader()->setHighlightSections(false);
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Only the name column stretches; the figure columns keep the fixed width that ArrangeControls
    // gives them.
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { LaunchPractice(1); }));
    connect(ui->SpeedButton2, &QPushButton::clicked, this, Guarded([this] { LaunchPractice(2); }));
    connect(ui->SpeedButton3, &QPushButton::clicked, this, Guarded([this] { LaunchPractice(3); }));
    // A double-click practises the same set as the first button, but with the doubleClick ordering
    // and notice.
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this,
            Guarded([this] { LaunchPractice(1, true); }));
    connect(ui->SpeedButton5, &QPushButton::clicked, this, Guarded([this] { OpenQuestionEntry(); }));
    connect(ui->SpeedButton4, &QPushButton::clicked, this, Guarded([this] { SpeedButton4Click(); }));
    // QDialog's close goes through reject to done(), so FormClose runs on this path too.
    connect(ui->SpeedButton6, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->SpeedButton7, &QPushButton::clicked, this, Guarded([this] { ExplanationClick(); }));

    // The size is fixed before centring, so the centre is taken from the final size.
    ArrangeControls();
    desktop::centreOnScreen(this);
}

TFrmkmmc::~TFrmkmmc()
{
    if (Frmkmmc == this) Frmkmmc = nullptr;
}

void TFrmkmmc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs after the base class on every showing, not only the first.
    Guarded([this] { FormShow(); })();
}

void TFrmkmmc::FormShow()
{
    BusyCursor wait;
    db::Table& t = DM1->Cn1Table_kmmc;
    t.openIfClosed();
    t.first();
    // The filter is switched off and on around the new text so that it takes effect; rows with C1
    // 'xx' leave the grid.
    t.setFiltered(false);
    t.setFilter(QStringLiteral("c1<>'xx'"));
    t.setFiltered(true);
    // Placement is redone on each showing, so it follows the current ScreenMode.
    ArrangeControls();
    RefreshTotals();
    t.locate(QStringLiteral("C1"), LastChapterCode); // without regard to case; else the first row
}

void TFrmkmmc::RefreshTotals()
{
    db::Recordset& q = DM1->Cn1Query1;
    q.open(QStringLiteral(
        "select sum(C3) as count_c3,sum(D1) as count_d1,sum(D2) as count_d2 from tab_kmmc where len(c1)=6"));
    const qint64 c3 = q.integer(QStringLiteral("count_c3"));
    const qint64 d1 = q.integer(QStringLiteral("count_d1"));
    const qint64 d2 = q.integer(QStringLiteral("count_d2"));
    // The total is capped at 10000 before display; for example, 12345 shows as 10000.
    ui->epNum_all->display(int(std::min<qint64>(c3, 10000)));
    ui->epNum_ok->display(int(d1));
    ui->epNum_Err->display(int(d2));
    // Without answers the label keeps what it showed: its design text, or the last score.
    if (d1 > 0) ui->Lb_fs->setText(QString::asprintf("%2.2f", double(d1 - d2) / double(d1) * 100.0));
}

QString TFrmkmmc::PracticeSql(int mode, const QString& code, bool doubleClick)
{
    // n is the code length, so left(A10, n) matches every question whose A10 starts with the code;
    // "010203" gives left(A10,6) = '010203'.
    const QString n = QString::number(code.length());
    const QString q = db::quoted(code);
    switch (mode) {
    // Wrong set: E4 below zero and f1 not 1.
    case 2:
        return QStringLiteral("select a1,") + Fields + QStringLiteral("  where (left(A10,") + n +
               QStringLiteral(") = ") + q + QStringLiteral(") and (E4 < 0) ") +
               QStringLiteral(" and (f1<>1)") + QStringLiteral(" order by a13,e3,e4,e1,xx,a1");
    // Review set: questions with a non-empty E2; no f1 condition applies.
    case 3:
        return QStringLiteral("select a1,") + Fields + QStringLiteral(" where (left(A10,") + n +
               QStringLiteral(") = ") + q + QStringLiteral(") and (") +
               QStringLiteral("E2 is not null and E2 <> ''") + QStringLiteral(") ") +
               QStringLiteral("order by a13,e3,e4,e1,xx,a1");
    // New set, for mode 1 and any other mode: E2 empty or null and f1 not 1; the double-click
    // order drops a1 as its last key.
    default:
        return QStringLiteral("select a1 ,") + Fields + QStringLiteral(" where (left(A10,") + n +
               QStringLiteral(") = ") + q + QStringLiteral(") and (E2 = '' or E2 is null) ") +
               QStringLiteral(" and (f1<>1) ") +
               (doubleClick ? QStringLiteral(" order by a13,a10,xx")
                            : QStringLiteral(" order by a13,a10,xx,a1"));
    }
}

void TFrmkmmc::LaunchPractice(int mode, bool doubleClick)
{
    db::Table& t = DM1->Cn1Table_kmmc;
    if (!t.isOpen() || t.isEmpty()) return; // no row, nothing to practise
    const QString code = t.text(QStringLiteral("C1"));
    // Stored before the checks, so even a refused heading row is where the grid returns on the
    // next showing.
    LastChapterCode = code;
    // Codes of one or two characters are subject and part headings (see indentedName); practice
    // needs a deeper row.
    if (code.length() == 1 || code.length() == 2) {
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("请选择具体章节目录！"));
        return;
    }
    // QuestionSql is set before the practice window is created and opened.
    QuestionSql = PracticeSql(mode, code, doubleClick);

    // Whatever happens below, the practice window is freed; the catalog steps aside while it
    // runs and comes back with fresh figures, on the launched row.
    std::unique_ptr<TFrmLxxt> w;
    // Clears FrmLxxt on every way out of this method, early returns and exceptions included; it is
    // declared after w, so it runs before w is freed.
    struct Forget {
        ~Forget() { FrmLxxt = nullptr; }
    } forget;
    {
        BusyCursor wait;
        w = std::make_unique<TFrmLxxt>();
        FrmLxxt = w.get();
        w->setWindowTitle(QString()); // the launching control has no caption
        if (ProgramEnding()) return;  // a picture is missing: the program ends
        const bool any = w->OpenPractice();
        if (ProgramEnding()) return;
        if (any) {
            // The busy cursor ends before the modal run, so the practice window gets the normal
            // cursor.
            wait.release();
            ExecFrom(this, *w);
            return;
        }
    }
    // Reached when OpenPractice found nothing: the wrong and review buttons each get their own
    // notice, while mode 1 and any double-click get the notice to buy the book.
    if (mode == 2 && !doubleClick)
        ShowDlg(QStringLiteral("提示"), QStringLiteral("本章节下没有错题！"), 1, 1, QStringLiteral("NO"));
    else if (mode == 3 && !doubleClick)
        ShowDlg(QStringLiteral("提示"), QStringLiteral("本章节习题还未曾做过！"), 1, 1, QStringLiteral("NO"));
    else
        ShowDlg(QStringLiteral("提示"), QStringLiteral("请联系书店，购买Veldmark《Orvanta》一书！"), 1, 0,
                QStringLiteral("NO"));
}

void TFrmkmmc::OpenQuestionEntry()
{
    db::Table& t = DM1->Cn1Table_kmmc;
    if (!t.isOpen() || t.isEmpty()) return;
    const QString code = t.text(QStringLiteral("C1"));
    if (code.length() == 1 || code.length() == 2) {
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("请选择具体章节目录！"));
        return;
    }
    try {
        // The returned count of saved questions is added to the board total instead of recomputing
        // the sums.
        const int saved = RunQuestionEntry(code);
        // The new questions show in the chapter rows and in the total at once.
        t.requery();
        // Requery moves the cursor, so the chapter row is found again by its code.
        t.locate(QStringLiteral("C1"), code);
        // The displayed value is the base here, so RefreshTotals' 10000 cap is not applied to this
        // sum.
        ui->epNum_all->display(ui->epNum_all->intValue() + saved);
    } catch (const std::exception&) {
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("录入试题后出现异常!"));
    }
}

void TFrmkmmc::SpeedButton4Click()
{
    ConfigMode = 0;
    TFrmConfig w(this);
    // FrmConfig points to the window on the stack only while it runs, and is reset to null
    // afterwards.
    FrmConfig = &w;
    ExecFrom(nullptr, w);
    FrmConfig = nullptr;
}

void TFrmkmmc::ExplanationClick()
{
    // Guidance belongs to chapters: a subject or part heading has none to show.
    db::Table& t = DM1->Cn1Table_kmmc;
    // With no open row the checks are skipped and the explanation window still opens.
    if (t.isOpen() && !t.isEmpty()) {
        const int length = t.text(QStringLiteral("C1")).length();
        if (length == 1 || length == 2) {
            desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                                QStringLiteral("请选择具体章节目录！"));
            return;
        }
    }
    BusyCursor wait;
    TFrmJx w(this);
    FrmJx = &w;
    // Bound to field jx of the catalog's data source.
    w.bind(&DM1->Cn1DS_kmmc, QStringLiteral("jx"));
    wait.release();
    ExecFrom(nullptr, w);
    // FrmJx is reset before the stack window goes out of scope.
    FrmJx = nullptr;
}

void TFrmkmmc::done(int r)
{
    // FormClose runs before the base done, for accept, reject and close alike.
    FormClose();
    QDialog::done(r);
}

void TFrmkmmc::FormClose()
{
    // The next user of either dataset reopens it.
    DM1->Cn1Table_kmmc.close();
    DM1->Cn1Query1.close();
}

// ---- arrangement, background and dragging ----

namespace {
struct Metrics {
    int width, height, header, margin, gridWidth, figureColumn, rowHeight;
    int boardHeight, itemPitch, labelHeight, lcdWidth, lcdHeight, buttonHeight, buttonGap;
};
// Fields follow the member order; Compact applies when ScreenMode is "800".
constexpr Metrics Large{1000, 700, 56, 20, 740, 68, 26, 268, 64, 22, 140, 34, 38, 8};
constexpr Metrics Compact{788, 570, 44, 12, 556, 60, 22, 228, 56, 20, 124, 30, 32, 6};
} // namespace

void TFrmkmmc::ArrangeControls()
{
    const bool compact = ScreenMode == QLatin1String("800");
    const Metrics& m = compact ? Compact : Large;
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    // Never larger than the room on the screen: a lower window gives its height up from the
    // grid and the gap above the bottom buttons, a narrower one its width from the grid.
    const QSize size = desktop::fittedSize(QSize(m.width, m.height), this);
    setFixedSize(size);
    // Width lost to fitting comes out of the grid: a screen 960 wide takes 40 from the large 740,
    // leaving 700.
    const int gridWidth = m.gridWidth - (m.width - size.width());
    headerHeight_ = m.header;

    // Large: 56 + 20 * 3 / 4 = 71.
    const int top = m.header + m.margin * 3 / 4;
    ui->DBGrid1->setGeometry(m.margin, top, gridWidth, size.height() - top - m.margin);
    ui->DBGrid1->verticalHeader()->setDefaultSectionSize(m.rowHeight);
    // Column 0 stretches; every other column gets figureColumn.
    for (int c = 1; c < GridModel->columnCount(); ++c)
        ui->DBGrid1->setColumnWidth(c, m.figureColumn);

    // One margin right of the grid: the large layout, unshrunk, gives x = 40 + 740 = 780 and w =
    // 1000 - 780 - 20 = 200.
    const int x = m.margin * 2 + gridWidth;
    const int w = size.width() - x - m.margin;
    ui->BoardFrame->setGeometry(x, top, w, m.boardHeight);
    QLabel* labels[] = {ui->Label1, ui->Label2, ui->Label3, ui->Label4};
    QWidget* values[] = {ui->epNum_all, ui->epNum_ok, ui->epNum_Err, ui->Lb_fs};
    for (int i = 0; i < 4; ++i) {
        // Label i sits at 8 + i * itemPitch inside the board with its value centred under it;
        // large gives y = 8, 72, 136 and 200.
        const int y = 8 + i * m.itemPitch;
        labels[i]->setGeometry(8, y, w - 16, m.labelHeight);
        values[i]->setGeometry((w - m.lcdWidth) / 2, y + m.labelHeight + 1, m.lcdWidth, m.lcdHeight);
    }

    // The five action buttons stack downward from three quarters of a margin below the board.
    int y = top + m.boardHeight + m.margin * 3 / 4;
    for (QPushButton* b :
         {ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton3, ui->SpeedButton7, ui->SpeedButton5}) {
        b->setGeometry(x, y, w, m.buttonHeight);
        y += m.buttonHeight + m.buttonGap;
    }
    const int bottom = size.height() - m.margin - m.buttonHeight;
    // Settings and close share the bottom row; large gives (200 - 8) / 2 = 96 each, the second
    // flush right.
    const int half = (w - m.buttonGap) / 2;
    ui->SpeedButton4->setGeometry(x, bottom, half, m.buttonHeight);
    ui->SpeedButton6->setGeometry(x + w - half, bottom, half, m.buttonHeight);

    // The style sheet picks fonts by the screen property.
    RestyleWindow(this);
}

void TFrmkmmc::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    // Drawn after the base paint, with the header height that ArrangeControls last set.
    PaintBandedWindow(this, headerHeight_, QStringLiteral("章节练习"));
}
