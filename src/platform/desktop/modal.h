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

// Shows a dialog modally and returns its result; a test handler may answer instead.
int execModal(QDialog& dialog);
using ModalHandler = std::function<int(QDialog& dialog)>;
void setModalHandler(ModalHandler handler);

struct MessageRequest {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};
// A system message box; returns the button pressed. defaultButton is the one that has the
// focus and answers Enter (a question whose yes destroys something gives its no).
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
    QString directory;
    QString filter;
    // Saving: added (after a dot) to a chosen name that has no suffix.
    QString defaultSuffix = {};
    // Saving: an existing file is replaced only when the learner says so; otherwise the
    // dialog comes back for another name.
    bool confirmOverwrite = false;
};
// A file dialog; returns the chosen path or an empty text when cancelled. The question
// before replacing a file is a message box of this seam, so tests answer it as any other.
QString chooseFile(QWidget* parent, const FileRequest& request);
using FileHandler = std::function<QString(const FileRequest&)>;
void setFileHandler(FileHandler handler);

} // namespace desktop
