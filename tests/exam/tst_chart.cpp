// Score chart: the charts filled from the subject rows, the style options and their reset on a
// change of chart type, printing, saving a picture, both arrangements and the menu command.
#include "exam/chartpage.h"
#include "exam/uchart.h"
#include "platform/db/connection.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/start.h"
#include "shell/startup.h"
#include "shell/uconfig.h"
#include "shell/udlg.h"
#include "shell/windowframe.h"
#include "support/fakes.h"
#include "support/modalscript.h"
#include "support/tempbank.h"
#include "ui_uchart.h"
#include "ui_udlg.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

// Three charted subjects, the second without questions, and a part that is not charted.
const char* const Subjects = "insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2, C7) values "
                             "(1, '1', '安全生产管理', 40, 13, 50, 12, '0'), "
                             "(2, '10', '安全生产管理基础', 40, 13, 50, 12, '1'), "
                             "(3, '3', '安全生产法律法规', 0, 0, 7, 3, '0'), "
                             "(4, '04', '职业病危害防治', 60, 60, 90, 30, '0')";

const QStringList Names{QStringLiteral("安全生产管理"), QStringLiteral("安全生产法律法规"),
                        QStringLiteral("职业病危害防治")};

// The names under the bars as the learner reads them (line breaks and spacers removed).
QStringList axisNames(QChart* chart)
{
    QStringList out;
    for (const QString& c :
         qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).first())->categories())
        out << QTextDocumentFragment::fromHtml(c).toPlainText().remove(u'\n').remove(QChar(0x200B));
    return out;
}

QList<double> values(const QBarSet* set)
{
    QList<double> out;
    for (int i = 0; i < set->count(); ++i)
        out << set->at(i);
    return out;
}

QStringList legendTexts(const ChartPage* page)
{
    QStringList out;
    for (const LegendEntry& e : page->legend()->entries())
        out << e.text;
    return out;
}

QList<QColor> legendColours(const ChartPage* page)
{
    QList<QColor> out;
    for (const LegendEntry& e : page->legend()->entries())
        out << e.color;
    return out;
}

