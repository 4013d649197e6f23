/*
 * Builds one SQLite-backed question bank per process in a temporary folder and hands its open
 * connection to the database fuzz targets. makeBank creates the file, the bank's tables and a
 * table q with six rows of mixed values, fills the other tables from them, then installs an
 * authorizer and a progress handler on the raw handle. Both callbacks read the shared flag
 * guarded, which guard sets and which also resets the step counter. While the flag is off they let
 * everything through, so the harness's own begin and rollback run unhindered.
 */
#include "fuzzbank.h"

#include "platform/db/connection.h"
#include "shell/schema.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fuzzbank {

namespace {

// Shared by both callbacks and guard; progressTicks counts progress-handler calls since the last
// guard call, so each input gets a fresh budget.
bool guarded = false;
int progressTicks = 0;

// Refuses what would reach beyond the bank or end the harness's transaction.
int authorize(void*, int action, const char*, const char* arg2, const char*, const char*)
{
    // With the guard off nothing is refused, which is what lets the harness roll back after
    // guard(false).
    if (!guarded) return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    // SQLITE_TRANSACTION covers BEGIN, COMMIT and ROLLBACK, so the input can neither end nor
    // commit the harness's transaction.
    case SQLITE_TRANSACTION:
        return SQLITE_DENY;
    case SQLITE_SAVEPOINT:
        // The connection's own nested transactions are named sp<N>; others are the input's.
        return arg2 && std::strncmp(arg2, "sp", 2) == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        // The name is compared without regard to case, so LOAD_EXTENSION is refused as well.
        return arg2 && sqlite3_stricmp(arg2, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Interrupts a statement after about two million virtual machine steps (a recursive query).
int progress(void*)
{
    // The handler runs every 1000 instructions; a nonzero return makes SQLite stop the statement
    // with an interrupt error, which reaches the target as a refusal.
    return guarded && ++progressTicks > 2000 ? 1 : 0;
}

void fillQuestions(db::Connection& cn)
{
    // The explicit length 16 keeps the embedded zero bytes, where construction from a bare C
    // string would stop at the first one.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QString insert = QStringLiteral(
        "insert into q (A1, A2, A2_1, A6, A10, A13, A14, E1, E2, E2_1, F1, c1, csbs, xx, p) "
        "values (:a1, :a2, :a21, :a6, :a10, :a13, :a14, :e1, :e2, :e21, :f1, :c1, :csbs, :xx, :p)");
    // a1 and a10 are plain text; every other field is a QVariant, so a row can hold a null
    // (QVariant()), an empty string or a type other than the column's. For example, xx holds
    // 2147483647 * 4 = 8589934588, beyond the 32-bit range.
    const struct {
        const char* a1;
        QVariant a2, a21, a6;
        const char* a10;
        QVariant a13, a14, e1, e2, e21, f1, c1, csbs, xx, p;
    } rows[] = {
        {"q01", QString::fromUtf8("消防法"), 1, 95.5, "310101", 61, QString::fromUtf8("说明"),
         QDate(2026, 1, 5), "A", "A", 0, "xx", "1", 7, picture},
        {"Q02", QString::fromUtf8("防火 ABC"), 0, 59.5, "050201", 61, QVariant(),
         QDateTime(QDate(2026, 12, 11), QTime(8, 30)), QVariant(), "B", 1, "0101", "2", 3, QVariant()},
        {"q03", "abc", 2, 100, "080101", 1, QString(), QVariant(), "AB", "AB", 0, "010101", QVariant(), -5,
         QByteArray("raw")},
        {"q04", "12.5", QVariant(), QVariant(), "100101", 3, "*%_?", QDate(2027, 10, 16), QString(), "",
         QVariant(), "xx", "", 0, QVariant()},
        {"q05", QString::fromUtf8("第一款　预防为主"), -1, 0.0, "3", 65, "a'b\"c", QVariant(), "C",
         QVariant(), 2, QVariant(), "10", 2147483647LL * 4, QVariant()},
        {"Q06", "", 1, -1e300, "041101", 66, "1e5", QDate(1999, 12, 31), "ABCD", "ABCD", 1, "0", "1", 1,
         QByteArray()},
    };
    // Each row is bound by parameter name; the two C strings are converted from Latin-1.
    for (const auto& r : rows)
        cn.execute(insert, {{"a1", QString::fromLatin1(r.a1)},
                            {"a2", r.a2},
                            {"a21", r.a21},
                            {"a6", r.a6},
                            {"a10", QString::fromLatin1(r.a10)},
                            {"a13", r.a13},
                            {"a14", r.a14},
                            {"e1", r.e1},
                            {"e2", r.e2},
                            {"e21", r.e21},
                            {"f1", r.f1},
                            {"c1", r.c1},
                            {"csbs", r.csbs},
                            {"xx", r.xx},
                            {"p", r.p}});
}

void fillBank(db::Connection& cn)
{
    // Every row of q becomes a row of tab_answ, with the constants 1, 0 and -1 in A13, E3 and E4.
    cn.execute(QStringLiteral("insert into tab_answ (A1, A2, A10, A13, E2, E2_1, F1, E3, E4, xx) "
                              "select A1, A2, A10, 1, E2, E2_1, F1, 0, -1, xx from q"));
    cn.execute(
        QStringLiteral("insert into tab_tx1 (A1, B1, B2, B3, [time]) values (1, 'single', 10, 1, 1.5)"));
    cn.execute(QStringLiteral("insert into tab_cj (A1, A3, A3_1, D1, A6, D2) "
                              "values ('20261212', 'paper', 88, #2026-12-12#, 88.5, '')"));
    cn.execute(QStringLiteral("insert into tab_kmmc (bh, C1, C1_1, C2, C3, C4, D1, D2) "
                              "values (1, '010101', 'chapter', '', 12, 3, 4, 5)"));
    cn.execute(QStringLiteral(
        "insert into tab_fgmc (id, bh, n, q, q1, q2, q4) values ('010101', 1, 'law', 0, 0, 0, 0)"));
}

std::unique_ptr<db::Connection> makeBank()
{
    // Static, so the folder and the file in it last until the process ends.
    static QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzzbank: no temporary folder\n");
        std::abort();
    }
    const QString path = dir.filePath(QStringLiteral("QB51846.mdb"));
    try {
        db::Connection::create(path, {});
        auto cn = std::make_unique<db::Connection>();
        cn->openFile(path, {});
        schema::createBankTables(*cn);
        cn->execute(QStringLiteral(
            "CREATE TABLE q (A1 TEXT(20) NOT NULL PRIMARY KEY, A2 TEXT(100), A2_1 SMALLINT, A6 DOUBLE, "
            "A10 TEXT(6), A13 SMALLINT, A14 MEMO, E1 DATETIME, E2 TEXT(100), E2_1 TEXT(100), F1 SMALLINT, "
            "c1 TEXT(10), csbs TEXT(2), xx INTEGER, p IMAGE)"));
        // Called before the rows go in, since several rows put empty strings into exactly these
        // columns.
        cn->allowZeroLength(QStringLiteral("q"),
                            {QStringLiteral("A2"), QStringLiteral("A14"), QStringLiteral("E2"),
                             QStringLiteral("E2_1"), QStringLiteral("csbs")});
        fillQuestions(*cn);
        fillBank(*cn);
        sqlite3* h = cn->handle();
        // Applied after the rows are filled: any string or blob an input builds is capped at 1 <<
        // 20 = 1,048,576 bytes.
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_set_authorizer(h, authorize, nullptr);
        sqlite3_progress_handler(h, 1000, progress, nullptr);
        return cn;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzzbank: %s\n", e.what());
        std::abort();
    }
}

} // namespace

db::Connection& connection()
{
    // A static local: the first call builds the bank, and every later call returns the same
    // connection.
    static std::unique_ptr<db::Connection> cn = makeBank();
    return *cn;
}

void guard(bool on)
{
    // Switching either way restarts the step count.
    guarded = on;
    progressTicks = 0;
}

} // namespace fuzzbank
