#include "startup.h"

#include "backup.h"
#include "bankhome.h"
#include "common.h"
#include "dm.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/singleinstance.h"
#include "platform/desktop/window.h"
#include "platform/menu/movieplayer.h"
#include "platform/system/clock.h"
#include "schema.h"
#include "start.h"
#include "udlg.h"
#include "uprogress.h"
#include "windowkit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

void ApplyLook(const QString& programFolder)
{
    const QDir fonts(programFolder + QStringLiteral("/fonts"));
    for (const QString& f : fonts.entryList({QStringLiteral("*.ttc"), QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
    QFile qss(QStringLiteral(":/ui/prepdesk.qss"));
    if (qss.open(QIODevice::ReadOnly)) qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
}

void UseChineseLocale()
{
    // The interface is Chinese whatever the system's locale: dates, month and day names of the
    // date pickers and calendars follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Qt's own windows (the file dialogs, their buttons and columns) speak the program's language
    // when the system has Qt's Chinese translations.
    static QTranslator* qt = nullptr;
    if (qt) return;
    qt = new QTranslator(qApp);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

namespace {
// System message boxes show the program's own icons, from the first message on.
void HandMessageIcons()
{
    const std::pair<QMessageBox::Icon, const char*> icons[] = {
        {QMessageBox::Information, ":/ui/icon-info.png"},
        {QMessageBox::Warning, ":/ui/icon-warning.png"},
        {QMessageBox::Critical, ":/ui/icon-error.png"},
        {QMessageBox::Question, ":/ui/icon-question.png"}};
    for (const auto& [icon, file] : icons) {
        QPixmap picture;
        desktop::loadPicture(picture, QString::fromLatin1(file));
        desktop::setMessageIcon(icon, picture);
    }
}
} // namespace

namespace {

// Moves a damaged bank into the backup folder (it is never deleted) and puts a good backup in its
// place; the data module then opens it.
bool ReplaceWithBackup(const QString& bank, const BankBackup& backup)
{
    QDir().mkpath(BackupFolder());
    const QString damaged =
        QDir(BackupFolder())
            .filePath(QStringLiteral("damaged-") +
                      platform::now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".mdb"));
    DM1->ADOCn1.close();
    if (!QFile::rename(bank, damaged)) return false;
    for (const char* side : {"-wal", "-shm"})
        QFile::rename(bank + QLatin1String(side), damaged + QLatin1String(side));
    if (!QFile::copy(backup.path, bank)) {
        QFile::rename(damaged, bank);
        return false;
    }
    QFile::setPermissions(bank, QFile::permissions(bank) | QFileDevice::WriteOwner);
    DM1->DataModuleCreate();
    return DM1->ConnectOk;
}

// A damaged bank: the newest good backup is offered in its place. False when the learner declines,
// there is no good backup, or replacing fails; the message has been shown then.
bool OfferBackupForDamagedBank(const QString& bank, const QString& noBackupText)
{
    const BankBackup backup = NewestGoodBackup();
    if (backup.path.isEmpty()) {
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"), noBackupText);
        return false;
    }
    const QString when = backup.taken.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss"));
    if (desktop::messageBox(nullptr, QMessageBox::Question, QStringLiteral("错误"),
                            QStringLiteral("题库文件已损坏。要用 ") + when +
                                QStringLiteral(" 的备份恢复吗？损坏的题库会另存在备份文件夹中。"),
                            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    if (!ReplaceWithBackup(bank, backup)) {
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                            QStringLiteral("无法用备份恢复题库，程序无法继续。"));
        return false;
    }
    return true;
}

QString ReadOnlyBankText(const QString& bank)
{
    return QStringLiteral("题库文件是只读的，学习记录无法保存。请允许写入 ") +
           QDir::toNativeSeparators(bank) + QStringLiteral(" 后再启动本程序。");
}

// What stands in the way of writing the bank, found before it is opened so that refusing it leaves
// nothing beside it; an empty text when nothing does. A side file left unusable by an earlier
// refusal (a shared-memory file that took the bank's read-only mode) is made usable again, or
// removed when the write-ahead log beside it holds nothing.
QString BankAccessProblem(const QString& bank)
{
    const QFileInfo file(bank);
    if (!file.exists()) return {};
    if (!file.isWritable()) return ReadOnlyBankText(bank);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("题库所在的文件夹不允许写入，学习记录无法保存。请允许写入 ") +
               QDir::toNativeSeparators(folder.absoluteFilePath()) + QStringLiteral(" 后再启动本程序。");
    const QString shm = bank + QStringLiteral("-shm");
    if (QFileInfo::exists(shm) && !QFileInfo(shm).isWritable()) {
        QFile::setPermissions(shm,
                              QFile::permissions(shm) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!QFileInfo(shm).isWritable() && QFileInfo(bank + QStringLiteral("-wal")).size() == 0)
            QFile::remove(shm);
    }
    return {};
}

// Engine messages that mean the file is damaged (not merely locked, missing or another bank).
bool IsDamage(const QString& engineMessage)
{
    for (const char* word : {"malformed", "not a database", "disk image", "no such table", "corrupt"})
        if (engineMessage.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

bool CheckBank()
{
    try {
        if (DM1->ADOCn1.isReadOnly()) {
            desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                ReadOnlyBankText(DM1->ADOCn1.path()));
            return false;
        }
        // Once a day, before that day's backup: a damaged bank is never written to and never
        // copied over a good backup.
        bool backedUpToday = false;
        for (const BankBackup& b : ListBackups())
            backedUpToday =
                backedUpToday || (b.kind == BackupKind::Daily && b.taken.date() == platform::today());
        if (!backedUpToday && DM1->ADOCn1.quickCheck() != QLatin1String("ok") &&
            !OfferBackupForDamagedBank(DM1->ADOCn1.path(),
                                       QStringLiteral("题库文件已损坏，也没有可用的备份，程序无法继续。")))
            return false;
        // A bank from an earlier version gets the indexes it lacks; without them it only runs slower.
        schema::addMissingIndexes(DM1->ADOCn1);
        QString failure;
        if (!DailyBackup(&failure) && !failure.isEmpty()) {
            const QString cause = FailureCause(failure);
            desktop::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("提示"),
                                QStringLiteral("今天的题库备份没有做成") +
                                    (cause.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + cause) +
                                    QStringLiteral("学习记录照常保存，下次启动时再备份。"));
        }
        return true;
    } catch (const std::exception& e) {
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                            FailureText(QString::fromUtf8(e.what())));
        return false;
    }
}

bool StartProgram(desktop::SingleInstance* single, const QString& programFolder)
{
    // Ties the windows to the installed menu entry (org.prepdesk.Prepdesk.desktop), whose icon
    // the desktop then shows: on Wayland by the desktop file name (the windows' app id), on X11
    // by the window class, which is the application name and the entry's StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("Prepdesk"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.prepdesk.Prepdesk"));
    HandMessageIcons();
    UseChineseLocale();
    if (single && single->activateRunningInstance()) return false;
    menu::chooseRenderer();
    if (!menu::isMovieRuntimeInstalled()) {
        desktop::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("请安装Flash6插件文件！"));
        return false;
    }
    // An installed program's learner gets their own bank from the template on the first start,
    // before the data module opens it and the checks below look at it.
    const BankHome home =
        LocateBank(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    const QString failure = PrepareBank(home);
    if (!failure.isEmpty()) {
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"), failure);
        return false;
    }
    const QString blocked = BankAccessProblem(home.bank);
    if (!blocked.isEmpty()) {
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"), blocked);
        return false;
    }
    DM1 = new TDM1(programFolder);
    if (!DM1->ConnectOk) {
        const QString why = DM1->ConnectError;
        bool replaced = false;
        if (why.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
            desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                QStringLiteral("磁盘已满，题库无法打开。请腾出磁盘空间后再启动本程序。"));
        else if (IsDamage(why) && QFileInfo::exists(home.bank))
            replaced = OfferBackupForDamagedBank(home.bank, QStringLiteral("无法连接数据库！"));
        else
            desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                QStringLiteral("无法连接数据库！"));
        if (!replaced) {
            delete DM1;
            DM1 = nullptr;
            return false;
        }
    }
    if (!CheckBank()) {
        delete DM1;
        DM1 = nullptr;
        return false;
    }
    ApplyLook(AppPath);
    QApplication::setWindowIcon(QIcon(AppPath + QStringLiteral("prepdesk.png")));
    FrmStart = new TFrmStart;
    FrmProgress = new TFrmProgress;
    FrmDlg = new TFrmDlg;
    desktop::restoreTogether();
    if (single)
        QObject::connect(single, &desktop::SingleInstance::activationRequested, FrmStart,
                         [] { desktop::bringToFront(FrmStart); });
    if (ProgramEnding()) return true; // the queued quit ends the loop at once
    FrmStart->show();
    return true;
}

void StopProgram()
{
    delete FrmDlg;
    delete FrmProgress;
    delete FrmStart;
    delete DM1;
    FrmDlg = nullptr;
    FrmProgress = nullptr;
    FrmStart = nullptr;
    DM1 = nullptr;
}
