// Checks the banks built by make-bank: enough candidates for every paper draw, complete
// texts and stems, statistics that agree with the questions, well-formed answers and
// article links, the cases the law windows must meet, and content fixed by the seed.
#include "platform/db/connection.h"
#include "shell/schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every test reads the fixture banks that initTestCase opens once into banks_, keyed by file name,
// so initTestCase must succeed before any other slot runs. The query helper turns each result row
// into strings, and the Null marker keeps a SQL null apart from empty text. Data-driven slots take
// their cases from the matching _data slot as table rows. dump and runMakeBank are used only by
// the two slots that run the generator as a separate process into a temporary directory.
const QString Null = QStringLiteral("<null>");

// All rows of a query as text; null as <null>, binary values in hex.
QList<QStringList> query(db::Connection& cn, const QString& sql)
{
    // Steps until the connection reports no further row; the column count is read for each row, so
    // the helper works for any select.
    sqlite3_stmt* st = cn.prepare(sql);
    QList<QStringList> rows;
    bool row = false;
    for (cn.step(st, &row); row; cn.step(st, &row)) {
        QStringList r;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                // A null becomes the marker rather than an empty string, so the link checks can
                // tell an unset column from a blank one.
                r << Null;
                break;
            case SQLITE_BLOB:
                // Hex keeps binary values comparable as plain text when dump compares whole
                // tables.
                r << QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                                    sqlite3_column_bytes(st, i))
                                             .toHex());
                break;
            default:
                // SQLite converts integer and real columns to text here, which is why the checks
                // compare numbers as strings such as "0".
                r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
        }
        rows << r;
    }
    return rows;
}

// Opens an existing bank with the schema's bank password; the caller owns the returned connection.
std::unique_ptr<db::Connection> openBank(const QString& path)
{
    auto cn = std::make_unique<db::Connection>();
    cn->openFile(path, QString::fromLatin1(schema::BankPassword));
    return cn;
}

// Every user table's rows, sorted, so that two banks can be compared whole.
QMap<QString, QStringList> dump(db::Connection& cn)
{
    // Rows come from "select *" in no guaranteed order, so each table's tab-joined lines are
    // sorted before comparing; QMap keeps the table names ordered for keys().
    QMap<QString, QStringList> tables;
    for (const QString& t : cn.userTables()) {
        QStringList lines;
        for (const QStringList& r : query(cn, QStringLiteral("select * from ") + t))
            lines << r.join(QLatin1Char('\t'));
        lines.sort();
        tables.insert(t, lines);
    }
    return tables;
}

// Waits up to 120000 ms (two minutes). It returns -1 on timeout or abnormal exit, otherwise the
// exit code; stderr is read only when errors is given.
int runMakeBank(const QStringList& args, QString* errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(PREPDESK_MAKE_BANK), args);
    if (!p.waitForFinished(120000)) return -1;
    if (errors) *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Selects which check answersFitTheirType applies to the answer column A2.
enum class AnswerRule { Letter, Letters, Judgement, FillIn, SelfAssessed };

} // namespace

// Needed so AnswerRule can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(AnswerRule)

class TstSampleBank : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsHaveEnoughCandidates_data();
    void drawsHaveEnoughCandidates();
    void everyQuestionHasTextAndStem();
    void chapterCountsMatchQuestions();
    void lawCountsMatchLinks();
    void linksFillFromK3WithoutGaps();
    void lawWindowCasesArePresent_data();
    void lawWindowCasesArePresent();
    void answersFitTheirType_data();
    void answersFitTheirType();
    void sameSeedGivesSameBank();
    void refusesToOverwrite();

private:
    // Filled only by initTestCase; value() gives a null pointer for a name that was never
    // inserted.
    QHash<QString, std::shared_ptr<db::Connection>> banks_; // by file name
    // Assumes initTestCase has inserted sample.mdb.
    db::Connection& sample() { return *banks_.value(QStringLiteral("sample.mdb")); }
};

// If a fixture is missing, initTestCase fails and QtTest runs none of the other slots.
void TstSampleBank::initTestCase()
{
    for (const char* name : {"sample.mdb", "small.mdb"}) {
        const QString path = QStringLiteral(PREPDESK_FIXTURE_DIR "/") + QLatin1String(name);
        QVERIFY2(QFile::exists(path), qPrintable(path + " is missing: build the fixture banks first"));
        banks_.insert(QLatin1String(name), openBank(path));
    }
}

