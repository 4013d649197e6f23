// What holds in a bank whose answer columns and figures were reset to zero (crash-driver
// --prepare) and that since then only saw whole learner actions. Every figure below is
// changed only by the bookkeeping of one answer (CountAnswer with ApplyAnswerToBankRow or
// UpdateBankAnswer, inside the answer's transaction), so the figures can be recomputed from the
// questions' rows:
//
//  Questions (tab_answ): E3 counts the counted answers of a question. E3 = 0: E2, E2_1 empty,
//    E1 null, E4 0. E3 > 0: E2 not empty, E1 set, -(E3 + 2) <= E4 <= 0 (a first wrong answer
//    sets -3, each later one lowers it by one).
//  Chapters (tab_kmmc): an answer adds 1 to D1 of every chapter row whose code begins the
//    question's A10 (CountChapterAnswer), 1 to D2 when wrong, 1 to C4 when the question's E2
//    was empty. So D1 = sum of E3 below the row; C4 = questions below it with E3 > 0 (this
//    needs that a question is never discarded before its first answer: a discard writes
//    "zero" into E2, and a first answer after it would not count in C4; the driver discards
//    only questions answered in the paper); 0 <= D2 <= D1, and D2 less the D2 of the row's
//    direct sub-chapters lies between 0 and the E3 of the questions directly in the row.
//  Days (tab_rz): LogAnswer adds 1 to A2 per answer and to A3 per wrong answer. So the sum of
//    A2 = sum of E3, and the sum of A3 = sum of D2 over the top chapter rows (when every
//    answered question lies below one). B1 counts a question's first answer of the day: on a
//    bank answered on one day only, B1 = questions with E3 > 0. B2 is not checked: a discard
//    puts "zero" into E2 without counting, so B2 no longer follows the answers.
//  Laws (tab_rule, tab_fgmc; CountLawAnswer): per answer, q2 + 1 on the rules whose ftid is
//    one of the question's k3.. codes (up to the first empty one) and on the law rows whose id
//    is one of the codes' first 6 characters, and again on those whose id is one of their first
//    2 characters; q1 the same for first answers (E3 > 0, as for C4); q4 <= q2.
//  Papers: each tab_cj row has its table tab_examN and each such table one tab_cj row; A6 and
//    D2 are set together (WriteScoreRow), and a marked paper's A6 is the score of its answers
//    (they do not change after marking). A paper row with an answer belongs to an answered
//    question (E3 > 0); a discarded paper row (F1 = 1) has E2 "zero".
#include "bankcheck.h"

#include "exam/exammarking.h"
#include "exam/papergen.h"
#include "platform/db/recordset.h"
#include "shell/dm.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

struct Question {
    QString key, chapter, e2, e21;
    QDate e1;
    qint64 e3 = 0, e4 = 0, f1 = 0;
    QStringList laws; // k3.. up to the first empty one
};

struct Figures {
    qint64 c4 = 0, d1 = 0, d2 = 0;
};

class Checker {
public:
    explicit Checker(TDM1& dm) : dm_(dm) {}
    int run();

private:
    void fail(const QString& text)
    {
        ++violations_;
        std::printf("violation: %s\n", text.toUtf8().constData());
    }
    void expectEqual(const QString& what, qint64 actual, qint64 expected)
    {
        ++checks_;
        if (actual != expected)
            fail(QStringLiteral("%1 is %2, expected %3").arg(what).arg(actual).arg(expected));
    }
    void expect(bool holds, const QString& what)
    {
        ++checks_;
        if (!holds) fail(what);
    }

    void loadQuestions();
    void checkQuestions();
    void checkChapters();
    void checkDays();
    void checkLaws(const QString& table, const QString& key, bool headingsToo);
    void checkPapers();

    TDM1& dm_;
    int violations_ = 0;
    int checks_ = 0;
    std::vector<Question> questions_;
    qint64 totalE3_ = 0;
    qint64 answered_ = 0;
    qint64 topD2_ = 0;
    qint64 orphanE3_ = 0;
};

