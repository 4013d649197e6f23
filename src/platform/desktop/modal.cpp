#include "modal.h"

#include "filedialoglocale.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMap>
#include <QSplitter>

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

int g_depth = 0;
// Counts a modal window, message or file dialog for as long as it is open.
struct Depth {
    Depth() { ++g_depth; }
    ~Depth() { --g_depth; }
};
} // namespace

int modalDepth()
{
    return g_depth;
}

int execModal(QDialog& dialog)
{
    Depth open;
    if (modalHandler()) return modalHandler()(dialog);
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
    if (messageHandler()) return messageHandler()({icon, title, text, buttons, defaultButton});
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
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
QString askForFile(QWidget* parent, const FileRequest& r)
{
    Depth open;
    if (fileHandler()) return fileHandler()(r);
    QFileDialog d(parent, r.title, r.directory, r.filter);
    useDefaultLocale(d);
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is asked below, in the program's words.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt's own dialog (where the desktop offers none): a side bar wide enough for its place
    // names, which in Chinese are otherwise cut short.
    if (auto* split = d.findChild<QSplitter*>(QStringLiteral("splitter"))) split->setSizes({150, 600});
    d.resize(d.sizeHint().expandedTo(QSize(720, 440)));
    return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
}
} // namespace

QString chooseFile(QWidget* parent, const FileRequest& request)
{
    FileRequest r = request;
    for (;;) {
        QString path = askForFile(parent, r);
        if (path.isEmpty() || !r.save) return path;
        if (!r.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += u'.' + r.defaultSuffix;
        if (!r.confirmOverwrite || !QFileInfo::exists(path)) return path;
        if (messageBox(parent, QMessageBox::Question, r.title.isEmpty() ? QStringLiteral("提示") : r.title,
                       QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            return path;
        r.directory = path; // back to the dialog, at the name just refused
    }
}

void setFileHandler(FileHandler handler)
{
    fileHandler() = std::move(handler);
}

} // namespace desktop