void TstSampleBank::drawsHaveEnoughCandidates_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("minimum");

    // The draw plans of the five paper kinds: (kind, type, prefix, questions per paper).
    // The sample bank holds at least three times each draw.
    struct Draw {
        int kind, type;
        const char* prefix;
        int count;
    };
    // Each plan row needs three times its count in the sample bank; for example {1, 61, "3", 30}
    // requires at least 90 type-61 candidates whose A10 starts with "3".
    const Draw plans[] = {
        {1, 61, "3", 30},  {1, 65, "3", 40},  {1, 66, "3", 20},  {2, 61, "10", 20}, {2, 61, "11", 17},
        {2, 61, "04", 13}, {2, 62, "10", 12}, {2, 62, "11", 11}, {2, 62, "04", 7},  {2, 65, "10", 8},
        {2, 65, "11", 7},  {2, 65, "04", 5},  {3, 61, "05", 23}, {3, 61, "08", 10}, {3, 61, "07", 17},
        {3, 62, "05", 14}, {3, 62, "08", 6},  {3, 62, "07", 10}, {3, 65, "05", 8},  {3, 65, "08", 4},
        {3, 65, "07", 8},  {4, 70, "10", 2},  {4, 70, "11", 2},  {4, 70, "05", 2},  {4, 70, "08", 1},
        {4, 70, "07", 2},  {4, 70, "04", 1},  {5, 64, "05", 6},
    };
    for (const Draw& d : plans)
        QTest::addRow("sample kind %d: %d from %s", d.kind, d.type, d.prefix)
            << QStringLiteral("sample.mdb") << d.type << QString::fromLatin1(d.prefix) << 3 * d.count;

    // What the small fixture bank promises to the tests that draw from it.
    QTest::newRow("small: 61 from 3") << QStringLiteral("small.mdb") << 61 << QStringLiteral("3") << 12;
    QTest::newRow("small: 65 from 3") << QStringLiteral("small.mdb") << 65 << QStringLiteral("3") << 12;
    QTest::newRow("small: 66 from 3") << QStringLiteral("small.mdb") << 66 << QStringLiteral("3") << 6;
    // Six parts times four types give 24 rows with fixed minimums for the small bank.
    for (const char* part : {"10", "11", "04", "05", "07", "08"}) {
        for (auto [type, minimum] : {std::pair{61, 5}, std::pair{65, 3}, std::pair{62, 3}, std::pair{70, 3}})
            QTest::addRow("small: %d from %s", type, part)
                << QStringLiteral("small.mdb") << type << QString::fromLatin1(part) << minimum;
    }
    QTest::newRow("small: 64 from 05") << QStringLiteral("small.mdb") << 64 << QStringLiteral("05") << 3;
}

void TstSampleBank::drawsHaveEnoughCandidates()
{
    QFETCH(QString, bank);
    QFETCH(int, type);
    QFETCH(QString, prefix);
    QFETCH(int, minimum);
    // Candidates are rows of the type whose chapter code A10 starts with the prefix; "F1 <> 1"
    // also drops rows whose F1 is null, because that comparison is null in SQL.
    const int n = banks_.value(bank)
                      ->scalar("select count(*) from tab_answ where A13 = :t and A10 like :p and (F1 <> 1)",
                               {{"t", type}, {"p", prefix + QLatin1Char('%')}})
                      .toInt();
    QVERIFY2(n >= minimum, qPrintable(QStringLiteral("%1 candidates, need %2").arg(n).arg(minimum)));
}

void TstSampleBank::everyQuestionHasTextAndStem()
{
    auto& cn = sample();
    // An empty result means each question has a tab_exer row with A15 set.
    QCOMPARE(
        query(cn, "select A1 from tab_answ where A1 not in (select A1 from tab_exer where A15 is not null)"),
        QList<QStringList>());
    // Keys containing '-' are sub-questions, and their first 16 characters must be a stem key in
    // tab_title.
    QCOMPARE(
        query(
            cn,
            "select A1 from tab_answ where A1 like '%-%' and Left(A1, 16) not in (select A1 from tab_title)"),
        QList<QStringList>());

    // Stand-alone keys have 12 characters; grouped types are always sub-questions of a stem.
    static const QRegularExpression standAlone(QStringLiteral("^\\d{12}$"));
    // For example "1234567890123456-7": a 16-digit stem key, a dash and a one- to three-digit
    // index.
    static const QRegularExpression subQuestion(QStringLiteral("^\\d{16}-\\d{1,3}$"));
    const auto rows = query(cn, "select A1, A13 from tab_answ");
    // Guards against an empty or near-empty bank passing the loop below trivially.
    QVERIFY(rows.size() > 1000);
    for (const QStringList& r : rows) {
        const int type = r[1].toInt();
        const bool grouped = type == 62 || type == 64 || type == 70;
        QVERIFY2((grouped ? subQuestion : standAlone).match(r[0]).hasMatch(), qPrintable(r.join(' ')));
    }
}

