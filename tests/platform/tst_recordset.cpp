// Client cursor behaviour: positions, filters with nulls, sort, locate, write-through edits, clones.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// One database file is created once; init refills table q before every test, so each test starts
// from the same seven rows whatever the one before changed.
class TestRecordset : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    // Held by pointer so it is made only after the file exists in initTestCase.
    std::unique_ptr<db::Connection> cn_;

    // Questions: key, type, chapter, flag (null for one row), last answer.
    void fill()
    {
        // Clearing with the Jet delete form and reinserting restores the seven rows after edits,
        // appends and deletes.
        cn_->execute(QStringLiteral("delete * from q"));
        const struct {
            const char* a1;
            int a13;
            const char* a10;
            QVariant f1;
            QVariant e1;
        } rows[] = {
            {"q01", 61, "030101", 0, QDate(2026, 12, 1)},  {"q02", 65, "030102", 0, QVariant()},
            {"q03", 61, "031101", 1, QVariant()},          {"q04", 61, "041101", 0, QVariant()},
            {"q05", 61, "030201", QVariant(), QVariant()}, {"q06", 66, "030101", 2, QVariant()},
            {"Q07", 61, "3", 0, QDate(2026, 12, 11)},
        };
        // Keys are in lower case except Q07, which lets tests show which comparisons ignore case;
        // q05's null F1 and the null E1 of most rows drive the null cases.
        for (const auto& r : rows)
            cn_->execute(
                QStringLiteral("insert into q (A1, A13, A10, F1, E1) values (:a1, :a13, :a10, :f1, :e1)"),
                {{"a1", QString::fromLatin1(r.a1)},
                 {"a13", r.a13},
                 {"a10", QString::fromLatin1(r.a10)},
                 {"f1", r.f1},
                 {"e1", r.e1}});
    }

    // next from the last row stays there and sets eof, so the loop collects the last row before it
    // ends; the cursor is left on that last row.
    QStringList keys(db::Recordset& rs)
    {
        QStringList out;
        for (rs.first(); !rs.eof(); rs.next())
            out << rs.text(QStringLiteral("a1"));
        return out;
    }

