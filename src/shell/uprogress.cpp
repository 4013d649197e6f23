/*
 * A frameless, always-on-top tool window that shows a one-line progress notice without taking the
 * focus. ShowNotice sets the text; on the first show it attaches the window to its opener and
 * centres it. It then repaints and handles pending non-input events, so the text appears while a
 * long task keeps the event loop busy. SetNotice does the same.
 */
#include "uprogress.h"

#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "ui_uprogress.h"

#include <QApplication>

TFrmProgress* FrmProgress = nullptr;

TFrmProgress::TFrmProgress(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmProgress>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TFrmProgress::~TFrmProgress()
{
    if (FrmProgress == this) FrmProgress = nullptr;
}

QString TFrmProgress::notice() const
{
    return ui->Label1->text();
}

void TFrmProgress::ShowNotice(const QString& message)
{
    ui->Label1->setText(message);
    if (!isVisible()) {
        // Kept above the window it reports on, by the desktop too.
        desktop::attachToOpener(this);
        desktop::centreOnScreen(this);
        show();
    }
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmProgress::SetNotice(const QString& message)
{
    ShowNotice(message);
}
