// Drives the program's real modal loops. Each step waits until a window of its kind is the
// active modal window and then acts on it from the event loop, so that every window's own
// exec() keeps running as it does for a learner. Use it with no dialog answers installed
// (no ScriptedDialogs alive): message boxes and dialogs then run their real loops.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

class ModalScript : public QObject {
public:
    // After timeoutMs without progress the script gives up: it closes every modal window so
    // that the test goes on and fails on finished().
    explicit ModalScript(int timeoutMs = 15000);
    ~ModalScript() override;

    // The next step acts on the active modal window when it is a W.
    template <typename W> ModalScript& on(std::function<void(W&)> act)
    {
        return step([](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                    [act](QWidget* w) { act(*qobject_cast<W*>(w)); });
    }
    // The next step answers a system message box with a button; its text is logged.
    ModalScript& answerMessage(QMessageBox::StandardButton button);

    bool finished() const { return steps_.empty() && !timedOut_; }
    int pending() const { return int(steps_.size()); }
    // One line per step run (the class of the window) and per message answered (its text).
    QStringList log;

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    ModalScript& step(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act);
    void poll();

    std::deque<Step> steps_;
    QList<QWidget*> acting_;
    QTimer poll_;
    QElapsedTimer idle_;
    int timeoutMs_;
    bool timedOut_ = false;
};
