/*
 * Shows the learner's statistics in a dialog with three chart pages. The first shows answers and
 * wrong answers per subject as bars, the second the share of questions per subject as a pie, and
 * the third the share of questions worked per subject as coloured bars. The constructor builds the
 * empty series once through BuildCharts. The first show reads the subject rows and fills the
 * series through FillCharts, which also sets the axis ranges and the category labels through
 * RelabelAxes. Radio buttons pick the page and the legend side, check boxes switch depth, legend
 * and labels on the current page, and push buttons print, save, open the settings or close the
 * dialog.
 */
#include "uchart.h"

#include "chartpage.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/printing.h"
#include "platform/desktop/window.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/uconfig.h"
#include "shell/windowframe.h"
#include "shell/windowkit.h"
#include "ui_uchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

// Points to the open chart dialog. The destructor clears it only while it still points to this
// dialog.
Tfrmchart* frmchart = nullptr;

namespace {

const QColor Done(0x2e, 0x9e, 0x44);  // "已做题次"
const QColor Wrong(0xd8, 0x41, 0x3a); // "做错题次"
const QColor Ink(0x1f, 0x2d, 0x33);
// Indexed by the legend group's button id: 0 top, 1 bottom, 2 left and 3 right.
const Qt::Alignment LegendSides[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignLeft, Qt::AlignRight};

// Chart texts are rich text: a name is escaped, and broken into lines of about equal length,
// none longer than maxChars characters, when it is longer.
QString AxisLabel(const QString& name, int maxChars)
{
    const int n = int(name.size());
    if (n <= maxChars) return name.toHtmlEscaped();
    // A name of 9 characters with maxChars 4 needs 3 lines, and so gets 3 characters per line.
    const int lines = (n + maxChars - 1) / maxChars;
    const int per = (n + lines - 1) / lines;
    QStringList parts;
    for (int i = 0; i < n; i += per)
        parts << name.mid(i, per).toHtmlEscaped();
    return parts.join(QStringLiteral("<br>"));
}

// The category axis needs distinct texts: a repeated name gets invisible spaces after it.
QStringList AxisLabels(const QStringList& names, int maxChars)
{
    QStringList out;
    for (const QString& name : names) {
        QString label = AxisLabel(name, maxChars);
        // Zero-width spaces are added until the label differs from every earlier one, so a second
        // "A" gets one space and a third gets two.
        while (out.contains(label))
            label += QChar(0x200B);
        out << label;
    }
    return out;
}

// A top for a value axis with room for the labels above the bars, on a round step.
void ScaleAxis(QValueAxis* axis, double highest)
{
    // The target leaves 15% headroom and is at least 5. A highest value of 40 gives a target of
    // 46, a raw step of 9.2 and a magnitude of 1; 10 is the first step that covers 9.2, so the
    // axis runs from 0 to 50 in steps of 10. A highest value of 0 gives steps of 1 up to 5.
    const double target = std::max(highest * 1.15, 5.0);
    const double raw = target / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (raw <= f * magnitude) {
            step = f * magnitude;
            break;
        }
    axis->setRange(0, std::ceil(target / step) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

// Whole percentages: ticks every 20 up to 100 (or the highest share), with room above for the
// labels.
void ScalePercentAxis(QValueAxis* axis, int highest)
{
    const int top = std::max(100, highest);
    // A tenth of the top is added above it: a highest share of 100 gives 0 to 110, and 130 gives 0
    // to 143.
    axis->setRange(0, top + top / 10);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(20);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

QString ShareText(qint64 value, qint64 total)
{
    // 3 of 8 gives "37.5%"; a zero or negative total gives "0.0%".
    const double share = total > 0 ? double(value) * 100.0 / double(total) : 0.0;
    return QString::number(share, 'f', 1) + u'%';
}

QString SliceLabel(const QString& name, qint64 value, qint64 total)
{
    return name.toHtmlEscaped() + u' ' + ShareText(value, total);
}

QBarCategoryAxis* CategoryAxis(QChart* chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    // Returns null when the chart has no horizontal axis or that axis is not a category axis, and
    // callers check for this.
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
}

QValueAxis* ValueAxis(QChart* chart)
{
    const auto axes = chart->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

void AddAxes(QChart* chart, QAbstractSeries* series)
{
    auto* x = new QBarCategoryAxis;
    x->setTruncateLabels(false); // long names are wrapped instead (AxisLabels)
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    // Each axis is added to the chart before it is attached to the series.
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setGridLineColor(QColor(0xdd, 0xe6, 0xe9));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

} // namespace

Tfrmchart::Tfrmchart(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmchart>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    // This order fixes the page indices used throughout: 0 frequency, 1 distribution and 2
    // progress.
    pages_ = {new ChartPage(QStringLiteral("DBChart1"), QStringLiteral("频 度 统 计 图")),
              new ChartPage(QStringLiteral("DBChart2"), QStringLiteral("习题分布统计图")),
              new ChartPage(QStringLiteral("DBChart3"), QStringLiteral("进度统计图"))};
    for (ChartPage* page : pages_)
        ui->Notebook1->addWidget(page);
    // The series exist before any handler can run, and they stay empty until the first show.
    BuildCharts();

    typeGroup_ = new QButtonGroup(this);
    // The type group's ids map to pages in RadioGroup1Click: 0 distribution, 1 frequency and 2
    // progress.
    typeGroup_->addButton(ui->RadioGroup1Item0, 0);
    typeGroup_->addButton(ui->RadioGroup1Item1, 1);
    typeGroup_->addButton(ui->RadioGroup1Item2, 2);
    legendGroup_ = new QButtonGroup(this);
    legendGroup_->addButton(ui->RadioGroup2Item0, 0);
    legendGroup_->addButton(ui->RadioGroup2Item1, 1);
    legendGroup_->addButton(ui->RadioGroup2Item2, 2);
    legendGroup_->addButton(ui->RadioGroup2Item3, 3);
    // A changed choice runs its handler, whether the learner or the program made it.
    connect(typeGroup_, &QButtonGroup::idToggled, this, Guarded([this](int, bool on) {
                if (on) RadioGroup1Click();
            }));
    connect(legendGroup_, &QButtonGroup::idToggled, this, Guarded([this](int, bool on) {
                if (on) RadioGroup2Click();
            }));
    connect(ui->CheckBox1, &QCheckBox::toggled, this, Guarded([this] { CheckBox1Click(); }));
    connect(ui->CheckBox2, &QCheckBox::toggled, this, Guarded([this] { CheckBox2Click(); }));
    connect(ui->CheckBox3, &QCheckBox::toggled, this, Guarded([this] { CheckBox3Click(); }));
    connect(ui->epFocusButton1, &QPushButton::clicked, this, Guarded([this] { epFocusButton1Click(); }));
    connect(ui->epFocusButton3, &QPushButton::clicked, this, Guarded([this] { epFocusButton3Click(); }));
    connect(ui->epEfTrBtn1, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn1Click(); }));
    connect(ui->epFocusButton2, &QPushButton::clicked, this, &QDialog::close);

    ui->Notebook1->setCurrentIndex(0);
    ArrangeControls();
}

Tfrmchart::~Tfrmchart()
{
    if (frmchart == this) frmchart = nullptr;
}

ChartPage* Tfrmchart::CurrentPage() const
{
    // The index is clamped, so -1 or anything beyond 2 still yields a page.
    return pages_.at(std::clamp(ui->Notebook1->currentIndex(), 0, 2));
}

QColor Tfrmchart::SubjectColor(int i)
{
    // i = 0 gives 255, which is pure red. i = 1 gives 80255 = 0x01397F, so red 127, green 57 and
    // blue 1. Negative indices count as 0, and the sum wraps into 24 bits.
    const quint32 value = (255u + 80000u * quint32(std::max(i, 0))) & 0xFFFFFFu;
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::optional<int> Tfrmchart::ProgressOf(qint64 worked, qint64 questions)
{
    // A subject with no questions has no share, and it gets no progress bar.
    if (questions == 0) return std::nullopt;
    // In whole numbers: 29 of 100 is 29, where the floating quotient would truncate to 28.
    return int(worked * 100 / questions);
}

void Tfrmchart::BuildCharts()
{
    // Frequency: two bar series side by side, values above the bars.
    QChart* chart = pages_[0]->chart();
    auto* frequency = new QBarSeries;
    frequency->setObjectName(QStringLiteral("FrequencySeries"));
    Series1 = new QBarSet(QStringLiteral("已做题次"));
    Series1->setObjectName(QStringLiteral("Series1"));
    Series4 = new QBarSet(QStringLiteral("做错题次"));
    Series4->setObjectName(QStringLiteral("Series4"));
    for (QBarSet* set : {Series1, Series4}) {
        set->setLabelColor(Ink);
        frequency->append(set);
    }
    frequency->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(frequency);
    AddAxes(chart, frequency);
    pages_[0]->colourBarSet(Series1, Done);
    pages_[0]->colourBarSet(Series4, Wrong);
    // The legend takes the same two colours as the bars.
    pages_[0]->legend()->setEntries({{Done, Series1->label()}, {Wrong, Series4->label()}});

    // Distribution: a round pie on its rim.
    chart = pages_[1]->chart();
    rim_ = new QPieSeries;
    rim_->setObjectName(QStringLiteral("Series2Rim"));
    Series2 = new QPieSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setName(QStringLiteral("习题分布"));
    for (QPieSeries* pie : {rim_, Series2})
        pie->setPieSize(0.62);
    chart->addSeries(rim_); // first, so that the pie lies over it
    chart->addSeries(Series2);
    pages_[1]->setPie(Series2, rim_);

    // Progress: a bar per subject, each its own set so that it has its subject's colour (a set
    // has one colour); the shares are written above the bars.
    chart = pages_[2]->chart();
    Series3 = new QStackedBarSeries;
    Series3->setObjectName(QStringLiteral("Series3"));
    Series3->setName(QStringLiteral("进度"));
    Series3->setBarWidth(0.5);
    chart->addSeries(Series3);
    AddAxes(chart, Series3);
    // Until data arrives, the progress axis runs from 0 to 110 and the frequency axis from 0 to 5.
    ScalePercentAxis(ValueAxis(chart), 100);
    ScaleAxis(ValueAxis(pages_[0]->chart()), 0);
}

void Tfrmchart::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Guarded([this] { FormShow(); })();
    desktop::centreOnScreen(this);
}

void Tfrmchart::FormShow()
{
    if (filled_) return; // shown again after being minimised: the charts stay as they are
    filled_ = true;
    BusyCursor wait;
    db::Recordset& q = DM1->ADOQ_kmmc;
    // Only subject rows with C7 equal to '0' are read, the same rows that ShowTotal sums.
    q.open(QStringLiteral("select * from tab_kmmc where C7='0'"));
    QList<Subject> subjects;
    for (q.first(); !q.eof(); q.next())
        subjects.push_back({q.text(QStringLiteral("C2")), q.integer(QStringLiteral("C3")),
                            q.integer(QStringLiteral("C4")), q.integer(QStringLiteral("D1")),
                            q.integer(QStringLiteral("D2"))});
    FillCharts(subjects);
    // The blocker keeps the check of item 1 from running RadioGroup1Click, which would reset the
    // style controls; the page is set directly instead.
    const QSignalBlocker quiet(typeGroup_);
    ui->RadioGroup1Item1->setChecked(true);
    ui->Notebook1->setCurrentIndex(0);
}

void Tfrmchart::FillCharts(const QList<Subject>& subjects)
{
    qint64 total = 0, highest = 0;
    for (const Subject& s : subjects) {
        // Negative question counts add nothing, so the pie's shares are taken of the non-negative
        // sum.
        total += std::max<qint64>(s.questions, 0);
        highest = std::max({highest, s.answers, s.wrong});
    }
    QList<LegendEntry> pieLegend, progressLegend;
    QList<std::pair<int, int>> progress; // subject, percent
    QList<std::pair<QPointF, QString>> shares;
    for (int i = 0; i < subjects.size(); ++i) {
        const Subject& s = subjects[i];
        const QColor colour = SubjectColor(i);
        auto* slice = new QPieSlice(SliceLabel(s.name, s.questions, total), double(s.questions));
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelColor(Ink);
        Series2->append(slice);
        // An unlabelled twin slice with the same value keeps the rim's slices aligned with the
        // pie's.
        rim_->append(new QPieSlice(QString(), double(s.questions)));
        pages_[1]->colourSlice(slice, colour);
        // A slice without a share has no angle to hang a label on: the legend gives its figure.
        pieLegend.push_back({colour, s.name, s.questions > 0 ? QString() : ShareText(s.questions, total)});

        Series1->append(double(s.answers));
        Series4->append(double(s.wrong));
        frequencyNames_ << s.name;

        // Subjects without questions get no bar, so a bar's position k can differ from the subject
        // index i. progress keeps i for the bar's name and colour.
        if (const std::optional<int> p = ProgressOf(s.worked, s.questions)) progress.push_back({i, *p});
    }
    int highestShare = 100;
    for (int k = 0; k < progress.size(); ++k) {
        const auto [i, percent] = progress[k];
        const QColor colour = SubjectColor(i);
        auto* set = new QBarSet(subjects[i].name);
        for (int j = 0; j < progress.size(); ++j)
            set->append(j == k ? double(percent) : 0.0);
        Series3->append(set);
        pages_[2]->colourBarSet(set, colour);
        // Each share label sits at (k, percent), the top of bar k.
        shares.push_back({QPointF(k, percent), QString::number(percent) + u'%'});
        progressLegend.push_back({colour, subjects[i].name});
        progressNames_ << subjects[i].name;
        // The maximum starts at 100, so the axis never ends below 100%.
        highestShare = std::max(highestShare, percent);
    }
    pages_[1]->legend()->setEntries(pieLegend);
    pages_[2]->legend()->setEntries(progressLegend);
    pages_[2]->tagBars(Series3, shares);
    ScaleAxis(ValueAxis(pages_[0]->chart()), double(highest));
    ScalePercentAxis(ValueAxis(pages_[2]->chart()), highestShare);
    RelabelAxes();
    for (ChartPage* page : pages_)
        page->restyle();
}

void Tfrmchart::RelabelAxes()
{
    // The room of one bar group: the chart's width less the value axis, shared by the names.
    const int chartWidth = width() - 24 - 16 - 70;
    const QFontMetrics fm(pages_[0]->font());
    // The advance of character 0x5B57 decides how many characters fit on a line. It is kept at
    // least 1 so that the division below cannot divide by zero.
    const int glyph = std::max(1, fm.horizontalAdvance(QChar(0x5B57)));
    const std::pair<QChart*, const QStringList*> axes[] = {{pages_[0]->chart(), &frequencyNames_},
                                                           {pages_[2]->chart(), &progressNames_}};
    for (const auto& [chart, names] : axes) {
        QBarCategoryAxis* axis = CategoryAxis(chart);
        if (!axis) continue;
        // A dialog 788 wide gives a chart width of 678, and three names then get 678 / 3 - 10 =
        // 216 pixels each. With a glyph 12 pixels wide, a line holds 18 characters. At least 2
        // characters per line are always allowed.
        const int room = chartWidth / std::max<int>(1, int(names->size())) - 10;
        // Clearing first makes repeated calls replace the labels rather than add to them.
        axis->clear();
        axis->append(AxisLabels(*names, std::max(2, room / glyph)));
    }
}

void Tfrmchart::RadioGroup1Click()
{
    // The chart being left returns to the starting style; each reset runs its own handler.
    ui->RadioGroup2Item0->setChecked(true);
    ui->CheckBox1->setChecked(true);
    ui->CheckBox2->setChecked(true);
    ui->CheckBox3->setChecked(true);
    // The style resets act on the page that is still current, the one being left, because the page
    // index changes only after them.
    switch (typeGroup_->checkedId()) {
    case 0:
        // Id 0 shows the distribution page with the question total below it.
        ui->Notebook1->setCurrentIndex(1);
        ShowTotal();
        break;
    case 1:
        ui->Notebook1->setCurrentIndex(0);
        break;
    case 2:
        ui->Notebook1->setCurrentIndex(2);
        break;
    default:
        break;
    }
}

void Tfrmchart::ShowTotal()
{
    db::Recordset& q = DM1->Cn1Query1;
    q.open(QStringLiteral("select sum(C3) as sumc3 from tab_kmmc where C7='0'"));
    // A sum over no subject rows is empty: the total is then 0.
    const QString sum = q.isEmpty() || q.isNull(QStringLiteral("sumc3"))
                            ? QStringLiteral("0")
                            : QString::number(q.integer(QStringLiteral("sumc3")));
    pages_[1]->setFootText(QStringLiteral("习题总数:") + sum);
}

void Tfrmchart::RadioGroup2Click()
{
    const int side = legendGroup_->checkedId();
    // checkedId is -1 when no button is down, and the legend then stays where it is.
    if (side >= 0) CurrentPage()->setLegendAlignment(LegendSides[side]);
}

void Tfrmchart::CheckBox1Click()
{
    CurrentPage()->setDepth(ui->CheckBox1->isChecked());
}

void Tfrmchart::CheckBox2Click()
{
    const bool on = ui->CheckBox2->isChecked();
    CurrentPage()->setLegendVisible(on);
    // The side choice can be used only while the legend is shown.
    ui->RadioGroup2->setEnabled(on);
}

void Tfrmchart::CheckBox3Click()
{
    CurrentPage()->setLabelsVisible(ui->CheckBox3->isChecked());
}

void Tfrmchart::epFocusButton1Click()
{
    std::unique_ptr<QPrinter> printer = desktop::defaultPrinter();
    // With no default printer, a notice is shown and nothing is printed.
    if (!printer) {
        ShowDlg(QStringLiteral("提示"), QStringLiteral("没有发现打印机！"), 1, 1, QStringLiteral("NO"));
        return;
    }
    printer->setDocName(windowTitle());
    bool printed = false;
    try {
        BusyCursor wait;
        // A false result and a thrown exception both lead to the same error message.
        printed = CurrentPage()->print(*printer);
    } catch (const std::exception&) {
        printed = false;
    }
    if (!printed)
        ShowDlg(QStringLiteral("错误"), QStringLiteral("打印时发生错误！"), 1, 2, QStringLiteral("NO"));
}

void Tfrmchart::epFocusButton3Click()
{
    // directory carries the proposed file name.
    const desktop::FileRequest request{.save = true,
                                       .title = QStringLiteral("存为"),
                                       .directory = QStringLiteral("成绩统计图.bmp"),
                                       .filter = QStringLiteral("Bitmaps图片 (*.bmp)"),
                                       .confirmOverwrite = true,
                                       .purpose = QStringLiteral("chart")};
    // An empty path means the learner cancelled the dialog.
    const QString path = desktop::chooseFile(this, request).path;
    if (path.isEmpty()) return;
    if (!CurrentPage()->picture().save(path, "BMP"))
        ShowDlg(QStringLiteral("错误"), QStringLiteral("无法保存文件！"), 1, 2, QStringLiteral("NO"));
}

void Tfrmchart::epEfTrBtn1Click()
{
    ConfigMode = 0;
    TFrmConfig config(this);
    // FrmConfig points to the dialog on the stack only while it runs, and it is reset before that
    // dialog is destroyed.
    FrmConfig = &config;
    ExecFrom(nullptr, config);
    FrmConfig = nullptr;
}

void Tfrmchart::done(int r)
{
    // Both data module queries are closed however the dialog ends.
    DM1->ADOQ_kmmc.close();
    DM1->Cn1Query1.close();
    QDialog::done(r);
}

void Tfrmchart::ArrangeControls()
{
    // Only the "800" screen mode selects the compact size; any other value uses the large one.
    const bool compact = ScreenMode == QLatin1String("800");
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    setFixedSize(desktop::fittedSize(compact ? QSize(788, 570) : QSize(1000, 700), this));
    // The style sheet picks fonts by the screen property.
    RestyleWindow(this);
    // The axis names are rewrapped for the new width.
    RelabelAxes();
}