void Checker::loadQuestions()
{
    db::Recordset q(dm_.ADOCn1);
    q.open(QStringLiteral("select * from tab_answ"));
    for (q.first(); !q.eof(); q.next()) {
        Question x;
        x.key = q.text(QStringLiteral("A1"));
        x.chapter = q.text(QStringLiteral("A10"));
        x.e2 = q.text(QStringLiteral("E2"));
        x.e21 = q.text(QStringLiteral("E2_1"));
        x.e1 = q.isNull(QStringLiteral("E1")) ? QDate() : q.date(QStringLiteral("E1"));
        x.e3 = q.integer(QStringLiteral("E3"));
        x.e4 = q.integer(QStringLiteral("E4"));
        x.f1 = q.integer(QStringLiteral("F1"));
        for (int k = 3; k <= 12; ++k) {
            const QString code = q.text(QStringLiteral("K%1").arg(k));
            if (code.isEmpty()) break;
            x.laws << code.toCaseFolded();
        }
        totalE3_ += x.e3;
        if (x.e3 > 0) ++answered_;
        questions_.push_back(std::move(x));
    }
}

void Checker::checkQuestions()
{
    for (const Question& q : questions_) {
        const QString who = QStringLiteral("question ") + q.key;
        expect(q.e3 >= 0, who + QStringLiteral(": E3 is negative"));
        if (q.e3 == 0) {
            expect(q.e2.isEmpty() && q.e21.isEmpty() && q.e1.isNull() && q.e4 == 0,
                   who + QStringLiteral(": never answered (E3 = 0) but E2 '%1', E2_1 '%2', E1 %3, E4 %4")
                             .arg(q.e2, q.e21, q.e1.toString(Qt::ISODate))
                             .arg(q.e4));
        } else {
            expect(!q.e2.isEmpty() && q.e1.isValid(),
                   who + QStringLiteral(": answered %1 times but E2 '%2', E1 %3")
                             .arg(q.e3)
                             .arg(q.e2, q.e1.toString(Qt::ISODate)));
            expect(q.e4 <= 0 && q.e4 >= -(q.e3 + 2),
                   who + QStringLiteral(": E4 %1 cannot follow from %2 answers").arg(q.e4).arg(q.e3));
        }
    }
}

void Checker::checkChapters()
{
    // Figures per chapter code; rows with the same code share what the first of them gets.
    std::map<QString, Figures> rows;
    db::Recordset k(dm_.ADOCn1);
    k.open(QStringLiteral("select * from tab_kmmc"));
    for (k.first(); !k.eof(); k.next()) {
        const QString code = k.text(QStringLiteral("C1")).toCaseFolded();
        if (code.isEmpty()) continue;
        Figures& f = rows[code];
        f.c4 += k.integer(QStringLiteral("C4"));
        f.d1 += k.integer(QStringLiteral("D1"));
        f.d2 += k.integer(QStringLiteral("D2"));
    }
    auto below = [](const QString& chapter, const QString& code) {
        return code.size() <= chapter.size() && chapter.startsWith(code, Qt::CaseInsensitive);
    };
    // The deepest chapter row of each question: its own row for the D2 bounds.
    std::map<QString, qint64> ownE3;
    for (const Question& q : questions_) {
        QString deepest;
        for (qsizetype len = q.chapter.size(); len >= 1 && deepest.isEmpty(); --len)
            if (rows.count(q.chapter.left(len).toCaseFolded())) deepest = q.chapter.left(len).toCaseFolded();
        if (deepest.isEmpty())
            orphanE3_ += q.e3;
        else
            ownE3[deepest] += q.e3;
    }
    for (const auto& [code, f] : rows) {
        qint64 sumE3 = 0, withAnswers = 0;
        for (const Question& q : questions_) {
            if (!below(q.chapter, code)) continue;
            sumE3 += q.e3;
            if (q.e3 > 0) ++withAnswers;
        }
        const QString who = QStringLiteral("chapter ") + code;
        expectEqual(who + QStringLiteral(" D1 (answers)"), f.d1, sumE3);
        expectEqual(who + QStringLiteral(" C4 (questions answered)"), f.c4, withAnswers);
        expect(f.d2 >= 0 && f.d2 <= f.d1,
               who + QStringLiteral(": D2 %1 outside 0..D1 %2").arg(f.d2).arg(f.d1));
        // Direct sub-chapters: longer codes below this one with no chapter row in between.
        qint64 childD2 = 0;
        bool top = true;
        for (const auto& [other, g] : rows) {
            if (other == code) continue;
            if (code.startsWith(other)) top = false;
            if (!other.startsWith(code)) continue;
            bool direct = true;
            for (const auto& [mid, unused] : rows)
                if (mid != code && mid != other && other.startsWith(mid) && mid.startsWith(code))
                    direct = false;
            if (direct) childD2 += g.d2;
        }
        const qint64 own = f.d2 - childD2;
        const qint64 ownAnswers = ownE3.count(code) ? ownE3[code] : 0;
        expect(own >= 0 && own <= ownAnswers,
               who + QStringLiteral(
                         ": D2 %1 less its sub-chapters' %2 is outside 0..%3 (answers of its own questions)")
                         .arg(f.d2)
                         .arg(childD2)
                         .arg(ownAnswers));
        if (top) topD2_ += f.d2;
    }
}

