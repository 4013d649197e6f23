// The study calendar on a full year of daily log rows: taking the rows and painting the view,
// which together must feel instant when the learner opens it.
#include "shell/studycalendar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QVector<StudyDay> aYear(const QDate& today)
{
    QVector<StudyDay> days;
    for (int i = 0; i < 366; ++i) {
        StudyDay d;
        d.day = today.addDays(-i);
        d.answers = 20 + (i * 37) % 180;
        d.wrong = d.answers / 5;
        d.questions = d.answers - 3;
        d.time = QStringLiteral("00:45:00");
        d.score = QString::number(100.0 * (d.answers - d.wrong) / d.answers, 'f', 2);
        days << d;
    }
    return days;
}

void buildAndPaint(benchmark::State& state)
{
    const QDate today(2026, 12, 11);
    const QVector<StudyDay> days = aYear(today);
    StudyCalendar calendar;
    calendar.resize(int(state.range(0)), int(state.range(0)) * 3 / 8);
    QImage canvas(calendar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        calendar.setDays(days, today);
        QPainter p(&canvas);
        calendar.render(&p);
    }
}
BENCHMARK(buildAndPaint)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
