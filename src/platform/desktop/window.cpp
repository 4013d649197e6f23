#include "window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <QWindow>

namespace desktop {

namespace {
QScreen* screenOf(QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

class DragFilter : public QObject {
public:
    explicit DragFilter(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) break;
            pressed_ = true;
            following_ = false;
            pressedAt_ = m->globalPosition().toPoint();
            offset_ = pressedAt_ - window_->frameGeometry().topLeft();
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (!pressed_ || !(m->buttons() & Qt::LeftButton)) {
                pressed_ = false;
                break;
            }
            const QPoint at = m->globalPosition().toPoint();
            if (!following_) {
                // A click is no drag.
                if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) break;
                QWindow* handle = window_->windowHandle();
                if (handle && handle->startSystemMove()) {
                    pressed_ = false; // the desktop has the pointer until the button is released
                    break;
                }
                following_ = true;
            }
            window_->move(at - offset_);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (pressed_ && following_) keepOnScreen(window_);
            pressed_ = following_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* window_;
    QPoint pressedAt_;
    QPoint offset_;
    bool pressed_ = false;
    bool following_ = false;
};
} // namespace

QSize screenSize()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

double logicalDpiX()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

void centreOnScreen(QWidget* window)
{
    QScreen* s = screenOf(window);
    if (!s) return;
    const QRect area = s->availableGeometry();
    QRect r = window->frameGeometry();
    r.moveCenter(area.center());
    window->move(r.topLeft());
    keepOnScreen(window);
}

void keepOnScreen(QWidget* window)
{
    QScreen* s = screenOf(window);
    if (!s) return;
    const QRect area = s->availableGeometry();
    QRect r = window->frameGeometry();
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    window->move(r.topLeft());
}

void enableDragging(QWidget* window, const QList<QWidget*>& handles)
{
    auto* filter = new DragFilter(window);
    if (handles.isEmpty()) window->installEventFilter(filter);
    for (QWidget* h : handles)
        h->installEventFilter(filter);
}

void minimiseAll()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->showMinimized();
}

namespace {
bool g_restoring = false;

// Watches the program's windows: one leaving the minimised state brings the others with it.
class TogetherFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::WindowStateChange || g_restoring) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow()) return false;
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        if ((change->oldState() & Qt::WindowMinimized) && !(w->windowState() & Qt::WindowMinimized))
            QMetaObject::invokeMethod(qApp, &restoreAll, Qt::QueuedConnection);
        return false;
    }
};
} // namespace

void restoreAll()
{
    if (g_restoring) return;
    g_restoring = true;
    bool any = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !(w->windowState() & Qt::WindowMinimized)) continue;
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        any = true;
    }
    g_restoring = false;
    if (!any) return;
    // The window that holds the input comes out on top of its openers.
    if (QWidget* top = QApplication::activeModalWidget()) {
        top->raise();
        top->activateWindow();
    }
}

void restoreTogether()
{
    static TogetherFilter* filter = nullptr;
    if (filter) return;
    filter = new TogetherFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace desktop
