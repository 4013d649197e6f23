/*
 * Generates a question-bank update from Options and writes it into a new SQLite file.
 * Composer::compose first builds every article and question in memory from one seeded generator,
 * and Composer::write then turns them into chapter-tree rows, law rows, article rows and answer
 * and exercise rows, counting links as it goes. writeUpdate calls the two in that order. compose
 * runs before the file exists, so bad options leave nothing on disk. write runs inside one
 * transaction, and if it fails the file is removed.
 */
#include "update.h"

#include "../make-bank/chinese.h"
#include "../make-bank/rng.h"
#include "../make-bank/rtf.h"

#include "platform/db/connection.h"
#include "shell/schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace makeupdate {

using makebank::chineseNumber;

namespace {

// Each code is a prefix of the next, and new chapter codes extend Unit with two digits, as in
// "600101"; write counts questions under their one-, two-, four- and six-character chapter
// prefixes to fill these rows.
const QString Subject = QStringLiteral("6");
const QString Part = QStringLiteral("60");
const QString Unit = QStringLiteral("6001");
// Key points extend Law with "01" and a two-digit number, and articles extend a key point with a
// three-digit number, as in "500101001".
const QString Law = QStringLiteral("50");
const QString LawName = QStringLiteral("安全生产新颁规章选编");
// Fresh question i goes into chapter i / 500, so 1,200 fresh questions fill three chapters holding
// 500, 500 and 200.
constexpr int PerChapter = 500;
constexpr int ArticlesPerKeyPoint = 100;
// New rows come after every row of a bank in display order.
constexpr int FirstDisplayOrder = 10000;

const char* const Themes[] = {"应急预案管理",     "安全培训管理", "隐患排查治理", "重大危险源管理",
                              "有限空间作业",     "动火作业管理", "外包作业管理", "安全生产标准化",
                              "劳动防护用品管理", "事故调查处理"};
// wrongStatement relies on Duties, Acts and Periods each holding at least two distinct entries, or
// its loop cannot end.
const char* const Duties[] = {"生产经营单位", "主要负责人", "安全生产管理机构", "安全生产管理人员",
                              "承包单位",     "作业班组",   "从业人员",         "监护人员"};
const char* const Acts[] = {"建立健全相应的管理制度并督促落实",
                            "每年至少组织一次专项检查",
                            "如实记录检查情况并存档备查",
                            "在作业前进行安全技术交底",
                            "配备满足需要的应急救援器材",
                            "定期组织演练并评估演练效果",
                            "对发现的问题立即整改",
                            "向负有安全生产监督管理职责的部门报告"};
const char* const Periods[] = {"三个月", "六个月", "一年", "两年", "三年"};

// The tables hold UTF-8 char literals, which pass through here on their way into QString.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Maps 0 to "A", 1 to "B" and so on, giving the option letters of a question.
QString letter(int i)
{
    return QString(QChar(u'A' + i));
}

// One generated article: its full id, its ordinal heading and the three parts that statement joins
// into a sentence.
struct Article {
    QString ftid;
    QString sn;
    QString duty;
    QString act;
    QString period;
};

struct Question {
    QString key;
    QString chapter;
    // 61 is single choice with four options, 65 multiple choice with five, 31 true or false with
    // two.
    int type = 0;
    int options = 0;
    // Letters of the right options in ascending order, such as "BCE".
    QString answer;
    QString text;
    QString explanation; // empty: none
    // At most two article ids, which write stores in K3 and K4.
    QStringList links;
    // Position within its chapter; questions put into an existing chapter count from 9001.
    int order = 0;
};

class Composer {
public:
    explicit Composer(const Options& o) : o_(o), rng_(o.seed) {}

