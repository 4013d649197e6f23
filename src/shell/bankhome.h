// Where the learner's question bank lives: beside the program in a program folder of one's own
// (a built run/), in the learner's data folder when the program is installed for the system.
#pragma once

#include <QString>

// The file that the package puts into the program folder's data/ to say that the bank there is
// only the template of each learner's own copy.
inline constexpr const char* InstalledMarker = "data/TEMPLATE";

struct BankHome {
    QString bank;   // the bank the program opens
    QString source; // the shipped template it is first copied from; empty: the bank is the program's own
    bool personal() const { return !source.isEmpty(); }
};

// True when the program folder is shared: it carries InstalledMarker, or the learner may not
// write into its data/ folder (the program folder itself when data/ is missing).
bool IsInstalledProgramFolder(const QString& programFolder);

// The learner's data folder: $XDG_DATA_HOME when it is an absolute path, otherwise
// ~/.local/share. Ends in '/'.
QString UserDataFolder();

// Where the bank lives for a program folder (ending in '/'): data/QB51846.mdb below it, or
// below UserDataFolder()/prepdesk/ with the program's own bank as the template.
BankHome LocateBank(const QString& programFolder);

// For a personal bank that does not exist yet: copies the template into place, whole or not at
// all (a temporary file in the same folder, written out, made writable for its owner, then
// renamed; an existing bank is never replaced). Returns an empty string when the bank is ready,
// otherwise the message to show the learner.
QString PrepareBank(const BankHome& home);