void TstSampleBank::chapterCountsMatchQuestions()
{
    // For each chapter row, C3 must equal the number of questions whose A10 starts with its code
    // C1, so a two-character part code counts every question below it. C4, D1, D2 and C6 must all
    // be "0", and exactly one row is coded "xx".
    for (const QString& bank : banks_.keys()) {
        auto& cn = *banks_.value(bank);
        const auto chapters = query(cn, "select A10 from tab_answ");
        const auto rows = query(cn, "select C1, C3, C4, D1, D2, C6 from tab_kmmc");
        QSet<QString> codes;
        int hidden = 0;
        for (const QStringList& r : rows) {
            codes.insert(r[0]);
            hidden += r[0] == QLatin1String("xx");
            int expected = 0;
            for (const QStringList& c : chapters)
                expected += c[0].startsWith(r[0]);
            QVERIFY2(
                r[1].toInt() == expected,
                qPrintable(QStringLiteral("%1 %2: C3 %3, questions %4").arg(bank, r[0], r[1]).arg(expected)));
            QCOMPARE(r.mid(2), (QStringList{"0", "0", "0", "0"}));
        }
        QCOMPARE(hidden, 1);
        // A question coded "300102" needs rows for "300102", "3001" and "30".
        for (const QStringList& c : chapters) // each question sits in a chapter row with its section and part
            QVERIFY2(codes.contains(c[0]) && codes.contains(c[0].left(4)) && codes.contains(c[0].left(2)),
                     qPrintable(bank + ' ' + c[0]));
    }
}

void TstSampleBank::lawCountsMatchLinks()
{
    for (const QString& bank : banks_.keys()) {
        auto& cn = *banks_.value(bank);
        // perArticle counts every link to an article code; perRow counts questions under each
        // six-character key point and two-character heading.
        QHash<QString, int> perArticle, perRow;
        for (QStringList links :
             query(cn, "select K3, K4, K5, K6, K7, K8, K9, K10, K11, K12 from tab_answ")) {
            // Unset link columns are dropped before counting.
            links.removeAll(Null);
            QSet<QString> rows; // a key point or heading counts a question once
            for (const QString& l : links) {
                ++perArticle[l];
                rows << l.left(6) << l.left(2);
            }
            for (const QString& r : rows)
                ++perRow[r];
        }
        int linked = 0;
        for (const QStringList& a : query(cn, "select ftid, id, q, q1, q2, q4 from tab_rule")) {
            // An article's code must begin with the id of its key point.
            QVERIFY2(a[0].startsWith(a[1]), qPrintable(a.join(' ')));
            // value() gives 0 for an article no question links, so unlinked articles must hold q =
            // 0.
            QVERIFY2(a[2].toInt() == perArticle.value(a[0]), qPrintable(bank + ' ' + a.join(' ')));
            QCOMPARE(a.mid(3), (QStringList{"0", "0", "0"}));
            linked += perArticle.value(a[0]);
        }
        int links = 0;
        for (int n : std::as_const(perArticle))
            links += n;
        // linked sums only the codes found in tab_rule, so a smaller total than all links means a
        // question names a code tab_rule lacks.
        QVERIFY2(linked == links, "a question links an article code that tab_rule does not hold");
        QVERIFY(links > 0);
        // Each key point or heading row's q must match the number of distinct questions counted
        // under it.
        for (const QStringList& r : query(cn, "select id, q from tab_fgmc"))
            QVERIFY2(r[1].toInt() == perRow.value(r[0]), qPrintable(bank + ' ' + r.join(' ')));
    }
}