private slots:
    void initTestCase()
    {
        path_ = dir_.filePath(QStringLiteral("r.db"));
        db::Connection::create(path_, {});
        cn_ = std::make_unique<db::Connection>();
        cn_->openFile(path_, {});
        cn_->execute(
            QStringLiteral("CREATE TABLE q (A1 TEXT(20) NOT NULL PRIMARY KEY, A13 SMALLINT, A10 TEXT(6), "
                           "F1 SMALLINT, E1 DATETIME, E2 TEXT(100), A14 MEMO)"));
        // E2 is marked to allow zero-length text.
        cn_->allowZeroLength(QStringLiteral("q"), {QStringLiteral("E2")});
    }
    void init() { fill(); }

    void navigation()
    {
        // Rows sorted by A1 in binary order: q01 to q06, then Q07 last.
        db::Recordset rs(*cn_);
        rs.open(QStringLiteral("select * from q order by A1"));
        QCOMPARE(rs.recordCount(), 7);
        // Record numbers start at 1, and a freshly opened recordset is on its first row with bof
        // set.
        QCOMPARE(rs.recNo(), 1);
        QVERIFY(rs.bof());
        QVERIFY(!rs.eof());
        rs.setRecNo(4);
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q04"));
        // last sets eof even though the cursor is on a row.
        rs.last();
        QVERIFY(rs.eof());
        rs.next(); // past the end: stays on the last row
        QCOMPARE(rs.recNo(), 7);
        QCOMPARE(rs.text(QStringLiteral("a1")), QStringLiteral("Q07"));
        rs.first();
        // prior from the first row stays there and sets bof.
        rs.prior();
        QVERIFY(rs.bof());
        QCOMPARE(rs.recNo(), 1);
        rs.setRecNo(99); // out of range: no move
        QCOMPARE(rs.recNo(), 1);
        QVERIFY(rs.isNull(QStringLiteral("E2")));
        QCOMPARE(rs.date(QStringLiteral("E1")), QDate(2026, 12, 1));
        // Column names ignore case, and a DATETIME value comes back as a QDate.
        QCOMPARE(rs.value(QStringLiteral("e1")).typeId(), QMetaType::QDate);
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.value(QStringLiteral("nope")));
        rs.open(QStringLiteral("select * from q where A1='none'"));
        // With no rows, bof and eof are both set, recNo is 0, and reading any column throws.
        QVERIFY(rs.isEmpty() && rs.bof() && rs.eof());
        QCOMPARE(rs.recNo(), 0);
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.value(QStringLiteral("A1")));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Filters use Jet syntax with * as the like wildcard; only q01 passes, since q03 has F1 of
        // 1, q05 a null F1, q04 code 04 and Q07 code '3'.
        QTest::newRow("draw filter") << "A13=61 and a10 like '03*' and f1<>1" << QStringList{"q01"};
        // q05's null F1 makes both f1<>1 and f1=1 unknown, so it is the one row left out.
        QTest::newRow("null flag fails both tests")
            << "f1<>1 or f1=1" << QStringList{"q01", "q02", "q03", "q04", "q06", "Q07"};
        // % works as a wildcard too.
        QTest::newRow("percent wildcard")
            << "a10 like '03%'" << QStringList{"q01", "q02", "q03", "q05", "q06"};
        QTest::newRow("text without case") << "A1='q07'" << QStringList{"Q07"};
        // Only the two 030101 rows are left out; q05 stays in because its A10 is not null.
        QTest::newRow("not equal text") << "a10<>'030101'" << QStringList{"q02", "q03", "q04", "q05", "Q07"};
        QTest::newRow("parentheses") << "(A13=65 or A13=66) and F1>=0" << QStringList{"q02", "q06"};
        // = null is read as is null and matches only q05.
        QTest::newRow("is null") << "F1 = null" << QStringList{"q05"};
        QTest::newRow("date") << "E1 >= #2026-12-02#" << QStringList{"Q07"};
        // Among the codes only '041101' and '3' do not start with 03.
        QTest::newRow("not like") << "a10 not like '03*'" << QStringList{"q04", "Q07"};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        db::Recordset rs(*cn_);
        rs.open(QStringLiteral("select * from q order by A1"));
        // The filter is set first and only takes effect once filtering is on.
        rs.setFilter(filter);
        rs.setFiltered(true);
        QCOMPARE(keys(rs), expected);
        // recordCount counts only the rows the filter lets through.
        QCOMPARE(rs.recordCount(), expected.size());
        // Turning filtering off brings all seven rows back.
        rs.setFiltered(false);
        QCOMPARE(rs.recordCount(), 7);
    }

    void recordNumbersCountWithinTheFilter()
    {
        db::Recordset rs(*cn_);
        rs.open(QStringLiteral("select * from q order by A1"));
        // Filtering can be switched on before a filter is set; the filter applies as soon as it is
        // given.
        rs.setFiltered(true);
        rs.setFilter(QStringLiteral("A13=61"));
        // A13=61 keeps q01, q03, q04, q05 and Q07, so record 3 is q04 and record 5 is Q07.
        QCOMPARE(rs.recordCount(), 5);
        rs.setRecNo(3);
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q04"));
        rs.setRecNo(5);
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("Q07"));
        // A syntax error and an unknown column both throw when the filter is set.
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.setFilter(QStringLiteral("A13==")));
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.setFilter(QStringLiteral("nope=1")));
        QCOMPARE(rs.recordCount(), 5); // a bad filter leaves the old one in force
        // Filters far beyond any real one are refused, not evaluated to the end of the stack.
        for (const QString& huge :
             {QString(20000, u'(') + QStringLiteral("A13=61") + QString(20000, u')'),
              QStringLiteral("not ").repeated(50000) + QStringLiteral("A13=61"),
              QStringLiteral("A13=61").append(QStringLiteral(" or A13=61").repeated(200000))})
            QVERIFY_THROWS_EXCEPTION(db::Error, rs.setFilter(huge));
        // None of the refused filters replaced the one in force.
        QCOMPARE(rs.recordCount(), 5);
        // Nesting and length that real filters use are fine.
        rs.setFilter(QString(50, u'(') + QStringLiteral("A13=61") + QString(50, u')') +
                     QStringLiteral(" or A13=99").repeated(500));
        // A13=99 matches no row, so the 500 extra terms leave the count at 5.
        QCOMPARE(rs.recordCount(), 5);
    }

    void sortAndLocate()
    {
        db::Recordset rs(*cn_);
        rs.open(QStringLiteral("select * from q"));
        // 66 sorts first (q06), then 65 (q02), then the 61 rows by key; Q07 comes after q05, so
        // this sort ignores case.
        rs.setSort(QStringLiteral("A13 DESC, A1 ASC"));
        QCOMPARE(keys(rs), (QStringList{"q06", "q02", "q01", "q03", "q04", "q05", "Q07"}));
        // Sorting by F1 leaves the cursor on Q07, the row it was on.
        rs.setSort(QStringLiteral("F1"));
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("Q07")); // sorting keeps the current row
        rs.first();
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q05")); // null sorts first
        // locate ignores case by default, so q07 finds Q07; with CaseSensitive it fails.
        QVERIFY(rs.locate(QStringLiteral("A1"), QStringLiteral("q07")));
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("Q07"));
        QVERIFY(!rs.locate(QStringLiteral("A1"), QStringLiteral("q07"), db::Recordset::CaseSensitive));
        // Both fields must match: q01 also has code 030101 but A13 of 61, so q06 is found.
        QVERIFY(rs.locate({QStringLiteral("A13"), QStringLiteral("A10")}, {66, QStringLiteral("030101")}));
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q06"));
        // PartialKey matches a prefix, so '0411' finds q04's '041101'.
        QVERIFY(rs.locate(QStringLiteral("A10"), QStringLiteral("0411"), db::Recordset::PartialKey));
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q04"));
        // A QDate locates on a DATETIME column.
        QVERIFY(rs.locate(QStringLiteral("E1"), QDate(2026, 12, 11)));
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("Q07"));
        QVERIFY(!rs.locate(QStringLiteral("A1"), QStringLiteral("zz")));
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("Q07")); // a failed locate does not move
    }

    void editsAreWrittenThroughByKey()
    {
        db::Recordset rs(*cn_);
        // The key A1 is selected, which lets edits be written back by key; record 2 among the
        // A13=61 rows ordered by A1 is q03.
        rs.open(QStringLiteral("select A1, E2, A14, F1 from q where A13 = 61 order by A1"));
        QVERIFY(rs.canModify());
        QSignalSpy changed(&rs, &db::Recordset::dataChanged);
        rs.setRecNo(2);
        rs.edit();
        rs.setValue(QStringLiteral("E2"), QStringLiteral("B"));
        rs.setValue(QStringLiteral("A14"), QStringLiteral("笔记：注意第十八条"));
        QCOMPARE(rs.text(QStringLiteral("E2")), QStringLiteral("B")); // the buffer is what the row shows
        rs.post();
        // The two setValue calls and the post together raise dataChanged at least twice.
        QVERIFY(changed.count() >= 2);
        QCOMPARE(rs.state(), db::Recordset::State::Browse);
        // After post the table holds the new values; the memo A14 takes the longer Chinese text.
        QCOMPARE(cn_->scalar(QStringLiteral("select E2 from q where A1='q03'")).toString(),
                 QStringLiteral("B"));
        QCOMPARE(cn_->scalar(QStringLiteral("select A14 from q where A1='q03'")).toString(),
                 QStringLiteral("笔记：注意第十八条"));
        // Setting a value while browsing starts an edit; moving posts it.
        rs.setValue(QStringLiteral("F1"), QStringLiteral("2"));
        // Setting a value while browsing moved the recordset into Edit.
        QCOMPARE(rs.state(), db::Recordset::State::Edit);
        rs.next();
        // The text '2' was stored as integer 2 in the SMALLINT column; typeof||value shows both at
        // once.
        QCOMPARE(cn_->scalar(QStringLiteral("select typeof(F1) || F1 from q where A1='q03'")).toString(),
                 QStringLiteral("integer2"));
        rs.setRecNo(2);
        // Going back reads the row as stored, so F1 comes back as an integer.
        QCOMPARE(rs.value(QStringLiteral("F1")).toInt(), 2); // re-read as stored
        // Cancel drops the buffer.
        rs.setValue(QStringLiteral("E2"), QStringLiteral("C"));
        // Cancel throws away the buffered 'C', leaving the posted 'B'.
        rs.cancel();
        QCOMPARE(rs.text(QStringLiteral("E2")), QStringLiteral("B"));
        // A refused value leaves the row in edit and the table unchanged.
        rs.setValue(QStringLiteral("E2"), QString(101, u'x'));
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.post());
        // The refused post leaves the buffer in Edit, so the change can still be fixed or
        // cancelled.
        QCOMPARE(rs.state(), db::Recordset::State::Edit);
        rs.cancel();
        QCOMPARE(cn_->scalar(QStringLiteral("select E2 from q where A1='q03'")).toString(),
                 QStringLiteral("B"));
    }

    void appendAndDelete()
    {
        db::Recordset rs(*cn_);
        // openTable reads the whole table q, so every column is present.
        rs.openTable(QStringLiteral("q"));
        rs.setSort(QStringLiteral("A1"));
        rs.append();
        rs.setValue(QStringLiteral("A1"), QStringLiteral("q08"));
        rs.setValue(QStringLiteral("E1"), QDate(2026, 12, 12));
        rs.post();
        // After posting, the new row counts and the cursor stays on it; columns not set are null.
        QCOMPARE(rs.recordCount(), 8);
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q08"));
        QCOMPARE(rs.date(QStringLiteral("E1")), QDate(2026, 12, 12));
        QVERIFY(rs.isNull(QStringLiteral("A13")));
        QCOMPARE(cn_->scalar(QStringLiteral("select E1 from q where A1='q08'")).toString(),
                 QStringLiteral("2026-12-12"));
        // A duplicate key is refused; nothing is added.
        rs.append();
        // 'Q01' differs from the key q01 only in case and is still refused, so the key comparison
        // ignores case.
        rs.setValue(QStringLiteral("A1"), QStringLiteral("Q01"));
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.post());
        rs.cancel();
        // The cancel after the refused post adds nothing; the table still has eight rows.
        QCOMPARE(cn_->scalar(QStringLiteral("select count(*) from q")).toInt(), 8);
        // Delete moves to the next row; deleting the last moves to the new last.
        QVERIFY(rs.locate(QStringLiteral("A1"), QStringLiteral("q02")));
        // Removing q02 moves the cursor to the next row, q03.
        rs.remove();
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q03"));
        // Under the sort by A1, which ignores case, q08 is the last row; removing it leaves Q07 as
        // the new last.
        rs.last();
        rs.remove();
        QCOMPARE(rs.recordCount(), 6);
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("Q07"));
        // Both removed rows are gone from the table, not only from the recordset.
        QCOMPARE(cn_->scalar(QStringLiteral("select count(*) from q where A1 in ('q02','q08')")).toInt(), 0);
    }

    void readOnlyStatements()
    {
        db::Recordset rs(*cn_);
        rs.open(QStringLiteral("select A13, count(*) as c from q group by A13"));
        // A grouped result has no row to write back, so edit throws.
        QVERIFY(!rs.canModify());
        QVERIFY_THROWS_EXCEPTION(db::Error, rs.edit());
        // A self-join is read-only too; each key matches only itself, giving seven rows.
        rs.open(QStringLiteral("select a.A1, b.A1 as other from q a, q b where a.A1 = b.A1"));
        QVERIFY(!rs.canModify());
        QCOMPARE(rs.recordCount(), 7);
        // Words inside a quoted value are not the statement's: this one can be written back.
        rs.open(QStringLiteral("select * from q where A1 <> 'top union' and A1 <> 'it''s group'"));
        QVERIFY(rs.canModify());
        // distinct makes the result read-only.
        rs.open(QStringLiteral("select distinct A13 from q where A1 <> 'x'"));
        QVERIFY(!rs.canModify());
    }

    void clonesShareRowsNotCursors()
    {
        db::Recordset rs(*cn_);
        rs.open(QStringLiteral("select * from q order by A1"));
        rs.setRecNo(3);
        // The clone starts on record 1 with its own cursor; the original stays on record 3.
        auto copy = rs.clone();
        QCOMPARE(copy->recNo(), 1);
        QCOMPARE(rs.recNo(), 3);
        copy->setRecNo(5);
        // Moving the clone leaves the original on q03.
        QCOMPARE(rs.text(QStringLiteral("A1")), QStringLiteral("q03"));
        // An edit through the clone is seen by the original.
        copy->setRecNo(3);
        // Setting a value on the clone starts an edit, and post writes it to the shared rows.
        copy->setValue(QStringLiteral("E2"), QStringLiteral("AC"));
        copy->post();
        QCOMPARE(rs.text(QStringLiteral("E2")), QStringLiteral("AC"));
        // A delete through the original keeps the clone on its row.
        copy->setRecNo(6);
        // The clone is on q06; the original then removes record 1, q01.
        rs.setRecNo(1);
        rs.remove();
        QCOMPARE(copy->recordCount(), 6);
        // The clone now sees six rows and is still on q06.
        QCOMPARE(copy->text(QStringLiteral("A1")), QStringLiteral("q06"));
    }

    void requerySeesOtherWriters()
    {
        db::Recordset rs(*cn_);
        // :t binds 61, giving five rows; the filter F1 = 0 keeps q01, q04 and Q07.
        rs.open(QStringLiteral("select * from q where A13 = :t order by A1"), {{"t", 61}});
        rs.setFilter(QStringLiteral("F1 = 0"));
        rs.setFiltered(true);
        QCOMPARE(rs.recordCount(), 3);
        cn_->execute(QStringLiteral("update q set F1 = 0 where A1 = 'q03'"));
        // A write from outside the recordset is not seen until requery.
        QCOMPARE(rs.recordCount(), 3);
        QSignalSpy reset(&rs, &db::Recordset::reset);
        // requery runs the statement again and signals reset once; q03 now has F1 0, so four rows
        // pass the filter.
        rs.requery();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rs.recordCount(), 4);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
