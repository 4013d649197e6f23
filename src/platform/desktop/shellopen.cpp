#include "shellopen.h"

#include "pageviewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace desktop {

namespace {
OpenHandler& handler()
{
    static OpenHandler h;
    return h;
}

// What the desktop's default application for a type is, as xdg-mime reports it.
QString defaultApplication(const QString& xdgMime, const QString& mimeType)
{
    QProcess p;
    p.setProgram(xdgMime);
    p.setArguments({QStringLiteral("query"), QStringLiteral("default"), mimeType});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

bool shellOpen(const QString& path)
{
    if (!QFileInfo::exists(path)) return false;
    if (!desktopHasProgramFor(path)) return false;
    // Qt looks for xdg-open (or a known browser); without one it warns and returns false.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
} // namespace

bool desktopHasProgramFor(const QString& path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names{type.name()};
    names += type.aliases();
    for (const QString& name : std::as_const(names))
        if (!defaultApplication(xdgMime, name).isEmpty()) return true;
    return false;
}

QString helpPageFor(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0)
        return info.dir().filePath(QStringLiteral("help/index.htm"));
    return path;
}

bool openDocument(const QString& path)
{
    // Doubled separators from joined paths are harmless; clean them for the desktop.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (handler() ? handler()(clean) : shellOpen(clean)) return true;
    // The desktop could not: the program's own viewer shows the page.
    const QString page = helpPageFor(clean);
    if (!PageViewer::canShow(page) || !QFileInfo::exists(page)) return false;
    return showPage(page);
}

void setOpenHandler(OpenHandler h)
{
    handler() = std::move(h);
}

} // namespace desktop