void TstSampleBank::linksFillFromK3WithoutGaps()
{
    // By design the sample bank has exactly one question with K3 null and its links from K4;
    // the small fixture has none. Any other blank column before a link is a fault.
    for (auto [bank, designed] : {std::pair{"sample.mdb", 1}, std::pair{"small.mdb", 0}}) {
        int blankK3 = 0;
        for (const QStringList& r :
             query(*banks_.value(QLatin1String(bank)),
                   "select A1, K3, K4, K5, K6, K7, K8, K9, K10, K11, K12 from tab_answ")) {
            QStringList links = r.mid(1);
            // The designed case is shifted to start at K4, so only a gap after the first link
            // fails below.
            if (links[0] == Null && links[1] != Null) {
                ++blankK3;
                links.removeFirst();
            }
            bool ended = false;
            for (const QString& k : links) {
                // Rejects empty or all-blank link text.
                QVERIFY2(k.trimmed() != QString() || k.isNull(), qPrintable("empty link in " + r[0]));
                // After the first null, any later value is a gap: K3 set, K4 null and K5 set
                // fails.
                if (k == Null)
                    ended = true;
                else
                    QVERIFY2(!ended, qPrintable("gap in the links of " + r[0]));
            }
        }
        QVERIFY2(blankK3 == designed,
                 qPrintable(QStringLiteral("%1: %2 questions with K3 blank and K4 filled")
                                .arg(QLatin1String(bank))
                                .arg(blankK3)));
    }
}

void TstSampleBank::lawWindowCasesArePresent_data()
{
    QTest::addColumn<QString>("sql"); // counts the rows that show the case
    QTest::addColumn<int>("minimum");

    // The key filter keeps a key point's articles with q >= its q (tab_fgmc) divided by its
    // article count, at least 1.
    QTest::newRow("key filter keeps some but not all articles")
        << QStringLiteral("select count(*) from (select r.id, sum(r.q >= t.limit_q) kept, count(*) n "
                          "from tab_rule r join (select f.id, max(f.q / (select count(*) from tab_rule x "
                          "where x.id = f.id), 1) limit_q from tab_fgmc f) t on t.id = r.id group by r.id) "
                          "where kept > 0 and kept < n")
        << 3;
    QTest::newRow("article without questions beside linked ones")
        << QStringLiteral("select count(*) from tab_rule r where r.q = 0 "
                          "and exists (select 1 from tab_rule o where o.id = r.id and o.q > 0)")
        << 1;
    // Requires a linked title padded with trailing blanks that is not blank throughout.
    QTest::newRow("linked title stored with trailing blanks")
        << QStringLiteral("select count(*) from tab_rule where sn <> rtrim(sn) and rtrim(sn) <> '' and q > 0")
        << 1;
    // "b.id > a.id" counts each pair of key points once.
    QTest::newRow("one title under two key points, both linked")
        << QStringLiteral("select count(*) from tab_rule a join tab_rule b on b.sn = a.sn and b.id > a.id "
                          "where a.q > 0 and b.q > 0")
        << 1;
    // The K7 article must not appear in K8 to K12; coalesce is needed because "not in" with a null
    // member never yields true.
    QTest::newRow("linked in K7 alone after four other articles")
        << QStringLiteral(
               "select count(*) from tab_answ a join tab_rule r on r.ftid = a.K7 where r.q >= 1 "
               "and (select count(*) from tab_rule o where o.ftid in (a.K3, a.K4, a.K5, a.K6) "
               "and o.ftid <> r.ftid) = 4 and r.ftid not in (coalesce(a.K8, ''), "
               "coalesce(a.K9, ''), coalesce(a.K10, ''), coalesce(a.K11, ''), coalesce(a.K12, ''))")
        << 1;
    // coalesce treats a null K3 and an empty one alike.
    QTest::newRow("K3 blank and K4 linked")
        << QStringLiteral("select count(*) from tab_answ a join tab_rule r on r.ftid = a.K4 "
                          "where coalesce(a.K3, '') = ''")
        << 1;
}

// The sample bank holds the cases the law windows must handle, so that a change of the
// generator that loses one shows here.
void TstSampleBank::lawWindowCasesArePresent()
{
    QFETCH(QString, sql);
    QFETCH(int, minimum);
    // The query yields one row with one count; value() gives an empty string for missing rows,
    // which toInt reads as 0.
    const int n = query(sample(), sql).value(0).value(0).toInt();
    QVERIFY2(n >= minimum, qPrintable(QStringLiteral("%1 found, need %2").arg(n).arg(minimum)));
}

