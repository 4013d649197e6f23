// Data-layer costs next to the bare SQLite floor for the same work, in one run:
// opening tab_answ into a recordset, filtering it, emptying E2_1, opening one chapter's practice
// set, editing one row.
// Usage: bench_db [--questions=N] [google benchmark flags]
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "shell/schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "sqlitefloor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

// Path of the generated bank in main's temporary directory, read by every benchmark.
QString g_bank;

// Each benchmark gets its own data-layer connection to the bank, opened with the bank password, so
// no open state is shared between benchmarks.
std::unique_ptr<db::Connection> openBank()
{
    auto cn = std::make_unique<db::Connection>();
    cn->open(schema::connectionString(g_bank, QString::fromLatin1(schema::BankPassword)));
    return cn;
}

// The recordset is built inside the loop, so each iteration pays for construction, reading every
// row of tab_answ and destruction.
void OpenAnswers_Recordset(benchmark::State& state)
{
    auto cn = openBank();
    for (auto _ : state) {
        db::Recordset rs(*cn);
        rs.open(QStringLiteral("select * from tab_answ"));
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

// One prepared statement serves all iterations, because stepAll resets it after reading every row.
void OpenAnswers_SqliteFloor(benchmark::State& state)
{
    RawBank raw(g_bank);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, "select * from tab_answ", -1, &st, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(stepAll(st));
    sqlite3_finalize(st);
}

void Filter_Recordset(benchmark::State& state)
{
    auto cn = openBank();
    db::Recordset rs(*cn);
    rs.open(QStringLiteral("select * from tab_answ"));
    // The filter is written in the recordset's own syntax with '*' as the wildcard, while the
    // floor below writes the same condition in SQL with '%'.
    rs.setFilter(QStringLiteral("A13=61 and a10 like '3*' and f1<>1"));
    for (auto _ : state) {
        rs.setFiltered(true);
        benchmark::DoNotOptimize(rs.recordCount());
        // Filtering is switched off outside the timing, so each timed setFiltered(true) filters
        // the full set again.
        state.PauseTiming();
        rs.setFiltered(false);
        state.ResumeTiming();
    }
}

void Filter_SqliteFloor(benchmark::State& state)
{
    RawBank raw(g_bank);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, "select * from tab_answ where A13=61 and a10 like '3%' and f1<>1", -1, &st,
                       nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(stepAll(st));
    sqlite3_finalize(st);
}

void EmptyVisitAnswers_Connection(benchmark::State& state)
{
    auto cn = openBank();
    // A new bank holds NULL in every row; the first emptying writes them all, once.
    cn->execute(QStringLiteral("Update tab_answ set E2_1= ''"));
    // After the untimed first pass every row already holds '', so the timed runs measure rewriting
    // rows whose value is unchanged.
    for (auto _ : state)
        benchmark::DoNotOptimize(cn->execute(QStringLiteral("Update tab_answ set E2_1= ''")));
}

// Registered after the Connection version, so it runs on a bank whose E2_1 values are already ''.
void EmptyVisitAnswers_SqliteFloor(benchmark::State& state)
{
    RawBank raw(g_bank);
    for (auto _ : state)
        sqlite3_exec(raw.db, "Update tab_answ set E2_1= ''", nullptr, nullptr, nullptr);
}

// Opening one chapter's practice set as the practice window does: the visit answers are emptied,
// then the chapter's questions are read into a recordset. The chapter is the one whose size is
// nearest to that of a large chapter of the delivered bank (884 questions).
const QString PracticeSql = QStringLiteral(
    "select a1 ,A2,A2_1,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,A10,A13,A14,E1,E2,E2_1,E3,E4,F1,csbs,xx from "
    "tab_answ "
    "where (left(A10,6) = '%1') and (E2 = '' or E2 is null)  and (f1<>1)  order by a13,a10,xx,a1");

// Picks the chapter whose row count is nearest 884: with chapters of 850 and 900 rows the
// distances are 34 and 16, so the 900-row chapter wins; an empty tab_answ gives an empty code.
QString practiceChapter()
{
    RawBank raw(g_bank);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, "select A10 from tab_answ group by A10 order by abs(count(*) - 884) limit 1",
                       -1, &st, nullptr);
    QString code;
    if (sqlite3_step(st) == SQLITE_ROW)
        code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return code;
}

// The practice query and the emptying run inside the loop, as the window does them on each open;
// %1 in PracticeSql takes the chosen chapter code.
void OpenPractice_Recordset(benchmark::State& state)
{
    auto cn = openBank();
    const QString sql = PracticeSql.arg(practiceChapter());
    db::Recordset rs(*cn);
    for (auto _ : state) {
        rs.execSql(QStringLiteral("Update tab_answ set E2_1= ''"));
        rs.open(sql);
        benchmark::DoNotOptimize(rs.recordCount());
    }
    // The size of the practice set actually read, so the result can be compared with the 884 the
    // chapter was chosen by.
    state.counters["questions"] = double(rs.recordCount());
}

// A partial index over the rows whose E2_1 IS NOT '' (in SQLite that includes NULL) lets the
// emptying find only the rows that need writing; it is dropped at the end so later benchmarks see
// the bank's own schema.
void OpenPractice_SqliteFloor(benchmark::State& state)
{
    RawBank raw(g_bank);
    sqlite3_exec(raw.db, "CREATE INDEX IF NOT EXISTS ix_floor_e2_1 ON tab_answ (A1) WHERE E2_1 IS NOT ''",
                 nullptr, nullptr, nullptr);
    const QByteArray code = practiceChapter().toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        raw.db,
        "select a1,A2,A2_1,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,A10,A13,A14,E1,E2,E2_1,E3,E4,F1,csbs,"
        "xx from tab_answ where A10 = ? and (E2 = '' or E2 is null) and f1 <> 1 "
        "order by a13,a10,xx,a1",
        -1, &st, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the code, and bindings survive sqlite3_reset, so one bind
    // serves every iteration.
    sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    for (auto _ : state) {
        // After the first iteration no row matches, so later updates only probe the partial index
        // and write nothing.
        sqlite3_exec(raw.db, "update tab_answ set E2_1 = '' where E2_1 IS NOT ''", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(stepAll(st));
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw.db, "DROP INDEX IF EXISTS ix_floor_e2_1", nullptr, nullptr, nullptr);
}

// Stepping by 7919 scatters the edited rows: with 100,000 rows, i = 1 gives record 7920 and i = 2
// gives 15839; alternating 'A' and 'BD' changes the value on every post.
void EditPost_Recordset(benchmark::State& state)
{
    auto cn = openBank();
    db::Recordset rs(*cn);
    rs.open(QStringLiteral("select * from tab_answ"));
    int i = 0;
    for (auto _ : state) {
        rs.setRecNo(1 + (i * 7919) % rs.recordCount());
        rs.setValue(QStringLiteral("E2_1"), (i & 1) ? QStringLiteral("A") : QStringLiteral("BD"));
        rs.post();
        ++i;
    }
}

void EditPost_SqliteFloor(benchmark::State& state)
{
    RawBank raw(g_bank);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, "update tab_answ set E2_1 = ? where rowid = ?", -1, &st, nullptr);
    // max(rowid) serves as the row count, so the floor picks rowid 1 + (i*7919) % max, the same
    // walk as the recordset version; the int64 cast keeps i*7919 from overflowing.
    const int64_t rows = [&] {
        sqlite3_stmt* c = nullptr;
        sqlite3_prepare_v2(raw.db, "select max(rowid) from tab_answ", -1, &c, nullptr);
        sqlite3_step(c);
        const int64_t n = sqlite3_column_int64(c, 0);
        sqlite3_finalize(c);
        return n;
    }();
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, (i & 1) ? "A" : "BD", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, 1 + (int64_t(i) * 7919) % rows);
        sqlite3_step(st);
        sqlite3_reset(st);
        ++i;
    }
    sqlite3_finalize(st);
}

} // namespace

// MinTime(2.0) runs these two for at least two seconds each.
BENCHMARK(OpenAnswers_Recordset)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenAnswers_SqliteFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Filter_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(Filter_SqliteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyVisitAnswers_Connection)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyVisitAnswers_SqliteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPractice_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPractice_SqliteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(EditPost_Recordset)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditPost_SqliteFloor)->Unit(benchmark::kMicrosecond);

// Only QCoreApplication is needed, as nothing here draws; main generates the bank with the
// make-bank tool before any benchmark runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString questions = QStringLiteral("100000");
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--questions=", 12) == 0)
            questions = QString::fromLatin1(argv[i] + 12);
        else
            rest.push_back(argv[i]);
    }
    QTemporaryDir dir;
    g_bank = dir.filePath(QStringLiteral("bench.mdb"));
#ifdef PREPDESK_MAKE_BANK
    const int rc =
        QProcess::execute(QStringLiteral(PREPDESK_MAKE_BANK),
                          {QStringLiteral("--questions"), questions, QStringLiteral("--out"), g_bank});
    if (rc != 0) {
        fprintf(stderr, "could not generate the benchmark bank\n");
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
