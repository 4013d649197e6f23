#include "modal.h"

#include "filedialoglocale.h"
#include "window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QSet>
#include <QSplitter>
#include <QStandardPaths>
#include <QWindow>

namespace desktop {

namespace {
ModalHandler& modalHandler()
{
    static ModalHandler h;
    return h;
}
MessageHandler& messageHandler()
{
    static MessageHandler h;
    return h;
}
FileHandler& fileHandler()
{
    static FileHandler h;
    return h;
}
QMap<QMessageBox::Icon, QPixmap>& messageIcons()
{
    static QMap<QMessageBox::Icon, QPixmap> icons;
    return icons;
}

// The first of a message's buttons as it is read: Ok, Save, ..., Yes, ..., No, ..., Cancel.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(bit))) return QMessageBox::StandardButton(bit);
    return QMessageBox::NoButton;
}

// The answer that loses nothing, given by Escape and the close button.
QMessageBox::StandardButton safeButton(QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close})
        if (buttons.testFlag(b)) return b;
    const QMessageBox::StandardButton first = firstButton(buttons);
    if (buttons == QMessageBox::StandardButtons(first)) return first; // the only one
    return defaultButton;
}

int g_depth = 0;
// Counts a modal window, message or file dialog for as long as it is open. The hourglass of
// whatever was loading when it opened waits meanwhile: the learner answers it with the normal
// pointer, and input is never taken for input given while something loads.
struct Depth {
    Depth()
    {
        ++g_depth;
        while (const QCursor* c = QApplication::overrideCursor()) {
            paused.prepend(*c);
            QApplication::restoreOverrideCursor();
        }
    }
    ~Depth()
    {
        --g_depth;
        for (const QCursor& c : paused)
            QApplication::setOverrideCursor(c);
    }
    QList<QCursor> paused; // the override cursors, bottom of the stack first
};

// The top-level widget of a window of the program.
QWidget* widgetOf(const QWindow* window)
{
    if (!window) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

// The window a top-level window was opened from: its parent's, else its transient parent.
QWidget* openedFrom(const QWidget* window)
{
    if (QWidget* parent = window->parentWidget()) return parent->window();
    return window->windowHandle() ? widgetOf(window->windowHandle()->transientParent()) : nullptr;
}

// Whether window is ancestor or one of the windows it was opened from.
bool isOpenedFrom(const QWidget* window, const QWidget* ancestor)
{
    QSet<const QWidget*> seen;
    for (const QWidget* w = window; w && !seen.contains(w); w = openedFrom(w)) {
        if (w == ancestor) return true;
        seen.insert(w);
    }
    return false;
}

// The program's main window: a shown top-level window that is no dialog, tool or popup.
QWidget* mainWindow(const QWidget* except)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible() && w->windowType() == Qt::Window && !isOpenedFrom(w, except))
            return w;
    return nullptr;
}
} // namespace

int modalDepth()
{
    return g_depth;
}

QWidget* openerOf(const QWidget* window, QWidget* opener)
{
    QWidget* w = opener ? opener->window() : QApplication::activeModalWidget();
    if (!w && !opener) w = QApplication::activeWindow();
    QSet<const QWidget*> seen;
    while (w && (!w->isVisible() || w == window)) {
        if (seen.contains(w)) {
            w = nullptr;
            break;
        }
        seen.insert(w);
        w = openedFrom(w);
    }
    // A window opened from this one cannot be its opener: the desktop's chain of child windows
    // would run in a circle.
    if (w && window && isOpenedFrom(w, window)) w = nullptr;
    return w ? w : mainWindow(window);
}

void attachToOpener(QWidget* window, QWidget* opener)
{
    if (!window || !window->isWindow()) return;
    QWidget* to = openerOf(window, opener);
    // The native window is made now (as showing would), so the desktop learns its parent when it
    // is mapped; making it changes none of its flags.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(to ? to->windowHandle() : nullptr);
}

int execModal(QDialog& dialog, QWidget* opener)
{
    Depth open;
    // Closed while the program was minimised (from the task bar): the windows under it come
    // back in sight.
    struct Restore {
        ~Restore() { restoreAll(); }
    } restore;
    if (modalHandler()) return modalHandler()(dialog);
    attachToOpener(&dialog, opener ? opener : dialog.parentWidget());
    return dialog.exec();
}

void setModalHandler(ModalHandler handler)
{
    modalHandler() = std::move(handler);
}

QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                       const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    Depth open;
    if (!buttons) buttons = QMessageBox::Ok;
    if (defaultButton == QMessageBox::NoButton || !buttons.testFlag(defaultButton))
        defaultButton = firstButton(buttons);
    const QMessageBox::StandardButton escapeButton = safeButton(buttons, defaultButton);
    if (messageHandler()) return messageHandler()({icon, title, text, buttons, defaultButton, escapeButton});
    QWidget* opener = openerOf(nullptr, parent);
    QMessageBox box(icon, title, text, buttons, opener);
    attachToOpener(&box, opener);
    // Set here, not left to the theme: the desktop's button order (a GNOME session puts Cancel
    // first) must not decide what Enter and Escape answer.
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    // The program speaks Chinese; so do its system message boxes.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Ok, "确定"},
                                                                            {QMessageBox::Cancel, "取消"},
                                                                            {QMessageBox::Yes, "是"},
                                                                            {QMessageBox::No, "否"},
                                                                            {QMessageBox::Close, "关闭"}};
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(caption));
    // The program's own pictures; plain buttons without the style's tick and cross glyphs.
    const QPixmap picture = messageIcons().value(icon);
    if (!picture.isNull()) box.setIconPixmap(picture);
    for (QAbstractButton* b : box.buttons())
        b->setIcon(QIcon());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void setMessageIcon(QMessageBox::Icon icon, const QPixmap& picture)
{
    if (picture.isNull())
        messageIcons().remove(icon);
    else
        messageIcons().insert(icon, picture);
}

namespace {
// The dialog, opened with the type selected given (none: the first).
FileChoice askForFile(QWidget* parent, const FileRequest& r, const QString& selected)
{
    Depth open;
    if (fileHandler()) return fileHandler()(r);
    // Parented to a shown window, so that the desktop's own dialog (where it has one) and Qt's
    // both stay above their opener.
    QWidget* opener = openerOf(nullptr, parent);
    QFileDialog d(opener, r.title, r.directory, r.filter);
    attachToOpener(&d, opener);
    useDefaultLocale(d);
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is asked below, in the program's words.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    if (!selected.isEmpty()) d.selectNameFilter(selected);
    // Qt's own dialog (where the desktop offers none): a side bar wide enough for its place
    // names, which in Chinese are otherwise cut short.
    if (auto* split = d.findChild<QSplitter*>(QStringLiteral("splitter"))) split->setSizes({150, 600});
    d.resize(d.sizeHint().expandedTo(QSize(720, 440)));
    if (d.exec() != QDialog::Accepted) return {};
    return {d.selectedFiles().value(0), d.selectedNameFilter()};
}

// The folder last chosen for each purpose in this run.
QHash<QString, QString>& chosenFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

// The learner's documents folder; the home folder when there is none.
QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// Where the dialog opens: the folder last chosen for the purpose, else the folder of what is
// proposed, else the documents folder; a proposed name is kept.
QString startIn(const FileRequest& r)
{
    QString folder, name;
    if (!r.directory.isEmpty()) {
        const QFileInfo given(r.directory);
        if (given.isDir()) {
            folder = r.directory;
        } else {
            name = given.fileName();
            if (given.isAbsolute()) folder = given.absolutePath();
        }
    }
    const QString last = r.purpose.isEmpty() ? QString() : chosenFolders().value(r.purpose);
    if (!last.isEmpty() && QFileInfo(last).isDir()) folder = last;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = documentsFolder();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

// The suffixes a type of a filter names, in lower case: "PDF 文档(*.pdf)" gives "pdf"; a type
// of any file ("*.*", "*") names none.
QStringList suffixesOf(const QString& type)
{
    QStringList suffixes;
    const QString patterns = type.section(u'(', -1).section(u')', 0, 0);
    for (const QString& p : patterns.split(u' ', Qt::SkipEmptyParts))
        if (p.startsWith(QLatin1String("*.")) && p.indexOf(u'*', 1) < 0) suffixes << p.mid(2).toLower();
    return suffixes;
}

// The file a save choice writes and its type: a name that ends in the suffix of an offered type
// is of that type; any other gets the suffix of the type selected.
FileChoice savedAs(const FileChoice& c, const QString& filter)
{
    const QStringList types = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QString selected = types.contains(c.filter) ? c.filter : types.value(0);
    const QString suffix = QFileInfo(c.path).suffix().toLower();
    if (!suffix.isEmpty()) {
        if (suffixesOf(selected).contains(suffix)) return {c.path, selected};
        for (const QString& type : types)
            if (suffixesOf(type).contains(suffix)) return {c.path, type};
    }
    const QStringList wanted = suffixesOf(selected);
    if (wanted.isEmpty()) return {c.path, selected};
    return {c.path + (c.path.endsWith(u'.') ? QString() : QStringLiteral(".")) + wanted.first(), selected};
}
} // namespace

FileChoice chooseFile(QWidget* parent, const FileRequest& request)
{
    FileRequest r = request;
    r.directory = startIn(request);
    FileChoice c;
    for (;;) {
        c = askForFile(parent, r, c.filter);
        if (c.path.isEmpty()) return {};
        if (!r.save) break;
        c = savedAs(c, r.filter);
        if (!r.confirmOverwrite || !QFileInfo::exists(c.path)) break;
        if (messageBox(parent, QMessageBox::Question, r.title.isEmpty() ? QStringLiteral("提示") : r.title,
                       QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(c.path)),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            break;
        r.directory = c.path; // back to the dialog, at the name and type just refused
    }
    if (!r.purpose.isEmpty()) chosenFolders().insert(r.purpose, QFileInfo(c.path).absolutePath());
    return c;
}

void forgetChosenFolders()
{
    chosenFolders().clear();
}

void setFileHandler(FileHandler handler)
{
    fileHandler() = std::move(handler);
}

} // namespace desktop
