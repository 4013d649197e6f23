// Screen facts and window placement.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QPixmap;
class QString;
class QWidget;

namespace desktop {

// The primary screen's logical dots per inch horizontally.
double logicalDpiX();
// The part of the screen that windows may cover: the available geometry of the window's screen
// (the primary one for none), panels and docks excluded, in logical pixels after scaling.
QRect availableArea(const QWidget* window = nullptr);
// Stands in for the available area of every screen while not empty (the tests' screens have
// no panels); an empty rectangle gives the screens their own back.
void setAvailableArea(const QRect& area);
// The size a window designed at designed takes: no wider and no higher than the available area
// less the window's frame, so that it can always lie whole on the screen.
QSize fittedSize(const QSize& designed, const QWidget* window = nullptr);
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

// Loads a picture file; on a screen that scales by more than one, its double-resolution
// companion ("name@2x.ext" beside it) when there is one, which then draws at the same logical
// size, sharp. ratio 0 means the program's own device pixel ratio.
bool loadPicture(QPixmap& into, const QString& path, double ratio = 0);

} // namespace desktop
