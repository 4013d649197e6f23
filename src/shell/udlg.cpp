/*
 * One frameless, draggable message dialog is reused for every question and notice. ShowDlg sets
 * the title, the text, which of the three buttons show, the icon page and the captions, then runs
 * the dialog modally and returns the number of the button pressed. Escape and the desktop's close
 * go through reject to safeAnswer. designWidth_ keeps the width from the form, so each call starts
 * from it before adjustSize grows the dialog for a long message.
 */
#include "udlg.h"

#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "ui_udlg.h"
#include "windowkit.h"

#include <QPushButton>

#include <utility>

TFrmDlg* FrmDlg = nullptr;

TFrmDlg::TFrmDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmDlg>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    EnableDragging(this);
    designWidth_ = width();
    // Enter answers with the first button only: no button becomes the default by having the focus.
    for (QPushButton* b : {ui->fcShapeBtn1, ui->fcShapeBtn2, ui->fcShapeBtn3})
        b->setAutoDefault(false);
    // The answer depends on the button, not its caption: in the Exam variant, button 2 reads 作废
    // and button 3 reads 取消.
    connect(ui->fcShapeBtn1, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui->fcShapeBtn2, &QPushButton::clicked, this, [this] { done(2); });
    connect(ui->fcShapeBtn3, &QPushButton::clicked, this, [this] { done(3); });
}

TFrmDlg::~TFrmDlg()
{
    if (FrmDlg == this) FrmDlg = nullptr;
}

int TFrmDlg::ShowDlg(const QString& title, const QString& text, int layout, int page, const QString& variant)
{
    // Going back to the designed width stops a wide earlier message from widening this one.
    resize(designWidth_, height());
    setMinimumWidth(0);
    setWindowTitle(title);
    ui->Label1->setText(title);
    ui->fcLabel1->setText(text);
    // Layout 0 shows buttons 1 and 2; layout 1 shows only button 3; layout 2 shows all three;
    // layout 3 shows only button 1, 200 px wide.
    switch (layout) {
    case 0:
        ui->fcShapeBtn1->setVisible(true);
        ui->fcShapeBtn2->setVisible(true);
        ui->fcShapeBtn3->setVisible(false);
        break;
    case 1:
        ui->fcShapeBtn1->setVisible(false);
        ui->fcShapeBtn2->setVisible(false);
        ui->fcShapeBtn3->setVisible(true);
        break;
    case 2:
        ui->fcShapeBtn1->setVisible(true);
        ui->fcShapeBtn2->setVisible(true);
        ui->fcShapeBtn3->setVisible(true);
        break;
    case 3:
        ui->fcShapeBtn1->setVisible(true);
        ui->fcShapeBtn2->setVisible(false);
        ui->fcShapeBtn3->setVisible(false);
        resize(200, height());
        break;
    default:
        break; // keeps the buttons of the previous call
    }
    // A page outside the notebook's range keeps the icon from the previous call.
    if (page >= 0 && page < ui->epNoteBook1->count()) ui->epNoteBook1->setCurrentIndex(page);
    const bool exam = variant == QLatin1String("Exam");
    ui->fcShapeBtn1->setText(QStringLiteral("确定"));
    ui->fcShapeBtn2->setText(exam ? QStringLiteral("作废") : QStringLiteral("取消"));
    // Captions are 确定/取消/确定 normally and 确定/作废/取消 for Exam, so layout 1's single button reads 确定.
    ui->fcShapeBtn3->setText(exam ? QStringLiteral("取消") : QStringLiteral("确定"));
    // Every question opens on its first button, which Enter presses; whatever an earlier
    // dialog left focused does not count.
    first_ = firstButton();
    for (QPushButton* b : {ui->fcShapeBtn1, ui->fcShapeBtn2, ui->fcShapeBtn3})
        b->setDefault(b == first_);
    // A long message grows the dialog downwards rather than being cut off.
    adjustSize();
    resize(layout == 3 ? 200 : std::max(designWidth_, width()), height());
    desktop::centreOnScreen(this);
    // The result is 0 until a button or reject sets it.
    setResult(0);
    return desktop::execModal(*this);
}

// Layout 0 normally gives 2 (取消), layout 2 with Exam gives 3, and layout 3 gives 1. isHidden reads
// the explicit setVisible(false) whether or not the dialog is on screen.
int TFrmDlg::safeAnswer() const
{
    const std::pair<QPushButton*, int> buttons[] = {
        {ui->fcShapeBtn1, 1}, {ui->fcShapeBtn2, 2}, {ui->fcShapeBtn3, 3}};
    for (const auto& [button, answer] : buttons)
        if (!button->isHidden() && button->text() == QStringLiteral("取消")) return answer;
    for (const auto& [button, answer] : buttons)
        if (button == firstButton()) return answer;
    return 0;
}

void TFrmDlg::reject()
{
    done(safeAnswer());
}

QPushButton* TFrmDlg::firstButton() const
{
    for (QPushButton* b : {ui->fcShapeBtn1, ui->fcShapeBtn2, ui->fcShapeBtn3})
        if (!b->isHidden()) return b;
    return nullptr;
}

void TFrmDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The focus is given here, once the dialog is on screen, rather than in ShowDlg.
    if (first_) first_->setFocus(Qt::OtherFocusReason);
}
