// What every window of the program shares: opening one modal window from another, the busy
// cursor while a window loads, dragging borderless windows, and catching failures at the slot.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

class QDialog;
class QWidget;

// The hourglass for the length of a scope (or until release()): only while a window loads
// its data, never while the learner works in a window.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void release();

private:
    bool on_ = true;
};

// Shows window modally from opener, for a window that replaces its opener (a catalog's
// practice, a paper's window). A modal opener steps aside with QWidget's own hide, so
// that its event loop keeps running (QDialog's hide would end it), and comes back when the
// window closes; showing it again runs its show handling, which refreshes its figures.
// For the desktop the window is a child of the shown window the opener was opened from (a
// null opener: of the active window), and a null opener stays in sight. Returns the window's
// result.
int ExecFrom(QWidget* opener, QDialog& window);

// From now on, input given before a window was shown never acts in it: the clicks and keys that
// reach a window within a double-click interval of its showing (the second click of the
// double-click that opened it, clicks queued while it loaded) and any input while the
// hourglass shows are dropped. False takes the guard away again.
void GuardFreshWindows(bool on = true);

// Whether a window holds the input, or a modal window or message was opened over it. A
// window's timers act only while it holds the input: what falls due under a child window
// waits until that closes. mark() takes the window's own level; call it when it is shown.
class ModalLevel {
public:
    void mark();
    bool covered(const QWidget* window) const;

private:
    int level_ = 0;
};

// Lets a borderless window be moved by dragging its background (or any child that leaves
// the mouse to its parent), by the desktop where it can (desktop::enableDragging).
void EnableDragging(QWidget* window);

// Applies the style sheet again to a window and its children after its "screen" property
// changed (fonts and sizes follow it), and keeps the window on the screen.
void RestyleWindow(QWidget* window);
// Paints the look of a borderless catalog-style window: a light background, the coloured band
// of headerHeight across the top with the title in it (no title when empty), a thin border.
void PaintBandedWindow(QWidget* window, int headerHeight, const QString& title);

// A brief sign over the bottom of a window ("试题已保存") that goes by itself and stops nothing:
// news the learner needs no button for.
void ShowPassingSign(QWidget* window, const QString& text);

// Why an action could not be done, when the learner can do something about it ("磁盘已满。",
// "题库正被其他程序使用。"), from the engine's message; empty otherwise. Said after a message
// whose own words do not tell.
QString FailureCause(const QString& detail);

// What a failure of the question bank means for the learner, in the program's words, from
// the engine's message (which is never shown as it is).
QString FailureText(const QString& detail);
// True when the bank refused a save for a reason the learner can wait out or mend (another
// program holds it, the disk is full): worth saying instead of a general error message.
bool SaveRefused(const QString& detail);
// Reports a failure of a learner's action that no window handled, in the program's words.
void ReportFailure(const QString& detail);

// Wraps a slot body so that no exception leaves the slot: a failure is reported and the
// window stays usable. Use as connect(button, &QPushButton::clicked, this, Guarded([this] {...})).
// Signal arguments the body does not take (a button's checked state) are dropped.
template <typename F> auto Guarded(F f)
{
    return [f = std::move(f)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        } catch (const std::exception& e) {
            ReportFailure(QString::fromUtf8(e.what()));
        } catch (...) {
            ReportFailure(QString());
        }
    };
}
