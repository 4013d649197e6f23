// Bound rich-text view and editors: following the current row, nulls, closed sets, writing back;
// the grid model's alignment of figures and texts.
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/richtext/rtfreader.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/dbrichview.h"
#include "platform/widgets/recordsetmodel.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// RTF in code page 936 as the bank stores it, each Chinese character as \'hh byte pairs.
QByteArray gbkRtf(const QString& text, bool bold = false)
{
    // Encodes the text as GBK, which matches the \ansicpg936 code page declared in the header
    // below.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(text);
    QByteArray body;
    // ASCII bytes pass through unchanged. Any byte from 0x80 up is written as \' plus two
    // lowercase hex digits; for example, byte 0xb0 becomes \'b0.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            body += c;
        else
            body += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    // Header: RTF 1, ANSI, code page 936, default font 0 with charset 134. A bold run is marked
    // with \b, and the body ends with \par.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0" +
           QByteArray(bold ? "\\b " : " ") + body + "\\par}";
}

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TestDbWidgets : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // cn_ is made once in initTestCase and shared by every test. rs_ and ds_ are rebuilt for each
    // test in init and dropped in cleanup.
    std::unique_ptr<db::Connection> cn_;
    std::unique_ptr<db::Recordset> rs_;
    std::unique_ptr<db::DataSource> ds_;

    // The stored value of a column, read afresh from the file.
    QVariant stored(const QString& column, const QString& key)
    {
        // The column name is put into the SQL text with arg, while the key is passed as a bound
        // parameter. The value is read straight from the file, not from rs_.
        return cn_->scalar(QStringLiteral("select %1 from t where A1 = :k").arg(column), {{"k", key}});
    }

