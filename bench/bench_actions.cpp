// Learner actions end to end, through the functions the windows call, each next to a bare
// SQLite floor doing the same work in the same run: opening a chapter's practice set,
// recording one answer with all its statistics, generating a paper, marking it and closing
// practice. The counter "commits" is the number of durable commits per action.
// Usage: bench_actions [--questions=N | --bank=FILE] [google benchmark flags]
#include "catalog/ukmmc.h"
#include "exam/exammarking.h"
#include "exam/papergen.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/system/clock.h"
#include "practice/recordanswer.h"
#include "shell/dm.h"
#include "shell/schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "sqlitefloor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <random>

namespace {

// Path of the temporary bank file, set once in main; the data module and every floor benchmark
// open this same file, so work done by one benchmark is seen by the next.
QString g_bank;
// Chapter code (an A10 value) that every action benchmark works on; main sets it from the first
// row of the chapters ordered by question count and then by code.
QString g_chapter; // the largest chapter
int g_chapterSize = 0;
// Running total of commits seen by the hook across the whole run; it is never reset, so each
// benchmark reports the difference from its own starting value.
int64_t g_commits = 0;

// SQLite commit hook: it counts into the int64_t whose address was given at registration, and
// returning 0 lets the commit go ahead, where a non-zero return would turn it into a rollback.
int countCommit(void* counter)
{
    ++*static_cast<int64_t*>(counter);
    return 0; // go on committing
}

// Commits per iteration, as a benchmark counter.
class CommitCounter {
public:
    // Registering replaces any earlier commit hook on this connection, and the destructor removes
    // it, so only commits made while the counter is alive are counted.
    explicit CommitCounter(sqlite3* db) : db_(db) { sqlite3_commit_hook(db_, countCommit, &g_commits); }
    ~CommitCounter() { sqlite3_commit_hook(db_, nullptr, nullptr); }
    void report(benchmark::State& state, int64_t before)
    {
        // kAvgIterations divides by the iteration count, so 40 commits over 20 iterations are
        // reported as 2 commits per action.
        state.counters["commits"] =
            benchmark::Counter(double(g_commits - before), benchmark::Counter::kAvgIterations);
    }

private:
    // Borrowed handle of the data module's connection; the counter neither opens nor closes it.
    sqlite3* db_;
};

// The learner answered this many questions since the last practice set was opened.
constexpr int AnsweredBetween = 20;

// Sets E2_1 to 'A' on at most AnsweredBetween rows of the chapter, so that each practice open that
// follows has given answers to empty again, as after a real visit.
void answerSome(db::Connection& cn)
{
    cn.execute(QStringLiteral("update tab_answ set E2_1='A' where A1 in (select A1 from tab_answ where "
                              "A10=:c limit %1)")
                   .arg(AnsweredBetween),
               {{QStringLiteral("c"), g_chapter}});
}

// Each iteration answers some questions outside the timing, then times what opening practice
// costs: the shared recordset is unfiltered, every row's E2_1 is emptied and the chapter's
// practice set is read through TFrmkmmc::PracticeSql.
void OpenPractice_Program(benchmark::State& state)
{
    // Cn1Query_tm belongs to the data module and is shared with the other action benchmarks, so
    // its filter state is reset here before each open.
    db::Recordset& q = DM1->Cn1Query_tm;
    CommitCounter commits(DM1->ADOCn1.handle());
    const int64_t before = g_commits;
    int64_t paused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Commits made by answerSome while timing is paused are added to paused and later taken
        // off g_commits, so the counter shows only the timed open.
        const int64_t c = g_commits;
        answerSome(DM1->ADOCn1);
        paused += g_commits - c;
        state.ResumeTiming();
        q.setFiltered(false);
        q.setFilter(QString());
        // This empties E2_1 in every row of tab_answ, not only in the chapter, and comes before
        // the open so the set is read after the emptying.
        q.execSql(QStringLiteral("Update tab_answ set E2_1= ''"));
        q.open(TFrmkmmc::PracticeSql(1, g_chapter));
        benchmark::DoNotOptimize(q.recordCount());
    }
    // Removes the untimed commits before the report, so the hook's total and the reported
    // difference agree with the timed work alone.
    g_commits -= paused;
    commits.report(state, before);
    // Row count of the last open, for comparing with the floor's read of the same chapter.
    state.counters["rows"] = q.recordCount();
}

