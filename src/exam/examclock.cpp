/*
 * Elapsed exam time is the frozen milliseconds plus, while counting, the steady time since the
 * last switch-on; text() formats the whole seconds.
 */
#include "examclock.h"

#include "platform/system/clock.h"
#include "shell/common.h"

void ExamClock::reset()
{
    frozen_ = 0;
    started_ = platform::steadyMs();
}

void ExamClock::setCounting(bool on)
{
    if (on == counting_) return;
    if (on)
        started_ = platform::steadyMs();
    else
        frozen_ += platform::steadyMs() - started_;
    counting_ = on;
}

qint64 ExamClock::elapsedMs() const
{
    return counting_ ? frozen_ + platform::steadyMs() - started_ : frozen_;
}

QString ExamClock::text() const
{
    return ClockText(elapsedMs() / 1000);
}
