/*
 * Finds, checks, makes, prunes and restores copies of the open bank kept in a backup folder beside
 * it. A file counts as a backup by its name (stem, optional update mark, timestamp, .mdb) and by a
 * cheap header and size test. ListBackups applies both and returns the backups newest first, and
 * NewestGoodBackup, DailyBackup, PruneBackups and the restore dialog all walk that list.
 * BackupProblem adds the costly checks before any restore. MakeBackup copies through DM1's open
 * connection, so it and its callers need the bank open.
 */
#include "backup.h"

#include "bankhome.h"
#include "common.h"
#include "dm.h"
#include "platform/db/connection.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/system/clock.h"
#include "schema.h"
#include "windowframe.h"
#include "windowkit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <map>

namespace {

const QString Stem = QStringLiteral("QB51846-");
// Backups taken before an update carry this after the stem.
const QString UpdateMark = QStringLiteral("sj-");
const QString TimeFormat = QStringLiteral("yyyyMMdd-HHmmss");
const int KeptBeforeUpdate = 10;

// The timestamp must fill exactly 15 characters before .mdb. With the 8-character stem, a daily
// name is 27 characters and a before-update one is 30; any other length, or a timestamp Qt cannot
// parse, rejects the file.
bool backupFromName(const QString& fileName, BankBackup& b)
{
    if (!fileName.startsWith(Stem) || !fileName.endsWith(QLatin1String(".mdb"))) return false;
    int at = Stem.size();
    b.kind = BackupKind::Daily;
    if (fileName.mid(at, UpdateMark.size()) == UpdateMark) {
        b.kind = BackupKind::BeforeUpdate;
        at += UpdateMark.size();
    }
    if (fileName.size() != at + TimeFormat.size() + 4) return false;
    b.taken = QDateTime::fromString(fileName.mid(at, TimeFormat.size()), TimeFormat);
    return b.taken.isValid();
}

// A file that can be a whole bank at all: at least one page, the engine's header, a whole number
// of pages. Cheap enough for every listing; a torso cut short or a 0-byte file fails it.
bool looksWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = f.read(100);
    // A file under 100 bytes fails here; the 16 bytes compared include the terminating zero that
    // the engine writes after its header text.
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3", 16))) return false;
    // The page size is stored big-endian at offsets 16 and 17; the stored value 1 stands for
    // 65536, which two bytes cannot hold.
    int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageSize == 1) pageSize = 65536;
    // With 4096-byte pages, a 12288-byte file passes and a 12000-byte one fails.
    return pageSize >= 512 && f.size() >= pageSize && f.size() % pageSize == 0;
}

} // namespace

// Checks run cheapest first, so a missing or cut-short file is refused before any connection
// opens; the first failing check picks the message.
QString BackupProblem(const QString& path)
{
    if (!QFileInfo(path).isFile()) return QStringLiteral("备份文件不存在。");
    // A non-empty journal or write-ahead log beside the file means a write never finished; empty
    // ones are tolerated.
    for (const char* side : {"-journal", "-wal"})
        if (QFileInfo(path + QLatin1String(side)).size() > 0)
            return QStringLiteral("备份没有做完（旁边留有未写完的日志），不能用来恢复。");
    if (!looksWhole(path)) return QStringLiteral("备份文件不完整或已损坏，不能用来恢复。");
    try {
        db::Connection cn;
        // The file is opened read-only with the bank's password, so checking never alters it; any
        // failure to open lands in the catch below with the generic message.
        cn.openReadOnly(schema::connectionString(path, QString::fromLatin1(schema::BankPassword)));
        const QStringList tables = cn.userTables();
        // All six tables must exist, with names matched case-insensitively, before the engine's
        // quick check runs.
        for (const char* t : {"tab_answ", "tab_exer", "tab_kmmc", "tab_plan", "tab_rz", "tab_cj"})
            if (!tables.contains(QLatin1String(t), Qt::CaseInsensitive))
                return QStringLiteral("备份文件缺少必要的数据，不能用来恢复。");
        if (cn.quickCheck() != QLatin1String("ok")) return QStringLiteral("备份文件已损坏，不能用来恢复。");
    } catch (const std::exception&) {
        return QStringLiteral("备份文件不是本程序的题库或已损坏，不能用来恢复。");
    }
    return {};
}

// The listing is newest first, so the first passing backup is the newest good one; a default
// BankBackup with an empty path means none passed.
BankBackup NewestGoodBackup()
{
    for (const BankBackup& b : ListBackups())
        if (BackupProblem(b.path).isEmpty()) return b;
    return {};
}

QString BackupFolder()
{
    // Before the bank could be opened (a damaged one), the bank the program would open.
    const QString bank = DM1 && DM1->ADOCn1.isOpen() ? DM1->ADOCn1.path() : LocateBank(AppPath).bank;
    return QFileInfo(bank).absoluteDir().filePath(QStringLiteral("backup"));
}

QList<BankBackup> ListBackups()
{
    QList<BankBackup> out;
    const QDir dir(BackupFolder());
    for (const QString& name : dir.entryList({Stem + QStringLiteral("*.mdb")}, QDir::Files)) {
        BankBackup b;
        if (!backupFromName(name, b)) continue;
        b.path = dir.filePath(name);
        // An empty or cut-short file is no backup: never listed, never today's backup.
        if (!looksWhole(b.path)) continue;
        out.append(b);
    }
    std::sort(out.begin(), out.end(),
              [](const BankBackup& a, const BankBackup& b) { return a.taken > b.taken; });
    return out;
}

