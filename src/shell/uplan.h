// The study plan: the daily plan (answers or minutes) and the examination date with the
// countdown of the days left.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TFrmplan;
}
class QButtonGroup;
class QLineEdit;

class TFrmplan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmplan(QWidget* parent = nullptr);
    ~TFrmplan() override;

    std::unique_ptr<Ui::TFrmplan> ui;
    // The plan's number fields, drawn inside the blanks of the two plan items.
    QLineEdit* suiNumberEdit1 = nullptr;
    QLineEdit* suiNumberEdit2 = nullptr;

    void FormShow();
    void SpeedButton1Click();
    // The radio item chosen: its number field is the one that can be edited.
    void SeSkinRadioGroup1Click(int item);
    // Days from today to the date (whole days, negative after it); empty for no valid date.
    static std::optional<qint64> DaysToExam(const QString& date);
    // The countdown labels for the date in DateEdit1; false (and no countdown) when it is no
    // valid date.
    bool ShowCountdown();
    int planItem() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    void placeNumberFields();
    void pickDate();
    QButtonGroup* items_ = nullptr;
};

extern TFrmplan* Frmplan;
