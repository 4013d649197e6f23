// Test doubles: a fixed clock, scripted random draws, answers for dialogs given in advance, and
// the room a screen leaves for windows.
#pragma once

#include "platform/desktop/modal.h"

#include <QDateTime>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDialog;

// Fixes the program's clock while alive; advance() moves both the time and the steady clock.
class FakeClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 11), QTime(9, 0)));
    ~FakeClock();
    void set(const QDateTime& t) { now_ = t; }
    void advance(qint64 ms);
    QDateTime now() const { return now_; }

private:
    QDateTime now_;
    qint64 steady_ = 0;
};

// Random draws from a fixed seed (reproducible) or a scripted list of values.
class ScriptedRandom {
public:
    explicit ScriptedRandom(quint32 seed = 1);
    explicit ScriptedRandom(std::vector<int> values); // each draw takes the next value, clamped
    ~ScriptedRandom();
};

// Answers message boxes and modal dialogs in order, and records what was shown.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    // The next message box returns this button.
    void answerMessage(QMessageBox::StandardButton button) { messageAnswers_.push_back(button); }
    // The next modal dialog is handled by this function (it may click buttons) and returns its result.
    void answerDialog(std::function<int(QDialog&)> handler) { dialogAnswers_.push_back(std::move(handler)); }
    // The next file dialog returns this path, with this type selected (none: the first).
    void answerFile(const QString& path, const QString& filter = {})
    {
        fileAnswers_.push_back({path, filter});
    }
    // Every file dialog asked for, in order, as it would have opened; and their filters.
    const std::vector<desktop::FileRequest>& fileRequests() const { return fileRequests_; }
    QStringList fileFilters() const;

    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    const std::vector<Shown>& messages() const { return messages_; }
    QStringList dialogTitles() const { return dialogTitles_; }
    // Unanswered requests: messages answer Ok, dialogs reject, files cancel; counted here.
    int unanswered() const { return unanswered_; }

private:
    std::deque<QMessageBox::StandardButton> messageAnswers_;
    std::deque<std::function<int(QDialog&)>> dialogAnswers_;
    std::deque<desktop::FileChoice> fileAnswers_;
    std::vector<Shown> messages_;
    QStringList dialogTitles_;
    std::vector<desktop::FileRequest> fileRequests_;
    int unanswered_ = 0;
};

// Stands in for the machine's printers while alive: none at all, or one printer that writes
// what is printed to a PDF file. asked() counts the times a printer was asked for.
class ScriptedPrinter {
public:
    ScriptedPrinter(); // no printer installed
    explicit ScriptedPrinter(const QString& pdfPath);
    ~ScriptedPrinter();
    int asked() const { return asked_; }

private:
    int asked_ = 0;
};

// The available area of the screen (what its panels leave for windows) while alive; the
// offscreen screen of the tests is 800 x 600 without panels.
class FakeScreenArea {
public:
    explicit FakeScreenArea(const QRect& area);
    ~FakeScreenArea();
    FakeScreenArea(const FakeScreenArea&) = delete;
    FakeScreenArea& operator=(const FakeScreenArea&) = delete;
};

// A home folder of the test's own while alive (HOME, and XDG_CONFIG_HOME below it without a
// list of the learner's folders), so the documents folder is home/Documents, made when asked.
class FakeHome {
public:
    explicit FakeHome(bool withDocuments = true);
    ~FakeHome();
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;
    QString path() const;
    QString documents() const { return path() + QStringLiteral("/Documents"); }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
