// Merging an update file into the question bank: its identity, the checks before the merge,
// and the merge itself (new rows appended, the update recorded, the figures of the rows its
// questions fall under recounted) as one transaction.
#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace bankupdate {

struct UpdateId {
    QString sjbs; // the update
    QString cpbs; // the product it belongs to
};

// Opens the update file on cn for reading only (an update file has no password; a bank file,
// which has one, or anything else does not open) and reads its identity. The file is never
// written: a write-protected one, or one in a read-only folder, opens too. Throws on failure,
// cn closed.
UpdateId OpenUpdate(db::Connection& cn, const QString& path);

enum class Verdict { Ready, OtherProduct, AlreadyApplied };
Verdict Check(db::Connection& bank, const UpdateId& id);

// Appends the update's rows to the bank and records it, then recounts C3 of the chapter rows
// (and their ancestors) and q of the articles, key points and laws its questions fall under.
// One transaction: throws with nothing changed.
void Merge(db::Connection& bank, db::Connection& update, const QString& path, const UpdateId& id);

} // namespace bankupdate
