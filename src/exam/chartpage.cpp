/*
 * Implements a legend widget and a chart page built around a QChart. ChartLegend measures its
 * entries from the current font and lays them out in centred rows that wrap, or in a single
 * column, with the same place() feeding both painting and height-for-width. ChartPage hides the
 * chart's own legend and title and shows a title label, the legend and a foot line instead, moving
 * them between two layouts when the alignment changes. It keeps the colours of bar sets and pie
 * slices so the depth switch can reshade them. It also keeps text tags over bar points, which are
 * repositioned whenever the plot area moves. restyle() is meant to run after the chart is filled,
 * and picture() and print() render the whole widget.
 */
#include "chartpage.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>

#include <algorithm>

// ---- legend ----

namespace {
constexpr int Pad = 4;       // around the entries
constexpr int TextGap = 6;   // between a box and its name
constexpr int EntryGap = 18; // between entries in a row
// Factors in percent for QColor::lighter and darker, so 140 gives a colour 40 percent lighter or
// darker.
constexpr double Lighter = 140, Darker = 140;
} // namespace

ChartLegend::ChartLegend(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartLegend"));
    // Starting as vertical makes the setVertical(false) call below get past its early return, so
    // the horizontal size policy with height-for-width is actually set.
    vertical_ = true;
    setVertical(false); // rows, as high as their width needs
}

void ChartLegend::setEntries(const QList<LegendEntry>& entries)
{
    entries_ = entries;
    updateGeometry();
    update();
}

void ChartLegend::setVertical(bool vertical)
{
    if (vertical_ == vertical) return;
    vertical_ = vertical;
    QSizePolicy p(vertical ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  vertical ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    p.setHeightForWidth(!vertical);
    setSizePolicy(p);
    updateGeometry();
    update();
}

void ChartLegend::setDepth(bool on)
{
    depth_ = on;
    update();
}

QString ChartLegend::shownText(int i) const
{
    const LegendEntry& e = entries_.at(i);
    // The note is joined with a space only while notes are shown and the note is not empty.
    return notes_ && !e.note.isEmpty() ? e.text + u' ' + e.note : e.text;
}

void ChartLegend::setNotesVisible(bool visible)
{
    if (notes_ == visible) return;
    notes_ = visible;
    updateGeometry();
    update();
}

int ChartLegend::lineHeight() const
{
    return fontMetrics().height() + 6;
}

int ChartLegend::entryWidth(int i) const
{
    // The box side is three quarters of the font height. With a height of 16 the box is 12, and a
    // 50 px name gives an entry 12 + 6 + 50 = 68 wide.
    const int box = fontMetrics().height() * 3 / 4;
    return box + TextGap + fontMetrics().horizontalAdvance(shownText(i));
}

// Computes the rectangles of every entry for a given width; heightForWidth and paintEvent both
// call it, so the height asked for matches what is painted.
QList<ChartLegend::Placed> ChartLegend::place(int width) const
{
    QList<Placed> out;
    const int h = lineHeight();
    const int box = fontMetrics().height() * 3 / 4;
    auto put = [&](int i, int x, int y) {
        const int w = entryWidth(i);
        out.push_back(
            {i, QRect(x, y + (h - box) / 2, box, box), QRect(x + box + TextGap, y, w - box - TextGap, h)});
    };
    if (vertical_) {
        for (int i = 0; i < entries_.size(); ++i)
            put(i, Pad, Pad + i * h);
        return out;
    }
    // Rows as wide as the space allows, each centred.
    const int room = std::max(1, width - 2 * Pad);
    int i = 0, y = Pad;
    while (i < entries_.size()) {
        int end = i, rowWidth = 0;
        while (end < entries_.size()) {
            const int w = entryWidth(end) + (end > i ? EntryGap : 0);
            // The first entry of a row is always taken even when it is wider than room, so each
            // pass advances and an overlong name overflows instead of looping forever. With room
            // 200 and three entries of 80: 80, then 80 + 18 = 178, then 276 > 200 breaks, so the
            // row is 178 wide.
            if (end > i && rowWidth + w > room) break;
            rowWidth += w;
            ++end;
        }
        // The row is centred. In the example above x = 4 + (200 − 178) / 2 = 15. The offset is
        // clamped to 0 when a single entry is wider than room.
        int x = Pad + std::max(0, (room - rowWidth) / 2);
        for (int k = i; k < end; ++k) {
            put(k, x, y);
            x += entryWidth(k) + EntryGap;
        }
        i = end;
        y += h;
    }
    return out;
}

QSize ChartLegend::sizeHint() const
{
    if (entries_.isEmpty()) return QSize(0, 0);
    if (vertical_) {
        int w = 0;
        for (int i = 0; i < entries_.size(); ++i)
            w = std::max(w, entryWidth(i));
        return QSize(w + 2 * Pad, int(entries_.size()) * lineHeight() + 2 * Pad);
    }
    int w = 0;
    for (int i = 0; i < entries_.size(); ++i)
        w += entryWidth(i) + (i > 0 ? EntryGap : 0);
    // The preferred horizontal size puts all entries in one row.
    return QSize(w + 2 * Pad, lineHeight() + 2 * Pad);
}

QSize ChartLegend::minimumSizeHint() const
{
    // Horizontally the minimum is the widest single entry on one line; heightForWidth then
    // supplies the extra rows.
    if (vertical_ || entries_.isEmpty()) return sizeHint();
    int w = 0;
    for (int i = 0; i < entries_.size(); ++i)
        w = std::max(w, entryWidth(i));
    return QSize(w + 2 * Pad, lineHeight() + 2 * Pad);
}

int ChartLegend::heightForWidth(int width) const
{
    if (entries_.isEmpty()) return 0;
    const QList<Placed> placed = place(width);
    // Rows grow downward, so the last entry's text rect is the lowest. The +1 is needed because
    // QRect::bottom is inclusive.
    return placed.last().text.bottom() + 1 + Pad;
}

void ChartLegend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Placed& e : place(width())) {
        const QColor c = entries_[e.entry].color;
        if (depth_) {
            QLinearGradient g(e.box.topLeft(), e.box.bottomRight());
            g.setColorAt(0, c.lighter(Lighter));
            g.setColorAt(1, c.darker(Darker));
            p.setBrush(g);
        } else {
            p.setBrush(c);
        }
        p.setPen(QPen(c.darker(150), 1));
        // The half-pixel inset keeps the one-pixel edge crisp and inside the box.
        p.drawRect(QRectF(e.box).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(e.text, Qt::AlignLeft | Qt::AlignVCenter, shownText(e.entry));
    }
}

