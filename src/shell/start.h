// The main window: borderless, white and maximised, it plays the menu movie and runs its commands.
#pragma once

#include <QApplication>
#include <QWidget>

#include "windowkit.h"

#include <memory>
#include <optional>

class QDialog;

namespace Ui {
class TFrmStart;
}

class TFrmStart : public QWidget {
    Q_OBJECT
public:
    explicit TFrmStart(QWidget* parent = nullptr);
    ~TFrmStart() override;

    std::unique_ptr<Ui::TFrmStart> ui;

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    // Loads TypeIds and TypeIntervals from the type table of PaperKind.
    void LoadTypeTimes();
    // A command word sent by the menu movie.
    void ShockwaveFlash1FSCommand(const QString& command, const QString& args);
    // Starts (true) or stops (false) the background tune (the player lives in the music unit).
    void PlayMusic(const QString& path, bool play);
    // Generates a mock paper of kind 1..5 and runs the exam.
    void mnks(int kind);
    // The study-plan check of "quit"; closes the main window when the learner agrees.
    void QuitCheck();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The plan check itself; failures propagate.
    void PlanCheck();
    // Closes the main window for good, which ends the program.
    void CloseProgram();
    bool shown_ = false;
    bool closing_ = false;
};

extern TFrmStart* FrmStart;

// Shows a menu window modally over the start page (through the seam tests answer).
int ExecMenuWindow(QDialog& window);

// Opens a menu window modally: creates it, keeps it in its global reference while it is
// open, frees it and clears the reference afterwards, also when showing it fails. With busy
// set, the hourglass shows while the window is created and prepared, not while it is in use.
template <typename T, typename Prepare> int OpenMenuWindow(T*& reference, bool busy, Prepare&& prepare)
{
    struct Free {
        T*& ref;
        ~Free()
        {
            delete ref;
            ref = nullptr;
        }
    } free{reference};
    std::optional<BusyCursor> wait;
    if (busy) wait.emplace();
    reference = new T;
    prepare(*reference);
    wait.reset();
    return ExecMenuWindow(*reference);
}

// True when the screen reports 96 logical pixels per inch.
bool IsSmallFonts();
