// The exam's clock: elapsed time that can pause.
#pragma once

#include <QString>

// Wall-clock time with pause: switching counting off freezes the elapsed time, switching it
// on continues from the frozen value. Reads platform::steadyMs, so tests can drive it.
class ExamClock {
public:
    void reset();
    void setCounting(bool on);
    bool counting() const { return counting_; }
    qint64 elapsedMs() const;
    // Hours without a leading zero, two-digit minutes and seconds: "0:00:00".
    QString text() const;

private:
    bool counting_ = false;
    qint64 frozen_ = 0;  // elapsed time up to the last switch-off
    qint64 started_ = 0; // steady time of the last switch-on
};
