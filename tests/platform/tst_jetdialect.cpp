// Jet functions and statement forms, evaluated by the engine.
#include "platform/db/connection.h"
#include "platform/db/jetdialect.h"
#include "shell/schema.h"
#include "support/tempbank.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Rows of a statement run on the engine as written, without the layer's translation.
QStringList rawRows(sqlite3* db, const QString& sql)
{
    // The statement pointer starts null and is filled by prepare; a length of -1 reads the UTF-8
    // text up to its terminator.
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    // A statement the engine refuses ends the whole test process through qFatal, since there would
    // be no rows to compare against.
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("%s: %s", text.constData(), sqlite3_errmsg(db));
    QStringList rows;
    // Stepping stops at the first result that is not a row, so both the normal end and a step
    // error end the loop; the rows gathered so far are returned.
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        // Each column becomes text, with SQL NULL shown as <null> so it differs from an empty
        // string; columns are joined with '|', so key 3 and value 'ab' read as "3|ab".
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cols << (sqlite3_column_type(st, c) == SQLITE_NULL
                         ? QStringLiteral("<null>")
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        rows << cols.join(u'|');
    }
    // Finalizing releases the statement that this helper prepared itself.
    sqlite3_finalize(st);
    return rows;
}

// Rows of a Jet statement run through the layer.
QStringList layerRows(db::Connection& cn, const QString& sql)
{
    // The connection prepares the statement, applying its Jet translation, so the rows here are
    // those of the layer and can be compared with rawRows on the reference SQL.
    sqlite3_stmt* st = cn.prepare(sql);
    QStringList rows;
    bool row = true;
    // The loop steps once before testing row, so a statement with no results gives an empty list.
    for (cn.step(st, &row); row; cn.step(st, &row)) {
        QStringList cols;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cols << (sqlite3_column_type(st, c) == SQLITE_NULL
                         ? QStringLiteral("<null>")
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        rows << cols.join(u'|');
    }
    // The handle came from cn.prepare and is only reset here, never finalized by this helper.
    sqlite3_reset(st);
    return rows;
}

QString translated(const QString& sql)
{
    // The callback is only called when the translation would attach another file; here every such
    // request gets the name ext, and only the SQL text is kept.
    return db::jet::translate(sql, [](const QString&) -> QString { return QStringLiteral("ext"); }).sql;
}

// The engine's plan for a Jet statement as the layer translates it.
QString plan(db::Connection& cn, const QString& sql)
{
    QStringList lines;
    // EXPLAIN QUERY PLAN runs on the engine directly over the translated text, so the plan is the
    // one for the SQL the layer would run.
    for (const QString& row : rawRows(cn.handle(), QStringLiteral("explain query plan ") + translated(sql)))
        lines << row.section(u'|', 3);
    return lines.join(u'\n');
}

} // namespace

// One database file, created once, is shared by the expression, failure, delete and paper-table
// tests; tests that need their own data open a fresh connection on a temporary file or bank.
class TestJetDialect : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // failures and deleteStar both expect table t on this connection to hold exactly three rows
    // when they finish.
    db::Connection cn_;

