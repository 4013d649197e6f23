// The study calendar: the last twelve months as a heat map of answers given per day, and a
// line of the daily average score below it, drawn from the study log.
#pragma once

#include <QDate>
#include <QHash>
#include <QWidget>

#include <optional>

namespace db {
class Connection;
}

// One day of the study log.
struct StudyDay {
    QDate day;
    int answers = 0;   // A2
    int wrong = 0;     // A3
    int questions = 0; // B1
    QString time;      // D1
    QString score;     // A4
};

// The log's days from first to today (inclusive) that have a row.
QVector<StudyDay> LoadStudyDays(db::Connection& cn, const QDate& first, const QDate& today);

class StudyCalendar : public QWidget {
    Q_OBJECT
public:
    explicit StudyCalendar(QWidget* parent = nullptr);

    // The days to show; the calendar ends at today and starts 52 weeks before (on a Monday).
    void setDays(const QVector<StudyDay>& days, const QDate& today);
    QDate firstDay() const { return first_; }
    QDate lastDay() const { return today_; }
    // The day under a point of the widget, or an invalid date.
    QDate dayAt(const QPoint& p) const;
    // The text shown when the pointer rests on a day.
    QString dayText(const QDate& day) const;
    // The shade (0 none .. 4 most) of a number of answers against the busiest day.
    static int shadeOf(int answers, int busiest);
    // The average score of a day with answers, 0 to 100: the one written in the log, or, while
    // none is written yet, the share of right answers of the day's counts. None without answers.
    static std::optional<double> scoreOf(const StudyDay& day);
    // The same as shown to the learner, with two decimals ("0" without answers).
    static QString scoreText(const StudyDay& day);
    // Where the line of the daily average score is drawn: 0 at the bottom, 100 at the top, the
    // first day on the left and today on the right.
    QRect scoreArea() const { return geometry().scoreArea; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Geometry {
        int left, top, cell, gap, weeks;
        QRect scoreArea;
    };
    Geometry geometry() const;
    // The font of the weekday, month, key and axis labels: readable whatever the size of the
    // cells, which are small in the compact arrangement.
    QFont labelFont() const;
    QHash<QDate, StudyDay> days_;
    QDate first_;
    QDate today_;
    int busiest_ = 0;
};