void ChartLegend::changeEvent(QEvent* e)
{
    // Every measure derives from the font metrics, so a font change must ask the layout for new
    // sizes.
    if (e->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(e);
}

// ---- page ----

ChartPage::ChartPage(const QString& chartName, const QString& title, QWidget* parent)
    : QWidget(parent), chart_(new QChart), title_(new QLabel(title, this)), legend_(new ChartLegend(this)),
      foot_(new QLabel(this))
{
    setAttribute(Qt::WA_StyledBackground); // the page's colour comes from the style sheet
    chart_->legend()->hide();              // the page shows its own, which never cuts a name short
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setBackgroundRoundness(8);
    view_ = new QChartView(chart_, this);
    view_->setObjectName(chartName);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMinimumSize(120, 90);
    // Tags are positioned in chart coordinates from data points, so they must move whenever the
    // plot area is resized or rescaled.
    QObject::connect(chart_, &QChart::plotAreaChanged, this, [this] { placeTags(); });

    title_->setObjectName(QStringLiteral("ChartTitle"));
    title_->setAlignment(Qt::AlignCenter);
    foot_->setObjectName(QStringLiteral("TotalLine"));
    foot_->setAlignment(Qt::AlignCenter);
    foot_->hide();

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 6, 8, 6);
    column_->setSpacing(4);
    column_->addWidget(title_);
    middle_ = new QHBoxLayout;
    middle_->setSpacing(4);
    middle_->addWidget(view_, 1);
    column_->addLayout(middle_, 1);
    placeLegend();
}

void ChartPage::setFootText(const QString& text)
{
    foot_->setText(text);
    foot_->setVisible(!text.isEmpty());
}

void ChartPage::setLegendVisible(bool visible)
{
    legendVisible_ = visible;
    legend_->setVisible(visible);
    placeLegend();
}

void ChartPage::setLegendAlignment(Qt::Alignment alignment)
{
    legendAlignment_ = alignment;
    placeLegend();
}