private slots:
    void initTestCase()
    {
        const QString path = dir_.filePath(QStringLiteral("d.db"));
        db::Connection::create(path, {});
        cn_.openFile(path, {});
        // Table t uses Jet type names; its text key A1 is what the case-insensitive comparison
        // rows test against.
        cn_.execute(
            QStringLiteral("CREATE TABLE t (A1 TEXT(20) NOT NULL PRIMARY KEY, A10 TEXT(6), n INTEGER)"));
        cn_.allowZeroLength(QStringLiteral("t"), {QStringLiteral("A10")});
        // Three rows: two keys starting with US whose A10 codes begin with 03, and 'abc' with a
        // code beginning 04; the counts of 3 and 2 in later tests come from these rows.
        cn_.execute(QStringLiteral("insert into t values ('US0000000012', '030101', 1)"));
        cn_.execute(QStringLiteral("insert into t values ('US0000000107', '030102', 2)"));
        cn_.execute(QStringLiteral("insert into t values ('abc', '041101', 3)"));
    }

    // Each row pairs a Jet expression with its expected value; an invalid QVariant stands for an
    // expected SQL NULL.
    void expressions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // Names and SQL are read as UTF-8 so the Chinese texts reach the engine intact.
        auto row = [](const char* name, const char* sql, QVariant v) {
            QTest::newRow(name) << QString::fromUtf8(sql) << v;
        };
        // Left, Right and Mid count characters, not UTF-8 bytes: Left of '安全生产法' by 2 yields two
        // Chinese characters, not a six-byte fragment.
        row("Left ascii", "select Left('030101', 2)", QString("03"));
        row("Left chinese", "select Left('安全生产法', 2)", QString("安全"));
        row("Right chinese", "select Right('安全生产法', 3)", QString("生产法"));
        // A count longer than the text gives the whole text rather than an error; a count of zero
        // gives an empty string.
        row("Right longer than text", "select Right('法规', 5)", QString("法规"));
        row("Left zero", "select Left('abc', 0)", QString(""));
        // Mid starts at 1: start 2 with count 3 on '第十八条规定' takes characters 2 to 4; without a
        // count it runs to the end.
        row("Mid from 2", "select Mid('第十八条规定', 2, 3)", QString("十八条"));
        row("Mid to end", "select Mid('第十八条', 3)", QString("八条"));
        // Counts as large as 1e300 are clamped to the text instead of overflowing, and a start
        // past the end gives an empty string.
        row("Left of a huge count", "select Left('ab', 1e300)", QString("ab"));
        row("Right of a huge count", "select Right('ab', 1e300)", QString("ab"));
        row("Mid from a huge start", "select Mid('ab', 1e20)", QString(""));
        row("Mid of a huge count", "select Mid('abc', 2, 1e300)", QString("bc"));
        // len returns an integer count of characters; LEN in upper case reaches the same function,
        // and a null argument gives null.
        row("len counts characters", "select len('应急管理部')", QVariant(qlonglong(5)));
        row("len mixed", "select LEN('A安全1')", QVariant(qlonglong(4)));
        row("len null", "select len(null)", QVariant());
        // CINT rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        row("CINT half to even down", "select CINT(2.5)", QVariant(qlonglong(2)));
        row("CINT half to even up", "select CINT(3.5)", QVariant(qlonglong(4)));
        row("CINT negative half", "select CINT(-2.5)", QVariant(qlonglong(-2)));
        // Text holding digits converts with leading zeros dropped; Right('US0000000107', 4) is
        // '0107', which CINT turns into 107.
        row("CINT of text", "select CINT('0107')", QVariant(qlonglong(107)));
        row("CINT of Right", "select CINT(Right('US0000000107', 4))", QVariant(qlonglong(107)));
        row("Rtrim", "select Rtrim('第一条   ')", QString("第一条"));
        row("UCase", "select UCase('ab')", QString("AB"));
        // Literals between # come back as ISO text; the slash form is read month first, then day,
        // then year.
        row("date literal", "select #2026-12-11#", QString("2026-12-11"));
        row("us date literal", "select #12/1/2026#", QString("2026-12-01"));
        // A double-quoted token is a string literal in Jet, not a column name.
        row("double-quoted string", "select \"文本\"", QString("文本"));
        // Text comparison ignores case: 'ABC' finds the stored 'abc', and the IN list finds both
        // 'abc' and 'US0000000012'.
        row("text compares without case", "select count(*) from t where A1 = 'ABC'", QVariant(qlonglong(1)));
        row("text in list without case", "select count(*) from t where A1 in ('ABC','us0000000012')",
            QVariant(qlonglong(2)));
        // tab is rewritten to t in expressions(); Left(A1,1) = 'U' keeps the two US keys, whose
        // last four characters convert to 12 and 107, so the maximum is 107.
        row("max of user keys", "select MAX(CINT(Right(A1,4))) as r4m from tab where Left(A1,1) = 'U'",
            QVariant(qlonglong(107)));
        // The codes '030101' and '030102' both start with '03' while '041101' does not, so the
        // count is 2.
        row("left in a where clause",
            "select count(*) from t where (Left(A10,1) = '0') and Left(A10,2) = '03'",
            QVariant(qlonglong(2)));
    }
    void expressions()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        // Only the text "from tab " with its trailing space is replaced, which lets the data rows
        // name the table tab.
        sql.replace(QStringLiteral("from tab "), QStringLiteral("from t "));
        const QVariant got = cn_.scalar(sql);
        // For an expected NULL, scalar may return either a null or an invalid QVariant; both pass.
        if (!expected.isValid()) {
            QVERIFY2(got.isNull() || !got.isValid(), qPrintable(got.toString()));
            return;
        }
        // Values are compared as strings, so an integer result matches whichever integer type
        // scalar returns.
        QCOMPARE(got.toString(), expected.toString());
    }

    // Every statement below must throw db::Error: CINT out of range or of non-numeric text, a
    // negative Left count, an unterminated literal, a second statement and an unknown column.
    void failures_data()
    {
        QTest::addColumn<QString>("sql");
        // 40000 is refused by CINT, like the same value stored into a SMALLINT column in
        // paperTableTypes.
        QTest::newRow("CINT overflow") << QStringLiteral("select CINT(40000)");
        QTest::newRow("CINT of words") << QStringLiteral("select CINT('abc')");
        QTest::newRow("negative Left") << QStringLiteral("select Left('abc', -1)");
        QTest::newRow("unterminated string") << QStringLiteral("select 'abc");
        // The delete after the semicolon must never run; failures() checks that t still holds
        // three rows.
        QTest::newRow("second statement") << QStringLiteral("select 1; delete from t");
        QTest::newRow("unknown column") << QStringLiteral("select nope from t");
    }
    void failures()
    {
        QFETCH(QString, sql);
        // The count check after each throw proves that a failed statement left the shared table as
        // it was.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn_.scalar(sql));
        QCOMPARE(cn_.scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
    }

    // Jet's delete * from form is accepted and execute returns the number of rows removed; the
    // transaction is rolled back so the shared table keeps its three rows for the other tests.
    void deleteStar()
    {
        cn_.begin();
        QCOMPARE(cn_.execute(QStringLiteral("delete * from t where A1='abc'")), 1);
        QCOMPARE(cn_.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
        cn_.rollback();
        QCOMPARE(cn_.scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
    }

    void translationLeavesStringsAlone()
    {
        // Quoted text, including doubled quotes and the words Left( and in, must pass through
        // unchanged; the callback throws, so any attempt to attach another file fails the test.
        const auto tr = db::jet::translate(
            QStringLiteral("select 'Left(x) in ''y''' from t where a in ('p')"),
            [](const QString&) -> QString { throw db::Error(QStringLiteral("must not attach")); });
        QCOMPARE(tr.sql, QStringLiteral("select 'Left(x) in ''y''' from t where a in ('p')"));
        QVERIFY(!tr.usesOtherFile);
    }

    // Left(col, n) = 'text' is given an index-friendly condition; every row must get the value
    // that the bare function comparison gives it, NULL included, in a select list and as a
    // WHERE clause that the index drives. BLOB values are not matched by LIKE in every build.
    void leftComparisonKeepsItsResult_data()
    {
        // jet is the condition as written, reference is the same condition over the bare jet_left
        // function, and narrowed says whether the translation is expected to add a LIKE.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("narrowed");
        // narrowed defaults to true; only the rows that pass false expect the condition to be left
        // without a LIKE.
        auto row = [](const char* name, const char* jet, const char* reference, bool narrowed = true) {
            QTest::newRow(name) << QString::fromUtf8(jet) << QString::fromUtf8(reference) << narrowed;
        };
        row("exact length", "Left(A10,6) = '310101'", "jet_left(A10,6) = '310101'");
        row("shorter code", "left(A10,2) = '31'", "jet_left(A10,2) = '31'");
        row("text shorter than n", "LEFT(A10,6) = '3101'", "jet_left(A10,6) = '3101'");
        row("text longer than n", "Left(A10,2) = '3101'", "jet_left(A10,2) = '3101'");
        row("n of zero", "Left(A10,0) = '3'", "jet_left(A10,0) = '3'");
        // A comparison with the empty string is never narrowed, whatever the count.
        row("empty text", "Left(A10,0) = ''", "jet_left(A10,0) = ''", false);
        row("empty text, n of two", "Left(A10,2) = ''", "jet_left(A10,2) = ''", false);
        row("lower case", "Left(A10,2) = 'ab'", "jet_left(A10,2) = 'ab'");
        row("upper case", "Left(A10,2) = 'AB'", "jet_left(A10,2) = 'AB'");
        row("double quotes", "Left(A10,2) = \"Ab\"", "jet_left(A10,2) = 'Ab'");
        // %, _ and backslash in the compared text must match only themselves, never act as LIKE
        // wildcards or as an escape.
        row("percent", "Left(A10,2) = 'a%'", "jet_left(A10,2) = 'a%'");
        row("underscore", "Left(A10,3) = 'a_c'", "jet_left(A10,3) = 'a_c'");
        row("backslash", "Left(A10,3) = 'a\\c'", "jet_left(A10,3) = 'a\\c'");
        row("quote", "Left(A10,3) = 'o''b'", "jet_left(A10,3) = 'o''b'");
        row("chinese", "Left(A10,2) = '安全'", "jet_left(A10,2) = '安全'");
        row("accented", "Left(A10,1) = 'É'", "jet_left(A10,1) = 'É'");
        // The literal may come before Left, and a bracketed column name is read as the plain name.
        row("text first", "'31' = Left(A10,2)", "'31' = jet_left(A10,2)");
        row("or terms", "(Left(A10,2) = '10' or Left(A10,2) = '11' or Left(A10,2) = '04')",
            "(jet_left(A10,2) = '10' or jet_left(A10,2) = '11' or jet_left(A10,2) = '04')");
        row("not", "not Left(A10,2) = '31'", "not jet_left(A10,2) = '31'");
        row("and another term", "Left(A10,1) = '3' and n > 1", "jet_left(A10,1) = '3' and n > 1");
        row("bracketed column", "Left([A10],2) = '31'", "jet_left(A10,2) = '31'");
        // Operators that would take part of the comparison leave it as it is.
        row("after between", "n between 0 and Left(A10,2) = '31'", "n between 0 and jet_left(A10,2) = '31'",
            false);
        // Concatenation binds tighter than =, so the right side is not a plain literal and the
        // comparison is left alone.
        row("before concatenation", "Left(A10,2) = '3' || '1'", "jet_left(A10,2) = '3' || '1'", false);
        row("after is not", "n is not Left(A10,2) = '31'", "n is not jet_left(A10,2) = '31'", false);
    }
    void leftComparisonKeepsItsResult()
    {
        QFETCH(QString, jet);
        QFETCH(QString, reference);
        QFETCH(bool, narrowed);
        // Each data row gets its own database file, so the inserted codes never mix with table t.
        QTemporaryDir dir;
        db::Connection cn;
        const QString path = dir.filePath(QStringLiteral("left.db"));
        db::Connection::create(path, {});
        cn.openFile(path, {});
        cn.execute(
            QStringLiteral("CREATE TABLE c (A1 INTEGER NOT NULL PRIMARY KEY, A10 TEXT(20), n INTEGER)"));
        cn.allowZeroLength(QStringLiteral("c"), {QStringLiteral("A10")});
        // The index on A10 is what a narrowed condition can drive in the WHERE form of the check.
        cn.execute(QStringLiteral("CREATE INDEX ix_c_a10 ON c (A10)"));
        // The codes cover NULL, empty text, prefixes shorter and longer than n, case variants,
        // LIKE wildcard characters, a quote, multi-byte and accented text, and two BLOBs holding
        // digits.
        const QVariantList codes = {
            QVariant(),           QString(""),         QString("3"),      QString("31"),  QString("310101"),
            QString("310102"),    QString("3101019"),  QString("32"),     QString("10"),  QString("1101"),
            QString("04"),        QString("AB0101"),   QString("ab0101"), QString("Ab"),  QString("aB%"),
            QString("a%c"),       QString("abc"),      QString("a_c"),    QString("aXc"), QString("a\\c"),
            QString("o'b"),       QString("安全生产"), QString("安"),     QString("éa"),  QString("Éa"),
            QByteArray("310101"), QByteArray("31")};
        // Row i gets n = i % 3, so the and-term row sees n of 0, 1 and 2 in turn: '310101' at
        // index 4 gets n = 1.
        for (int i = 0; i < codes.size(); ++i)
            cn.execute(QStringLiteral("insert into c (A1, A10, n) values (:k, :c, :n)"),
                       {{"k", i}, {"c", codes[i]}, {"n", i % 3}});

        // Whether the translation narrowed the condition is judged by a " LIKE " in its text.
        QCOMPARE(translated(jet).contains(QStringLiteral(" LIKE ")), narrowed);
        const QString values = QStringLiteral("select A1, (%1) from c order by A1");
        // The condition as a select-list value must give each row the same result as the
        // reference, NULL rows included.
        QCOMPARE(layerRows(cn, values.arg(jet)), rawRows(cn.handle(), values.arg(reference)));
        const QString matches = QStringLiteral("select A1 from c where %1 order by A1");
        // As a WHERE clause, where the narrowed form may be driven by the index, it must pick
        // exactly the keys the reference picks.
        const QStringList expected = rawRows(cn.handle(), matches.arg(reference));
        QCOMPARE(layerRows(cn, matches.arg(jet)), expected);
    }

    // The statements that open a chapter's practice set and draw a paper's candidates find their
    // rows through the chapter code index instead of reading the whole table.
    void leftComparisonUsesTheIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("practice") << QStringLiteral(
            "select a1 ,A2,A10 from tab_answ where (left(A10,6) = '310101') and (E2 = '' or E2 is null) "
            " and (f1<>1)  order by a13,a10,xx,a1");
        QTest::newRow("paper candidates") << QStringLiteral(
            "select * from tab_answ where (Left(A10,2) = '10' or Left(A10,2) = '11' or Left(A10,2) = '05' or "
            "Left(A10,2) = '08' or Left(A10,2) = '07' or Left(A10,2) = '04') and (f1 <> 1) order by E3");
    }
    void leftComparisonUsesTheIndex()
    {
        QFETCH(QString, sql);
        // An empty bank from TempBank provides tab_answ and its index ix_answ_a10; the connection
        // opens it through its connection string.
        TempBank bank(TempBank::EmptyBank{});
        db::Connection cn;
        cn.open(bank.connectionString());
        const QString p = plan(cn, sql);
        // The plan must show a range search on A10 through ix_answ_a10, which is what a prefix
        // condition becomes; any full SCAN of tab_answ fails the test.
        QVERIFY2(p.contains(QStringLiteral("USING INDEX ix_answ_a10 (A10>? AND A10<?)")), qPrintable(p));
        QVERIFY2(!p.contains(QStringLiteral("SCAN tab_answ")), qPrintable(p));
    }

    // Emptying one column in every row leaves the table as the plain statement would, NULLs
    // included, whatever the column's collation; in the bank it visits only the rows that hold
    // something, through the partial index.
    void emptyingAColumn_data()
    {
        // The three collations treat the test values differently: NOCASE equates 'A' and 'a',
        // RTRIM equates ' ' and ''.
        QTest::addColumn<QString>("collation");
        QTest::newRow("nocase") << QStringLiteral("NOCASE");
        QTest::newRow("binary") << QStringLiteral("BINARY");
        QTest::newRow("rtrim") << QStringLiteral("RTRIM");
    }
    void emptyingAColumn()
    {
        QFETCH(QString, collation);
        QTemporaryDir dir;
        db::Connection cn;
        const QString path = dir.filePath(QStringLiteral("e.db"));
        db::Connection::create(path, {});
        cn.openFile(path, {});
        // Two identical tables: plain is updated by the engine as written, layer through the
        // translation.
        for (const char* table : {"plain", "layer"}) {
            // The values cover NULL, empty text, upper and lower A, a space, the BLOB x'41' and
            // the integer 0, so a WHERE that compared v with '' under the column's collation could
            // skip rows.
            const QString create =
                QStringLiteral("CREATE TABLE %1 (k INTEGER PRIMARY KEY, v TEXT COLLATE %2, "
                               "w TEXT); INSERT INTO %1 (v, w) VALUES (NULL, 'p'), ('', 'q'), "
                               "('A', 'r'), ('a', 's'), (' ', 't'), (x'41', 'u'), (0, 'v');")
                    .arg(QLatin1String(table), collation);
            QCOMPARE(sqlite3_exec(cn.handle(), create.toUtf8().constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        // The plain update sets every row, NULL included, to text ''.
        QCOMPARE(sqlite3_exec(cn.handle(), "update plain set v = ''", nullptr, nullptr, nullptr), SQLITE_OK);
        // The translation must add a WHERE for the bare form; the comparison below shows it still
        // reaches every row that would change.
        QVERIFY(translated(QStringLiteral("Update layer set v= ''")).contains(QStringLiteral("WHERE")));
        cn.execute(QStringLiteral("Update layer set v= ''"));
        // typeof(v) is compared too, so a row left NULL, a BLOB or an integer would show as a
        // difference even if its text matched.
        const QString all = QStringLiteral("select k, typeof(v), v, w from %1 order by k");
        const QStringList expected = rawRows(cn.handle(), all.arg(QStringLiteral("plain")));
        QCOMPARE(layerRows(cn, all.arg(QStringLiteral("layer"))), expected);
    }

    void emptyingVisitAnswersUsesTheIndex()
    {
        TempBank bank(TempBank::EmptyBank{});
        db::Connection cn;
        cn.open(bank.connectionString());
        const QString p = plan(cn, QStringLiteral("Update tab_answ set E2_1= ''"));
        // Emptying E2_1 in the bank must plan through the partial index ix_answ_e2_1.
        QVERIFY2(p.contains(QStringLiteral("USING INDEX ix_answ_e2_1")), qPrintable(p));
        // A condition, another value or a second column: the statement runs as written.
        for (const char* sql : {"Update tab_answ set E2_1= '' where A1 = 'x'",
                                "Update tab_answ set E2_1= 'A'", "Update tab_answ set E2_1= '', E2 = ''"})
            QVERIFY(!translated(QString::fromLatin1(sql)).contains(QStringLiteral("IS NOT")));
    }

    void paperTableTypes()
    {
        // The exam paper layout: every Jet type it uses, the key, and the text limits.
        cn_.execute(QStringLiteral(
            "CREATE TABLE tab_exam1(A1 TEXT(20) NOT NULL PRIMARY KEY,A2 TEXT(100),A2_1 SMALLINT,K3 TEXT(12),"
            "A10 TEXT(6),A13 SMALLINT,A14 MEMO,E1 DATETIME,E3 SMALLINT,jx IMAGE,csbs TEXT(2),A6 DOUBLE,n "
            "INTEGER)"));
        // The insert binds a 5000-character memo, a QDate, bytes for the IMAGE column, a double,
        // and 70000 for INTEGER, which fits there though it would not fit SMALLINT.
        cn_.execute(QStringLiteral("insert into tab_exam1 (A1,A2,A2_1,A13,A14,E1,jx,A6,n) values "
                                   "(:a1,'AC',5,65,:memo,:d,:jx,:f,:n)"),
                    {{"a1", QStringLiteral("030101650001")},
                     {"memo", QString(5000, QChar(u'记'))},
                     {"d", QDate(2026, 12, 11)},
                     {"jx", QByteArray("{\\rtf1 \\'b0\\'b2}")},
                     {"f", 87.5},
                     {"n", 70000}});
        // A SMALLINT column stores an integer, not the text or real type.
        QCOMPARE(cn_.scalar(QStringLiteral("select typeof(A2_1) from tab_exam1")).toString(),
                 QStringLiteral("integer"));
        // A DATETIME column reads back as ISO text.
        QCOMPARE(cn_.scalar(QStringLiteral("select E1 from tab_exam1")).toString(),
                 QStringLiteral("2026-12-11"));
        // The IMAGE column returns the bound bytes unchanged.
        QCOMPARE(cn_.scalar(QStringLiteral("select jx from tab_exam1")).toByteArray(),
                 QByteArray("{\\rtf1 \\'b0\\'b2}"));
        // The memo keeps all 5000 characters, and len counts characters, not bytes.
        QCOMPARE(cn_.scalar(QStringLiteral("select len(A14) from tab_exam1")).toInt(), 5000);
        QCOMPARE(cn_.scalar(QStringLiteral("select count(*) from tab_exam1 where a1='030101650001'")).toInt(),
                 1);
        // Too long for TEXT(2), outside SMALLINT, duplicate key, missing key: all refused.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn_.execute(QStringLiteral("update tab_exam1 set csbs='YYY'")));
        // 40000 is outside SMALLINT's range and is refused.
        QVERIFY_THROWS_EXCEPTION(db::Error, cn_.execute(QStringLiteral("update tab_exam1 set A13=40000")));
        // A second row with the same key is refused; a row with no A1 breaks the NOT NULL key.
        QVERIFY_THROWS_EXCEPTION(
            db::Error, cn_.execute(QStringLiteral("insert into tab_exam1 (A1) values ('030101650001')")));
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 cn_.execute(QStringLiteral("insert into tab_exam1 (A2) values ('A')")));
        // Dropping the table leaves the shared database as the other tests expect.
        cn_.dropTable(QStringLiteral("tab_exam1"));
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestJetDialect)
#include "tst_jetdialect.moc"
