// The study log: one row per day (answers, wrong answers, questions, time, score) with the
// overall totals, and the study calendar of the last twelve months.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmRz;
}
namespace widgets {
class RecordsetModel;
}

class TFrmRz : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRz(QWidget* parent = nullptr);
    ~TFrmRz() override;

    std::unique_ptr<Ui::TFrmRz> ui;
    widgets::RecordsetModel* GridModel = nullptr;

    // Totals over all days and the overall score.
    void ShowTotals();
    // Shows the calendar (filled from the log the first time) or the list again.
    void ToggleCalendar();
    void SpeedButton1Click();

    // "0" without answers, else the share of right answers with two decimals.
    static QString OverallScore(qint64 answers, qint64 wrong);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void ArrangeForScreen();
    bool calendarLoaded_ = false;
};

extern TFrmRz* FrmRz;
