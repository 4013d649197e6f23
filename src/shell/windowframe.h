// The program's own frame for a secondary window: no system title bar, a title strip with the
// window's title and a small close button, a thin border, dragging, and a place on the screen.
#pragma once

class QDialog;
class QFrame;

// Gives window the program's frame. Call once in the constructor, after setupUi: it makes the
// window frameless and puts the title strip (objectName "TitleStrip", with the caption label
// "TitleCaption" and the close button "TitleClose") above the window's own layout, whose top
// margin grows by the strip's height. The caption follows the window title. The close button
// closes the window as its system close box did (close(), so reject() and done() run); Escape
// and every other key are left to the window. The window can be dragged by the strip or its
// background and is kept on the screen when shown, resized or dropped.
void ApplyWindowFrame(QDialog* window);

// The title strip of a framed window, or null.
QFrame* WindowTitleStrip(const QDialog* window);