private slots:
    void initTestCase()
    {
        const QString path = dir_.filePath(QStringLiteral("w.db"));
        db::Connection::create(path, {});
        cn_ = std::make_unique<db::Connection>();
        cn_->openFile(path, {});
        // jx holds the RTF explanation as bytes, and A14 holds the plain-text note.
        cn_->execute(QStringLiteral("CREATE TABLE t (A1 TEXT(10) NOT NULL PRIMARY KEY, jx IMAGE, A14 MEMO)"));
        // A14 accepts empty strings, which row r3 and the "all deleted" memo case rely on.
        cn_->allowZeroLength(QStringLiteral("t"), {QStringLiteral("A14")});
        // Columns a grid shows: counts (one with an empty cell), real numbers, scores kept as
        // text, names, dates, times used, and a text column where some values are numbers.
        cn_->execute(
            QStringLiteral("CREATE TABLE g (A1 TEXT(4) NOT NULL PRIMARY KEY, n INTEGER, m INTEGER, "
                           "r DOUBLE, s TEXT(10), name TEXT(20), d DATETIME, t TEXT(10), mixed TEXT(10))"));
        // Row b has NULL in m. mixed holds '12', '第3章' and '7', so one of its values is not a
        // figure. t holds durations such as '100:00:01'.
        cn_->execute(
            QStringLiteral("insert into g (A1, n, m, r, s, name, d, t, mixed) values "
                           "('a', 12, 3, 1.5, '62.50', '安全生产管理', '2026-12-11', '00:10:00', '12'), "
                           "('b', 0, NULL, 20.25, '0', '职业病危害防治', '2026-12-10', '01:20:40', '第3章'), "
                           "('c', 345, 0, 0, '100.00', '法律法规', '2026-11-30', '100:00:01', '7')"));
    }

    void init()
    {
        // Every test starts from the same four rows: r1 has GBK RTF and a note; r2 has null in
        // both; r3 has UTF-8 bytes that are not RTF and an empty note; r4 has bold RTF and a
        // two-space note.
        cn_->execute(QStringLiteral("delete * from t"));
        const struct {
            const char* key;
            QVariant jx;
            QVariant note;
        } rows[] = {
            {"r1", gbkRtf(u8("第一题的解析：适用第十二条。")), u8("旧笔记")},
            {"r2", QVariant(), QVariant()},
            {"r3", u8("不是RTF的纯文本").toUtf8(), u8("")},
            {"r4", gbkRtf(u8("加粗的要点"), true), u8("  ")},
        };
        for (const auto& r : rows)
            cn_->execute(QStringLiteral("insert into t (A1, jx, A14) values (:k, :j, :n)"),
                         {{"k", QString::fromLatin1(r.key)}, {"j", r.jx}, {"n", r.note}});
        // Ordering by A1 makes record numbers 1 to 4 match r1 to r4; the tests use this with
        // setRecNo.
        rs_ = std::make_unique<db::Recordset>(*cn_);
        rs_->open(QStringLiteral("select * from t order by A1"));
        ds_ = std::make_unique<db::DataSource>(rs_.get());
    }

    void cleanup()
    {
        // ds_ is built on rs_.get(), so it is reset before the recordset it points to.
        ds_.reset();
        rs_.reset();
    }

    // In a grid, figures stand right and texts left, by what the column holds, unless the column
    // is given an alignment of its own.
    void gridAlignsFigures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("given"); // 0: none
        QTest::addColumn<int>("shown");
        const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
        // s holds '62.50', '0' and '100.00', which are all figures, so it aligns right. m aligns
        // right even with its NULL cell. mixed aligns left because of '第3章'.
        QTest::newRow("counts") << "n" << 0 << right;
        QTest::newRow("counts with an empty cell") << "m" << 0 << right;
        QTest::newRow("real numbers") << "r" << 0 << right;
        QTest::newRow("scores kept as text") << "s" << 0 << right;
        QTest::newRow("names") << "name" << 0 << left;
        QTest::newRow("dates") << "d" << 0 << left;
        QTest::newRow("times used") << "t" << 0 << left;
        QTest::newRow("numbers among text") << "mixed" << 0 << left;
        QTest::newRow("given alignment") << "n" << int(Qt::AlignCenter) << int(Qt::AlignCenter);
    }
    void gridAlignsFigures()
    {
        QFETCH(QString, field);
        QFETCH(int, given);
        QFETCH(int, shown);
        db::Recordset g(*cn_);
        g.open(QStringLiteral("select * from g order by A1"));
        widgets::RecordsetModel model(&g);
        // A given value of 0 means no alignment of its own, so the model chooses by content.
        model.addColumn(field, field, Qt::Alignment::fromInt(given));
        QCOMPARE(model.rowCount(), 3);
        // Every row of the column must show the same alignment, because the choice is made for the
        // column as a whole, not per cell.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.index(r, 0).data(Qt::TextAlignmentRole).toInt(), shown);
    }

    // A value written through the recordset that is no figure turns its column to the left, and
    // back to the right once it is a figure again.
    void gridAlignmentFollowsEdits()
    {
        db::Recordset g(*cn_);
        g.open(QStringLiteral("select * from g order by A1"));
        widgets::RecordsetModel model(&g);
        model.addColumn(QStringLiteral("s"), QStringLiteral("s"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        auto alignment = [&](int row) { return model.index(row, 0).data(Qt::TextAlignmentRole).toInt(); };
        const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
        // Record 2 is row 'b', which is row 1 of the model.
        g.setRecNo(2);
        g.setValue(QStringLiteral("s"), QStringLiteral("未评"));
        g.post();
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("未评"));
        // Rows 0 and 2 were not edited, yet they turn left too, because one value in the column is
        // no longer a figure.
        QCOMPARE(alignment(0), left);
        QCOMPARE(alignment(2), left);
        // The view is told about every row whose alignment changed, not only the edited one.
        bool wholeColumn = false;
        // The first two arguments of dataChanged are its top-left and bottom-right indexes. This
        // looks for one signal that spans from row 0 to the last row.
        for (const QList<QVariant>& args : changed)
            wholeColumn = wholeColumn || (args[0].toModelIndex().row() == 0 &&
                                          args[1].toModelIndex().row() == model.rowCount() - 1);
        QVERIFY(wholeColumn);
        // Row b is still current, so this replaces '未评' with a figure and the column turns back to
        // the right.
        g.setValue(QStringLiteral("s"), QStringLiteral("75.00"));
        g.post();
        QCOMPARE(alignment(0), right);
        QCOMPARE(alignment(1), right);
    }

    void viewFollowsTheCurrentRow()
    {
        widgets::DBRichView view;
        view.setDataSource(ds_.get(), QStringLiteral("jx"));
        QStringList seen;
        // Moves through all four rows. r2's null gives an empty text, and r3's non-RTF bytes are
        // shown as plain text.
        for (rs_->first(); !rs_->eof(); rs_->next())
            seen << view.plainText();
        QCOMPARE(seen, (QStringList{u8("第一题的解析：适用第十二条。"), QString(), u8("不是RTF的纯文本"),
                                    u8("加粗的要点")}));
        // Past the end the last row stays current and shown; back on a row by number.
        QVERIFY(rs_->eof());
        QCOMPARE(view.plainText(), u8("加粗的要点"));
        rs_->setRecNo(1);
        QCOMPARE(view.plainText(), u8("第一题的解析：适用第十二条。"));
        QVERIFY(view.isReadOnly());

        // Closing the recordset clears the view. Reopening on r4 alone shows it again, a filter
        // that matches no row clears it, and turning the filter off shows r4 once more.
        rs_->close();
        QCOMPARE(view.plainText(), QString());
        rs_->open(QStringLiteral("select * from t where A1 = 'r4'"));
        QCOMPARE(view.plainText(), u8("加粗的要点"));
        rs_->setFilter(QStringLiteral("A1 = 'none'"));
        rs_->setFiltered(true);
        QCOMPARE(view.plainText(), QString());
        rs_->setFiltered(false);
        QCOMPARE(view.plainText(), u8("加粗的要点"));

        // Unbinding clears the view at once.
        view.setDataSource(nullptr, {});
        QCOMPARE(view.plainText(), QString());
        rs_->requery();
        QCOMPARE(view.plainText(), QString()); // unbound: no longer follows
    }

    void viewShowsGbkFormatting()
    {
        // Record 4 is r4, whose RTF is bold.
        rs_->setRecNo(4);
        widgets::DBRichView view;
        view.setDataSource(ds_.get(), QStringLiteral("JX")); // field names ignore case
        QCOMPARE(view.plainText(), u8("加粗的要点"));
        QTextCursor c(view.document());
        // A cursor's charFormat is the format of the character before its position, so position 1
        // checks the first character of the bold text.
        c.setPosition(1);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    }

    void viewFollowsValueChanges()
    {
        widgets::DBRichView view;
        view.setDataSource(ds_.get(), QStringLiteral("jx"));
        // A value set but not yet posted is shown at once, and cancel brings back the stored
        // value.
        rs_->setValue(QStringLiteral("jx"), gbkRtf(u8("改过的解析")));
        QCOMPARE(view.plainText(), u8("改过的解析"));
        rs_->cancel();
        QCOMPARE(view.plainText(), u8("第一题的解析：适用第十二条。"));
        rs_->setValue(QStringLiteral("jx"), QVariant());
        QCOMPARE(view.plainText(), QString());
        rs_->cancel();
    }

    // Signals that leave the shown bytes as they are do not load the document again.
    void viewSkipsUnchangedRows()
    {
        widgets::DBRichView view;
        view.setDataSource(ds_.get(), QStringLiteral("jx"));
        // Counts each reload of the view's document.
        QSignalSpy loads(view.document(), &QTextDocument::contentsChanged);
        // Changes another field of the current row r1, so the jx bytes stay the same.
        rs_->setValue(QStringLiteral("A14"), u8("别的字段"));
        rs_->post(); // raises dataChanged and currentChanged for the same row
        // Record 1 is still r1, so moving there does not reload either.
        rs_->setRecNo(1);
        QCOMPARE(loads.count(), 0);
        // Moves to r2, whose null jx differs from r1's, so the document is reloaded.
        rs_->next();
        QVERIFY(loads.count() > 0);
    }

    void missingFieldShowsNothing()
    {
        widgets::DBRichView view;
        // A field the recordset does not have shows nothing, even after the current row moves. An
        // empty field name leaves the view without a data source.
        view.setDataSource(ds_.get(), QStringLiteral("nosuch"));
        QCOMPARE(view.plainText(), QString());
        rs_->next();
        QCOMPARE(view.plainText(), QString());
        widgets::DBRichView empty;
        empty.setDataSource(ds_.get(), QString());
        QVERIFY(empty.dataSource() == nullptr);
    }

    void editorWritesRtfBack()
    {
        rs_->setRecNo(2); // null explanation
        widgets::DBRichEdit edit;
        edit.setDataSource(ds_.get(), QStringLiteral("jx"));
        QCOMPARE(edit.toPlainText(), QString());
        QTextCursor c(edit.document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Inserts three bold characters followed by four plain ones.
        c.insertText(u8("要点："), bold);
        c.insertText(u8("第三十条"), QTextCharFormat());
        edit.setTextCursor(c);
        // updateRecord writes the editor's RTF into the current row and puts the recordset into
        // Edit state.
        edit.updateRecord();
        QCOMPARE(rs_->state(), db::Recordset::State::Edit);
        QCOMPARE(edit.textCursor().position(), c.position()); // the echo did not reload the editor
        rs_->post();

        // After post, the RTF is read back from the file and parsed again to check both its text
        // and its formatting.
        const QByteArray rtf = stored(QStringLiteral("jx"), QStringLiteral("r2")).toByteArray();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QTextDocument back;
        QVERIFY(richtext::readRtf(rtf, &back));
        QCOMPARE(back.toPlainText(), u8("要点：第三十条"));
        QTextCursor at(&back);
        // Position 2 looks at '点', which is bold; position 5 looks at '三', which is plain.
        at.setPosition(2);
        QVERIFY(at.charFormat().fontWeight() >= QFont::Bold);
        at.setPosition(5);
        QVERIFY(at.charFormat().fontWeight() < QFont::Bold);

        // Moving away and back shows that the editor loads each row's stored text.
        rs_->first();
        QCOMPARE(edit.toPlainText(), u8("第一题的解析：适用第十二条。"));
        rs_->next();
        QCOMPARE(edit.toPlainText(), u8("要点：第三十条"));
        // Loading another row clears the undo history.
        QVERIFY(!edit.document()->isUndoAvailable()); // no undo into another row's text
    }

    void memoWritesPlainText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed"); // "*" deletes everything; empty types nothing
        QTest::addColumn<QVariant>("expected");
        // Untouched null stays null rather than becoming "". "all deleted" stores "", which A14
        // allows. "blanks kept" keeps the two spaces.
        QTest::newRow("untouched null stays null") << 2 << "" << QVariant();
        QTest::newRow("untouched text") << 1 << "" << QVariant(u8("旧笔记"));
        QTest::newRow("typed into null") << 2 << u8("第一行\n第二行") << QVariant(u8("第一行\n第二行"));
        QTest::newRow("appended") << 1 << u8("，再看") << QVariant(u8("旧笔记，再看"));
        QTest::newRow("blanks kept") << 3 << "  " << QVariant(u8("  "));
        QTest::newRow("all deleted") << 1 << "*" << QVariant(u8(""));
    }
    void memoWritesPlainText()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        rs_->setRecNo(row);
        // The key is read before editing, so the stored value can be looked up after post.
        const QString key = rs_->text(QStringLiteral("A1"));
        widgets::DBMemo memo;
        memo.setDataSource(ds_.get(), QStringLiteral("A14"));
        QCOMPARE(memo.toPlainText(), rs_->text(QStringLiteral("A14")));
        // The cursor is moved to the end, so typed text is appended after the existing note.
        memo.moveCursor(QTextCursor::End);
        if (typed == QStringLiteral("*")) {
            memo.selectAll();
            QTest::keyClick(&memo, Qt::Key_Delete);
        } else if (!typed.isEmpty()) {
            memo.insertPlainText(typed);
        }
        memo.updateRecord();
        rs_->post();
        const QVariant now = stored(QStringLiteral("A14"), key);
        // null and empty text are checked separately, because toString alone would make null and
        // "" look the same.
        QCOMPARE(now.isNull(), expected.isNull());
        QCOMPARE(now.toString(), expected.toString());
        // After updateRecord and post, the memo is no longer marked as modified.
        QVERIFY(!memo.isModified());
    }

    void unboundEditorsWriteNothing()
    {
        // An unbound memo has nowhere to write, so updateRecord changes nothing.
        widgets::DBMemo memo;
        memo.insertPlainText(u8("无处可写"));
        memo.updateRecord();
        widgets::DBRichEdit edit;
        edit.setDataSource(ds_.get(), QStringLiteral("jx"));
        // Binding to nullptr clears the editor, and its later updateRecord leaves the recordset in
        // Browse state.
        edit.setDataSource(nullptr, QStringLiteral("jx"));
        QCOMPARE(edit.toPlainText(), QString());
        edit.insertPlainText(u8("也无处可写"));
        edit.updateRecord();
        QCOMPARE(rs_->state(), db::Recordset::State::Browse);
    }
};

// The widget tests need a full GUI application object.
QTEST_MAIN(TestDbWidgets)
#include "tst_dbwidgets.moc"
