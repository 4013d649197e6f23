// RTF reading and writing in code page 936: text, formats, lists, tables, pictures, hostile input.
#include "platform/richtext/plaintext.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// A document in the form the question bank stores: GBK, 宋体 as font 0.
QByteArray bank(const QByteArray& body)
{
    // The header declares code page 936 and default font 0. Font 1 has a GBK-encoded name, font 2
    // is Arial with charset 0, and the colour table starts with an empty entry, so \cf1 is red,
    // \cf2 is blue and any higher index is undefined. Only the one brace after the body closes the
    // document group.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
           "{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}{\\f2\\fswiss\\fcharset0 Arial;}}"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n" +
           body + "}";
}

QString u8(const char* s)
{
    // Expected strings go through here so that their non-ASCII literals are decoded as UTF-8.
    return QString::fromUtf8(s);
}

QByteArray pngBytes(int w, int h, QColor color)
{
    // A solid image of w by h pixels, encoded as PNG in memory. The picture tests compare only its
    // decoded pixel size, not its colours.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray jpegBytes(int w, int h)
{
    // JPEG is lossy, so only the size of this image is ever compared.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

// Position of the first character of text in the document, -1 when absent.
int find(const QTextDocument& doc, const QString& text)
{
    // The search is case-sensitive, so a marker such as "B" matches only that exact character.
    return doc.find(text, 0, QTextDocument::FindCaseSensitively).selectionStart();
}

QTextCharFormat formatAt(const QTextDocument& doc, int pos)
{
    // QTextCursor needs a non-const document, but this cursor only reads from it.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // QTextCursor::charFormat returns the format of the character before the cursor. The cursor
    // therefore sits one past pos to report the character at pos itself, and at pos 0 this avoids
    // getting the block's format.
    c.setPosition(pos + 1);
    return c.charFormat();
}

struct Picture {
    // The pixel size of the decoded resource image.
    QSize resourceSize;
    // The width and height requested by the image format, 0 where the format leaves them unset.
    QSizeF shownSize;
};

QList<Picture> pictures(const QTextDocument& doc)
{
    QList<Picture> found;
    // QTextDocument's block list also contains the blocks inside table cells, so pictures in cells
    // are counted too.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QTextImageFormat img = f.toImageFormat();
            // The image is looked up by the format's name, used as a resource URL. If no resource
            // has that name, a null image comes back and its size will not match any expected
            // pixel size.
            const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
            found.append({image.size(), QSizeF(img.width(), img.height())});
        }
    }
    return found;
}

// The formatting of one character, as compared after a round trip.
QString signature(const QTextDocument& doc, int pos)
{
    // Reads through formatAt so that the format belongs to the character itself, not to the one
    // before it.
    const QTextCharFormat f = formatAt(doc, pos);
    QStringList parts;
    // The character comes first, so a mismatch in a round trip shows which position differs.
    parts << doc.characterAt(pos);
    // Any weight above Medium counts as bold, so Demibold and Black both give "b".
    if (f.fontWeight() > QFont::Medium) parts << "b";
    if (f.fontItalic()) parts << "i";
    if (f.fontUnderline()) parts << "u";
    if (f.fontStrikeOut()) parts << "s";
    // A point size of 0 means the character inherits the document default. Only explicit sizes are
    // listed, so \fs21 gives "10.5" and unsized text gives no number.
    if (f.fontPointSize() > 0) parts << QString::number(f.fontPointSize());
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) parts << "sub";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) parts << "super";
    // hasProperty separates an explicit colour from no colour at all, so \cf0 prints nothing
    // instead of "fg#000000".
    if (f.hasProperty(QTextFormat::ForegroundBrush)) parts << "fg" + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush)) parts << "bg" + f.background().color().name();
    // Only the first family is compared, so fallback families do not matter.
    const QString family = f.fontFamilies().toStringList().value(0);
    if (!family.isEmpty()) parts << "font " + family;
    // Images show the size they ask for, not the pixel size of their resource.
    if (f.isImageFormat())
        parts << QStringLiteral("img %1x%2").arg(f.toImageFormat().width()).arg(f.toImageFormat().height());
    return parts.join(' ');
}

// What shows before a list item: its number, or the kind of bullet; empty for other paragraphs.
QString marker(const QTextBlock& b)
{
    const QTextList* list = b.textList();
    if (!list) return {};
    // Bullets are named by style. Other styles use itemText, which gives the rendered number, for
    // example "1." or "i)", including any prefix and suffix.
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("disc");
    case QTextListFormat::ListCircle:
        return QStringLiteral("circle");
    case QTextListFormat::ListSquare:
        return QStringLiteral("square");
    default:
        return list->itemText(b);
    }
}

// Text, alignment (right-to-left handling aside), margins and heading level of a paragraph, and
// the number and level of a list item.
QString blockSignature(const QTextBlock& b)
{
    const QTextBlockFormat f = b.blockFormat();
    // Only the horizontal bits are kept. Left, right, centre and justify then print as 1, 2, 4 and
    // 8, as in the paragraphFormats rows.
    const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    // Margins and indent are in document units. The expected rows show RTF twips divided by 15:
    // \li720 becomes 48 and \sa240 becomes 16.
    QString s = QStringLiteral("%1|%2|%3 %4 %5 %6 %7")
                    .arg(b.text())
                    .arg(int(align))
                    .arg(f.leftMargin())
                    .arg(f.rightMargin())
                    .arg(f.textIndent())
                    .arg(f.topMargin())
                    .arg(f.bottomMargin());
    if (f.headingLevel() > 0) s += QStringLiteral(" h%1").arg(f.headingLevel());
    // For list items, the marker and the list's indent level are appended, so the list level is
    // compared as well as the margins.
    if (b.textList()) s += QStringLiteral(" list %1 %2").arg(marker(b)).arg(b.textList()->format().indent());
    return s;
}

// The paragraphs of a document as "number|text".
QStringList items(const QTextDocument& doc)
{
    QStringList found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        found << marker(b) + '|' + b.text();
    return found;
}

