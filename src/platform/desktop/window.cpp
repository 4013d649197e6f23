/*
 * Places and sizes the program's windows within the screen's available area, lets frameless
 * windows be dragged, and minimises and restores the top-level windows as one group. availableArea
 * feeds fittedSize, which keepOnScreen uses to shrink a window before clamping its frame into the
 * area; centreOnScreen and a hand-made drag both end in keepOnScreen. g_area, while non-empty,
 * overrides every screen's geometry, and g_restoring keeps the restore filter from re-entering
 * restoreAll while it changes window states.
 */
#include "window.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace desktop {

namespace {

QRect g_area; // the tests' stand-in for the available area

// Falls back to the primary screen when there is no widget or it has no screen; null only when
// neither exists.
QScreen* screenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

// One filter serves the window and all its handles and is parented to the window, so it dies with
// it. A press records the pointer and its offset from the frame's corner; a move past the drag
// distance first asks the desktop for a system move, and only when that is refused moves the
// window by hand.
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
            // A move without the left button held ends the gesture, as when the release went
            // elsewhere.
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
            // The offset from the press keeps the grabbed point under the pointer: pressed at
            // (110,60) with the frame at (100,50), a move to (200,90) puts the frame at (190,80).
            window_->move(at - offset_);
            break;
        }
        case QEvent::MouseButtonRelease:
            // Only a hand-made drag is clamped; a system move has already cleared pressed_.
            if (pressed_ && following_) keepOnScreen(window_);
            pressed_ = following_ = false;
            break;
        default:
            break;
        }
        // Never consumes the event, so the handles still get their presses and moves.
        return false;
    }

private:
    QWidget* window_;
    QPoint pressedAt_;
    QPoint offset_;
    bool pressed_ = false;
    bool following_ = false;
};

// Room the window's frame takes around its contents (none for the program's borderless windows).
QSize frameExtent(const QWidget* window)
{
    // Clamped at zero so a negative difference can never enlarge the room.
    if (!window || !window->isWindow()) return QSize(0, 0);
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QSize(std::max(0, frame.width() - inner.width()), std::max(0, frame.height() - inner.height()));
}

} // namespace

double logicalDpiX()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

QRect availableArea(const QWidget* window)
{
    // A non-empty override wins for every window; the fixed 1024x768 area is used only when there
    // is no screen at all.
    if (!g_area.isEmpty()) return g_area;
    QScreen* s = screenOf(window);
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void setAvailableArea(const QRect& area)
{
    g_area = area;
}

QSize fittedSize(const QSize& designed, const QWidget* window)
{
    // Example: area 1280x800, frame 10x30, designed 1400x700 gives room 1270x770 and a size of
    // 1270x700. The room is kept at least 1x1 so a frame larger than the area never yields an
    // empty size.
    const QSize room = availableArea(window).size() - frameExtent(window);
    return designed.boundedTo(room.expandedTo(QSize(1, 1)));
}

void centreOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    QRect r = window->frameGeometry();
    // The frame, not the contents, is centred; the clamp then covers windows larger than the area.
    r.moveCenter(area.center());
    window->move(r.topLeft());
    keepOnScreen(window);
}

void keepOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    // A window larger than the room shrinks to it first (the screen may have changed since
    // its size was chosen).
    const QSize fitted = fittedSize(window->size(), window);
    if (fitted != window->size()) {
        // A fixed-size window needs a new fixed size, since resize cannot leave its limits;
        // otherwise the minimum is lowered first so resize can reach the fitted size.
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(fitted);
        } else {
            window->setMinimumSize(window->minimumSize().boundedTo(fitted));
            window->resize(fitted);
        }
    }
    QRect r = window->frameGeometry();
    // Right and bottom are clamped before left and top, so a frame still larger than the area ends
    // with its top-left corner visible.
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    window->move(r.topLeft());
}

void enableDragging(QWidget* window, const QList<QWidget*>& handles)
{
    auto* filter = new DragFilter(window);
    // Each call makes a new filter; with no handles the window itself receives the presses.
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
        // Queued, so this window finishes its own state change before the others are touched.
        if ((change->oldState() & Qt::WindowMinimized) && !(w->windowState() & Qt::WindowMinimized))
            QMetaObject::invokeMethod(qApp, &restoreAll, Qt::QueuedConnection);
        return false;
    }
};
} // namespace

void restoreAll()
{
    // The flag, set while states change, stops the filter from queueing more restores for the
    // windows this loop brings back.
    if (g_restoring) return;
    g_restoring = true;
    bool any = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Hidden windows stay hidden; removing only the minimised bit keeps other state such as
        // maximised.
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
    // Installed once, on the application object, so it sees every window's state changes; later
    // calls do nothing.
    static TogetherFilter* filter = nullptr;
    if (filter) return;
    filter = new TogetherFilter(qApp);
    qApp->installEventFilter(filter);
}

bool loadPicture(QPixmap& into, const QString& path, double ratio)
{
    // A ratio of zero or below takes the application's ratio, or 1 when there is no application.
    if (ratio <= 0) ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (ratio > 1.0) {
        const QFileInfo file(path);
        const QString sharp =
            file.path() + u'/' + file.completeBaseName() + QStringLiteral("@2x.") + file.suffix();
        if (QFileInfo::exists(sharp) && into.load(sharp)) {
            // Ratio 2 makes the doubled pixmap draw at the plain picture's logical size; a
            // companion that fails to load falls back to the plain file.
            into.setDevicePixelRatio(2.0);
            return true;
        }
    }
    return into.load(path);
}

} // namespace desktop
