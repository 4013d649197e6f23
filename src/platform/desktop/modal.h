// Modal dialogs, message boxes and file dialogs, through seams that tests can answer.
#pragma once

#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace desktop {

// How many modal windows, messages and file dialogs of this seam are open now (answered ones
// included while their handler runs). A window compares it with its own level to know
// whether something was opened over it.
int modalDepth();

// The window that a window or message opened now belongs to: opener's window when given, else
// the program's active modal window, else its active window. A hidden window (one that stepped
// aside for the window it opened) gives way to the window it was opened from, up to a shown
// one; failing all, the program's main window (a shown top-level window that is no dialog).
// Never window itself nor a window opened from it; null when nothing is shown.
QWidget* openerOf(const QWidget* window, QWidget* opener = nullptr);
// Makes window (a top-level window about to be shown) a child window of openerOf(window, opener)
// for the desktop, its transient parent: the desktop keeps it above that window, also when the
// opener is clicked, and on Wayland nothing else does. Its window flags are kept.
void attachToOpener(QWidget* window, QWidget* opener = nullptr);

// Shows a dialog modally, as a child window of its opener (the given one, else the dialog's
// parent, else as openerOf finds it), and returns its result; a test handler may answer instead.
// Once it closes, a program minimised meanwhile comes back whole.
int execModal(QDialog& dialog, QWidget* opener = nullptr);
using ModalHandler = std::function<int(QDialog& dialog)>;
void setModalHandler(ModalHandler handler);

struct MessageRequest {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // The button Enter presses, and the one Escape and the close button give.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};
// A system message box over its opener (openerOf(parent)); returns the button pressed.
// defaultButton has the focus and answers Enter whatever order the desktop's theme gives the
// buttons (a question whose yes destroys something gives its no); without one it is the first
// of the buttons (Ok, Yes). Escape and the close button give the answer that loses nothing:
// Cancel, else No, else Close, else the only button.
QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
void setMessageHandler(MessageHandler handler);
// The picture a message box of this kind (Information, Warning, Critical, Question) shows
// instead of the style's stock icon; the program hands in its own at start. A null pixmap
// brings the stock icon back. The buttons of message boxes never carry the style's glyphs.
void setMessageIcon(QMessageBox::Icon icon, const QPixmap& picture);

struct FileRequest {
    bool save;
    QString title;
    // Where the dialog opens: a folder, a proposed file (a full path, or a name alone, which goes
    // in the start folder), or nothing. It opens in the folder last chosen for the same purpose
    // in this run, else the folder given, else the learner's documents folder (the home folder
    // when there is none).
    QString directory;
    // The types offered, ";;" between them ("PDF 文档(*.pdf)"); the first is selected.
    QString filter;
    // Saving: an existing file is replaced only when the learner says so; otherwise the
    // dialog comes back for another name.
    bool confirmOverwrite = false;
    // What the file is for ("export", "chart", "update"): the dialogs of one purpose open where
    // the last one was left.
    QString purpose = {};
};
struct FileChoice {
    QString path; // empty when cancelled
    // The type of the file: the entry of the request's filter it is to be written as.
    QString filter;
};
// A file dialog; returns the chosen path and type, or an empty path when cancelled. Saving, the
// type selected in the dialog decides: its suffix is added to a name that does not already end
// in the suffix of one of the offered types (a name ending in one is of that type, as the
// learner wrote it). The question before replacing a file is about that final path, a message
// box of this seam, so tests answer it as any other.
FileChoice chooseFile(QWidget* parent, const FileRequest& request);
// A test's answer to the dialog: it is given the request as the dialog would open (its
// directory the start folder or proposed file) and returns the path and the selected type.
using FileHandler = std::function<FileChoice(const FileRequest&)>;
void setFileHandler(FileHandler handler);
// Forgets the folders chosen for each purpose, as at the start of a run.
void forgetChosenFolders();

} // namespace desktop