// The figures written over the bars of a chart as the learner sees them, left to right: the
// texts shown inside the plot area (the axes' labels lie outside it).
QStringList barFigures(const ChartPage* page)
{
    QChart* chart = page->chart();
    const QRectF plot = chart->mapRectToScene(chart->plotArea());
    QList<std::pair<double, QString>> found;
    for (QGraphicsItem* item : chart->scene()->items()) {
        QString text;
        if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (auto* plain = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            text = plain->text();
        const QPointF at = item->sceneBoundingRect().center();
        if (item->isVisible() && !text.isEmpty() && at.x() > plot.left() && at.x() < plot.right() &&
            at.y() < plot.bottom())
            found.push_back({at.x(), text});
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [x, text] : found)
        out << text;
    return out;
}

// The shares of the pie as the learner sees them: the slices' labels and the figures written in
// the legend, sorted.
QStringList pieFigures(const Tfrmchart& w)
{
    QStringList out;
    for (const QPieSlice* s : w.Series2->slices())
        if (s->isLabelVisible()) out << QTextDocumentFragment::fromHtml(s->label()).toPlainText();
    const ChartLegend* legend = w.Page(1)->legend();
    for (int i = 0; i < legend->entries().size(); ++i)
        if (legend->shownText(i) != legend->entries()[i].text) out << legend->shownText(i);
    out.sort();
    return out;
}

QRect placeOf(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Pages of a PDF file: its page objects (not the page tree).
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(f.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(text.count(page));
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBank> bank_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<Tfrmchart> w_;
    struct DlgSeen {
        QString title, text;
        int page = -1;
    };
    std::vector<DlgSeen> dlgs_;

    void sql(const QString& s) { DM1->ADOCn1.execute(s); }

    void start(bool withSubjects = true)
    {
        bank_ = std::make_unique<TempBank>(TempBank::EmptyBank{});
        if (withSubjects) {
            db::Connection cn;
            cn.open(bank_->connectionString());
            cn.execute(QString::fromUtf8(Subjects));
        }
        dialogs_ = std::make_unique<ScriptedDialogs>();
        QVERIFY(StartProgram(nullptr, bank_->folder()));
    }
    Tfrmchart& open()
    {
        w_ = std::make_unique<Tfrmchart>();
        frmchart = w_.get();
        w_->show();
        QCoreApplication::processEvents();
        return *w_;
    }
    // The program's message dialog is recorded and answered with its single button.
    void answerDlg()
    {
        dialogs_->answerDialog([this](QDialog& d) {
            if (auto* dlg = qobject_cast<TFrmDlg*>(&d))
                dlgs_.push_back({dlg->ui->Label1->text(), dlg->ui->fcLabel1->text(),
                                 dlg->ui->epNoteBook1->currentIndex()});
            return 3;
        });
    }
    static void settle(Tfrmchart& w)
    {
        w.layout()->activate();
        for (int i = 0; i < 3; ++i)
            w.Page(i)->layout()->activate();
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        ResetGlobals();
        dlgs_.clear();
    }
    void cleanup()
    {
        w_.reset();
        frmchart = nullptr;
        StopProgram();
        dialogs_.reset();
        bank_.reset();
    }

    void subjectColour_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("first is pure red") << 0 << QColor(255, 0, 0);
        QTest::newRow("second") << 1 << QColor(0x7f, 0x39, 0x01);
        QTest::newRow("third") << 2 << QColor(0xff, 0x71, 0x02);
        QTest::newRow("fourth") << 3 << QColor(0x7f, 0xaa, 0x03);
        QTest::newRow("beyond 24 bits") << 210 << QColor(0xff, 0x59, 0x00);
    }
    void subjectColour()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        QCOMPARE(Tfrmchart::SubjectColor(index), colour);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("worked");
        QTest::addColumn<qint64>("questions");
        QTest::addColumn<int>("percent"); // -1: no bar
        QTest::newRow("32.5 truncated") << qint64(13) << qint64(40) << 32;
        QTest::newRow("exact where floating point falls short") << qint64(29) << qint64(100) << 29;
        QTest::newRow("a third") << qint64(1) << qint64(3) << 33;
        QTest::newRow("all done") << qint64(40) << qint64(40) << 100;
        QTest::newRow("none done") << qint64(0) << qint64(7) << 0;
        QTest::newRow("no questions") << qint64(5) << qint64(0) << -1;
    }
    void progress()
    {
        QFETCH(qint64, worked);
        QFETCH(qint64, questions);
        QFETCH(int, percent);
        QCOMPARE(Tfrmchart::ProgressOf(worked, questions).value_or(-1), percent);
    }

    // The three charts from the charted subject rows, in their order; the window starts on the
    // frequency chart with the legend on top, the depth effect and labels.
    void fillsTheChartsFromTheSubjects()
    {
        start();
        Tfrmchart& w = open();
        QCOMPARE(w.ui->Notebook1->currentIndex(), 0);
        QVERIFY(w.ui->RadioGroup1Item1->isChecked());
        QCOMPARE(w.Page(0)->titleLabel()->text(), QStringLiteral("频 度 统 计 图"));
        QCOMPARE(w.Page(1)->titleLabel()->text(), QStringLiteral("习题分布统计图"));
        QCOMPARE(w.Page(2)->titleLabel()->text(), QStringLiteral("进度统计图"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(w.Page(i)->legendVisible());
            QCOMPARE(w.Page(i)->legendAlignment(), Qt::AlignTop);
            QVERIFY(w.Page(i)->depth());
            QVERIFY(w.Page(i)->labelsVisible());
        }

        // Frequency: both series for every subject, the one without questions included.
        QCOMPARE(axisNames(w.Page(0)->chart()), Names);
        QCOMPARE(values(w.Series1), (QList<double>{50, 7, 90}));
        QCOMPARE(values(w.Series4), (QList<double>{12, 3, 30}));
        QCOMPARE(legendTexts(w.Page(0)), (QStringList{"已做题次", "做错题次"}));
        QVERIFY(qobject_cast<QAbstractBarSeries*>(w.Page(0)->chart()->series().first())->isLabelsVisible());

        // Distribution: a slice per subject, 0 for the one without questions, in subject colours.
        QCOMPARE(w.Series2->count(), 3);
        QStringList labels;
        QList<double> shares;
        for (QPieSlice* s : w.Series2->slices()) {
            labels << s->label();
            shares << s->value();
        }
        QCOMPARE(shares, (QList<double>{40, 0, 60}));
        QCOMPARE(labels,
                 (QStringList{"安全生产管理 40.0%", "安全生产法律法规 0.0%", "职业病危害防治 60.0%"}));
        QVERIFY(w.Series2->slices()[0]->isLabelVisible());
        QVERIFY(!w.Series2->slices()[1]->isLabelVisible()); // no share, no label over the others
        QCOMPARE(legendTexts(w.Page(1)), Names);
        QCOMPARE(legendColours(w.Page(1)),
                 (QList<QColor>{Tfrmchart::SubjectColor(0), Tfrmchart::SubjectColor(1),
                                Tfrmchart::SubjectColor(2)}));

        // Progress: no bar for the subject without questions; 13 of 40 is 32; colour by subject.
        QCOMPARE(axisNames(w.Page(2)->chart()), (QStringList{Names[0], Names[2]}));
        const QList<QBarSet*> bars = w.Series3->barSets();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(values(bars[0]), (QList<double>{32, 0}));
        QCOMPARE(values(bars[1]), (QList<double>{0, 100}));
        QStringList tags;
        for (const QGraphicsSimpleTextItem* t : w.Page(2)->barTags())
            if (t->isVisible()) tags << t->text();
        QCOMPARE(tags, (QStringList{"32%", "100%"}));
        QCOMPARE(legendColours(w.Page(2)),
                 (QList<QColor>{Tfrmchart::SubjectColor(0), Tfrmchart::SubjectColor(2)}));
        QVERIFY(dialogs_->messages().empty());
        QCOMPARE(dialogs_->unanswered(), 0);
    }

    // Chart texts are rich text: a name with markup characters shows as written, a long one is
    // wrapped rather than cut, and two subjects of one name keep a bar each.
    void namesShowAsWritten()
    {
        start(false);
        const QString odd = QStringLiteral("电气<安全>&防护");
        const QString longName = QStringLiteral("危险化学品与特种设备安全技术及职业病危害防治综合知识");
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2, C7) values "
                           "(1, '1', '%1', 10, 5, 4, 1, '0'), (2, '2', '%2', 10, 5, 4, 1, '0'), "
                           "(3, '3', '%2', 10, 5, 4, 1, '0')")
                .arg(odd, longName));
        Tfrmchart& w = open();
        QCOMPARE(axisNames(w.Page(0)->chart()), (QStringList{odd, longName, longName}));
        QCOMPARE(axisNames(w.Page(2)->chart()), (QStringList{odd, longName, longName}));
        QCOMPARE(QTextDocumentFragment::fromHtml(w.Series2->slices()[0]->label()).toPlainText(),
                 odd + QStringLiteral(" 33.3%"));
        QCOMPARE(legendTexts(w.Page(1)).first(), odd);
        const QStringList categories =
            qobject_cast<QBarCategoryAxis*>(w.Page(0)->chart()->axes(Qt::Horizontal).first())->categories();
        QCOMPARE(categories.size(), 3);
        QVERIFY(categories[1].contains(QStringLiteral("<br>")));
    }

    // The pie's total is read again each time its page is chosen; the charts are not.
    void chartTypes()
    {
        start();
        Tfrmchart& w = open();
        w.ui->RadioGroup1Item0->click();
        QCOMPARE(w.ui->Notebook1->currentIndex(), 1);
        QCOMPARE(w.Page(1)->footLabel()->text(), QStringLiteral("习题总数:100"));
        QVERIFY(w.Page(1)->footLabel()->isVisible());
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3, C7) values (5, '05', '特种设备', 5, '0')"));
        w.ui->RadioGroup1Item2->click();
        QCOMPARE(w.ui->Notebook1->currentIndex(), 2);
        w.ui->RadioGroup1Item0->click();
        QCOMPARE(w.Page(1)->footLabel()->text(), QStringLiteral("习题总数:105"));
        QCOMPARE(w.Series2->count(), 3);
        w.ui->RadioGroup1Item1->click();
        QCOMPARE(w.ui->Notebook1->currentIndex(), 0);
    }

    void noSubjects()
    {
        start(false);
        Tfrmchart& w = open();
        QCOMPARE(w.Series1->count(), 0);
        QCOMPARE(w.Series2->count(), 0);
        QCOMPARE(w.Series3->count(), 0);
        QVERIFY(w.Page(2)->barTags().isEmpty());
        w.ui->RadioGroup1Item0->click();
        QCOMPARE(w.Page(1)->footLabel()->text(), QStringLiteral("习题总数:0"));
        QVERIFY(dialogs_->messages().empty());
    }

    // With labels on every figure shows, 0 too: each frequency bar of a learner who has answered
    // nothing reads 0, and a subject without questions, which has no slice to label, gives its
    // share in the legend. Labels off hide them all.
    void everyFigureShows_data()
    {
        QTest::addColumn<QString>("subjects");
        QTest::addColumn<QStringList>("bars"); // left to right
        QTest::addColumn<QStringList>("pie");
        QTest::newRow("new learner") << "(1, '1', '安全生产管理', 40, 0, 0, 0, '0'), "
                                        "(2, '2', '职业病危害防治', 60, 0, 0, 0, '0')"
                                     << QStringList{"0", "0", "0", "0"}
                                     << QStringList{"安全生产管理 40.0%", "职业病危害防治 60.0%"};
        QTest::newRow("a subject without questions")
            << "(1, '1', '安全生产管理', 40, 13, 5, 0, '0'), "
               "(2, '3', '安全生产法律法规', 0, 0, 0, 0, '0')"
            << QStringList{"5", "0", "0", "0"} << QStringList{"安全生产法律法规 0.0%", "安全生产管理 100.0%"};
    }
    void everyFigureShows()
    {
        QFETCH(QString, subjects);
        QFETCH(QStringList, bars);
        QFETCH(QStringList, pie);
        start(false);
        sql(QStringLiteral("insert into tab_kmmc (bh, C1, C2, C3, C4, D1, D2, C7) values ") + subjects);
        Tfrmchart& w = open();
        settle(w);
        QCOMPARE(barFigures(w.Page(0)), bars);
        w.ui->CheckBox3->click();
        QCOMPARE(barFigures(w.Page(0)), QStringList());
        w.ui->CheckBox3->click();
        QCOMPARE(barFigures(w.Page(0)), bars);

        w.ui->RadioGroup1Item0->click();
        settle(w);
        QCOMPARE(pieFigures(w), pie);
        w.ui->CheckBox3->click();
        QCOMPARE(pieFigures(w), QStringList());
        QCOMPARE(legendTexts(w.Page(1)).size(), 2); // the names stay
    }

    // "显示图例" switches the legend of the chart showing and the position group with it; a chart
    // left with its legend hidden shows it again, on top, when it is chosen again.
    void legendBox()
    {
        start();
        Tfrmchart& w = open();
        w.ui->RadioGroup1Item0->click();
        w.ui->RadioGroup2Item3->click();
        w.ui->CheckBox2->click();
        QVERIFY(!w.ui->RadioGroup2->isEnabled());
        QVERIFY(!w.Page(1)->legendVisible());
        QVERIFY(!w.Page(1)->legend()->isVisible());
        w.ui->CheckBox2->click();
        QVERIFY(w.ui->RadioGroup2->isEnabled());
        QVERIFY(w.Page(1)->legend()->isVisible());

        w.ui->CheckBox2->click();
        w.ui->RadioGroup1Item1->click();
        QVERIFY(w.ui->CheckBox2->isChecked());
        QVERIFY(w.ui->RadioGroup2->isEnabled());
        QVERIFY(w.ui->RadioGroup2Item0->isChecked());
        w.ui->RadioGroup1Item0->click();
        settle(w);
        ChartPage* pie = w.Page(1);
        QVERIFY(pie->legend()->isVisible());
        QCOMPARE(pie->legendAlignment(), Qt::AlignTop);
        QVERIFY(placeOf(pie->legend()).bottom() < placeOf(pie->view()).top());
    }

    // Each side puts the legend there; the pie's total stays under the chart, above a legend
    // below it; nothing on the page overlaps.
    void legendSides_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("side");
        QTest::newRow("上方") << 0 << int(Qt::AlignTop);
        QTest::newRow("下方") << 1 << int(Qt::AlignBottom);
        QTest::newRow("左侧") << 2 << int(Qt::AlignLeft);
        QTest::newRow("右侧") << 3 << int(Qt::AlignRight);
    }
    void legendSides()
    {
        QFETCH(int, item);
        QFETCH(int, side);
        start();
        Tfrmchart& w = open();
        w.ui->RadioGroup1Item0->click();
        QRadioButton* items[] = {w.ui->RadioGroup2Item0, w.ui->RadioGroup2Item1, w.ui->RadioGroup2Item2,
                                 w.ui->RadioGroup2Item3};
        items[item]->click();
        settle(w);
        ChartPage* page = w.Page(1);
        QCOMPARE(int(page->legendAlignment()), side);
        const QRect legend = placeOf(page->legend()), chart = placeOf(page->view());
        const QRect foot = placeOf(page->footLabel()), title = placeOf(page->titleLabel());
        switch (side) {
        case Qt::AlignTop:
            QVERIFY(legend.bottom() < chart.top());
            break;
        case Qt::AlignBottom:
            QVERIFY(legend.top() > chart.bottom());
            QVERIFY(foot.bottom() < legend.top()); // out of the legend's way
            break;
        case Qt::AlignLeft:
            QVERIFY(legend.right() < chart.left());
            break;
        default:
            QVERIFY(legend.left() > chart.right());
            break;
        }
        if (side != Qt::AlignBottom) QVERIFY(foot.top() > std::max(chart.bottom(), legend.bottom()));
        QVERIFY(foot.top() > chart.bottom());
        const QRect parts[] = {legend, chart, foot, title};
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                QVERIFY2(!parts[a].intersects(parts[b]),
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        QVERIFY(legend.height() >= page->legend()->sizeHint().height() ||
                legend.height() >= page->legend()->heightForWidth(legend.width()));
        QVERIFY(page->rect().contains(QRect(page->legend()->mapTo(page, QPoint()), page->legend()->size())));
    }

    // Depth and labels apply to the chart showing; choosing another type returns the chart left
    // to the starting style and resets the controls.
    void styleAndItsReset()
    {
        start();
        Tfrmchart& w = open();
        w.ui->CheckBox1->click();
        w.ui->CheckBox3->click();
        w.ui->RadioGroup2Item3->click();
        auto* frequency = qobject_cast<QAbstractBarSeries*>(w.Page(0)->chart()->series().first());
        QVERIFY(!w.Page(0)->depth());
        QVERIFY(!frequency->isLabelsVisible());
        QCOMPARE(w.Page(0)->legendAlignment(), Qt::AlignRight);
        QCOMPARE(w.Series1->brush().style(), Qt::SolidPattern);
        QVERIFY(!w.Page(0)->chart()->isDropShadowEnabled());
        QVERIFY(w.Page(1)->depth()); // the other charts keep theirs
        QVERIFY(w.Page(2)->labelsVisible());

        w.ui->RadioGroup1Item2->click();
        QVERIFY(w.ui->CheckBox1->isChecked() && w.ui->CheckBox2->isChecked() && w.ui->CheckBox3->isChecked());
        QVERIFY(w.ui->RadioGroup2Item0->isChecked());
        QVERIFY(w.Page(0)->depth());
        QVERIFY(frequency->isLabelsVisible());
        QCOMPARE(w.Page(0)->legendAlignment(), Qt::AlignTop);
        QVERIFY(w.Series1->brush().gradient() != nullptr);
        QVERIFY(w.Page(0)->chart()->isDropShadowEnabled());
        // The progress shares written above the bars follow the labels switch.
        QCOMPARE(w.Page(2)->barTags().size(), 2);
        w.ui->CheckBox3->click();
        for (const QGraphicsSimpleTextItem* t : w.Page(2)->barTags())
            QVERIFY(!t->isVisible());
        w.ui->CheckBox3->click();
        for (const QGraphicsSimpleTextItem* t : w.Page(2)->barTags())
            QVERIFY(t->isVisible());

        // The pie: flat slices in the subject colours without the rim; labels off and on again
        // (a slice without a share stays without one).
        w.ui->RadioGroup1Item0->click();
        w.ui->CheckBox1->click();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.Series2->slices()[i]->brush().color(), Tfrmchart::SubjectColor(i));
        bool rimShown = false;
        for (QAbstractSeries* s : w.Page(1)->chart()->series())
            if (s != w.Series2) rimShown = rimShown || s->isVisible();
        QVERIFY(!rimShown);
        w.ui->CheckBox1->click();
        for (QAbstractSeries* s : w.Page(1)->chart()->series())
            QVERIFY(s->isVisible());
        w.ui->CheckBox3->click();
        for (QPieSlice* s : w.Series2->slices())
            QVERIFY(!s->isLabelVisible());
        w.ui->CheckBox3->click();
        QCOMPARE(w.Series2->slices()[0]->isLabelVisible(), true);
        QCOMPARE(w.Series2->slices()[1]->isLabelVisible(), false);
        QCOMPARE(w.Series2->slices()[2]->isLabelVisible(), true);
    }

    void printing_data()
    {
        QTest::addColumn<QString>("printer"); // none, pdf, broken
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("picture");
        QTest::newRow("no printer") << "none"
                                    << "提示"
                                    << "没有发现打印机！" << 1;
        QTest::newRow("printed") << "pdf" << QString() << QString() << -1;
        QTest::newRow("printer fails") << "broken"
                                       << "错误"
                                       << "打印时发生错误！" << 2;
    }
    void printing()
    {
        QFETCH(QString, printer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, picture);
        start();
        Tfrmchart& w = open();
        w.ui->RadioGroup1Item0->click();
        const QString pdf = printer == u"broken" ? bank_->scratch(QStringLiteral("missing/chart.pdf"))
                                                 : bank_->scratch(QStringLiteral("chart.pdf"));
        std::unique_ptr<ScriptedPrinter> printers =
            printer == u"none" ? std::make_unique<ScriptedPrinter>() : std::make_unique<ScriptedPrinter>(pdf);
        answerDlg();
        w.ui->epFocusButton1->click();
        QCOMPARE(printers->asked(), 1);
        if (title.isEmpty()) {
            QVERIFY(dlgs_.empty());
            QCOMPARE(pdfPages(pdf), 1);
            // The same printer with nothing painted: the chart makes the page far larger.
            const QString blank = bank_->scratch(QStringLiteral("blank.pdf"));
            QPrinter empty(QPrinter::HighResolution);
            empty.setOutputFormat(QPrinter::PdfFormat);
            empty.setOutputFileName(blank);
            QPainter p(&empty);
            p.end();
            QCOMPARE(pdfPages(blank), 1);
            QVERIFY2(QFile(pdf).size() > QFile(blank).size() + 5000,
                     qPrintable(QStringLiteral("%1 / %2").arg(QFile(pdf).size()).arg(QFile(blank).size())));
        } else {
            QCOMPARE(int(dlgs_.size()), 1);
            QCOMPARE(dlgs_[0].title, title);
            QCOMPARE(dlgs_[0].text, text);
            QCOMPARE(dlgs_[0].page, picture);
            QVERIFY(!QFile::exists(pdf)); // nothing printed
        }
        QVERIFY(w.isVisible());
    }

    // The picture of the chart showing, as a bitmap of the chart's size; the dialog offers the
    // one filter and opens in the documents folder, then where the last picture went; a name
    // without suffix gets ".bmp", and a file is replaced only on "是".
    void saving()
    {
        FakeHome home;
        start();
        Tfrmchart& w = open();
        const QString path = bank_->scratch(QStringLiteral("chart.bmp"));
        dialogs_->answerFile(path);
        w.ui->epFocusButton3->click();
        QCOMPARE(dialogs_->fileFilters(), QStringList{QStringLiteral("Bitmaps图片 (*.bmp)")});
        QCOMPARE(dialogs_->fileRequests()[0].directory, home.documents() + QStringLiteral("/成绩统计图.bmp"));
        QImage saved(path, "BMP");
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.size(), w.Page(0)->size());
        QCOMPARE(saved, w.Page(0)->picture().convertToFormat(saved.format()));

        // Over the existing file: "否" brings the dialog back (cancelled here), "是" replaces it.
        w.ui->RadioGroup1Item0->click();
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        dialogs_->answerFile(path);
        dialogs_->answerMessage(QMessageBox::No);
        w.ui->epFocusButton3->click();
        QCOMPARE(dialogs_->fileFilters().size(), 3);
        QCOMPARE(dialogs_->fileRequests()[1].directory, bank_->scratch(QStringLiteral("成绩统计图.bmp")));
        QCOMPARE(dialogs_->messages().size(), size_t(1));
        QCOMPARE(dialogs_->messages()[0].defaultButton, QMessageBox::No);
        QFile same(path);
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), before);
        same.close();
        dialogs_->answerFile(path);
        dialogs_->answerMessage(QMessageBox::Yes);
        w.ui->epFocusButton3->click();
        QCOMPARE(QImage(path, "BMP"), w.Page(1)->picture().convertToFormat(QImage(path).format()));

        dialogs_->answerFile(bank_->scratch(QStringLiteral("named")));
        w.ui->epFocusButton3->click();
        QVERIFY(QFile::exists(bank_->scratch(QStringLiteral("named.bmp"))));
        QVERIFY(dlgs_.empty());

        answerDlg();
        dialogs_->answerFile(bank_->scratch(QStringLiteral("missing/chart.bmp")));
        w.ui->epFocusButton3->click();
        QCOMPARE(int(dlgs_.size()), 1);
        QCOMPARE(dlgs_[0].title, QStringLiteral("错误"));
        QCOMPARE(dlgs_[0].text, QStringLiteral("无法保存文件！"));
        QCOMPARE(dlgs_[0].page, 2);
    }

    void settingsWindow()
    {
        start();
        Tfrmchart& w = open();
        ConfigMode = 1;
        bool ownedByChart = false;
        dialogs_->answerDialog([&](QDialog& d) {
            ownedByChart = qobject_cast<TFrmConfig*>(&d) && d.parent() == &w && FrmConfig == &d;
            return int(QDialog::Accepted);
        });
        w.ui->epEfTrBtn1->click();
        QVERIFY(ownedByChart);
        QCOMPARE(ConfigMode, 0);
        QVERIFY(FrmConfig == nullptr);
        QVERIFY(w.isVisible());
    }

    // Both arrangements fit their screens; every caption shows whole and no control overlaps
    // another; the names under the bars fit the room of each bar; each chart type's page too.
    void arrangements_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("screenSize");
        QTest::newRow("800") << "800" << QSize(800, 600);
        QTest::newRow("1024") << "1024" << QSize(1024, 768);
    }
    void arrangements()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, screenSize);
        FakeScreenArea area(QRect(QPoint(0, 0), screenSize));
        start();
        ScreenMode = screen;
        Tfrmchart& w = open();
        settle(w);
        QVERIFY(w.width() <= screenSize.width() && w.height() <= screenSize.height());
        QCOMPARE(w.property("screen").toString(), screen);
        // The program's frame: its title strip with the caption, the window's own widgets below.
        QFrame* strip = WindowTitleStrip(&w);
        QVERIFY(strip);
        QCOMPARE(strip->findChild<QLabel*>(QStringLiteral("TitleCaption"))->text(),
                 QStringLiteral("成绩统计图"));
        QVERIFY(placeOf(w.ui->Notebook1).top() > strip->geometry().bottom());

        QList<QWidget*> controls;
        for (QWidget* c : w.ui->ChartControls->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QGroupBox*>(c)) controls << c;
        for (QWidget* c : controls) {
            QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
            QVERIFY2(c->width() >= c->sizeHint().width() && c->height() >= c->minimumSizeHint().height(),
                     qPrintable(c->objectName()));
            QVERIFY2(w.rect().contains(placeOf(c)), qPrintable(c->objectName()));
        }
        for (QWidget* a : controls)
            for (QWidget* b : controls)
                if (a != b && a->parentWidget() == b->parentWidget())
                    QVERIFY2(!placeOf(a).intersects(placeOf(b)),
                             qPrintable(a->objectName() + u' ' + b->objectName()));
        QVERIFY(!placeOf(w.ui->Notebook1).intersects(placeOf(w.ui->ChartControls)));
        // The three style boxes stand inside their group "显示风格", below its title.
        const QRect group = placeOf(w.ui->GroupBox1);
        for (QCheckBox* box : {w.ui->CheckBox1, w.ui->CheckBox2, w.ui->CheckBox3}) {
            QCOMPARE(box->parentWidget(), static_cast<QWidget*>(w.ui->GroupBox1));
            QVERIFY2(group.contains(placeOf(box)) &&
                         placeOf(box).top() > group.top() + w.ui->GroupBox1->fontMetrics().height() / 2,
                     qPrintable(box->text()));
        }

        for (QRadioButton* type : {w.ui->RadioGroup1Item0, w.ui->RadioGroup1Item1, w.ui->RadioGroup1Item2}) {
            type->click();
            settle(w);
            ChartPage* page = w.CurrentPage();
            QVERIFY(page->titleLabel()->width() >= page->titleLabel()->sizeHint().width());
            QVERIFY(page->legend()->height() >= page->legend()->heightForWidth(page->legend()->width()));
            QVERIFY(page->view()->height() > page->height() / 2);
            const QList<QAbstractAxis*> axes = page->chart()->axes(Qt::Horizontal);
            if (axes.isEmpty()) continue;
            const QStringList categories = qobject_cast<QBarCategoryAxis*>(axes.first())->categories();
            const double room = page->chart()->plotArea().width() / std::max<qsizetype>(1, categories.size());
            const QFontMetrics fm(page->font());
            for (const QString& c : categories)
                for (const QString& line : c.split(QStringLiteral("<br>")))
                    QVERIFY2(fm.horizontalAdvance(line) < room, qPrintable(line));
        }
    }

    // "tj" from the menu through the real modal loops: another chart type, the settings window
    // and back, then "关闭"; the window is freed and its query closed.
    void menuCommand()
    {
        start();
        dialogs_.reset();
        ModalScript script;
        int page = -1, pageAfterSettings = -1;
        bool idleCursor = true;
        script
            .on<Tfrmchart>([&](Tfrmchart& w) {
                idleCursor = QApplication::overrideCursor() == nullptr;
                w.ui->RadioGroup1Item2->click();
                page = w.ui->Notebook1->currentIndex();
                w.ui->epEfTrBtn1->click();
            })
            .on<TFrmConfig>([](TFrmConfig& c) { c.close(); })
            .on<Tfrmchart>([&](Tfrmchart& w) {
                pageAfterSettings = w.ui->Notebook1->currentIndex();
                w.ui->epFocusButton2->click();
            });
        FrmStart->ShockwaveFlash1FSCommand(QStringLiteral("tj"), QString());
        QVERIFY2(script.finished(), qPrintable(script.log.join(u'|')));
        QCOMPARE(page, 2);
        QCOMPARE(pageAfterSettings, 2);
        QVERIFY(idleCursor);
        QVERIFY(frmchart == nullptr);
        QVERIFY(!DM1->ADOQ_kmmc.isOpen());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