void ChartPage::placeLegend()
{
    // The widgets are taken out of both layouts before being reinserted, so repeated calls never
    // leave a widget in two places.
    column_->removeWidget(legend_);
    middle_->removeWidget(legend_);
    column_->removeWidget(foot_);
    legend_->setVertical(legendAlignment_ == Qt::AlignLeft || legendAlignment_ == Qt::AlignRight);
    switch (legendAlignment_) {
    case Qt::AlignLeft:
        middle_->insertWidget(0, legend_, 0, Qt::AlignVCenter);
        break;
    case Qt::AlignRight:
        middle_->addWidget(legend_, 0, Qt::AlignVCenter);
        break;
    case Qt::AlignBottom:
        break;
    default:
        // AlignTop, and any other value, puts the legend just above the chart row.
        column_->insertWidget(column_->indexOf(middle_), legend_);
        break;
    }
    // The line under the chart keeps out of the way of a legend below it.
    const int below = column_->indexOf(middle_) + 1;
    column_->insertWidget(below, foot_);
    if (legendAlignment_ == Qt::AlignBottom) column_->insertWidget(below + 1, legend_);
    legend_->setVisible(legendVisible_);
}

void ChartPage::setDepth(bool on)
{
    depth_ = on;
    applyBrushes();
}

void ChartPage::setLabelsVisible(bool visible)
{
    labelsVisible_ = visible;
    for (QAbstractSeries* s : chart_->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            bars->setLabelsVisible(visible && s != tagged_);
    for (QGraphicsSimpleTextItem* tag : tags_)
        tag->setVisible(visible);
    if (pie_)
        for (QPieSlice* slice : pie_->slices())
            slice->setLabelVisible(visible && slice->value() > 0);
    if (rim_)
        for (QPieSlice* slice : rim_->slices())
            slice->setLabelVisible(false);
    legend_->setNotesVisible(visible);
}

void ChartPage::colourBarSet(QBarSet* set, const QColor& color)
{
    // The colour is kept so applyBrushes can rebuild a gradient or a flat brush from it on each
    // depth switch.
    sets_.push_back({set, color});
    applyFonts();
    applyBrushes();
}

void ChartPage::tagBars(QAbstractSeries* series, const QList<std::pair<QPointF, QString>>& points)
{
    tagged_ = series;
    for (const auto& [point, text] : points)
        addTag(series, point, text, QColor(0x1f, 0x2d, 0x33), false);
    restyle();
    placeTags();
}

void ChartPage::addTag(QAbstractSeries* series, const QPointF& point, const QString& text,
                       const QColor& colour, bool zero)
{
    // The chart is the parent item, so the chart deletes the tag and its position is in chart
    // coordinates.
    auto* tag = new QGraphicsSimpleTextItem(text, chart_);
    tag->setBrush(colour);
    tag->setFont(font());
    tag->setVisible(labelsVisible_);
    tagPoints_.push_back({tag, series, point, zero});
    tags_.push_back(tag);
}

void ChartPage::tagZeroBars()
{
    // Only the zero tags are rebuilt, and bar tags from tagBars survive. Going backwards keeps
    // removeAt from shifting indexes not yet visited.
    for (qsizetype i = tagPoints_.size() - 1; i >= 0; --i)
        if (tagPoints_[i].zero) {
            tags_.removeOne(tagPoints_[i].item);
            delete tagPoints_[i].item;
            tagPoints_.removeAt(i);
        }
    for (QAbstractSeries* s : chart_->series()) {
        // Side by side only: the sets of a category share its bar width in equal parts.
        auto* bars = qobject_cast<QBarSeries*>(s);
        if (!bars || s == tagged_) continue;
        const QList<QBarSet*> sets = bars->barSets();
        const double width = bars->barWidth();
        for (qsizetype k = 0; k < sets.size(); ++k)
            for (int c = 0; c < sets[k]->count(); ++c)
                if (sets[k]->at(c) == 0.0) {
                    // This is the centre of set k's slot inside the category's bar group. With
                    // width 0.5, two sets, category 3 and k = 1: 3 − 0.25 + 1.5 × 0.25 = 3.125.
                    const double x = c - width / 2 + (double(k) + 0.5) * width / double(sets.size());
                    addTag(s, QPointF(x, 0), QStringLiteral("0"), sets[k]->labelColor(), true);
                }
    }
}

void ChartPage::placeTags()
{
    for (const Tag& t : tagPoints_) {
        const QPointF top = chart_->mapToPosition(t.point, t.series);
        const QRectF r = t.item->boundingRect();
        // The tag is centred over the point and sits 2 px above it.
        t.item->setPos(top.x() - r.width() / 2, top.y() - r.height() - 2);
    }
}

void ChartPage::colourSlice(QPieSlice* slice, const QColor& color)
{
    slices_.push_back({slice, color});
    applyFonts();
    applyBrushes();
}

void ChartPage::setPie(QPieSeries* pie, QPieSeries* rim)
{
    pie_ = pie;
    rim_ = rim;
    restyle();
}

void ChartPage::restyle()
{
    // Zero tags are made first, so applyFonts gives them the page font and places them. Label
    // visibility comes last, so new tags and series follow the switch.
    tagZeroBars();
    applyFonts();
    applyBrushes();
    setLabelsVisible(labelsVisible_);
}

void ChartPage::applyFonts()
{
    const QFont f = font();
    for (QAbstractAxis* axis : chart_->axes())
        axis->setLabelsFont(f);
    for (const auto& [set, color] : sets_)
        set->setLabelFont(f);
    for (const auto& [slice, color] : slices_)
        slice->setLabelFont(f);
    for (QGraphicsSimpleTextItem* tag : tags_)
        tag->setFont(f);
    placeTags();
}

void ChartPage::applyBrushes()
{
    const bool on = depth_;
    for (const auto& [set, c] : sets_) {
        if (on) {
            // Lit from the left: a rounded, solid look.
            QLinearGradient g(0, 0, 1, 0);
            // ObjectMode stretches the 0..1 gradient over each bar's own rectangle, so every bar
            // gets the full shade.
            g.setCoordinateMode(QGradient::ObjectMode);
            g.setColorAt(0, c.lighter(Lighter));
            g.setColorAt(0.45, c);
            g.setColorAt(1, c.darker(Darker + 20));
            set->setBrush(g);
            set->setPen(QPen(c.darker(170), 1));
        } else {
            set->setBrush(c);
            set->setPen(QPen(c.darker(120), 1));
        }
    }
    for (const auto& [slice, c] : slices_) {
        if (on) {
            QLinearGradient g(0, 0, 1, 1);
            g.setCoordinateMode(QGradient::ObjectMode);
            g.setColorAt(0, c.lighter(130));
            g.setColorAt(1, c.darker(125));
            slice->setBrush(g);
        } else {
            slice->setBrush(c);
        }
        slice->setPen(QPen(Qt::white, on ? 1.5 : 1));
    }
    // The pie stands on a darker copy of itself, shifted down: its rim.
    constexpr double Rim = 0.035;
    // With a rim the pie rises by half of Rim and the rim drops by half: 0.4825 against 0.5175 of
    // the chart height.
    if (pie_) pie_->setVerticalPosition(on && rim_ ? 0.5 - Rim / 2 : 0.5);
    if (rim_) {
        rim_->setVerticalPosition(0.5 + Rim / 2);
        rim_->setVisible(on);
        // Rim slices take their colour by index from slices_, so both must be listed in the same
        // order; the loop stops at the shorter list.
        for (int i = 0; i < rim_->slices().size() && i < slices_.size(); ++i) {
            const QColor c = slices_[i].second.darker(175);
            rim_->slices()[i]->setBrush(c);
            rim_->slices()[i]->setPen(QPen(c, 1));
        }
    }
    chart_->setDropShadowEnabled(on);
    if (on) {
        QLinearGradient floor(0, 0, 0, 1);
        floor.setCoordinateMode(QGradient::ObjectMode);
        floor.setColorAt(0, QColor(0xff, 0xff, 0xff));
        floor.setColorAt(1, QColor(0xe3, 0xee, 0xf1));
        chart_->setPlotAreaBackgroundBrush(floor);
    }
    // The shaded floor is shown only with depth on and only on a page without a pie.
    chart_->setPlotAreaBackgroundVisible(on && !pie_);
    legend_->setDepth(on);
}

void ChartPage::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) applyFonts();
    QWidget::changeEvent(e);
}

QImage ChartPage::picture()
{
    // The image is filled white first, so any area the widget leaves unpainted comes out white
    // rather than undefined.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    render(&image);
    return image;
}

bool ChartPage::print(QPrinter& printer)
{
    // The paper's orientation follows the page's shape, so a wide page prints in landscape.
    printer.setPageOrientation(width() >= height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&printer)) return false;
    paint(p, QRectF(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size()));
    // Failure is reported both when ending the painter fails and when the printer reports an error
    // state.
    return p.end() && printer.printerState() != QPrinter::Error;
}

void ChartPage::paint(QPainter& painter, const QRectF& area)
{
    // The smaller ratio lets the whole page fit. An 800×600 page in a 1600×1000 area scales by
    // min(2, 1.667) = 1.667, so it is about 1333 wide and is shifted about 133 right.
    const double scale = std::min(area.width() / width(), area.height() / height());
    painter.save();
    painter.translate(area.left() + (area.width() - width() * scale) / 2, area.top());
    painter.scale(scale, scale);
    // Only the window background and the children are drawn; the page's own mask is left out.
    render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.restore();
}
