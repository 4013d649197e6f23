#include "window.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace desktop {

namespace {
QScreen* screenOf(QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}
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
