#include "window.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace desktop {

namespace {

QRect g_area; // the tests' stand-in for the available area

QScreen* screenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

// Room the window's frame takes around its contents (none for the program's borderless windows).
QSize frameExtent(const QWidget* window)
{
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
    const QSize room = availableArea(window).size() - frameExtent(window);
    return designed.boundedTo(room.expandedTo(QSize(1, 1)));
}

void centreOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    QRect r = window->frameGeometry();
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
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(fitted);
        } else {
            window->setMinimumSize(window->minimumSize().boundedTo(fitted));
            window->resize(fitted);
        }
    }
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

bool loadPicture(QPixmap& into, const QString& path, double ratio)
{
    if (ratio <= 0) ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (ratio > 1.0) {
        const QFileInfo file(path);
        const QString sharp =
            file.path() + u'/' + file.completeBaseName() + QStringLiteral("@2x.") + file.suffix();
        if (QFileInfo::exists(sharp) && into.load(sharp)) {
            into.setDevicePixelRatio(2.0);
            return true;
        }
    }
    return into.load(path);
}

} // namespace desktop