void Checker::checkDays()
{
    db::Recordset rz(dm_.ADOCn1);
    rz.open(QStringLiteral("select * from tab_rz"));
    qint64 a2 = 0, a3 = 0, b1 = 0;
    QSet<QDate> days;
    for (rz.first(); !rz.eof(); rz.next()) {
        const QDate day = rz.date(QStringLiteral("A1"));
        days.insert(day);
        const qint64 dayA2 = rz.integer(QStringLiteral("A2")), dayA3 = rz.integer(QStringLiteral("A3")),
                     dayB1 = rz.integer(QStringLiteral("B1"));
        expect(dayA3 >= 0 && dayA3 <= dayA2 && dayB1 >= 0 && dayB1 <= dayA2,
               QStringLiteral("day %1: A2 %2, A3 %3, B1 %4 do not fit together")
                   .arg(day.toString(Qt::ISODate))
                   .arg(dayA2)
                   .arg(dayA3)
                   .arg(dayB1));
        a2 += dayA2;
        a3 += dayA3;
        b1 += dayB1;
    }
    expectEqual(QStringLiteral("the answers of all days (sum of tab_rz A2)"), a2, totalE3_);
    if (orphanE3_ == 0)
        expectEqual(QStringLiteral("the wrong answers of all days (sum of tab_rz A3)"), a3, topD2_);
    else
        expect(a3 >= topD2_ && a3 <= topD2_ + orphanE3_,
               QStringLiteral("wrong answers of all days %1 outside %2..%3")
                   .arg(a3)
                   .arg(topD2_)
                   .arg(topD2_ + orphanE3_));
    expect(b1 >= answered_, QStringLiteral("first answers of the days %1 fewer than answered questions %2")
                                .arg(b1)
                                .arg(answered_));
    // Answered on a single day: every answered question was first answered on that day.
    bool oneDay = days.size() == 1;
    for (const Question& q : questions_)
        if (q.e1.isValid() && !days.contains(q.e1)) oneDay = false;
    if (oneDay) expectEqual(QStringLiteral("first answers today (tab_rz B1)"), b1, answered_);
}

void Checker::checkLaws(const QString& table, const QString& key, bool headingsToo)
{
    db::Recordset r(dm_.ADOCn1);
    r.open(QStringLiteral("select * from ") + table);
    for (r.first(); !r.eof(); r.next()) {
        const QString id = r.text(key).toCaseFolded();
        qint64 q1 = 0, q2 = 0;
        for (const Question& q : questions_) {
            if (q.e3 == 0 || q.laws.isEmpty()) continue;
            int hits = 0;
            if (!headingsToo) {
                hits = q.laws.contains(id) ? 1 : 0;
            } else {
                bool six = false, two = false;
                for (const QString& code : q.laws) {
                    six = six || code.left(6) == id;
                    two = two || code.left(2) == id;
                }
                hits = int(six) + int(two);
            }
            q2 += hits * q.e3;
            q1 += hits;
        }
        const QString who = table + u' ' + id;
        expectEqual(who + QStringLiteral(" q2 (answers)"), r.integer(QStringLiteral("q2")), q2);
        expectEqual(who + QStringLiteral(" q1 (questions answered)"), r.integer(QStringLiteral("q1")), q1);
        const qint64 q4 = r.integer(QStringLiteral("q4"));
        expect(q4 >= 0 && q4 <= q2, who + QStringLiteral(": q4 %1 outside 0..q2 %2").arg(q4).arg(q2));
    }
}