    void compose()
    {
        if (o_.questions < 1) throw std::runtime_error("an update needs at least one question");
        const bool intoExisting = !o_.existingChapter.isEmpty() && !o_.existingArticle.isEmpty();
        // Example: 60 questions with both existing fields set give existing = min(99, 6) = 6 and
        // fresh = 54, hence one new chapter, and articles(max(3, 6)) makes six articles.
        const int existing = intoExisting ? qMin(99, o_.questions / 10) : 0;
        const int fresh = o_.questions - existing;
        const int chapters = qMax(1, (fresh + PerChapter - 1) / PerChapter);
        if (chapters > 99) throw std::runtime_error("too many questions for one update (at most 49,500)");
        articles(qMax(3, o_.questions / 10));
        for (int c = 1; c <= chapters; ++c)
            chapterCodes_ << Unit + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
        // Fresh questions are made before existing ones, so the type cycle and the article
        // rotation run across both in that order; rng_ is also drawn from in this fixed order, so
        // reordering these steps can change what a given seed produces.
        for (int i = 0; i < fresh; ++i)
            question(chapterCodes_[i / PerChapter], false);
        for (int i = 0; i < existing; ++i)
            question(o_.existingChapter, true);
    }

    void write(db::Connection& cn, Summary& summary)
    {
        makebank::RtfWriter rtf;
        QHash<QString, int> perChapter;
        QHash<QString, QSet<QString>> perLawRow; // law row id -> questions linking below it
        QHash<QString, int> perArticle;
        // The sets hold question keys, so a question linking two articles under one key point
        // counts once for that key point and once for the law, while perArticle counts every link.
        for (const Question& q : questions_) {
            for (int n : {1, 2, 4, 6})
                perChapter[q.chapter.left(n)] += 1;
            for (const QString& l : q.links) {
                perArticle[l] += 1;
                perLawRow[l.left(6)].insert(q.key);
                perLawRow[l.left(2)].insert(q.key);
            }
        }
        // Display orders run from 10001 upward and restart at the same value for the law rows.
        int bh = FirstDisplayOrder;
        const auto chapterRow = [&](const QString& code, const QString& title, const QString& name) {
            cn.execute(
                QStringLiteral("insert into tab_kmmc (bh, C1, C1_1, C2, C3, C4, D1, D2, C6, C7, jx) "
                               "values (:bh, :c1, :c11, :c2, :c3, 0, 0, 0, '0', '1', null)"),
                {{"bh", ++bh}, {"c1", code}, {"c11", title}, {"c2", name}, {"c3", perChapter.value(code)}});
            ++summary.chapters;
        };
        // Parents are written before children: subject, part, unit, then each new chapter titled
        // with its ordinal and theme.
        chapterRow(Subject, QStringLiteral("安全生产新规专题"), QStringLiteral("安全生产新规专题"));
        chapterRow(Part, QStringLiteral("新颁规章"), QStringLiteral("第一部分\u3000新颁规章"));
        chapterRow(Unit, QStringLiteral("第一单元\u3000新颁规章要点"),
                   QStringLiteral("第一单元\u3000新颁规章要点"));
        for (int c = 0; c < chapterCodes_.size(); ++c) {
            const QString name = QStringLiteral("第%1章\u3000%2").arg(chineseNumber(c + 1), theme(c));
            chapterRow(chapterCodes_[c], name, name);
        }

        bh = FirstDisplayOrder;
        const auto lawRow = [&](const QString& id, const QString& name) {
            cn.execute(QStringLiteral("insert into tab_fgmc (id, bh, n, q, q1, q2, q4) "
                                      "values (:id, :bh, :n, :q, 0, 0, 0)"),
                       {{"id", id}, {"bh", ++bh}, {"n", name}, {"q", int(perLawRow.value(id).size())}});
            ++summary.lawRows;
        };
        lawRow(Law, LawName);
        for (int k = 0; k < keyPoints_.size(); ++k)
            lawRow(keyPoints_[k], theme(k) + QStringLiteral("的规定"));
        // The heading is marked with ** before RTF conversion, and the row's id column holds the
        // key point the article sits under.
        for (const Article& a : articles_) {
            const QString text = QStringLiteral("**%1**\u3000%2应当%3，有关记录至少保存%4。")
                                     .arg(a.sn, a.duty, a.act, a.period);
            cn.execute(QStringLiteral("insert into tab_rule (id, ftid, sn, n, q, q1, q2, q4) "
                                      "values (:id, :ftid, :sn, :n, :q, 0, 0, 0)"),
                       {{"id", a.ftid.left(6)},
                        {"ftid", a.ftid},
                        {"sn", a.sn},
                        {"n", QString::fromLatin1(rtf.toRtf(text))},
                        {"q", perArticle.value(a.ftid)}});
            ++summary.articles;
        }

        for (const Question& q : questions_) {
            // Yields the i-th link or a null value, so a question with one link gets a null K4.
            auto k = [&q](int i) { return i < q.links.size() ? QVariant(q.links[i]) : QVariant(); };
            cn.execute(
                QStringLiteral("insert into tab_answ (A1, A2, A2_1, K3, K4, K5, K6, K7, K8, K9, K10, K11, "
                               "K12, A10, A13, E2_1, E3, E4, F1, xx, ecount) values (:a1, :a2, :a21, :k3, "
                               ":k4, null, null, null, null, null, null, null, null, :a10, :a13, '', 0, 0, "
                               "0, :xx, 0)"),
                {{"a1", q.key},
                 {"a2", q.answer},
                 {"a21", q.options},
                 {"k3", k(0)},
                 {"k4", k(1)},
                 {"a10", q.chapter},
                 {"a13", q.type},
                 {"xx", q.order}});
            cn.execute(QStringLiteral("insert into tab_exer (A1, A15, jx) values (:a1, :a15, :jx)"),
                       {{"a1", q.key},
                        {"a15", rtf.toRtf(q.text)},
                        {"jx", q.explanation.isEmpty() ? QVariant() : QVariant(rtf.toRtf(q.explanation))}});
            ++summary.questions;
        }
        // The statement has no where clause, so every row of tab_sj receives both identifiers.
        cn.execute(QStringLiteral("update tab_sj set sjbs=:s, cpbs=:c"), {{"s", o_.sjbs}, {"c", o_.cpbs}});
    }

private:
    QString theme(int i) const
    {
        const int n = int(std::size(Themes));
        // Example: with ten themes, i = 12 gives the third theme followed by "（2）".
        return i < n ? u(Themes[i]) : u(Themes[i % n]) + QStringLiteral("（%1）").arg(i / n + 1);
    }

