// Screen facts and window placement.
#pragma once

#include <QList>
#include <QSize>

class QWidget;

namespace desktop {

// Size of the primary screen in pixels, and its logical dots per inch horizontally.
QSize screenSize();
double logicalDpiX();
// Centres a window on the screen it is on (the primary one before it is shown).
void centreOnScreen(QWidget* window);
// Moves a window so that it lies on the screen's available area.
void keepOnScreen(QWidget* window);
// Lets a frameless window be moved by dragging with the left button on one of handles (the
// window itself when none are given: its background and the children that leave the mouse to
// it). The desktop moves the window (QWindow::startSystemMove; on Wayland a window cannot place
// itself); where it cannot (X11 without a window manager), the window follows the pointer and
// is kept on the screen when dropped. The events still reach the handles.
void enableDragging(QWidget* window, const QList<QWidget*>& handles = {});
// Minimises every top-level window of the program (the "show desktop" key).
void minimiseAll();
// Brings back every minimised window of the program, the active modal one on top: the program
// is minimised and restored as one.
void restoreAll();
// From now on, restoring one window of the program (from the task bar, the window list)
// restores them all.
void restoreTogether();

} // namespace desktop