void TstSampleBank::answersFitTheirType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<AnswerRule>("rule");
    QTest::addColumn<QList<int>>("optionCounts");
    QTest::addColumn<int>("minLetters");

    // optionCounts lists the allowed option counts in A2_1; minLetters is the fewest answer
    // letters accepted.
    QTest::newRow("61 single choice") << 61 << AnswerRule::Letter << QList<int>{4, 5} << 1;
    QTest::newRow("62 matching") << 62 << AnswerRule::Letter << QList<int>{5} << 1;
    QTest::newRow("65 multiple choice") << 65 << AnswerRule::Letters << QList<int>{5} << 2;
    QTest::newRow("66 indefinite choice") << 66 << AnswerRule::Letters << QList<int>{4, 5} << 1;
    QTest::newRow("31 judgement") << 31 << AnswerRule::Judgement << QList<int>{2} << 1;
    QTest::newRow("21 fill-in") << 21 << AnswerRule::FillIn << QList<int>{1} << 0;
    for (int type : {64, 70, 71, 72, 73, 74})
        QTest::addRow("%d self-assessed", type) << type << AnswerRule::SelfAssessed << QList<int>{1} << 0;
}

void TstSampleBank::answersFitTheirType()
{
    QFETCH(int, type);
    QFETCH(AnswerRule, rule);
    QFETCH(QList<int>, optionCounts);
    QFETCH(int, minLetters);

    const auto rows =
        query(sample(), QStringLiteral("select A1, A2, A2_1 from tab_answ where A13 = %1").arg(type));
    QVERIFY2(!rows.isEmpty(), "no question of this type");
    for (const QStringList& r : rows) {
        const QString& answer = r[1];
        const int options = r[2].toInt();
        // Key, answer and option count, used as the failure message of every check in the loop.
        const QByteArray where = (r[0] + QLatin1Char(' ') + answer + QLatin1Char(' ') + r[2]).toUtf8();
        QVERIFY2(optionCounts.contains(options), where);
        switch (rule) {
        case AnswerRule::Letter:
        case AnswerRule::Letters: {
            // Letters among the options shown, in order and without repeats.
            QVERIFY2(answer.size() >= minLetters && (rule == AnswerRule::Letters || answer.size() == 1),
                     where);
            for (int i = 0; i < answer.size(); ++i) {
                QVERIFY2(answer[i] >= u'A' && answer[i].unicode() < u'A' + options, where);
                QVERIFY2(i == 0 || answer[i - 1] < answer[i], where);
            }
            break;
        }
        case AnswerRule::Judgement:
            QVERIFY2(answer == QLatin1String("A") || answer == QLatin1String("B"), where);
            break;
        case AnswerRule::FillIn:
            // Comma-separated blanks must each be non-empty and unpadded; "a,,b", "a, b" and an
            // empty answer all fail.
            for (const QString& part : answer.split(QLatin1Char(',')))
                QVERIFY2(!part.isEmpty() && part == part.trimmed(), where);
            break;
        case AnswerRule::SelfAssessed:
            // Every self-assessed question stores "1" as its answer.
            QCOMPARE(answer, QStringLiteral("1"));
            break;
        }
    }
}

void TstSampleBank::sameSeedGivesSameBank()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath("a.mdb"), b = dir.filePath("b.mdb"), c = dir.filePath("c.mdb");
    // a and b use the default seed, and c uses seed 7.
    QCOMPARE(runMakeBank({"--out", a}), 0);
    QCOMPARE(runMakeBank({"--out", b}), 0);
    QCOMPARE(runMakeBank({"--out", c, "--seed", "7"}), 0);

    const auto first = dump(*openBank(a));
    const auto second = dump(*openBank(b));
    // Ensures the comparison is not between two nearly empty banks.
    QVERIFY(first.contains("tab_answ") && first.value("tab_answ").size() > 1000);
    QCOMPARE(first.keys(), second.keys());
    for (const QString& table : first.keys())
        QVERIFY2(first.value(table) == second.value(table), qPrintable(table + " differs between two runs"));
    // The generated bank is the sample fixture, and another seed composes other papers.
    QCOMPARE(first.value("tab_answ"), dump(sample()).value("tab_answ"));
    // A different seed must change tab_exer.
    QVERIFY(dump(*openBank(c)).value("tab_exer") != first.value("tab_exer"));
}

void TstSampleBank::refusesToOverwrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("progress.mdb");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Stands for a learner's data that the generator must not replace.
        f.write("the learner's progress");
    }
    QString errors;
    // Exit code 2 is the expected refusal, and its message must name the path.
    QCOMPARE(runMakeBank({"--small", "--out", path}, &errors), 2);
    QVERIFY2(errors.contains(path), qPrintable(errors));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes must be unchanged, so nothing was written before the refusal.
    QCOMPARE(f.readAll(), QByteArray("the learner's progress"));
}

QTEST_GUILESS_MAIN(TstSampleBank)
#include "tst_samplebank.moc"
