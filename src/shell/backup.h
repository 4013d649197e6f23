// Copies of the question bank kept in data/backup/: one on the first start of each day (the
// newest 7 days and 4 weeks kept) and one before every bank update (the newest 10 kept), and
// restoring one.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

#include <stdexcept>

enum class BackupKind { Daily, BeforeUpdate };

// A backup that cannot replace the bank; what() is the reason in the program's words.
class BackupRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BankBackup {
    QString path;
    QDateTime taken;
    BackupKind kind = BackupKind::Daily;
};

// data/backup/ beside the open bank.
QString BackupFolder();
// Why a backup file cannot stand in for the bank, in the program's words, or an empty text when it
// can: it opens with the bank's password, holds the bank's tables and passes the engine's check.
// The file is only read.
QString BackupProblem(const QString& path);
// The newest backup without a problem, or an empty path when there is none.
BankBackup NewestGoodBackup();
// The backups there of both kinds, newest first.
QList<BankBackup> ListBackups();
// Copies the open bank now (the engine's online backup: the bank stays in use) and returns the
// copy's path. Throws on failure (no partial copy is left).
QString MakeBackup(BackupKind kind = BackupKind::Daily);
// On the first start of a day: a backup, then the old ones pruned. A failure never stands in
// the learner's way; returns whether a backup was made, and puts the engine's message of a
// failure into failure (untouched when none was needed or it was made).
bool DailyBackup(QString* failure = nullptr);
// Daily backups: keeps the newest of each of the 7 latest days, and of each of the 4 latest
// weeks before those. Backups before updates: keeps the newest 10. Removes the rest.
void PruneBackups();
// Replaces the bank's contents with a backup's, after checking the backup (BackupRefused with its
// problem) and backing up the current contents; every shared dataset is closed so that it is read
// afresh. Throws on failure (nothing replaced).
void RestoreBackup(const QString& path);
// Lets the learner pick a backup and confirm; restores it. Messages in the program's words.
void ChooseAndRestoreBackup(QWidget* parent);
