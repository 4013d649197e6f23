// The program's own message dialog: a title strip, an icon, a message and up to three buttons.
#pragma once

#include <QDialog>

#include <memory>

class QPushButton;

namespace Ui {
class TFrmDlg;
}

class TFrmDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDlg(QWidget* parent = nullptr);
    ~TFrmDlg() override;

    // Layout 0..3 picks the buttons, page 0..2 the icon, variant "Exam" the hand-in captions.
    // Returns 1, 2 or 3 for the button pressed; Escape and the desktop's close give safeAnswer().
    int ShowDlg(const QString& title, const QString& text, int layout, int page, const QString& variant);

    int designWidth() const { return designWidth_; }
    // The button that has the focus and answers Enter when the dialog opens.
    QPushButton* defaultButton() const { return first_; }
    // The answer that loses nothing: 取消 where it is shown (a question), else the first button
    // (a notice's only one); never 作废.
    int safeAnswer() const;
    std::unique_ptr<Ui::TFrmDlg> ui;

protected:
    void reject() override; // Escape and the desktop's close
    void showEvent(QShowEvent* e) override;

private:
    QPushButton* firstButton() const;
    int designWidth_;
    QPushButton* first_ = nullptr;
};

extern TFrmDlg* FrmDlg;
