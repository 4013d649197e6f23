#include "studycalendar.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

const QColor Shades[] = {QColor(0xeb, 0xef, 0xf1), QColor(0xc6, 0xe6, 0xee), QColor(0x7f, 0xc4, 0xd8),
                         QColor(0x36, 0x98, 0xb8), QColor(0x12, 0x62, 0x7c)};
const char* const WeekdayNames[] = {"一", "", "三", "", "五", "", "日"};
const QColor LabelInk(0x5a, 0x70, 0x78);
constexpr int LabelPixels = 12;

// The room of a label line centred on y: a whole line high, so that no stroke of a character is
// cut off where the row it names is lower than the text.
QRect labelLine(int left, int width, int y, const QFontMetrics& fm)
{
    return QRect(left, y - fm.height() / 2, width, fm.height());
}

} // namespace

QVector<StudyDay> LoadStudyDays(db::Connection& cn, const QDate& first, const QDate& today)
{
    db::Recordset rz(cn);
    rz.open(
        QStringLiteral("select A1, A2, A3, B1, D1, A4 from tab_rz where A1 >= :f and A1 <= :t order by A1"),
        {{QStringLiteral("f"), first}, {QStringLiteral("t"), today}});
    QVector<StudyDay> days;
    days.reserve(rz.recordCount());
    for (rz.first(); !rz.eof(); rz.next()) {
        StudyDay d;
        d.day = rz.date(QStringLiteral("A1"));
        d.answers = int(rz.integer(QStringLiteral("A2")));
        d.wrong = int(rz.integer(QStringLiteral("A3")));
        d.questions = int(rz.integer(QStringLiteral("B1")));
        d.time = rz.text(QStringLiteral("D1"));
        d.score = rz.text(QStringLiteral("A4"));
        if (d.day.isValid()) days << d;
    }
    return days;
}

StudyCalendar::StudyCalendar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(520, 220);
}

void StudyCalendar::setDays(const QVector<StudyDay>& days, const QDate& today)
{
    today_ = today;
    // 53 columns of weeks, Monday on top, the last column holding today.
    first_ = today.addDays(-(today.dayOfWeek() - 1)).addDays(-52 * 7);
    days_.clear();
    busiest_ = 0;
    for (const StudyDay& d : days) {
        if (d.day < first_ || d.day > today_) continue;
        days_.insert(d.day, d);
        busiest_ = std::max(busiest_, d.answers);
    }
    update();
}

QFont StudyCalendar::labelFont() const
{
    QFont f = font();
    f.setPixelSize(LabelPixels);
    return f;
}

int StudyCalendar::shadeOf(int answers, int busiest)
{
    if (answers <= 0 || busiest <= 0) return 0;
    return std::clamp(1 + (answers * 4 - 1) / busiest, 1, 4);
}

StudyCalendar::Geometry StudyCalendar::geometry() const
{
    Geometry g;
    g.weeks = 53;
    g.left = 28;
    g.top = 20;
    g.gap = 2;
    const int byWidth = (width() - g.left - 8) / g.weeks - g.gap;
    const int byHeight = (height() * 55 / 100 - g.top) / 7 - g.gap;
    g.cell = std::max(4, std::min(byWidth, byHeight));
    const int gridBottom = g.top + 7 * (g.cell + g.gap);
    // Room below the grid for the shade key, then the score line at a readable height.
    const int scoreTop = gridBottom + 24 + 34;
    g.scoreArea = QRect(g.left, scoreTop, g.weeks * (g.cell + g.gap) - g.gap,
                        std::clamp(height() - scoreTop - 16, 40, 240));
    return g;
}

QDate StudyCalendar::dayAt(const QPoint& p) const
{
    if (!first_.isValid()) return {};
    const Geometry g = geometry();
    const int pitch = g.cell + g.gap;
    if (p.x() < g.left || p.y() < g.top) return {};
    const int week = (p.x() - g.left) / pitch;
    const int weekday = (p.y() - g.top) / pitch;
    if (week >= g.weeks || weekday >= 7) return {};
    if ((p.x() - g.left) % pitch >= g.cell || (p.y() - g.top) % pitch >= g.cell) return {};
    const QDate d = first_.addDays(week * 7 + weekday);
    return d <= today_ ? d : QDate();
}

std::optional<double> StudyCalendar::scoreOf(const StudyDay& day)
{
    if (day.answers <= 0) return std::nullopt;
    bool written = false;
    const double score = day.score.trimmed().toDouble(&written);
    // The log's average is written when a practice or exam window records its time; until
    // then the day's counts tell the same.
    if (!written) return double(day.answers - std::clamp(day.wrong, 0, day.answers)) * 100.0 / day.answers;
    return std::clamp(score, 0.0, 100.0);
}

QString StudyCalendar::scoreText(const StudyDay& day)
{
    if (!day.score.trimmed().isEmpty()) return day.score.trimmed();
    const std::optional<double> score = scoreOf(day);
    return score ? QString::number(*score, 'f', 2) : QStringLiteral("0");
}

