// Merging a question-bank update: a 10,000-question update into the delivered bank and into a
// 100,000-question bank, through the functions the update window calls (checks, merge with its
// recounts, one transaction), next to the bare SQLite floor that only copies the five tables.
// The backup taken before every merge is measured on its own.
// Usage: bench_update [--update-questions=N] [google benchmark flags]
#include "platform/db/connection.h"
#include "shell/bankupdate.h"
#include "shell/schema.h"
#include "update.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>

namespace {

// Points at main's temporary directory and is valid only while main runs.
QTemporaryDir* g_dir = nullptr;
QString g_update;
QString g_banks[2]; // the delivered bank, a 100,000-question bank

// Before copying, the previous work copy is removed together with its write-ahead log,
// shared-memory and journal files, so nothing left by the last merge is applied to the new copy; a
// failed copy throws.
QString freshCopy(int bank)
{
    const QString work = g_dir->filePath(QStringLiteral("work.mdb"));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(work + QLatin1String(suffix));
    if (!QFile::copy(g_banks[bank], work)) throw std::runtime_error("cannot copy the bank");
    return work;
}

// Copying and opening the bank are untimed; the timed part is opening the update, its Check
// verdict and the Merge, as the update window calls them.
void Merge_Program(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString work = freshCopy(int(state.range(0)));
        db::Connection bank, update;
        bank.open(schema::connectionString(work, QString::fromLatin1(schema::BankPassword)));
        state.ResumeTiming();
        const bankupdate::UpdateId id = bankupdate::OpenUpdate(update, g_update);
        if (bankupdate::Check(bank, id) != bankupdate::Verdict::Ready) state.SkipWithError("not ready");
        bankupdate::Merge(bank, update, g_update, id);
        state.PauseTiming();
        // Both connections close outside the timing, so closing cost is not in the merge figure.
        update.close();
        bank.close();
        state.ResumeTiming();
    }
}

// The floor opens the fresh copy with the same journal mode and sync level as the data layer, then
// copies the update's tables with plain inserts.
void Merge_SqliteFloor(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString work = freshCopy(int(state.range(0)));
        sqlite3* db = nullptr;
        sqlite3_open_v2(work.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // ATTACH, the inserts and DETACH run as one script, and all inserts commit in a single
        // immediate transaction.
        const QByteArray sql = "ATTACH '" + g_update.toUtf8() +
                               "' AS u; BEGIN IMMEDIATE;"
                               "insert into tab_kmmc select * from u.tab_kmmc;"
                               "insert into tab_exer select * from u.tab_exer;"
                               "insert into tab_answ select * from u.tab_answ;"
                               "insert into tab_rule select * from u.tab_rule;"
                               "insert into tab_fgmc select * from u.tab_fgmc;"
                               "insert into tab_sj select * from u.tab_sj; COMMIT; DETACH u;";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
}

// Times only the backup of the unmerged bank; each iteration overwrites the same backup.mdb.
void BackupBeforeMerge(benchmark::State& state)
{
    db::Connection bank;
    bank.open(schema::connectionString(g_banks[state.range(0)], QString::fromLatin1(schema::BankPassword)));
    const QString copy = g_dir->filePath(QStringLiteral("backup.mdb"));
    for (auto _ : state)
        bank.backupTo(copy);
}

// 0: the delivered bank, 1: 100,000 questions.
BENCHMARK(Merge_Program)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
// Argument 0 or 1 indexes g_banks, as in the line above.
BENCHMARK(Merge_SqliteFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BackupBeforeMerge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // 10,000 questions unless --update-questions= is given; std::atoi gives 0 for text that is not
    // a number.
    int questions = 10000;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--update-questions=", 19) == 0)
            questions = std::atoi(argv[i] + 19);
        else
            rest.push_back(argv[i]);
    }
    QTemporaryDir dir;
    g_dir = &dir;
    g_update = dir.filePath(QStringLiteral("update.mdb"));
    // The update file is written before the banks are generated and is reused unchanged by every
    // merge.
    makeupdate::Options options;
    options.questions = questions;
    makeupdate::writeUpdate(options, g_update);
    g_banks[0] = dir.filePath(QStringLiteral("sample.mdb"));
    g_banks[1] = dir.filePath(QStringLiteral("large.mdb"));
#ifdef PREPDESK_MAKE_BANK
    // The first call passes no --questions, so the make-bank tool writes its default bank, used
    // here as the delivered bank.
    if (QProcess::execute(QStringLiteral(PREPDESK_MAKE_BANK), {QStringLiteral("--out"), g_banks[0]}) != 0 ||
        QProcess::execute(QStringLiteral(PREPDESK_MAKE_BANK),
                          {QStringLiteral("--questions"), QStringLiteral("100000"), QStringLiteral("--out"),
                           g_banks[1]}) != 0) {
        fprintf(stderr, "could not generate the benchmark banks\n");
        return 1;
    }
#else
    fprintf(stderr, "built without make-bank\n");
    return 1;
#endif
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