    void articles(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Article numbers run 1 to 100 under each key point, and article 1 of each hundred
            // opens a new key point, so 250 articles make three key points holding 100, 100 and
            // 50.
            const int kp = i / ArticlesPerKeyPoint, number = i % ArticlesPerKeyPoint + 1;
            // Key-point numbers have two digits, which caps a law at 98 key points.
            if (kp >= 99) throw std::runtime_error("too many articles for one law");
            if (number == 1) keyPoints_ << Law + QStringLiteral("01%1").arg(kp + 1, 2, 10, QLatin1Char('0'));
            Article a;
            a.ftid = keyPoints_.last() + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
            a.sn = QStringLiteral("第%1条").arg(chineseNumber(number));
            a.duty = u(rng_.pick(Duties));
            a.act = u(rng_.pick(Acts));
            a.period = u(rng_.pick(Periods));
            articles_.push_back(a);
        }
    }

    // Wrong statements about an article: another duty holder, act or period.
    QString wrongStatement(const Article& a)
    {
        // A single draw may return the same value again, so the loop only returns once the altered
        // article differs from a in at least one part.
        for (;;) {
            Article w = a;
            switch (rng_.below(3)) {
            case 0:
                w.duty = u(rng_.pick(Duties));
                break;
            case 1:
                w.act = u(rng_.pick(Acts));
                break;
            default:
                w.period = u(rng_.pick(Periods));
                break;
            }
            if (w.duty != a.duty || w.act != a.act || w.period != a.period) return statement(w);
        }
    }
    static QString statement(const Article& a)
    {
        return QStringLiteral("%1应当%2，有关记录至少保存%3").arg(a.duty, a.act, a.period);
    }

