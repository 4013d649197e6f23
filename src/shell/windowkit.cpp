#include "windowkit.h"

#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    release();
}

void BusyCursor::release()
{
    if (!on_) return;
    on_ = false;
    QApplication::restoreOverrideCursor();
}

int ExecFrom(QWidget* opener, QDialog& window)
{
    QPointer<QWidget> back = opener;
    const bool wasVisible = opener && opener->isVisible();
    if (wasVisible) opener->QWidget::setVisible(false);
    struct Return {
        QPointer<QWidget>& w;
        bool show;
        ~Return()
        {
            if (show && w) w->setVisible(true);
        }
    } comeBack{back, wasVisible};
    return desktop::execModal(window);
}

void ModalLevel::mark()
{
    level_ = desktop::modalDepth();
}

bool ModalLevel::covered(const QWidget* window) const
{
    if (desktop::modalDepth() > level_) return true;
    const QWidget* top = QApplication::activeModalWidget();
    return top && top != window;
}

namespace {

class DragFilter : public QObject {
public:
    explicit DragFilter(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                offset_ = m->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (dragging_ && (m->buttons() & Qt::LeftButton))
                window_->move(m->globalPosition().toPoint() - offset_);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                dragging_ = false;
                desktop::keepOnScreen(window_);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* window_;
    QPoint offset_;
    bool dragging_ = false;
};

} // namespace

void EnableDragging(QWidget* window)
{
    window->installEventFilter(new DragFilter(window));
}

void ReportFailure(const QString& detail)
{
    QString text = QStringLiteral("操作未能完成。");
    if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
    desktop::messageBox(QApplication::activeWindow(), QMessageBox::Critical, QStringLiteral("错误"), text);
}
