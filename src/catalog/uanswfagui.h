// The question-to-law view ("相关考点"): the law articles a question is linked to, each with
// its text and the name of its key point.
#pragma once

#include "platform/db/table.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmAnswFagui;
}

class TfrmAnswFagui : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAnswFagui(QWidget* parent = nullptr);
    ~TfrmAnswFagui() override;

    std::unique_ptr<Ui::TfrmAnswFagui> ui;

    // Collects the article codes (K3..K12, empty ones skipped) of the question; true when it
    // has at least one. A question not in the bank gives false.
    bool LoadQuestionLaws(const QString& questionId);

    // The articles (ADOQuery1, shown through DataSource1), the key point (ADOQuery2) and the
    // question's codes (ADOQuery3).
    db::Recordset ADOQuery1;
    db::DataSource DataSource1{&ADOQuery1};
    db::Recordset ADOQuery2;
    db::Recordset ADOQuery3;

    void FormShow();
    void ListBox1Click();
    // The window the view explains: the view is shown centred over it.
    void placeOver(QWidget* opener) { over_ = opener; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ArrangeForScreen();
    void showKeyPoint(const QString& keyPointId);
    QPointer<QWidget> over_;
};

extern TfrmAnswFagui* frmAnswFagui;

// Opens the view for a question from the window on screen (practice or exam review): the
// view sits over that window, which stays in sight, and the window's timers wait meanwhile. Nothing opens for
// a question without articles.
void ShowQuestionLaws(QWidget* opener, const QString& questionId);