QString StudyCalendar::dayText(const QDate& day) const
{
    const QString date = day.toString(QStringLiteral("yyyy年M月d日"));
    const auto it = days_.constFind(day);
    if (it == days_.constEnd()) return date + QStringLiteral("\n没有学习记录");
    return date + QStringLiteral("\n做过道次：%1  做错道次：%2\n做过题数：%3\n平均成绩：%4\n用时：%5")
                      .arg(it->answers)
                      .arg(it->wrong)
                      .arg(it->questions)
                      .arg(scoreText(*it), it->time.isEmpty() ? QStringLiteral("00:00:00") : it->time);
}

bool StudyCalendar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QDate d = dayAt(help->pos());
        if (d.isValid())
            QToolTip::showText(help->globalPos(), dayText(d), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void StudyCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    if (!first_.isValid()) return;
    const Geometry g = geometry();
    const int pitch = g.cell + g.gap;
    // Labels keep their size when the cells are small; each weekday name stands centred on its
    // row, with the unnamed rows between giving it room.
    p.setFont(labelFont());
    p.setPen(LabelInk);
    for (int i = 0; i < 7; ++i)
        if (*WeekdayNames[i])
            p.drawText(labelLine(0, g.left - 4, g.top + i * pitch + g.cell / 2, p.fontMetrics()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(WeekdayNames[i]));

    int lastMonthLabel = -100;
    for (int week = 0; week < g.weeks; ++week) {
        const QDate monday = first_.addDays(week * 7);
        // A month's name over the first week that begins in it.
        if (monday.day() <= 7 && week - lastMonthLabel >= 3) {
            p.setPen(LabelInk);
            p.drawText(QRect(g.left + week * pitch, 0, pitch * 4, g.top - 4), Qt::AlignLeft | Qt::AlignBottom,
                       QString::number(monday.month()) + QStringLiteral("月"));
            lastMonthLabel = week;
        }
        for (int weekday = 0; weekday < 7; ++weekday) {
            const QDate d = monday.addDays(weekday);
            if (d > today_) break;
            const auto it = days_.constFind(d);
            const int shade = it == days_.constEnd() ? 0 : shadeOf(it->answers, busiest_);
            p.setPen(Qt::NoPen);
            p.setBrush(Shades[shade]);
            p.drawRoundedRect(QRect(g.left + week * pitch, g.top + weekday * pitch, g.cell, g.cell), 2, 2);
        }
    }

    // The key of the shades, under the grid on the right.
    {
        const int y = g.top + 7 * pitch + 6;
        int x = g.left + g.weeks * pitch - 5 * pitch - 24;
        p.setPen(LabelInk);
        p.drawText(labelLine(x - 30, 26, y + g.cell / 2, p.fontMetrics()), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("少"));
        for (const QColor& c : Shades) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRect(x, y, g.cell, g.cell), 2, 2);
            x += pitch;
        }
        p.setPen(LabelInk);
        p.drawText(labelLine(x + 2, 26, y + g.cell / 2, p.fontMetrics()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("多"));
    }

    // The daily average score of the days with answers, 0 to 100 (see scoreOf).
    const QRect area = g.scoreArea;
    p.setPen(QColor(0x0f, 0x5e, 0x6e));
    p.drawText(QRect(area.left(), area.top() - 22, area.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("每日平均成绩"));
    for (int level = 0; level <= 100; level += 50) {
        const int y = area.bottom() - area.height() * level / 100;
        p.setPen(QPen(QColor(0xd5, 0xe2, 0xe6), 1));
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(LabelInk);
        p.drawText(labelLine(0, g.left - 4, y, p.fontMetrics()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(level));
    }
    const int span = std::max<qint64>(1, first_.daysTo(today_));
    QList<QPointF> points;
    QString onlyScore; // the figure of the one day, when there is only one
    for (QDate d = first_; d <= today_; d = d.addDays(1)) {
        const auto it = days_.constFind(d);
        if (it == days_.constEnd()) continue;
        const std::optional<double> score = scoreOf(*it);
        if (!score) continue;
        points << QPointF(area.left() + double(area.width()) * first_.daysTo(d) / span,
                          area.bottom() - area.height() * *score / 100.0);
        onlyScore = scoreText(*it);
    }
    const QColor ink(0x1f, 0x78, 0x94);
    QPainterPath line;
    for (qsizetype i = 0; i < points.size(); ++i)
        i == 0 ? line.moveTo(points[i]) : line.lineTo(points[i]);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    // A day with no other near it gets a dot: alone it would draw nothing, and among days
    // weeks apart it shows where the line bends. Days close together are read from the line.
    constexpr double Dot = 3.5, Apart = 4 * Dot;
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(ink);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool alone = (i == 0 || points[i].x() - points[i - 1].x() >= Apart) &&
                           (i + 1 == points.size() || points[i + 1].x() - points[i].x() >= Apart);
        if (alone) p.drawEllipse(points[i], Dot, Dot);
    }
    // A first day's dot says little on its own: its figure stands beside it, on the left (the
    // day is usually today, at the right edge).
    if (points.size() == 1) {
        p.setPen(ink);
        const QRectF room(points[0].x() - 80 - 2 * Dot, points[0].y() - 20, 80, 18);
        p.drawText(room, Qt::AlignRight | Qt::AlignVCenter, onlyScore);
    }
}
