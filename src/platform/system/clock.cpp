/*
 * Reads the time, a steady millisecond count and random integers through hooks that setClockSource
 * and setRandomSource replace. An empty hook falls back to the system clock, a timer started on
 * first use, or a generator seeded from the current time.
 */
#include "clock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace platform {

namespace {

ClockSource& clock()
{
    static ClockSource source;
    return source;
}

std::function<int(int, int)>& random()
{
    static std::function<int(int, int)> source;
    return source;
}

} // namespace

QDateTime now()
{
    return clock().now ? clock().now() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

qint64 steadyMs()
{
    if (clock().steadyMs) return clock().steadyMs();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void setClockSource(ClockSource source)
{
    clock() = std::move(source);
}

int randomBetween(int low, int high)
{
    if (high < low) std::swap(low, high);
    if (random()) return random()(low, high);
    static QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    // bounded(n) gives 0 to n-1, so the added 1 makes high inclusive: low 3 and high 5 give
    // bounded(3), which is 0 to 2, so the result is 3 to 5.
    return low + int(generator.bounded(quint32(high - low) + 1u));
}

void setRandomSource(std::function<int(int, int)> source)
{
    random() = std::move(source);
}

} // namespace platform