void Checker::checkPapers()
{
    QHash<QString, QString> tables; // folded name -> name
    for (const QString& t : dm_.ADOCn1.userTables())
        if (IsPaperTableName(t)) tables.insert(t.toCaseFolded(), t);
    QHash<QString, int> scoreRows;
    QHash<QString, qint64> answeredTimes;
    for (const Question& q : questions_)
        answeredTimes.insert(q.key.toCaseFolded(), q.e3);

    db::Recordset cj(dm_.ADOCn1);
    cj.open(QStringLiteral("select * from tab_cj"));
    for (cj.first(); !cj.eof(); cj.next()) {
        const QString table = cj.text(QStringLiteral("A1"));
        const QString name = cj.text(QStringLiteral("A3"));
        const QString who = QStringLiteral("score row ") + table;
        ++scoreRows[table.toCaseFolded()];
        expect(tables.contains(table.toCaseFolded()), who + QStringLiteral(" has no paper table"));
        const bool scored = !cj.isNull(QStringLiteral("A6"));
        const bool timed = !cj.isNull(QStringLiteral("D2"));
        expect(scored == timed, who + QStringLiteral(": score and time used are not written together"));
        if (scored && tables.contains(table.toCaseFolded())) {
            const double stored = cj.number(QStringLiteral("A6"));
            const double score = ScorePaper(table, PaperKindOfName(name));
            expect(std::abs(stored - score) < 1e-6,
                   who + QStringLiteral(": score %1 but its answers give %2").arg(stored).arg(score));
        }
    }
    for (const QString& t : std::as_const(tables)) {
        const int n = scoreRows.value(t.toCaseFolded());
        expect(n == 1, QStringLiteral("paper table %1 has %2 score rows").arg(t).arg(n));
        db::Recordset p(dm_.ADOCn1);
        p.open(QStringLiteral("select A1, E2, E2_1, F1 from ") + t);
        expect(!p.isEmpty(), QStringLiteral("paper table %1 has no questions").arg(t));
        for (p.first(); !p.eof(); p.next()) {
            const QString key = p.text(QStringLiteral("A1"));
            if (!p.text(QStringLiteral("E2_1")).isEmpty())
                expect(
                    answeredTimes.value(key.toCaseFolded()) > 0,
                    QStringLiteral("%1 row %2 holds an answer that its question never counted").arg(t, key));
            if (p.integer(QStringLiteral("F1")) == 1)
                expect(p.text(QStringLiteral("E2")) == u"zero",
                       QStringLiteral("%1 row %2 is discarded but its E2 is '%3'")
                           .arg(t, key, p.text(QStringLiteral("E2"))));
        }
    }
}

int Checker::run()
{
    try {
        loadQuestions();
        checkQuestions();
        checkChapters();
        checkDays();
        checkLaws(QStringLiteral("tab_rule"), QStringLiteral("ftid"), false);
        checkLaws(QStringLiteral("tab_fgmc"), QStringLiteral("id"), true);
        checkPapers();
    } catch (const std::exception& e) {
        fail(QStringLiteral("the bank could not be read: ") + QString::fromUtf8(e.what()));
    }
    std::printf("check: %d checks, %d violations (%lld answers, %lld questions answered)\n", checks_,
                violations_, static_cast<long long>(totalE3_), static_cast<long long>(answered_));
    std::fflush(stdout);
    return violations_;
}

} // namespace

bool IsPaperTableName(const QString& table)
{
    static const QRegularExpression name(QStringLiteral("^tab_exam\\d+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return name.match(table).hasMatch();
}

int CheckBank(TDM1& dm)
{
    return Checker(dm).run();
}

QString FileDamage(const QString& bankFile)
{
    // The engine's own open, as after a restart: a write-ahead log left beside the file is
    // replayed first.
    sqlite3* db = nullptr;
    QStringList found;
    if (sqlite3_open_v2(QFile::encodeName(bankFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        found << QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE) found << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return found.join(QStringLiteral("; "));
}
