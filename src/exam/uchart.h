// Score chart: per-subject charts of how the questions are spread, how often they were answered
// and answered wrongly, and how much of each subject has been worked through; printed or saved.
#pragma once

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace Ui {
class Tfrmchart;
}
class ChartPage;
class QBarSet;
class QButtonGroup;
class QPieSeries;
class QStackedBarSeries;

class Tfrmchart : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmchart(QWidget* parent = nullptr);
    ~Tfrmchart() override;

    std::unique_ptr<Ui::Tfrmchart> ui;

    // Page 0 frequency (DBChart1), 1 distribution (DBChart2), 2 progress (DBChart3).
    ChartPage* Page(int index) const { return pages_.at(index); }
    ChartPage* CurrentPage() const;

    // "已做题次" and "做错题次" of the frequency chart, the distribution pie, and the progress
    // bars (one bar set per subject, so that each bar has its subject's colour).
    QBarSet* Series1 = nullptr;
    QBarSet* Series4 = nullptr;
    QPieSeries* Series2 = nullptr;
    QStackedBarSeries* Series3 = nullptr;

    // Fills the charts from the subject rows, once per opening of the window.
    void FormShow();
    // Chart type: resets the style controls for the chart being left, then shows the chosen one.
    void RadioGroup1Click();
    void RadioGroup2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    // Prints the chart showing.
    void epFocusButton1Click();
    // Saves the chart showing as a bitmap.
    void epFocusButton3Click();
    // The settings window, in music mode.
    void epEfTrBtn1Click();
    // Sizes the window and its fonts for ScreenMode ("800" compact, otherwise large).
    void ArrangeControls();

    // Colour of the i-th subject (from 0): 255 + 80000 x i read as 0x00BBGGRR.
    static QColor SubjectColor(int i);
    // Share of a subject's questions worked through, in whole percent (truncated); none for a
    // subject without questions.
    static std::optional<int> ProgressOf(qint64 worked, qint64 questions);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    struct Subject {
        QString name;
        qint64 questions, worked, answers, wrong;
    };
    void BuildCharts();
    void FillCharts(const QList<Subject>& subjects);
    // Names under the bars, wrapped to the room each bar has.
    void RelabelAxes();
    void ShowTotal();

    std::array<ChartPage*, 3> pages_{};
    QPieSeries* rim_ = nullptr;
    QButtonGroup* typeGroup_ = nullptr;
    QButtonGroup* legendGroup_ = nullptr;
    QStringList frequencyNames_;
    QStringList progressNames_;
    bool filled_ = false;
};

extern Tfrmchart* frmchart;
