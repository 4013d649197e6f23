// The pages of the score chart: a chart with its title, its legend and a line under it, the
// depth effect and point labels the learner switches, and the page as a picture or on paper.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractSeries;
class QBarSet;
class QGraphicsSimpleTextItem;
class QChart;
class QChartView;
class QLabel;
class QPainter;
class QPieSeries;
class QPieSlice;
class QPrinter;
class QVBoxLayout;
class QHBoxLayout;

struct LegendEntry {
    QColor color;
    QString text;
    // A figure written after the text while the page's labels are shown, for a point that has
    // no label of its own on the chart (a slice without a share has no room for one).
    QString note = {};
};

// The legend of a chart page: a coloured box and a name per entry, in centred rows that wrap
// (above or below the chart) or in a column (beside it), so that no name is cut short.
class ChartLegend : public QWidget {
public:
    explicit ChartLegend(QWidget* parent = nullptr);

    void setEntries(const QList<LegendEntry>& entries);
    const QList<LegendEntry>& entries() const { return entries_; }
    // The text of entry i as it shows: its text, and its note while notes are shown.
    QString shownText(int i) const;
    void setNotesVisible(bool visible);
    void setVertical(bool vertical);
    bool isVertical() const { return vertical_; }
    // Boxes with a light edge and a shade, or flat.
    void setDepth(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !vertical_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Placed {
        int entry;
        QRect box;
        QRect text;
    };
    QList<Placed> place(int width) const;
    int lineHeight() const;
    int entryWidth(int i) const;

    QList<LegendEntry> entries_;
    bool vertical_ = false;
    bool depth_ = true;
    bool notes_ = true;
};

// One page of the chart notebook. The chart's own legend and title stay hidden: the page shows
// its title above, its legend on the side chosen, and an optional line under the chart.
class ChartPage : public QWidget {
public:
    // chartName: the objectName of the chart view (DBChart1 ...).
    ChartPage(const QString& chartName, const QString& title, QWidget* parent = nullptr);

    QChart* chart() const { return chart_; }
    QChartView* view() const { return view_; }
    QLabel* titleLabel() const { return title_; }
    ChartLegend* legend() const { return legend_; }
    // The line under the chart; hidden while it has no text. With the legend below the chart it
    // sits above the legend, out of its way; otherwise at the bottom of the page.
    QLabel* footLabel() const { return foot_; }
    void setFootText(const QString& text);

    void setLegendVisible(bool visible);
    bool legendVisible() const { return legendVisible_; }
    // Qt::AlignTop, AlignBottom, AlignLeft or AlignRight.
    void setLegendAlignment(Qt::Alignment alignment);
    Qt::Alignment legendAlignment() const { return legendAlignment_; }

    // The depth effect: bars and slices shaded like solids, the chart's panel with a shadow and
    // a shaded floor, the pie standing on its rim. Off: flat colours.
    void setDepth(bool on);
    bool depth() const { return depth_; }
    // Point labels of every series of the page. A bar of 0 is labelled 0 like any other (the
    // chart leaves zeros out, so the page writes them); a slice without a share has no room for
    // a label, and the legend's notes stand in for it.
    void setLabelsVisible(bool visible);
    bool labelsVisible() const { return labelsVisible_; }

    // Colours of the series, kept here so that the depth effect can shade them.
    void colourBarSet(QBarSet* set, const QColor& color);
    // Value labels above the bars of a series that cannot place its own there (stacked bars):
    // a text over each point (category index, value). They follow the labels switch.
    void tagBars(QAbstractSeries* series, const QList<std::pair<QPointF, QString>>& points);
    QList<QGraphicsSimpleTextItem*> barTags() const { return tags_; }
    void colourSlice(QPieSlice* slice, const QColor& color);
    // The pie and the darker copy under it that shows its rim while the depth effect is on.
    void setPie(QPieSeries* pie, QPieSeries* rim);
    // Applies fonts, colours and labels to what the chart holds now (after it was filled).
    void restyle();

    // The page as it shows, at its size.
    QImage picture();
    // Paints the page on a printer, as large as the paper allows; false when printing failed.
    bool print(QPrinter& printer);
    // Paints the page scaled to fit area, centred across it, at its top.
    void paint(QPainter& painter, const QRectF& area);

protected:
    void changeEvent(QEvent* e) override;

private:
    void placeLegend();
    // Tags "0" over the bars of 0 of the series that label their own bars.
    void tagZeroBars();
    void addTag(QAbstractSeries* series, const QPointF& point, const QString& text, const QColor& colour,
                bool zero);
    void placeTags();
    void applyFonts();
    void applyBrushes();

    QChart* chart_;
    QChartView* view_;
    QLabel* title_;
    ChartLegend* legend_;
    QLabel* foot_;
    QVBoxLayout* column_;
    QHBoxLayout* middle_;
    QList<std::pair<QBarSet*, QColor>> sets_;
    QList<std::pair<QPieSlice*, QColor>> slices_;
    struct Tag {
        QGraphicsSimpleTextItem* item;
        QAbstractSeries* series;
        QPointF point; // category (with the bar's offset in its group), value
        bool zero;     // written for a bar of 0 of a series that labels the others itself
    };
    QAbstractSeries* tagged_ = nullptr;
    QList<Tag> tagPoints_;
    QList<QGraphicsSimpleTextItem*> tags_;
    QPieSeries* pie_ = nullptr;
    QPieSeries* rim_ = nullptr;
    bool legendVisible_ = true;
    Qt::Alignment legendAlignment_ = Qt::AlignTop;
    bool depth_ = true;
    bool labelsVisible_ = true;
};