    void question(const QString& chapter, bool existing)
    {
        // Question n takes cycle[n % 4], so types repeat as 61, 61, 65, 31.
        static const int cycle[] = {61, 61, 65, 31};
        Question q;
        q.chapter = chapter;
        q.type = cycle[questions_.size() % std::size(cycle)];
        // Numbers run per chapter and type, so a key is chapter, type and a four-digit number, as
        // "600101610001"; in an existing chapter the number is a 9 and three digits, as
        // "310101619001".
        const int number = ++numbers_[chapter + QString::number(q.type)];
        q.key = chapter + QString::number(q.type) +
                (existing ? QStringLiteral("9%1").arg(number, 3, 10, QLatin1Char('0'))
                          : QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
        q.order = existing ? 9000 + (++order_[chapter]) : ++order_[chapter];
        // Articles are used in rotation by question count, and a fresh question may also link the
        // next article in the rotation.
        const int at = questions_.size() % int(articles_.size());
        const Article& a = articles_[size_t(at)];
        if (existing) q.links << o_.existingArticle;
        q.links << a.ftid;
        if (!existing && rng_.percent(25))
            q.links << articles_[size_t((at + 1) % int(articles_.size()))].ftid;
        const QString cite = QStringLiteral("《%1》%2").arg(LawName, a.sn);

        QStringList options;
        if (q.type == 31) {
            q.options = 2;
            const bool right = rng_.percent(50);
            q.text = QStringLiteral("根据%1，%2。").arg(cite, right ? statement(a) : wrongStatement(a));
            q.answer = right ? QStringLiteral("A") : QStringLiteral("B");
        } else {
            q.options = q.type == 61 ? 4 : 5;
            // marks begins as rightCount true entries followed by false ones and is then shuffled;
            // each true position shows the correct statement and adds its letter to the answer.
            const int rightCount = q.type == 61 ? 1 : rng_.between(2, 4);
            QList<bool> marks;
            for (int i = 0; i < q.options; ++i)
                marks << (i < rightCount);
            rng_.shuffle(marks);
            q.text = QStringLiteral("根据%1，下列说法中，正确的是（\u3000）。").arg(cite);
            for (int i = 0; i < q.options; ++i) {
                q.text +=
                    QStringLiteral("\n%1. %2").arg(letter(i), marks[i] ? statement(a) : wrongStatement(a));
                if (marks[i]) q.answer += letter(i);
            }
        }
        // A question without an explanation keeps it empty, and write stores null; true-or-false
        // answers appear in the explanation as a word instead of a letter.
        if (!rng_.percent(10))
            q.explanation =
                QStringLiteral("【答案】%1\n【解析】依据%2：**%3**。")
                    .arg(q.type == 31 ? (q.answer == u"A" ? QStringLiteral("对") : QStringLiteral("错"))
                                      : q.answer,
                         cite, statement(a));
        questions_.push_back(q);
    }

    const Options& o_;
    makebank::Rng rng_;
    QStringList chapterCodes_;
    QStringList keyPoints_;
    std::vector<Article> articles_;
    std::vector<Question> questions_;
    QHash<QString, int> numbers_;
    QHash<QString, int> order_;
};

// Passes SQL text straight to sqlite3_exec, which runs each semicolon-separated statement, and
// turns an error into std::runtime_error after copying and freeing SQLite's message.
void pragma(db::Connection& cn, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(cn.handle(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : "PRAGMA failed";
        sqlite3_free(err);
        throw std::runtime_error(message);
    }
}

} // namespace

Summary writeUpdate(const Options& options, const QString& path)
{
    if (QFileInfo::exists(path)) throw std::runtime_error("file exists: " + path.toStdString());
    Composer composer(options);
    // Composing before the file is created means that invalid options throw with nothing on disk.
    composer.compose();
    Summary summary;
    db::Connection::create(path, QString());
    try {
        db::Connection cn;
        cn.open(schema::connectionString(path, QString()));
        schema::createBankTables(cn);
        // A new file that is removed on failure needs no crash safety while it is filled.
        pragma(cn, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;");
        cn.begin();
        try {
            // Only the new rows travel: no plan row, no question types.
            cn.execute(QStringLiteral("delete from tab_plan"));
            composer.write(cn, summary);
            cn.commit();
        } catch (...) {
            cn.rollback();
            throw;
        }
        // After the commit, rollback journaling and full sync are restored, so the finished file
        // carries the usual settings.
        pragma(cn, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
        cn.close();
    } catch (...) {
        // Removes the file and any journal side files SQLite may have left, then rethrows the
        // original error.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
    return summary;
}

} // namespace makeupdate