void OpenPractice_Floor(benchmark::State& state)
{
    RawBank raw(g_bank);
    sqlite3_stmt* empty = nullptr;
    sqlite3_stmt* list = nullptr;
    // The ideal program empties only the answers it knows it gave and reads the chapter's rows
    // through the chapter index.
    sqlite3_prepare_v2(raw.db,
                       "update tab_answ set E2_1='' where A1 in (select A1 from tab_answ where A10=?1 and "
                       "E2_1<>'')",
                       -1, &empty, nullptr);
    // A10 >= c and A10 < c || x'ff' is a prefix match written as a range so the chapter index can
    // be used: for chapter '310203' it takes every code that starts with those bytes.
    sqlite3_prepare_v2(
        raw.db,
        "select * from tab_answ where A10 >= ?1 and A10 < ?1 || x'ff' and (E2 = '' or E2 is null) "
        "and f1<>1 order by a13,a10,xx,a1",
        -1, &list, nullptr);
    const QByteArray chapter = g_chapter.toUtf8();
    // A separate data-layer connection exists only because answerSome takes a db::Connection; it
    // is used only while timing is paused.
    db::Connection cn;
    cn.open(schema::connectionString(g_bank, QString::fromLatin1(schema::BankPassword)));
    for (auto _ : state) {
        state.PauseTiming();
        answerSome(cn);
        state.ResumeTiming();
        // SQLITE_STATIC is allowed because chapter outlives both statements; the empty statement
        // is reset after its step so it can run again in the next iteration.
        sqlite3_bind_text(empty, 1, chapter.constData(), -1, SQLITE_STATIC);
        sqlite3_step(empty);
        sqlite3_reset(empty);
        sqlite3_bind_text(list, 1, chapter.constData(), -1, SQLITE_STATIC);
        // stepAll reads every value of every row and resets list itself, so the next iteration can
        // step it from the start.
        benchmark::DoNotOptimize(stepAll(list));
    }
    sqlite3_finalize(empty);
    sqlite3_finalize(list);
}

// Opens the chapter's rows once, then each timed iteration moves to the next row and saves an
// answer through SaveAnswer, with all the statistics it writes.
void RecordAnswer_Program(benchmark::State& state)
{
    db::Recordset& q = DM1->Cn1Query_tm;
    q.setFiltered(false);
    q.setFilter(QString());
    q.open(QStringLiteral("select * from tab_answ where A10=") + db::quoted(g_chapter) +
           QStringLiteral(" order by a13,a10,xx,a1"));
    CommitCounter commits(DM1->ADOCn1.handle());
    const int64_t before = g_commits;
    int n = 0;
    for (auto _ : state) {
        // setRecNo is 1-based, so n % count + 1 cycles over 1..count: with 500 rows, n = 500 lands
        // on record 1 again.
        q.setRecNo(n % q.recordCount() + 1);
        // Alternately right and wrong, and always a changed answer, so every figure counts.
        const QString right = q.text(QStringLiteral("A2"));
        // The pass number n / count picks right or wrong: pass 0 gives A2 itself, pass 1 gives A2
        // with 'X' appended, pass 2 the right answer again.
        const QString given = (n / q.recordCount()) % 2 == 0 ? right : right + QStringLiteral("X");
        // If the row already holds the chosen answer, 'Y' is appended: with A2 = 'B' and E2_1
        // already 'B' on the first pass, 'BY' is saved instead.
        SaveAnswer(q, given == q.text(QStringLiteral("E2_1")) ? given + QStringLiteral("Y") : given);
        ++n;
    }
    commits.report(state, before);
}

// Collects the chapter's A1 keys once, then each iteration performs, as raw SQL in one immediate
// transaction, the writes that saving one answer makes.
void RecordAnswer_Floor(benchmark::State& state)
{
    RawBank raw(g_bank);
    std::vector<QByteArray> keys;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw.db, "select A1 from tab_answ where A10=?1", -1, &st, nullptr);
        const QByteArray c = g_chapter.toUtf8();
        sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW)
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Byte prefixes of the chapter code name its four levels in tab_kmmc: for '310203' they are
    // '310203', '3102', '31' and '3'.
    const QByteArray c6 = g_chapter.toUtf8(), c4 = c6.left(4), c2 = c6.left(2), c1 = c6.left(1);
    size_t n = 0;
    for (auto _ : state) {
        // Keys are taken in turn and wrap around, matching the program benchmark's walk over the
        // same chapter.
        const QByteArray& key = keys[n++ % keys.size()];
        // The same writes as one answer: the row, the day log, four chapter rows, the article,
        // key point and law rows of the question, in one transaction.
        const QByteArray sql =
            "begin immediate;"
            "update tab_answ set E4=E4-1, E3=E3+1, E2_1='B', E2='B', E1=date('now') where A1='" +
            key +
            "';"
            "update tab_rz set A2=A2+1 where A1=date('now');"
            "update tab_kmmc set D1=D1+1, D2=D2+1 where C1 in ('" +
            c6 + "','" + c4 + "','" + c2 + "','" + c1 +
            "');"
            "update tab_rule set q2=q2+1, q4=q4+1 where ftid in (select K3 from tab_answ where A1='" +
            key +
            "');"
            "update tab_fgmc set q2=q2+1, q4=q4+1 where id in (select substr(K3,1,6) from tab_answ where "
            "A1='" +
            key + "' union select substr(K3,1,2) from tab_answ where A1='" + key +
            "');"
            "commit;";
        // begin immediate takes the write lock at the start; RawBank::exec prints a failing
        // statement and does not stop the loop.
        raw.exec(sql.constData());
    }
}

