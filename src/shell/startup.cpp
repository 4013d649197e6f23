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

// Moves a damaged bank into the backup folder (it is never deleted) and puts the newest backup
// in its place; the data module then opens it.
bool ReplaceWithBackup(const BankBackup& backup)
{
    const QString bank = DM1->ADOCn1.path();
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

} // namespace

bool CheckBank()
{
    try {
        if (DM1->ADOCn1.isReadOnly()) {
            desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                QStringLiteral("题库文件是只读的，学习记录无法保存。请允许写入 ") +
                                    QDir::toNativeSeparators(DM1->ADOCn1.path()) +
                                    QStringLiteral(" 后再启动本程序。"));
            return false;
        }
        // Once a day, before that day's backup: a damaged bank is never written to and never
        // copied over a good backup.
        bool backedUpToday = false;
        for (const BankBackup& b : ListBackups())
            backedUpToday =
                backedUpToday || (b.kind == BackupKind::Daily && b.taken.date() == platform::today());
        if (!backedUpToday && DM1->ADOCn1.quickCheck() != QLatin1String("ok")) {
            const QList<BankBackup> backups = ListBackups();
            if (backups.isEmpty()) {
                desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                    QStringLiteral("题库文件已损坏，也没有可用的备份，程序无法继续。"));
                return false;
            }
            const QString when = backups.first().taken.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss"));
            if (desktop::messageBox(nullptr, QMessageBox::Question, QStringLiteral("错误"),
                                    QStringLiteral("题库文件已损坏。要用 ") + when +
                                        QStringLiteral(" 的备份恢复吗？损坏的题库会另存在备份文件夹中。"),
                                    QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
                return false;
            if (!ReplaceWithBackup(backups.first())) {
                desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                                    QStringLiteral("无法用备份恢复题库，程序无法继续。"));
                return false;
            }
        }
        // A bank from an earlier version gets the indexes it lacks; without them it only runs slower.
        schema::addMissingIndexes(DM1->ADOCn1);
        DailyBackup();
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
    const QString failure = PrepareBank(
        LocateBank(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder));
    if (!failure.isEmpty()) {
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"), failure);
        return false;
    }
    DM1 = new TDM1(programFolder);
    if (!DM1->ConnectOk) {
        delete DM1;
        DM1 = nullptr;
        desktop::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("错误"),
                            QStringLiteral("无法连接数据库！"));
        return false;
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
