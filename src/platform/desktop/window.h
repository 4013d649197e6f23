// Screen facts and window placement.
#pragma once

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
// Minimises every top-level window of the program (the "show desktop" key).
void minimiseAll();

// Loads a picture file; on a screen that scales by more than one, its double-resolution
// companion ("name@2x.ext" beside it) when there is one, which then draws at the same logical
// size, sharp. ratio 0 means the program's own device pixel ratio.
bool loadPicture(QPixmap& into, const QString& path, double ratio = 0);

} // namespace desktop