QString MakeBackup(BackupKind kind)
{
    QDir().mkpath(BackupFolder());
    QDateTime at = platform::now();
    const QString stem = kind == BackupKind::BeforeUpdate ? Stem + UpdateMark : Stem;
    QString path;
    // Two backups within one second get names a second apart.
    do {
        path = QDir(BackupFolder()).filePath(stem + at.toString(TimeFormat) + QStringLiteral(".mdb"));
        at = at.addSecs(1);
    } while (QFileInfo::exists(path));
    DM1->ADOCn1.backupTo(path);
    // A learner's progress is theirs alone to read, in the backups as in the bank.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

bool DailyBackup(QString* failure)
{
    try {
        // Copies cut short by an earlier end of the program.
        const QDir dir(BackupFolder());
        for (const QString& name : dir.entryList({Stem + QStringLiteral("*.part*")}, QDir::Files))
            QFile::remove(dir.filePath(name));
        const QDate today = platform::today();
        // A daily backup dated today, left by an earlier start, means there is nothing to do;
        // before-update backups do not count.
        for (const BankBackup& b : ListBackups())
            if (b.kind == BackupKind::Daily && b.taken.date() == today) return false;
        MakeBackup();
        PruneBackups();
        return true;
    } catch (const std::exception& e) {
        // No backup today (nothing half-made is left); the learner works on and is told.
        if (failure) *failure = QString::fromUtf8(e.what());
        return false;
    }
}

void PruneBackups()
{
    QList<BankBackup> all; // daily ones, newest first
    QSet<QString> keep;
    int beforeUpdate = 0;
    // The listing is newest first, so this counter keeps the 10 newest before-update backups and
    // deletes the older ones right here.
    for (const BankBackup& b : ListBackups()) {
        if (b.kind == BackupKind::Daily)
            all.append(b);
        else if (beforeUpdate++ < KeptBeforeUpdate)
            keep.insert(b.path);
        else
            QFile::remove(b.path);
    }
    QSet<QDate> days;
    // The first backup seen for a date is that day's newest, and others of that date are skipped.
    // The loop stops at the eighth distinct day, leaving those older days to the weekly pass.
    for (const BankBackup& b : all) {
        const QDate d = b.taken.date();
        if (days.contains(d)) continue;
        if (days.size() < 7) {
            days.insert(d);
            keep.insert(b.path);
        } else {
            break;
        }
    }
    // Weeks already holding a kept daily backup need no weekly one.
    auto weekOf = [](const QDate& d) {
        // Uses the ISO week with its own week-year, so days around the new year share one key:
        // week 5 of year Y gives Y*100+5.
        int year = 0;
        const int week = d.weekNumber(&year);
        return year * 100 + week;
    };
    QSet<int> weeks;
    for (const QDate& d : std::as_const(days))
        weeks.insert(weekOf(d));
    int weekly = 0;
    // Going back in time, the first backup in each week not yet covered is that week's newest.
    // Four of these are kept, and only daily backups are removed below.
    for (const BankBackup& b : all) {
        if (weekly >= 4) break;
        const int key = weekOf(b.taken.date());
        if (keep.contains(b.path) || weeks.contains(key)) continue;
        weeks.insert(key);
        keep.insert(b.path);
        ++weekly;
    }
    for (const BankBackup& b : all)
        if (!keep.contains(b.path)) QFile::remove(b.path);
}

void RestoreBackup(const QString& path)
{
    // The check comes first, so a refused backup leaves the bank untouched and no extra backup is
    // made.
    const QString problem = BackupProblem(path);
    if (!problem.isEmpty()) throw BackupRefused(problem.toStdString());
    MakeBackup(); // what the learner has now can come back too
    // Datasets are closed before the contents are replaced, so no dataset keeps rows of the old
    // bank.
    DM1->CloseDatasets();
    DM1->ADOCn1.restoreFrom(path);
}

void ChooseAndRestoreBackup(QWidget* parent)
{
    // Rows are added in this list's order, so a row index picks the matching entry of backups.
    const QList<BankBackup> backups = ListBackups();
    if (backups.isEmpty()) {
        desktop::messageBox(parent, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("还没有题库备份。程序每天第一次启动时自动备份题库。"));
        return;
    }
    QDialog pick(parent);
    pick.setWindowTitle(QStringLiteral("恢复题库备份"));
    pick.setObjectName(QStringLiteral("TFrmBackup"));
    auto* layout = new QVBoxLayout(&pick);
    layout->addWidget(new QLabel(QStringLiteral("请选择要恢复的备份："), &pick));
    auto* list = new QListWidget(&pick);
    list->setObjectName(QStringLiteral("BackupList"));
    for (const BankBackup& b : backups)
        list->addItem(b.taken.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")) +
                      (b.kind == BackupKind::BeforeUpdate ? QStringLiteral("（题库升级前）") : QString()));
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&pick);
    auto* ok = buttons->addButton(QStringLiteral("恢复"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnRestore"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BtnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
    layout->addWidget(buttons);
    pick.resize(360, 320);
    ApplyWindowFrame(&pick);
    desktop::centreOnScreen(&pick);
    if (desktop::execModal(pick) != QDialog::Accepted || list->currentRow() < 0) return;
    const BankBackup chosen = backups.at(list->currentRow());
    if (desktop::messageBox(parent, QMessageBox::Question, QStringLiteral("提示"),
                            QStringLiteral("将用 ") +
                                chosen.taken.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")) +
                                QStringLiteral(" 的备份替换现在的题库，现在的题库会先备份。要继续么？"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    try {
        RestoreBackup(chosen.path);
    } catch (const BackupRefused& refused) {
        desktop::messageBox(parent, QMessageBox::Warning, QStringLiteral("提示"),
                            QString::fromStdString(refused.what()) + QStringLiteral("题库没有改动。"));
        return;
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
        return;
    }
    desktop::messageBox(parent, QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("题库已恢复。"));
}