// The RTF as a reader sees it that decodes \'hh bytes in code page 1252, whatever the document
// says: only text written as \uN, with the bytes as its fallback that such a reader skips, comes out right.
QByteArray asCodePage1252(QByteArray rtf)
{
    // The font charset is replaced as well as the document code page, because a font's charset
    // alone also selects the code page, as the "font charset decides the code page" row shows.
    return rtf.replace("\\ansicpg936", "\\ansicpg1252").replace("\\fcharset134", "\\fcharset0");
}

// The RTF as a reader sees it that knows no \uN: it reads the fallbacks instead.
QByteArray withoutUnicode(QByteArray rtf)
{
    static const QRegularExpression unicode(QStringLiteral("\\\\uc?-?[0-9]+"));
    return QString::fromLatin1(rtf).remove(unicode).toLatin1();
}

bool isSevenBit(const QByteArray& data)
{
    // The bytes are compared as unsigned, so any byte of 0x80 or above fails the check.
    return std::all_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Qt Test runs each private slot. For a slot with a matching _data slot, it runs the slot once per
// row that the _data slot adds, and QFETCH reads that row's columns.
class TestRichText : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isRtf");
        // isRtf defaults to true because most inputs are wrapped by bank. Only the final rows,
        // which are not RTF, pass false.
        auto row = [](const char* name, const QByteArray& input, const QString& expected, bool isRtf = true) {
            QTest::newRow(name) << input << expected << isRtf;
        };
        row("gbk pairs", bank("\\'b0\\'b2\\'c8\\'ab\\'c9\\'fa\\'b2\\'fa"), u8("安全生产"));
        row("gbk among ascii", bank("A\\'b0\\'b2 B"), u8("A安 B"));
        // Raw 8-bit bytes in the body are decoded in the code page, just like \'hh escapes, and
        // the two forms can be mixed within one character.
        row("raw gbk bytes", bank("\xb0\xb2\xc8\xab"), u8("安全"));
        row("lead as hex, trail raw", bank("\\'b0\xb2"), u8("安"));
        // A lead byte with no trail byte before the group closes is dropped, not paired with the x
        // that follows.
        row("lone lead byte at group end", bank("{\\'b0}x"), u8("x"));
        row("uc1 skips one fallback character", bank("\\uc1\\u23433?\\u20840?"), u8("安全"));
        row("uc0 has no fallback", bank("\\uc0\\u23433\\u20840 x"), u8("安全x"));
        row("uc2 skips a gbk pair", bank("\\uc2\\u23433\\'b0\\'b2\\u20840\\'c8\\'ab"), u8("安全"));
        // -227 + 65536 = 65309, which is U+FF1D, the fullwidth equals sign in the expected text.
        row("negative unicode", bank("\\u-227?"), u8("＝"));
        // uc3 asks to skip three fallback characters, but the group ends after "?". Skipping stops
        // at the closing brace, so x is kept.
        row("fallback skipping ends with the group", bank("{\\uc3\\u23433?}x"), u8("安x"));
        row("uc is scoped to its group", bank("{\\uc0\\u23433}\\u20840?"), u8("安全"));
        row("escaped braces and backslash", bank("a\\{b\\}c\\\\d"), u8("a{b}c\\d"));
        row("typographic characters", bank("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"),
            u8("—–•‘’“”"));
        row("non-breaking space and hyphen", bank("a\\~b\\_c"), u8("a b‑c"));
        // The optional hyphen \- produces no character at all.
        row("optional hyphen", bank("ab\\-cd"), u8("abcd"));
        row("paragraphs and line break", bank("one\\par two\\line three\\par"), u8("one\ntwo\nthree"));
        // A backslash followed by a newline counts as a paragraph mark, the same as \par.
        row("escaped newline is a paragraph", bank("one\\\ntwo"), u8("one\ntwo"));
        // A trailing \par ends the last paragraph without opening a new one. A second \par adds
        // one empty paragraph, as the next row shows.
        row("final paragraph mark adds no paragraph", bank("x\\par"), u8("x"));
        row("empty last paragraph", bank("x\\par\\par"), u8("x\n"));
        row("tab", bank("a\\tab b"), u8("a\tb"));
        // Raw CR and LF bytes in the source are not text. Only control words make line breaks.
        row("line ends in the source are ignored", bank("a\r\nb\nc"), u8("abc"));
        row("skipped destinations",
            bank("{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator Gen;}"
                 "{\\*\\unknownthing xyz}{\\header H}text"),
            u8("text"));
        row("unknown control words are ignored", bank("\\foo12 \\bar text"), u8("text"));
        // Only the field's result is shown. The instruction group is skipped.
        row("field shows its result", bank("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"),
            u8("link"));
        // \bin3 takes the next three raw bytes "}}{" as data, so the "}" after them closes the
        // blob group. \bin2 then consumes "xy", which leaves "abc".
        row("binary data is skipped", bank("a{\\*\\blob\\bin3 }}{}b\\bin2 xyc"), u8("abc"));
        // Each table cell becomes its own line in plain text, in row order.
        row("table cells in reading order",
            bank("before\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
                 "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell D\\cell\\row\\pard after\\par"),
            u8("before\nA\nB\nC\nD\nafter"));
        row("code page 1252",
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}caf\\'e9}",
            u8("café"));
        // \'e9 is read under code page 1252 as é. Inside \f1, the font's charset 134 switches the
        // same kind of escape to GBK.
        row("font charset decides the code page",
            "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 SimSun;}}"
            "\\'e9{\\f1 \\'b0\\'b2}}",
            u8("é安"));
        // After \dbch, double-byte text uses the associated font \af1 with its GBK charset, not
        // \f2 with charset 0.
        row("associated font of double-byte text decides the code page",
            bank("{\\loch\\f2\\dbch\\af1 \\'b0\\'b2}"), u8("安"));
        // Even with no \ansicpg at all, escaped bytes are decoded as GBK.
        row("936 is the default code page", "{\\rtf1 \\'b0\\'b2}", u8("安"));
        // Reading stops at the brace that closes the document, so later bytes are ignored.
        row("text after the document is ignored", "{\\rtf1 a}b", u8("a"));
        row("NUL bytes are dropped", bank(QByteArray("o\0k", 3)), u8("ok"));
        // Input that is not RTF makes readRtf return false, but plainText still decodes it, as
        // UTF-8 or as GBK.
        row("plain utf-8", "安全 plain", u8("安全 plain"), false);
        row("plain gbk", "\xb0\xb2\xc8\xab", u8("安全"), false);
        row("empty input", "", QString(), false);
    }

    void text()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QFETCH(bool, isRtf);
        QTextDocument doc;
        // The same bytes are checked twice: once through the document reader's result, and once
        // through the separate plain-text extraction.
        QCOMPARE(richtext::readRtf(input, &doc), isRtf);
        QCOMPARE(richtext::plainText(input), expected);
    }

    void readingReplacesTheDocument()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("old"));
        QVERIFY(richtext::readRtf(bank("new"), &doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("new"));
        // Reading replaces the old content outright and leaves no undo history, so loading cannot
        // be undone as if it were an edit.
        QVERIFY(!doc.isUndoAvailable());
    }

    void characterFormats_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("expected");
        // Each row gives a body for bank, a marker text to find, and the expected signature of the
        // marker's first character.
        auto row = [](const char* name, const char* body, const char* marker, const char* expected) {
            QTest::newRow(name) << QByteArray(body) << u8(marker) << u8(expected);
        };
        row("bold group", "a{\\b B}c", "B", "B b");
        row("after the bold group", "a{\\b B}c", "c", "c");
        row("b0 ends bold", "\\b x\\b0 y", "y", "y");
        row("italic", "\\i I", "I", "I i");
        row("underline", "\\ul U", "U", "U u");
        row("double underline counts", "\\uldb U", "U", "U u");
        row("ulnone", "\\ul x\\ulnone N", "N", "N");
        row("strike", "\\strike S", "S", "S s");
        // \fs counts half points, so 21 becomes 10.5 points.
        row("size in half points", "\\fs21 S", "S", "S 10.5");
        // The oversized value is clamped, and the expected signature shows 1638 points.
        row("huge size is clamped", "\\fs99999999999 S", "S", "S 1638");
        row("colour", "\\cf1 R", "R", "R fg#ff0000");
        row("highlight", "\\highlight2 H", "H", "H bg#0000ff");
        row("cb background", "\\cb1 C", "C", "C bg#ff0000");
        // Only two colours are defined, so index 9 leaves the foreground unset.
        row("colour out of range", "\\cf9 X", "X", "X");
        // \cf0 means automatic colour, which removes the foreground property that \cf1 had set.
        row("automatic colour", "\\cf1 x\\cf0 A", "A", "A");
        row("subscript", "H\\sub 2", "2", "2 sub");
        row("superscript", "x\\super 2", "2", "2 super");
        row("nosupersub", "\\super x\\nosupersub 2", "2", "2");
        row("plain resets", "\\b\\i\\ul\\fs40\\cf1 x\\plain P", "P", "P");
        row("group restores", "\\b{\\i x}Y", "Y", "Y b");
        row("named font in gbk", "\\f1 H", "H", "H font 黑体");
        row("latin font", "\\f2 A", "A", "A font Arial");
        // Font 0 is the \deff0 default, so switching back to it sets no family on the text.
        row("default font stays unset", "\\f1 x\\f0 D", "D", "D");
        // For double-byte text after \dbch, the associated properties apply: \ab and \ai give bold
        // and italic, \afs32 gives 16 points, and \af1 gives the font.
        row("associated properties of double-byte text", "{\\loch\\f2\\dbch\\ab\\ai\\afs32\\af1 \\u23433?}",
            "安", "安 b i 16 font 黑体");
        // Latin text after \loch does not take associated properties, even though they were given.
        row("associated properties of other text are ignored", "{\\rtlch\\ab\\afs40\\dbch\\loch\\ai x}", "x",
            "x");
        row("chinese text with formats", "\\'b0\\'b2{\\b\\cf2 \\'c8\\'ab}", "全", "全 b fg#0000ff");
    }

    void characterFormats()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, marker);
        QFETCH(QString, expected);
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bank(body), &doc));
        const int pos = find(doc, marker);
        QVERIFY(pos >= 0);
        QCOMPARE(signature(doc, pos), expected);
    }

    void paragraphFormats_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("blocks");
        // Each \pard resets alignment, so the last paragraph, with no alignment word, falls back
        // to left (1).
        QTest::addRow("alignments") << QByteArray(
                                           "\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj j\\par\\pard l\\par")
                                    << QStringList{"c|4|0 0 0 0 0", "r|2|0 0 0 0 0", "j|8|0 0 0 0 0",
                                                   "l|1|0 0 0 0 0"};
        // The twips are divided by 15: 720 gives 48, 360 gives 24, -360 gives -24, 120 gives 8 and
        // 240 gives 16.
        QTest::addRow("indents and spacing")
            << QByteArray("\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 x\\par")
            << QStringList{"x|1|48 24 -24 8 16"};
        // Paragraph properties carry across \par until a \pard resets them.
        QTest::addRow("properties hold until pard")
            << QByteArray("\\qc a\\par b\\par\\pard c")
            << QStringList{"a|4|0 0 0 0 0", "b|4|0 0 0 0 0", "c|1|0 0 0 0 0"};
        // The properties in force at the paragraph mark decide the paragraph. \qr given before a's
        // \par right-aligns a, and it still holds for b.
        QTest::addRow("mark decides the paragraph's format")
            << QByteArray("a\\qr\\par b") << QStringList{"a|2|0 0 0 0 0", "b|2|0 0 0 0 0"};
    }

    void paragraphFormats()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, blocks);
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bank(body), &doc));
        QStringList actual;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            actual << blockSignature(b);
        QCOMPARE(actual, blocks);
    }

    void tables_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("after");
        // The second row's second cell is empty, so that cell's expected text is "".
        QTest::addRow("two by two")
            << QByteArray(
                   "\\trowd\\cellx1500\\cellx4500\\pard\\intbl A\\cell B\\cell\\row"
                   "\\trowd\\cellx1500\\cellx4500\\pard\\intbl\\'b0\\'b2\\cell\\cell\\row\\pard after\\par")
            << 2 << 2 << QStringList{"A", "B", u8("安"), ""} << "after";
        // With no \trowd, the number of columns comes from the \cell count.
        QTest::addRow("row without definition") << QByteArray("\\intbl a\\cell b\\cell c\\cell\\row\\pard z")
                                                << 1 << 3 << QStringList{"a", "b", "c"} << "z";
        // A cell's paragraphs are joined by U+2029, because QTextCursor::selectedText returns that
        // character at paragraph breaks.
        QTest::addRow("paragraphs inside a cell")
            << QByteArray("\\trowd\\cellx2000\\intbl one\\par two\\cell\\row") << 1 << 1
            << QStringList{u8("one\u2029two")} << "";
        QTest::addRow("formatted cell")
            << QByteArray("\\trowd\\cellx2000\\cellx4000\\intbl{\\b x}\\cell y\\cell\\row") << 1 << 2
            << QStringList{"x", "y"} << "";
    }

    void tables()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, cells);
        QFETCH(QString, after);
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bank(body), &doc));
        QTextTable* table = nullptr;
        // The first QTextTable among the top-level frames is kept. Any later one is ignored.
        for (QTextFrame* f : doc.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(f);
        QVERIFY(table);
        QCOMPARE(table->rows(), rows);
        QCOMPARE(table->columns(), columns);
        QStringList actual;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // The selection runs from the cell's first to its last cursor position, which
                // covers every paragraph in the cell.
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                                   QTextCursor::KeepAnchor);
                actual << cursor.selectedText();
            }
        }
        QCOMPARE(actual, cells);
        // Text after the table ends up in the document's last block. When the table ends the body,
        // that block is empty.
        QCOMPARE(doc.lastBlock().text(), after);
    }

    void tableColumnWidths()
    {
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bank("\\trowd\\cellx1500\\cellx4500\\intbl a\\cell b\\cell\\row"), &doc));
        auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
        QVERIFY(table);
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        QCOMPARE(widths.size(), 2);
        // Each width is the distance between successive \cellx edges divided by 15: 1500 gives
        // 100, and 4500 - 1500 = 3000 gives 200.
        QCOMPARE(widths[0].rawValue(), 100.0);
        QCOMPARE(widths[1].rawValue(), 200.0);
    }

    void pictures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("shown");
        // \pict data is hex by default, so the PNG bytes are hex-encoded here.
        const QByteArray png = pngBytes(7, 5, Qt::red).toHex();
        // \picw and \pich give the 7 by 5 pixel size. The goal sizes are in twips, so 300 / 15
        // gives 20 and 150 / 15 gives 10.
        QTest::addRow("png with goal size")
            << "a{\\pict\\pngblip\\picw7\\pich5\\picwgoal300\\pichgoal150 " + png + "}b" << 1 << QSize(7, 5)
            << QSizeF(20, 10);
        // Without goal sizes the picture is shown at its pixel size. The newline before the hex
        // digits is not part of the data.
        QTest::addRow("png at pixel size")
            << "{\\pict\\pngblip\n" + png + "}" << 1 << QSize(7, 5) << QSizeF(7, 5);
        // The scales are percentages: 7 × 200% = 14 and 5 × 50% = 2.5.
        QTest::addRow("scaled") << "{\\pict\\pngblip\\picscalex200\\picscaley50 " + png + "}" << 1
                                << QSize(7, 5) << QSizeF(14, 2.5);
        QTest::addRow("jpeg") << "{\\pict\\jpegblip " + jpegBytes(9, 4).toHex() + "}" << 1 << QSize(9, 4)
                              << QSizeF(9, 4);
        // \bin gives the byte count of the raw PNG that follows, in place of hex.
        QTest::addRow("binary data") << "{\\pict\\pngblip\\bin" +
                                            QByteArray::number(pngBytes(3, 2, Qt::blue).size()) + " " +
                                            pngBytes(3, 2, Qt::blue) + "}"
                                     << 1 << QSize(3, 2) << QSizeF(3, 2);
        // The \shppict picture is read. The \nonshppict alternative is skipped, so the picture
        // appears only once.
        QTest::addRow("shape picture only once")
            << "{\\*\\shppict{\\pict\\pngblip " + png + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}" << 1
            << QSize(7, 5) << QSizeF(7, 5);
        // Metafile pictures produce no image, but the rest of the text is still read.
        QTest::addRow("metafile is skipped")
            << QByteArray("x{\\pict\\wmetafile8 010009000003}") << 0 << QSize() << QSizeF();
        // Half the hex digits do not decode to an image, so no picture is added, yet readRtf must
        // still succeed.
        QTest::addRow("truncated hex")
            << "{\\pict\\pngblip " + png.left(png.size() / 2) + "}" << 0 << QSize() << QSizeF();
    }

    void pictures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, shown);
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bank(body), &doc));
        // The global qualifier calls the free helper, not this slot of the same name.
        const QList<Picture> found = ::pictures(doc);
        QCOMPARE(found.size(), count);
        if (count > 0) {
            QCOMPARE(found[0].resourceSize, pixels);
            QCOMPARE(found[0].shownSize, shown);
        }
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addRow("chinese and bold") << u8("<p>安全<b>生产</b>法</p>");
        QTest::addRow("character formats")
            << u8("<p align=center><i>斜</i><u>下</u><s>删</s><span style='font-size:15pt'>大</span>"
                  "<span style='color:#ff0000'>红</span><span style='background-color:#00ff00'>绿</span>"
                  "H<sub>2</sub>O x<sup>2</sup></p><p align=right>右</p><p align=justify>齐</p>");
        QTest::addRow("fonts") << u8("<p><span style=\"font-family:'黑体'\">黑</span>"
                                     "<span style=\"font-family:'Arial'\">A é ㄱ</span></p>");
        QTest::addRow("table") << u8("<p>前</p><table border=1><tr><td>甲</td><td>乙</td></tr>"
                                     "<tr><td>丙</td><td><b>丁</b></td></tr></table><p>后</p>");
        QTest::addRow("table first") << u8("<table><tr><td>甲</td><td>乙</td></tr></table>");
        // The image names a resource that roundTrip registers before writing, so the writer has
        // pixels to embed.
        QTest::addRow("picture") << u8("<p>图<img src='rtfimg:test' width=20 height=10>片</p>");
        // RTF special characters, characters outside GBK, and a character beyond the BMP, all
        // written on one line.
        QTest::addRow("escapes and characters outside gbk") << u8("<p>{a}\\b ㄱ😀 é ¥ €</p>");
        QTest::addRow("empty paragraphs") << u8("<p>一</p><p></p><p>三</p><p></p>");
        QTest::addRow("line break") << u8("<p>一<br>二</p>");
        QTest::addRow("indents") << u8("<p style='margin-left:30px; text-indent:-15px'>缩进</p>");
        QTest::addRow("lists") << u8(
            "<ol><li>一</li><li>二<ul><li>内</li><li>外</li></ul></li><li>三</li></ol>"
            "<p>间</p><ol type=a><li>甲</li></ol><ol type=I><li>罗</li><li>马</li></ol>"
            "<ul type=square><li>方</li></ul><ul type=circle><li>圆</li></ul>");
        QTest::addRow("list in a table")
            << u8("<table><tr><td><ol><li>格</li><li>子</li></ol></td><td>右</td>"
                  "</tr></table><ol><li>后</li></ol>");
    }

    void roundTrip()
    {
        QFETCH(QString, html);
        QTextDocument original;
        original.setHtml(html);
        // The registered resource is 8 by 4 pixels, while the HTML asks to show it at 20 by 10.
        // The copy must keep both sizes separately.
        original.addResource(QTextDocument::ImageResource, QUrl("rtfimg:test"),
                             QImage::fromData(pngBytes(8, 4, Qt::green)));

        const QByteArray rtf = richtext::writeRtf(original);
        // Whatever the content, the writer must declare code page 936 and produce only ASCII
        // bytes.
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
        QVERIFY(isSevenBit(rtf));

        QTextDocument copy;
        QVERIFY(richtext::readRtf(rtf, &copy));
        QCOMPARE(copy.toPlainText(), original.toPlainText());
        QCOMPARE(richtext::plainText(asCodePage1252(rtf)), richtext::plainText(rtf));
        QStringList before, after;
        // The last position is the paragraph separator that every QTextDocument ends with, so the
        // loop stops before it.
        for (int pos = 0; pos + 1 < original.characterCount(); ++pos) {
            before << signature(original, pos);
            after << signature(copy, pos);
        }
        QCOMPARE(after, before);
        before.clear();
        after.clear();
        for (QTextBlock b = original.begin(); b.isValid(); b = b.next())
            before << blockSignature(b);
        for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
            after << blockSignature(b);
        QCOMPARE(after, before);
        QCOMPARE(::pictures(copy).size(), ::pictures(original).size());
        // Every picture read back must carry the 8 by 4 resource registered above.
        for (const Picture& p : ::pictures(copy))
            QCOMPARE(p.resourceSize, QSize(8, 4));
    }

    void writtenLists_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("shown"); // by a reader that knows no list table
        // Each item is shown as its number or bullet, a tab, then the text.
        QTest::addRow("numbered") << u8("<ol><li>一</li><li>二</li></ol>") << u8("1.\t一\n2.\t二");
        QTest::addRow("bulleted") << u8("<ul><li>甲</li><li>乙</li></ul>") << u8("●\t甲\n●\t乙");
        QTest::addRow("nested")
            << u8("<ol type=A><li>外<ul type=square><li>内</li></ul></li><li>后</li></ol>")
            << u8("A.\t外\n■\t内\nB.\t后");
    }

    // Lists are written with their numbers as text too, so that readers that do not number lists
    // themselves show them; our reader numbers them and shows no number twice.
    void writtenLists()
    {
        QFETCH(QString, html);
        QFETCH(QString, shown);
        QTextDocument original;
        original.setHtml(html);
        const QByteArray rtf = richtext::writeRtf(original);
        // Every block in these rows is a list item, so the writer emits exactly one \listtext
        // group per block.
        QCOMPARE(rtf.count("{\\listtext "), original.blockCount());

        QTextDocument copy;
        QVERIFY(richtext::readRtf(rtf, &copy));
        // The reader numbers the lists itself and drops the \listtext copy, so no item shows its
        // number twice.
        QCOMPARE(items(copy), items(original));
        // Plain-text extraction also leaves out \listtext numbers, even when the code page is
        // misread.
        QCOMPARE(richtext::plainText(asCodePage1252(rtf)), original.toPlainText());

        static const QRegularExpression listNumber(QStringLiteral("\\\\ls[0-9]+"));
        // Without \lsN the paragraphs belong to no list. The \listtext content then stays as
        // ordinary text, which is what the shown column expects.
        const QByteArray unlisted = QString::fromLatin1(rtf).remove(listNumber).toLatin1();
        QTextDocument plain;
        QVERIFY(richtext::readRtf(unlisted, &plain));
        QCOMPARE(plain.toPlainText(), shown);
        for (QTextBlock b = plain.begin(); b.isValid(); b = b.next())
            QVERIFY(!b.textList());
    }

    void readLists_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected"); // number|text of each paragraph
        // Lists as word processors write them: a list table, the override table, and each item's
        // number as text in \listtext before the paragraph's properties.
        const auto lists = [](const QByteArray& levels) {
            // The list has id 7 and a single override that maps it to \ls1, which the paragraphs
            // refer to.
            return "{\\*\\listtable{\\list\\listtemplateid9" + levels +
                   "{\\listname ;}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7"
                   "\\listoverridecount0\\ls1}}";
        };
        // The decimal level used by several rows, with a hanging indent.
        const QByteArray decimal = "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
                                   "{\\levelnumbers\\'01;}\\fi-360\\li720}";
        QTest::addRow("numbered")
            << lists(decimal) +
                   "{\\listtext\\pard\\plain 1.\\tab}\\pard\\ls1\\fi-360\\li720 one\\par"
                   "{\\listtext\\pard\\plain 2.\\tab}\\pard\\ls1\\fi-360\\li720 two\\par\\pard after"
            << QStringList{"1.|one", "2.|two", "|after"};
        // A symbol-font bullet is read as a disc, and its \listtext copy is dropped.
        QTest::addRow("bullet of a symbol font")
            << lists("{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}") +
                   "{\\listtext\\f2\\'b7\\tab}\\pard\\ls1 x\\par"
            << QStringList{"disc|x"};
        QTest::addRow("circle bullet")
            << lists("{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}}") + "\\pard\\ls1 x\\par"
            << QStringList{"circle|x"};
        // The prefix and suffix of the level text appear around the letter, giving "(a）".
        QTest::addRow("prefix and suffix")
            << lists("{\\listlevel\\levelnfc4{\\leveltext\\uc2\\'03(\\'00\\u65289\\'a3\\'a9;}}") +
                   "{\\listtext\\uc2 (a\\u65289\\'a3\\'a9\\tab}\\pard\\ls1 x\\par"
            << QStringList{u8("(a）|x")};
        // Items b and c at level 1 count i) and ii). Outer item d continues at 2., and the next
        // level-1 item e restarts at i).
        QTest::addRow("an outer item starts the inner level afresh")
            << lists(decimal + "{\\listlevel\\levelnfc2{\\leveltext\\'02\\'01);}}") +
                   "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1\\ilvl1 c\\par\\pard\\ls1 d\\par"
                   "\\pard\\ls1\\ilvl1 e\\par"
            << QStringList{"1.|a", "i)|b", "ii)|c", "2.|d", "i)|e"};
        // Numbering continues across the table, so d, after the table, gets 3.
        QTest::addRow("list in a table cell")
            << lists(decimal) + "\\trowd\\cellx2000\\cellx4000{\\listtext 1.\\tab}\\pard\\intbl\\ls1 a\\par"
                                "{\\listtext 2.\\tab}\\pard\\intbl\\ls1 b\\cell\\pard\\intbl c\\cell\\row"
                                "{\\listtext 3.\\tab}\\pard\\ls1 d"
            << QStringList{"1.|a", "2.|b", "|c", "3.|d"};
        // Numbers the document cannot show as the list does stay the text of \listtext.
        QTest::addRow("chinese numbers")
            << lists("{\\listlevel\\levelnfc35{\\leveltext\\'02\\'00\\u12289 ?;}}") +
                   "{\\listtext \\u19968 ?\\u12289 ?\\tab}\\pard\\ls1 x\\par"
            << QStringList{u8("|一、\tx")};
        QTest::addRow("numbers of two levels")
            << lists(decimal + "{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}}") +
                   "{\\listtext 1.1.\\tab}\\pard\\ls1\\ilvl1 x\\par"
            << QStringList{"|1.1.\tx"};
        QTest::addRow("starting at 3")
            << lists("{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00.;}}") +
                   "{\\listtext 3.\\tab}\\pard\\ls1 x\\par"
            << QStringList{"|3.\tx"};
        QTest::addRow("list the tables do not define")
            << QByteArray("{\\listtext 1.\\tab}\\pard\\ls4 x\\par") << QStringList{"|1.\tx"};
        QTest::addRow("legacy numbering")
            << QByteArray(
                   "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
                   "\\fi-360\\li720 x\\par")
            << QStringList{"|1.\tx"};
        // Builds 102 items of one list. The first 100 become list items, and items 101 and 102
        // keep their \listtext number and tab as text.
        QStringList hundred;
        QByteArray many = lists(decimal);
        for (int i = 1; i <= 102; ++i) {
            many += "{\\listtext " + QByteArray::number(i) + ".\\tab}\\pard\\ls1 x\\par";
            hundred << (i <= 100 ? QStringLiteral("%1.|x").arg(i) : QStringLiteral("|%1.\tx").arg(i));
        }
        QTest::addRow("a hundred items at most") << many << hundred;
    }

    void readLists()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bank(body), &doc));
        QStringList found;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            // Empty paragraphs, such as the one a trailing \par can leave, are not compared.
            if (!b.text().isEmpty()) found << marker(b) + '|' + b.text();
        }
        QCOMPARE(found, expected);
    }

    void listIndents_data()
    {
        QTest::addColumn<QByteArray>("paragraph");
        QTest::addColumn<QString>("expected");
        // A list item's \li and \fi include its list's indent (40 pixels a level) and the number
        // hanging to its left.
        QTest::addRow("hanging as written") << QByteArray("\\li900\\fi-360") << "x|1|20 0 0 0 0 list 1. 1";
        // At the second level, 1500 twips is 100 pixels, less 80 for two levels, which again gives
        // 20.
        QTest::addRow("second level") << QByteArray("\\ilvl1\\li1500\\fi-360") << "x|1|20 0 0 0 0 list 1. 2";
        // 1440 twips is 96 pixels, less 40, which gives 56. The -720 hang is larger than the
        // list's, and the extra shows as a text indent of -24.
        QTest::addRow("hanging further") << QByteArray("\\li1440\\fi-720") << "x|1|56 0 -24 0 0 list 1. 1";
        // 720 twips is 48 pixels, less 40, which gives 8. The smaller hang leaves the text indent
        // at 0.
        QTest::addRow("hanging less") << QByteArray("\\li720\\fi-180") << "x|1|8 0 0 0 0 list 1. 1";
        // A positive \fi300 is 20 pixels of first-line indent, and the left margin stays 0.
        QTest::addRow("not hanging") << QByteArray("\\fi300") << "x|1|0 0 20 0 0 list 1. 1";
    }

    void listIndents()
    {
        QFETCH(QByteArray, paragraph);
        QFETCH(QString, expected);
        QTextDocument doc;
        const QByteArray levels = "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
                                  "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}}";
        QVERIFY(richtext::readRtf(bank("{\\*\\listtable{\\list" + levels +
                                       "\\listid1}}{\\*\\listoverridetable"
                                       "{\\listoverride\\listid1\\ls1}}\\pard\\ls1" +
                                       paragraph + " x"),
                                  &doc));
        QCOMPARE(blockSignature(doc.begin()), expected);
    }

    void fontSizes_data()
    {
        QTest::addColumn<QString>("source"); // HTML, or Markdown when it starts with '#'
        QTest::addColumn<QString>("sized");  // the text that has a size of its own
        QTest::addColumn<int>("halfPoints");
        // The document's default font has 10 points.
        QTest::addRow("first heading") << u8("<h1>标题</h1><p>正文</p>") << u8("标题") << 40;
        QTest::addRow("third heading") << u8("<h3>标题</h3><p>正文</p>") << u8("标题") << 24;
        QTest::addRow("markdown heading") << u8("# 标题\n\n正文") << u8("标题") << 40;
        QTest::addRow("small") << u8("<p>正文<small>小字</small></p>") << u8("小字") << 16;
        QTest::addRow("pixels") << u8("<p>正文<span style='font-size:24px'>大字</span></p>") << u8("大字")
                                << 36;
        QTest::addRow("heading size wins over points, as shown")
            << u8("<h1><span style='font-size:30pt'>标题</span></h1><p>正文</p>") << u8("标题") << 40;
    }

    void fontSizes()
    {
        QFETCH(QString, source);
        QFETCH(QString, sized);
        QFETCH(int, halfPoints);
        QTextDocument original;
        // The default font is 10 points, so body text needs no \fs of its own.
        original.setDefaultFont(QFont(QStringLiteral("Sans"), 10));
        if (source.startsWith('#'))
            original.setMarkdown(source);
        else
            original.setHtml(source);

        const QByteArray rtf = richtext::writeRtf(original);
        // Exactly one \fs appears: the one for the sized text. Body text inherits the default.
        QCOMPARE(rtf.count("\\fs"), 1); // the body text has the default size
        // A 20-point first heading gives 40 half points, the third heading 12 points gives 24,
        // small 8 points gives 16, and 24 pixels is 18 points, which gives 36.
        QVERIFY2(rtf.contains("\\fs" + QByteArray::number(halfPoints)), rtf.constData());

        QTextDocument copy;
        QVERIFY(richtext::readRtf(rtf, &copy));
        const int at = find(copy, sized);
        QVERIFY(at >= 0);
        // The size read back is half the \fs value. The body text has no explicit size, so it
        // reads 0.
        QCOMPARE(formatAt(copy, at).fontPointSize(), halfPoints / 2.0);
        QCOMPARE(formatAt(copy, find(copy, u8("正文"))).fontPointSize(), 0.0);
        // The heading level must survive the round trip as well as the size.
        QCOMPARE(copy.findBlock(at).blockFormat().headingLevel(),
                 original.findBlock(find(original, sized)).blockFormat().headingLevel());
    }

    void plainToRtf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("withoutUnicode"); // what a reader that knows no \uN shows
        auto row = [](const char* name, const char* text, const char* written, const char* old) {
            QTest::newRow(name) << u8(text) << QByteArray(written) << u8(old);
        };
        row("gbk pairs", "安全生产",
            " \\uc2\\u23433\\'b0\\'b2\\u20840\\'c8\\'ab\\u29983\\'c9\\'fa\\u20135\\'b2\\'fa}", "安全生产");
        // U+FF1D is 65309, and as a signed 16-bit value that is 65309 - 65536 = -227.
        row("negative number", "＝", "\\uc2\\u-227\\'a3\\'bd}", "＝");
        // The euro sign has a single GBK byte, so its fallback is one byte long.
        row("one gbk byte", "€", " \\u8364\\'80}", "€");
        row("escapes", "a{b}\\c", "a\\{b\\}\\\\c", "a{b}\\c");
        row("outside gbk", "ㄱ", " \\u12593?}", "?");
        row("gbk, outside, gbk", "安ㄱ全", "\\uc2\\u23433\\'b0\\'b2\\uc1\\u12593?\\uc2\\u20840\\'c8\\'ab}",
            "安?全");
        // U+1F600 is written as its UTF-16 units D83D and DE00 as signed values: 55357 - 65536 =
        // -10179 and 56832 - 65536 = -8704. Each unit gets its own "?".
        row("surrogate pair", "😀", " \\u-10179?\\u-8704?}", "??");
        row("tab", "a\tb", "a\\tab b", "a\tb");
        // The trailing newline becomes a final \par.
        row("lines", "一\n二\n", "\\u19968\\'d2\\'bb}\\par", "一\n二\n");
    }

    void plainToRtf()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QFETCH(QString, withoutUnicode);
        const QByteArray rtf = richtext::plainToRtf(text);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
        QVERIFY(isSevenBit(rtf));
        QVERIFY2(rtf.contains(written), rtf.constData());
        // The written RTF must read back to the original text through plainText.
        QCOMPARE(richtext::plainText(rtf), text);
        // Readers that ignore the code page, and those that ignore \uN.
        QCOMPARE(richtext::plainText(asCodePage1252(rtf)), text);
        QCOMPARE(richtext::plainText(::withoutUnicode(rtf)), withoutUnicode);
    }

    void writerHeader()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        c.insertText(u8("安"), red);
        const QByteArray rtf = richtext::writeRtf(doc);
        // Font 0 is declared with the GBK charset 134.
        QVERIFY(rtf.contains("{\\f0\\fnil\\fcharset134 "));
        // The colour table lists only the red actually used, after the empty automatic entry.
        QVERIFY(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
        QVERIFY(rtf.contains("\\cf1 \\uc2\\u23433\\'b0\\'b2}"));
    }

    void nesting_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("expected");
        QTest::addRow("shallow") << 10 << u8("okdeepend");
        // Groups up to 255 deep are kept. From 256 on, the innermost group is dropped along with
        // its text, while the text after it is still read.
        QTest::addRow("deepest kept") << 255 << u8("okdeepend");
        QTest::addRow("first skipped") << 256 << u8("okend");
        QTest::addRow("ten thousand") << 10000 << u8("okend");
    }

    void nesting()
    {
        QFETCH(int, depth);
        QFETCH(QString, expected);
        const QByteArray rtf =
            "{\\rtf1 ok" + QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + "end}";
        QCOMPARE(richtext::plainText(rtf), expected);
    }

    void hostile_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const QByteArray& input, const char* expected) {
            QTest::newRow(name) << input << u8(expected);
        };
        row("only opening braces", "{{{{", "{{{{");
        row("only closing braces", "}}}}", "}}}}");
        row("lone hex escape", "\\'", "\\'");
        row("unclosed groups", "{\\rtf1 ok{{{{", "ok");
        row("extra closing braces", "{\\rtf1 ok}}}}}", "ok");
        row("header only", "{\\rtf", "");
        row("truncated hex escape", "{\\rtf1 ok\\'", "ok");
        row("hex escape with one digit", "{\\rtf1 ok\\'4", "ok");
        row("hex escape with a bad digit", "{\\rtf1 ok\\'4x", "okx");
        row("backslash at the end", "{\\rtf1 ok\\", "ok");
        row("star at the end", "{\\rtf1 ok\\*", "ok");
        row("star before text", "{\\rtf1 ok{\\*x}y}", "oky");
        row("huge unicode", "{\\rtf1 ok\\u99999999999 x}", "ok");
        row("huge negative unicode", "{\\rtf1 ok\\u-99999999999 x}", "ok");
        row("huge uc", "{\\rtf1 ok\\uc99999999\\u20840 abcdefghijklmnopq}", "ok全q");
        row("huge font size", "{\\rtf1 ok\\fs99999999999 x}", "okx");
        row("huge binary length", "{\\rtf1 ok\\bin99999999999 abc}", "ok");
        row("huge indents", "{\\rtf1 ok\\li99999999999\\fi-99999999999 x}", "okx");
        // The text checked is only a prefix, and what follows the cell may vary.
        row("huge cell edge", "{\\rtf1 ok\\par\\trowd\\cellx99999999999\\intbl x\\cell\\row}", "ok\nx\n");
        row("truncated picture", "{\\rtf1 ok{\\pict\\pngblip 89504e470d0a1a0a0000", "ok");
        row("long control word", "{\\rtf1 ok\\" + QByteArray(100000, 'a') + " x}", "okx");
        row("long number", "{\\rtf1 ok\\fs" + QByteArray(100000, '9') + " x}", "okx");
        row("unterminated font table", "{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb", "");
        row("NUL bytes", QByteArray("{\\rtf1 o\0k\0}", 12), "ok");
        row("lone high surrogate", "{\\rtf1 a\\u-9891?b}", "a\uFFFDb");
        row("lone low surrogate", "{\\rtf1 a\\u-8704?b}", "a\uFFFDb");
        row("surrogate pair", "{\\rtf1 a\\u-10179?\\u-8704?b}", "a\U0001F600b");
        row("object marker as text", "{\\rtf1 a\\u-4?b}", "ab");
        row("cells beyond the column limit",
            "{\\rtf1 ok\\par" + QByteArray("\\intbl x\\cell").repeated(500) + "}", "ok");
        row("picture over the size cap",
            "{\\rtf1 ok{\\pict\\pngblip " + QByteArray(34 * 1024 * 1024, 'a') + "}end}", "okend");
        // About a megabyte of unclosed bold groups, three bytes each.
        row("a megabyte of bold groups", "{\\rtf1 ok" + QByteArray("{\\b").repeated(350000), "ok");
        row("a megabyte of small groups", "{\\rtf1 ok" + QByteArray("{\\b x}").repeated(150000) + "}", "ok");
        const QByteArray list =
            "{\\rtf1 ok{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
            "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
        // About a megabyte of list items, fifteen bytes each, all in one list.
        row("a megabyte of list items", list + QByteArray("\\pard\\ls1 x\\par").repeated(70000) + "}", "ok");
        QByteArray noise = "{\\rtf1 ok";
        // The fixed seed makes the random bytes the same on every run, so a failure can be
        // repeated.
        QRandomGenerator random(20240611);
        for (int i = 0; i < 256 * 1024; ++i)
            noise.append(char(random.bounded(256)));
        row("random bytes", noise, "ok");
    }

    void hostile()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QTextDocument doc;
        // readRtf reports RTF exactly when the input starts with "{\rtf", however broken the rest
        // is.
        QCOMPARE(richtext::readRtf(input, &doc), input.startsWith("{\\rtf"));
        // Whatever follows, the text before the hostile part is there.
        const QString text = doc.toPlainText();
        // Only a prefix is required, because the text after the malformed part may vary. On
        // failure, the first 80 characters are printed.
        QVERIFY2(text.startsWith(expected), qPrintable(text.left(80)));
        // Only whole characters: no half of a surrogate pair on its own.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A valid surrogate pair is skipped as a whole. Any other surrogate code unit fails
            // the check at its index.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else
                QVERIFY2(!text.at(i).isSurrogate(), qPrintable(QString::number(i)));
        }
        // And what was read can be written again.
        QVERIFY(richtext::writeRtf(doc).startsWith("{\\rtf1"));
    }
};

// QTEST_MAIN supplies main, which runs every private slot of TestRichText.
QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