// Papers made in the timed loop are removed outside it, so that every iteration makes the
// same paper.
void dropPaper(const PaperSlot& slot)
{
    // Removes the paper's registration row, drops its table if one was made and closes the data
    // module's tab_cj recordset, so the next iteration starts with neither the row nor the table.
    DM1->ADOCn1.execute(QStringLiteral("delete from tab_cj where A1=:t"),
                        {{QStringLiteral("t"), slot.table}});
    // tableExists guards the drop for the case where MakePaper failed and left no table behind.
    if (DM1->ADOCn1.tableExists(slot.table)) DM1->ADOCn1.dropTable(slot.table);
    DM1->Cn1Table_cj.close();
}

// Each timed iteration takes the next paper slot and makes a paper dated today with kind 1;
// dropping the paper is untimed, and its commits are taken off the counter as in
// OpenPractice_Program.
void MakePaper_Program(benchmark::State& state)
{
    CommitCounter commits(DM1->ADOCn1.handle());
    const int64_t before = g_commits;
    int64_t paused = 0;
    for (auto _ : state) {
        // The slot is chosen inside the timing because choosing it is part of what the window does
        // when it makes a paper.
        const PaperSlot slot = NextPaperSlot();
        if (MakePaper(slot, PaperName(platform::today(), 1, slot.number), platform::today(), 1) !=
            DrawResult::Ok)
            state.SkipWithError("no paper");
        state.PauseTiming();
        const int64_t c = g_commits;
        dropPaper(slot);
        paused += g_commits - c;
        state.ResumeTiming();
    }
    g_commits -= paused;
    commits.report(state, before);
}

// Builds one SQL script before the loop: register paper 'tab_exam99' in tab_cj, create its table
// from PaperTableDdl, one insert per draw step of DrawPlan(1) and a commit; every iteration runs
// the same script.
void MakePaper_Floor(benchmark::State& state)
{
    RawBank raw(g_bank);
    QByteArray sql = "begin immediate; insert into tab_cj (A1, A3, A3_1, D1) values ('tab_exam99', 'x', 99, "
                     "date('now')); " +
                     PaperTableDdl(QStringLiteral("tab_exam99")).toUtf8() + ";";
    // Each draw: the eligible keys through the chapter index, a random sample, the rows copied.
    for (const DrawStep& step : DrawPlan(1))
        sql +=
            "insert into tab_exam99 (a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,E3,"
            "E4,JX,CSBS,F1) select a.a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,"
            "e4,b.jx,a.csbs,a.f1 from tab_answ a, tab_exer b where a.a1=b.a1 and a.a1 in (select a1 from "
            "tab_answ where A10 >= '" +
            step.prefix.toUtf8() + "' and A10 < '" + step.prefix.toUtf8() +
            "' || x'ff' and a13=" + QByteArray::number(step.type) + " and f1<>1 order by random() limit " +
            QByteArray::number(step.count) + ");";
    // The whole script is a single transaction, so each iteration commits once however many draw
    // steps the plan has.
    sql += "commit;";
    for (auto _ : state) {
        raw.exec(sql.constData());
        state.PauseTiming();
        // Cleanup runs untimed in its own transaction and removes both the registration row and
        // the table, so the next iteration's create table and insert do not fail.
        raw.exec("begin; delete from tab_cj where A1='tab_exam99'; drop table tab_exam99; commit;");
        state.ResumeTiming();
    }
}

// One paper is made before timing and every row of type 61 is answered correctly, then each
// iteration marks the same paper again.
void MarkPaper_Program(benchmark::State& state)
{
    const PaperSlot slot = NextPaperSlot();
    MakePaper(slot, PaperName(platform::today(), 1, slot.number), platform::today(), 1);
    // E2_1 is set to the right answer A2 only where A13=61, so the paper has both answered and
    // unanswered questions to score.
    DM1->ADOCn1.execute(QStringLiteral("update ") + slot.table + QStringLiteral(" set E2_1=A2 where A13=61"));
    CommitCounter commits(DM1->ADOCn1.handle());
    const int64_t before = g_commits;
    for (auto _ : state) {
        // As the exam window marks: score row and study time in one transaction.
        db::Transaction marking(DM1->ADOCn1);
        const double score = ScorePaper(slot.table, 1);
        WriteScoreRow(slot.table, score, QStringLiteral("0:10:00"));
        DM1->AddStudyTime(QStringLiteral("0:10:00"));
        marking.commit();
        benchmark::DoNotOptimize(score);
    }
    commits.report(state, before);
    // The paper is dropped after the report, so its commits are not in the reported figure.
    dropPaper(slot);
}

