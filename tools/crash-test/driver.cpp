// Crash-test driver: performs learner actions on a bank copy as fast as it can, through the
// program's own functions, until it is killed or its simulated power goes; also resets a bank
// for the test and checks one.
//
//   crash-driver --prepare <program folder>          answer columns and figures back to zero
//   crash-driver [--power-cut] [--synchronous=<mode>] <folder> <seed> [actions]
//                                                    learner actions (endless without a count);
//                                                    with --power-cut the power goes at a moment
//                                                    drawn from the seed; --synchronous replaces
//                                                    the bank's sync setting (OFF, NORMAL, FULL)
//   crash-driver --check <folder> [driver output]    every invariant, and with the output of the
//                                                    driver's last run, that every action it
//                                                    finished is in the bank; exit 1 on a violation
#include "bankcheck.h"
#include "catalog/ukmmc.h"
#include "durability.h"
#include "exam/exammarking.h"
#include "exam/papergen.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/system/clock.h"
#include "powercut.h"
#include "practice/answer.h"
#include "practice/questionpanel.h"
#include "practice/recordanswer.h"
#include "shell/bankhome.h"
#include "shell/common.h"
#include "shell/dm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>

#include <array>
#include <cstdio>
#include <random>

namespace {

std::mt19937_64 rng;

int pick(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

bool chance(double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
}

quint64 actionsDone = 0;
qint64 actionLimit = -1;

// The power cut falls on one of this many writes, truncations and syncs of the bank's files.
constexpr int PowerCutCalls = 6000;

// Thrown when the driver has finished the number of actions it was asked for.
struct EnoughActions {};

// A line when an action starts ("> what | places it may change") and one numbered line when it
// has finished ("N what | what those places hold now"), each flushed at once: the kill script
// counts the finished ones and names the one it interrupted, and the check compares the bank with
// what the finished ones left (durability.h).
void begin(const QString& what, const QStringList& places = {})
{
    std::printf("> %s | %s\n", what.toUtf8().constData(), places.join(u' ').toUtf8().constData());
    std::fflush(stdout);
}

void done(const QString& what, const QStringList& places = {})
{
    const QString facts = FactsText(DM1->ADOCn1, places);
    ++actionsDone;
    std::printf("%llu %s | %s\n", static_cast<unsigned long long>(actionsDone), what.toUtf8().constData(),
                facts.toUtf8().constData());
    std::fflush(stdout);
    if (actionLimit >= 0 && qint64(actionsDone) >= actionLimit) throw EnoughActions{};
}

// An answer for a question as a learner could give it: the correct one, or another value the
// question's page accepts.
QString chooseAnswer(int page, const QString& correct, int options, bool right)
{
    if (right) return correct;
    const QString letters = QStringLiteral("ABCDEF").left(std::clamp(options, 2, 6));
    QString out;
    switch (page) {
    case PageSingle:
    case PageJudge:
        out = letters.at(pick(0, int(letters.size()) - 1));
        break;
    case PageMultiple:
    case PageIndefinite:
        for (QChar c : letters)
            if (chance(0.5)) out += c;
        if (out.isEmpty()) out = letters.left(1);
        break;
    case PageFill:
        out = QStringLiteral("答案%1").arg(pick(1, 9));
        break;
    case PageSubjective:
        out = QString::number(pick(0, 1));
        break;
    default:
        break;
    }
    return out;
}

// Puts an answer into the panel's page as a learner's clicks would.
void enterAnswer(QuestionPanel& panel, int page, const QString& correct, int options, bool right)
{
    panel.setPage(page);
    panel.LoadAnswerControls(page, chooseAnswer(page, correct, options, right), options);
}

// The practice chapters of the catalog: codes longer than a part's.
QStringList practiceChapters()
{
    QStringList codes;
    db::Recordset q(DM1->ADOCn1);
    q.open(QStringLiteral("select C1 from tab_kmmc order by C1"));
    for (q.first(); !q.eof(); q.next()) {
        const QString c = q.text(QStringLiteral("C1")).trimmed();
        if (c.size() > 2) codes << c;
    }
    return codes;
}

// A chapter's practice set on the data module's list, answered a few times.
void practise(QuestionPanel& panel, const QStringList& chapters)
{
    if (chapters.isEmpty()) return;
    const QString code = chapters.at(pick(0, int(chapters.size()) - 1));
    const int mode = std::array{1, 1, 2, 3}[pick(0, 3)];
    db::Recordset& list = DM1->Cn1Query_tm;
    list.setFiltered(false);
    list.setFilter(QString());
    QuestionSql = TFrmkmmc::PracticeSql(mode, code);
    list.open(QuestionSql);
    done(QStringLiteral("open-practice %1 mode %2 (%3 questions)")
             .arg(code)
             .arg(mode)
             .arg(list.recordCount()));
    if (list.isEmpty()) return;
    const int answers = pick(1, 12);
    for (int i = 0; i < answers; ++i) {
        const int rec = pick(1, list.recordCount());
        list.setRecNo(rec);
        const int page = AnswerPageOf(int(list.integer(QStringLiteral("A13"))));
        if (page == NoPage) continue;
        const int groupFirst = (rec - 1) / 20 * 20 + 1;
        const RecordMode how = std::array{RecordNavigate, RecordCheck, RecordSilent}[pick(0, 2)];
        const bool clear = how == RecordNavigate && chance(0.05);
        if (clear) {
            panel.setPage(page);
            panel.LoadAnswerControls(page, QString(), int(list.integer(QStringLiteral("A2_1"))));
        } else {
            enterAnswer(panel, page, list.text(QStringLiteral("A2")),
                        int(list.integer(QStringLiteral("A2_1"))), chance(0.6));
        }
        const QString key = list.text(QStringLiteral("A1"));
        begin(QStringLiteral("answer ") + key, {QuestionPlace(key)});
        RecordAnswer(list, panel, rec, page, how, groupFirst, groupFirst + 19, AnswerFeedback{});
        done(QStringLiteral("answer %1 -> '%2' mode %3")
                 .arg(key, list.text(QStringLiteral("E2_1")))
                 .arg(int(how)),
             {QuestionPlace(key)});
    }
}

void addStudyTime()
{
    const QString elapsed = ClockText(pick(1, 1800));
    const QStringList places{DayPlace(platform::today())};
    begin(QStringLiteral("study-time ") + elapsed, places);
    DM1->AddStudyTime(elapsed);
    done(QStringLiteral("study-time %1").arg(elapsed), places);
}

// The paper table of the exam window: a new paper starts with no answers.
bool openPaper(const QString& table, bool taking)
{
    db::Recordset& paper = DM1->Cn1Query_exam;
    if (taking) paper.execSql(QStringLiteral("Update ") + table + QStringLiteral(" set E2_1= ''"));
    paper.open(QStringLiteral("select * from ") + table + QStringLiteral(" order by A13,A1"));
    return !paper.isEmpty();
}

// Marking: score row and study time in one transaction, as the exam window marks.
void markPaper(const QString& table, int kind, const QString& usedTime)
{
    const QStringList places{PaperPlace(table), DayPlace(platform::today())};
    begin(QStringLiteral("mark ") + table, places);
    db::Transaction marking(DM1->ADOCn1);
    const double score = ScorePaper(table, kind);
    WriteScoreRow(table, score, usedTime);
    DM1->AddStudyTime(usedTime);
    marking.commit();
    done(QStringLiteral("mark %1 score %2 time %3").arg(table, ScoreText(score), usedTime), places);
}

// Review of a marked paper: questions answered in it may be discarded, and a discard undone.
void reviewPaper(const QString& table)
{
    db::Recordset& paper = DM1->Cn1Query_exam;
    if (!openPaper(table, false)) return;
    const int n = paper.recordCount();
    const int looks = pick(0, 3);
    for (int i = 0; i < looks; ++i) {
        paper.setRecNo(pick(1, n));
        // Only a question answered in this paper: its first answer is then already counted
        // (see the C4 equality in bankcheck.cpp).
        if (paper.text(QStringLiteral("E2_1")).isEmpty()) continue;
        const bool discard = paper.integer(QStringLiteral("F1")) != 1;
        const QString key = paper.text(QStringLiteral("A1"));
        const QString what = (discard ? QStringLiteral("discard ") : QStringLiteral("undo-discard ")) + key +
                             QStringLiteral(" in ") + table;
        const QStringList places{PaperRowPlace(table, key), QuestionPlace(key)};
        begin(what, places);
        DiscardQuestion(paper, discard);
        done(what, places);
    }
}

// A whole mock exam: the paper is created and drawn, some rows answered, then marked, handed
// in without marking or left as it is.
void takePaper(QuestionPanel& panel)
{
    const int kind = pick(1, 5);
    PaperKind = kind;
    const QDate day = platform::today();
    const PaperSlot slot = NextPaperSlot();
    const QString name = PaperName(day, kind, slot.number);
    const QStringList paperPlaces{PaperPlace(slot.table)};
    begin(QStringLiteral("make-paper ") + slot.table, paperPlaces);
    if (const DrawResult made = MakePaper(slot, name, day, kind); made != DrawResult::Ok) {
        done(QStringLiteral("%1 %2").arg(made == DrawResult::NoCandidates ? QStringLiteral("no-candidates")
                                                                          : QStringLiteral("nothing-drawn"),
                                         slot.table),
             paperPlaces);
        return;
    }
    done(QStringLiteral("make-paper %1 %2").arg(slot.table, name), paperPlaces);
    begin(QStringLiteral("open-paper ") + slot.table, paperPlaces);
    if (!openPaper(slot.table, true)) {
        DropPaperTable(slot.table);
        done(QStringLiteral("drop-empty-paper %1").arg(slot.table), paperPlaces);
        return;
    }
    done(QStringLiteral("open-paper %1").arg(slot.table), paperPlaces);
    db::Recordset& paper = DM1->Cn1Query_exam;
    const int n = paper.recordCount();
    const int answers = pick(0, std::min(n * 2, 40));
    for (int i = 0; i < answers; ++i) {
        const int rec = pick(1, n);
        paper.setRecNo(rec);
        const int page = AnswerPageOf(int(paper.integer(QStringLiteral("A13"))));
        QString answer;
        if (page != NoPage) {
            enterAnswer(panel, page, paper.text(QStringLiteral("A2")),
                        int(paper.integer(QStringLiteral("A2_1"))), chance(0.6));
            answer = panel.ReadAnswerControls(page, paper);
        }
        const QString key = paper.text(QStringLiteral("A1"));
        const QStringList places{PaperRowPlace(slot.table, key), QuestionPlace(key)};
        begin(QStringLiteral("exam-answer %1 %2").arg(slot.table, key), places);
        RecordExamAnswer(paper, answer);
        done(QStringLiteral("exam-answer %1 %2 -> '%3'").arg(slot.table, key, answer), places);
    }
    const QString used = ClockText(pick(60, 7200));
    const double what = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    if (what < 0.7) {
        markPaper(slot.table, kind, used);
        reviewPaper(slot.table);
    } else if (what < 0.85) {
        // Handed in without marking: the paper goes, the time stays.
        const QStringList places{PaperPlace(slot.table), DayPlace(platform::today())};
        begin(QStringLiteral("hand-in-unmarked ") + slot.table, places);
        DropPaperTable(slot.table);
        DM1->AddStudyTime(used);
        done(QStringLiteral("hand-in-unmarked %1").arg(slot.table), places);
    } else {
        done(QStringLiteral("leave-paper %1").arg(slot.table));
    }
    // The exam window's closing: the lists it used are closed.
    DM1->Cn1Query_tm.close();
    DM1->Cn1Query_exam.close();
    DM1->Cn1Table_cj.close();
}

// Deletes a kept paper with its score row, as the paper list does.
void deletePaper()
{
    db::Table& cj = DM1->Cn1Table_cj;
    cj.openIfClosed();
    cj.requery();
    if (cj.isEmpty()) return;
    cj.setRecNo(pick(1, cj.recordCount()));
    const QString table = cj.text(QStringLiteral("A1"));
    const QStringList places{PaperPlace(table)};
    begin(QStringLiteral("delete-paper ") + table, places);
    db::Transaction deleting(DM1->ADOCn1);
    DropPaperTable(table);
    DM1->ADOQuery3.execSql(QStringLiteral("delete * from tab_cj where A1=") + db::quoted(table));
    deleting.commit();
    done(QStringLiteral("delete-paper %1").arg(table), places);
}

int runActions(quint64 seed, qint64 limit)
{
    rng.seed(seed);
    // Paper draws follow the seed too, so that a run can be repeated.
    auto drawRng = std::make_shared<std::mt19937_64>(seed ^ 0x5bd1e995u);
    platform::setRandomSource(
        [drawRng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(*drawRng); });
    QuestionPanel panel;
    const QStringList chapters = practiceChapters();
    actionLimit = limit;
    try {
        while (limit != 0) {
            // Papers are deleted about as often as they are kept, so that the bank keeps a size a
            // learner's bank has.
            const int roll = pick(0, 99);
            if (roll < 55)
                practise(panel, chapters);
            else if (roll < 63)
                addStudyTime();
            else if (roll < 83)
                takePaper(panel);
            else
                deletePaper();
        }
    } catch (const EnoughActions&) {
        // The count asked for is reached: the run ends here, with the bank closed as usual.
    }
    return 0;
}

// Puts the answer columns and every figure counted from them back to zero, and removes all
// papers, in one transaction: the starting point of the invariants the check relies on.
int prepare()
{
    db::Connection& cn = DM1->ADOCn1;
    db::Transaction resetting(cn);
    for (const QString& t : cn.userTables())
        if (IsPaperTableName(t)) cn.dropTable(t);
    cn.execute(QStringLiteral("delete from tab_cj"));
    cn.execute(QStringLiteral("update tab_answ set E3 = 0, E2 = null, E2_1 = null, E1 = null, E4 = 0"));
    cn.execute(QStringLiteral("delete from tab_rz"));
    cn.execute(QStringLiteral("update tab_kmmc set C4 = 0, D1 = 0, D2 = 0"));
    cn.execute(QStringLiteral("update tab_fgmc set q1 = 0, q2 = 0, q4 = 0"));
    cn.execute(QStringLiteral("update tab_rule set q1 = 0, q2 = 0, q4 = 0"));
    resetting.commit();
    std::printf("prepared %s\n", qPrintable(AppPath));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: crash-driver --prepare <folder> | --check <folder> [driver output] |\n"
                         "       [--power-cut] [--synchronous=<mode>] <folder> <seed> [actions]\n");
    return 2;
}

// The runs the check finds at fault, for the kill script: "ok", or any of "corrupt" (the file
// is damaged or does not open), "inconsistent" (figures disagree with the answers) and "lost"
// (an action the driver finished is not in the bank).
int check(TDM1& dm, const QString& driverOutput, bool corrupt)
{
    const bool inconsistent = CheckBank(dm) != 0;
    const bool lost = !driverOutput.isEmpty() && CheckFinishedActions(dm.ADOCn1, driverOutput) != 0;
    QStringList verdict;
    if (corrupt) verdict << QStringLiteral("corrupt");
    if (inconsistent) verdict << QStringLiteral("inconsistent");
    if (lost) verdict << QStringLiteral("lost");
    std::printf("verdict: %s\n", verdict.isEmpty() ? "ok" : qPrintable(verdict.join(u' ')));
    return verdict.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    enum { Run, Prepare, Check } what = Run;
    bool powerCut = false;
    QString synchronous;
    while (!args.isEmpty() && args.first().startsWith(u"--")) {
        const QString option = args.takeFirst();
        if (option == u"--prepare")
            what = Prepare;
        else if (option == u"--check")
            what = Check;
        else if (option == u"--power-cut")
            powerCut = true;
        else if (option.startsWith(u"--synchronous="))
            synchronous = option.mid(14);
        else
            return usage();
    }
    const QStringList syncModes{QStringLiteral("OFF"), QStringLiteral("NORMAL"), QStringLiteral("FULL"),
                                QStringLiteral("EXTRA")};
    if (!synchronous.isEmpty() && !syncModes.contains(synchronous)) return usage();
    if (args.isEmpty() || (what == Run && args.size() < 2)) return usage();
    quint64 seed = 0;
    if (what == Run) {
        bool ok = false;
        seed = args.at(1).toULongLong(&ok);
        if (!ok) return usage();
    }

    ResetGlobals();
    // Nothing waits for a person: every dialog and message is answered at once.
    desktop::setModalHandler([](QDialog&) { return int(QDialog::Accepted); });
    desktop::setMessageHandler([](const desktop::MessageRequest&) { return QMessageBox::Ok; });

    // The file itself first, before the program opens it: damage the engine finds, whether or
    // not the program could still open the bank.
    bool corrupt = false;
    if (what == Check) {
        QString folder = QDir::fromNativeSeparators(args.first());
        if (!folder.endsWith(u'/')) folder += u'/';
        const QString damage = FileDamage(LocateBank(folder).bank);
        if (!damage.isEmpty()) {
            corrupt = true;
            std::printf("violation: the bank file is damaged: %s\n", qPrintable(damage));
        }
    }
    // A power cut falls somewhere in the first few hundred actions of the run.
    if (powerCut) InstallPowerCut(seed, PowerCutCalls, [] { return actionsDone; });

    TDM1 dm(args.first());
    DM1 = &dm;
    if (!dm.ConnectOk) {
        std::printf("violation: the bank in %s does not open (ConnectOk is false)\n",
                    qPrintable(args.first()));
        if (what == Check) std::printf("verdict: corrupt\n");
        return 1;
    }
    try {
        // A weaker sync setting than the program's shows that the power cut costs what was not
        // synced.
        if (!synchronous.isEmpty() && what == Run)
            dm.ADOCn1.execute(QStringLiteral("PRAGMA synchronous=") + synchronous);
        switch (what) {
        case Prepare:
            return prepare();
        case Check:
            return check(dm, args.value(1), corrupt);
        case Run:
            return runActions(seed, args.size() > 2 ? args.at(2).toLongLong() : -1);
        }
    } catch (const std::exception& e) {
        std::printf("error after %llu actions: %s\n", static_cast<unsigned long long>(actionsDone), e.what());
        std::fflush(stdout);
        return 3;
    }
    return 0;
}
