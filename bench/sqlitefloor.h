// The bare SQLite floor of the benchmarks: the bank opened as the data layer opens it (write-ahead
// log, full sync, the same page cache), and a cursor that reads every value of every row.
#pragma once

#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>

struct RawBank {
    sqlite3* db = nullptr;
    explicit RawBank(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000; "
             "PRAGMA cache_size=-16384;");
    }
    ~RawBank() { sqlite3_close_v2(db); }
    RawBank(const RawBank&) = delete;
    RawBank& operator=(const RawBank&) = delete;
    void exec(const char* sql) const
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "floor: %s\n  in %s\n", err ? err : "?", sql);
            sqlite3_free(err);
        }
    }
};

// Reads every value of every row, as a client cursor must.
inline int64_t stepAll(sqlite3_stmt* st)
{
    int64_t sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sum += int64_t(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) != nullptr);
                break;
            case SQLITE_BLOB:
                sum += sqlite3_column_bytes(st, c) + (sqlite3_column_blob(st, c) != nullptr);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_reset(st);
    return sum;
}
