#include "shellopen.h"

#include "pageviewer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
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

// How long xdg-open has to report that it could not open a file. In a desktop session it
// hands the file over and ends at once; without one it runs the program itself and stays,
// which counts as opened once this time has passed.
constexpr int OpenerVerdictMs = 3000;

// Runs xdg-open on the file and waits for its verdict: false when it cannot start, or ends
// with a failure (no program it can find for the file's type, or the program failed).
bool runOpener(const QString& xdgOpen, const QString& path)
{
    // Not owned by the application: an opener still showing the file when the program ends is
    // left running, as a detached one would be.
    auto* opener = new QProcess;
    opener->setProgram(xdgOpen);
    opener->setArguments({path});
    // Nothing is read from it: output into a pipe that nobody empties would stall the program.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    opener->start();
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    // The windows keep painting meanwhile; the learner's input waits.
    QEventLoop verdict;
    QObject::connect(opener, &QProcess::finished, &verdict, &QEventLoop::quit);
    QTimer::singleShot(OpenerVerdictMs, &verdict, &QEventLoop::quit);
    if (opener->state() != QProcess::NotRunning) verdict.exec(QEventLoop::ExcludeUserInputEvents);
    if (opener->state() != QProcess::NotRunning) {
        // Still showing the file: it goes its own way.
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return true;
    }
    const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return opened;
}

bool shellOpen(const QString& path)
{
    if (!QFileInfo::exists(path)) return false;
    if (!desktopHasProgramFor(path)) return false;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) return runOpener(xdgOpen, path);
    // Qt's own launcher search (a desktop's own opener or a known browser); without one it
    // warns and returns false.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
} // namespace

bool desktopHasProgramFor(const QString& path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return true;
    // xdg-open looks for the program of the type's own name; one registered under an alias
    // only (an image viewer's "image/pdf") is never used, so it does not count.
    return !defaultApplication(xdgMime, QMimeDatabase().mimeTypeForFile(path).name()).isEmpty();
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