// Opens the chapter's rows once; each iteration saves an answer and adds a minute of study time
// inside one transaction, as the closing practice window does.
void ClosePractice_Program(benchmark::State& state)
{
    db::Recordset& q = DM1->Cn1Query_tm;
    q.setFiltered(false);
    q.setFilter(QString());
    q.open(QStringLiteral("select * from tab_answ where A10=") + db::quoted(g_chapter));
    CommitCounter commits(DM1->ADOCn1.handle());
    const int64_t before = g_commits;
    int n = 0;
    for (auto _ : state) {
        // As the practice window closes: the last answer and the visit's study time together.
        db::Transaction closing(DM1->ADOCn1);
        q.setRecNo(n % q.recordCount() + 1);
        // Answers cycle through 'A', 'AB', 'ABC', 'ABCD' as n % 4 goes 0..3, so consecutive saves
        // on a row always differ.
        SaveAnswer(q, QStringLiteral("ABCD").left(1 + n % 4));
        DM1->AddStudyTime(QStringLiteral("0:01:00"));
        closing.commit();
        ++n;
    }
    commits.report(state, before);
}

// Benchmarks run in registration order and share the bank, DM1 and g_commits, so each one starts
// from the data the ones before it left behind.
BENCHMARK(OpenPractice_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPractice_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordAnswer_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordAnswer_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(MakePaper_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(MakePaper_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkPaper_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(ClosePractice_Program)->Unit(benchmark::kMillisecond);

} // namespace

// Creates a temporary bank (generated or copied), opens the data module on it, picks the chapter
// and then runs the benchmarks.
int main(int argc, char** argv)
{
    // The data module lives with the windows' application object; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString questions = QStringLiteral("100000");
    QString copyOf; // an existing bank to copy instead of generating one
    std::vector<char*> rest;
    // argv[0] matches neither flag and stays first in rest, as benchmark::Initialize expects the
    // program name there.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--questions=", 12) == 0)
            questions = QString::fromLatin1(argv[i] + 12);
        else if (std::strncmp(argv[i], "--bank=", 7) == 0)
            copyOf = QString::fromLocal8Bit(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
    // dir is declared before dm, so dm is destroyed first and closes the bank before the temporary
    // directory removes its files.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    g_bank = dir.filePath(QString::fromLatin1(schema::BankRelativePath));
#ifdef PREPDESK_MAKE_BANK
    if (!copyOf.isEmpty()) {
        // QFile::copy does not overwrite an existing file; the fresh temporary directory holds
        // none at this path.
        if (!QFile::copy(copyOf, g_bank)) {
            std::fprintf(stderr, "could not copy %s\n", qPrintable(copyOf));
            return 1;
        }
        // QFile::copy carries the source's permissions, so owner read and write are set to let the
        // data module write to the copy.
        QFile::setPermissions(g_bank, QFile::ReadOwner | QFile::WriteOwner);
        // questions now holds the source path; it is used only in the log line below.
        questions = copyOf;
    } else if (QProcess::execute(
                   QStringLiteral(PREPDESK_MAKE_BANK),
                   {QStringLiteral("--questions"), questions, QStringLiteral("--out"), g_bank}) != 0) {
        std::fprintf(stderr, "could not generate the benchmark bank\n");
        return 1;
    }
#else
    std::fprintf(stderr, "built without make-bank\n");
    return 1;
#endif
    // DM1 is the global the Program benchmarks and the shown functions reach; it points at this
    // local data module while main runs.
    TDM1 dm(dir.path());
    DM1 = &dm;
    if (!dm.ConnectOk) {
        std::fprintf(stderr, "could not open the benchmark bank\n");
        return 1;
    }
    {
        // The first row of the open query gives the chapter code and its question count.
        db::Recordset largest(dm.ADOCn1);
        largest.open(
            QStringLiteral("select A10, count(*) as n from tab_answ group by A10 order by count(*), A10"));
        g_chapter = largest.text(QStringLiteral("A10"));
        g_chapterSize = int(largest.integer(QStringLiteral("n")));
    }
    std::fprintf(stderr, "bank: %s questions; chapter %s with %d\n", qPrintable(questions),
                 qPrintable(g_chapter), g_chapterSize);
    // Initialize takes the flags it understands out of rest and updates n; --questions and --bank
    // were already removed.
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // DM1 is cleared before dm leaves scope, so the global never points at a destroyed module.
    DM1 = nullptr;
    return 0;
}
