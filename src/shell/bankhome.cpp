#include "bankhome.h"

#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsInstalledProgramFolder(const QString& programFolder)
{
    const QDir folder(programFolder);
    if (QFile::exists(folder.filePath(QString::fromLatin1(InstalledMarker)))) return true;
    // The superuser may write anywhere, so for a system install the marker is what decides; a
    // learner's own access decides for a program folder laid out by hand elsewhere.
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString probe = QFileInfo(data).isDir() ? data : folder.path();
    return ::access(QFile::encodeName(probe).constData(), W_OK) != 0;
}

QString UserDataFolder()
{
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // Relative paths in the XDG variables are to be ignored.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

BankHome LocateBank(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith(u'/')) folder += u'/';
    const QString own = folder + QString::fromLatin1(schema::BankRelativePath);
    if (!IsInstalledProgramFolder(folder)) return {own, {}};
    return {UserDataFolder() + QStringLiteral("prepdesk/") + QString::fromLatin1(schema::BankRelativePath),
            own};
}

namespace {

QString CannotMake(const QString& bank, const QString& why)
{
    return QStringLiteral("无法建立您的题库文件 ") + QDir::toNativeSeparators(bank) + QStringLiteral("：") +
           why + QStringLiteral("。请检查该文件夹可以写入、磁盘有足够空间后再启动本程序。");
}

// The rename into place lasts across a power cut only once the folder itself is on disk.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString PrepareBank(const BankHome& home)
{
    if (!home.personal() || QFileInfo::exists(home.bank)) return {};
    QFile source(home.source);
    if (!source.open(QIODevice::ReadOnly))
        return CannotMake(home.bank,
                          QStringLiteral("找不到随程序安装的题库 ") + QDir::toNativeSeparators(home.source));
    const QString folder = QFileInfo(home.bank).absolutePath();
    if (!QDir().mkpath(folder)) return CannotMake(home.bank, QStringLiteral("无法建立文件夹 ") + folder);

    QTemporaryFile copy(folder + QStringLiteral("/.") + QFileInfo(home.bank).fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!copy.open()) return CannotMake(home.bank, copy.errorString());
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) return CannotMake(home.bank, source.errorString());
        if (n == 0) break;
        if (copy.write(buffer, n) != n) return CannotMake(home.bank, copy.errorString());
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0) return CannotMake(home.bank, copy.errorString());
    // The template is read-only; the learner's copy is the learner's to write, and to them alone.
    if (::fchmod(copy.handle(), S_IRUSR | S_IWUSR) != 0)
        return CannotMake(home.bank, QString::fromLocal8Bit(std::strerror(errno)));
    // A stale write-ahead log or index of an earlier bank of that name would be read as part of
    // the new one; they belong to no bank now.
    for (const char* side : {"-wal", "-shm"})
        QFile::remove(home.bank + QLatin1String(side));
    if (!copy.rename(home.bank)) {
        // Another start made the bank meanwhile: that one is kept.
        if (QFileInfo::exists(home.bank)) return {};
        return CannotMake(home.bank, copy.errorString());
    }
    copy.setAutoRemove(false);
    SyncFolder(folder);
    return {};
}
