#include "platform/richtext/rtfwriter.h"

#include "platform/richtext/rtfencoder.h"
#include "platform/richtext/rtfstate.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <unordered_map>

namespace richtext {

namespace {

using detail::kListHangTwips;
using detail::kListIndentTwips;
using detail::OutputFont;

const QString kDefaultChineseFont = QStringLiteral("宋体");
// Width given to tables whose columns have no fixed widths: about 16 cm, in twips.
constexpr int kTableTwips = 9000;
// RTF lists have nine levels, and so do outlines.
constexpr int kListLevels = 9;
constexpr int kOutlineLevels = 9;

QByteArray number(qreal v)
{
    return QByteArray::number(qRound(v));
}

QByteArray pixelsToTwips(qreal px)
{
    return number(px * 15);
}

class DocumentWriter {
public:
    explicit DocumentWriter(const QTextDocument& doc) : doc_(doc)
    {
        const QString family = doc.defaultFont().family();
        fonts_.append({detail::isCjkFamily(family) ? family : kDefaultChineseFont, true});
    }

    QByteArray write()
    {
        frameContent(doc_.rootFrame());
        return detail::header(fonts_, colors_, encoder_) + listTables() + body_ + "}\n";
    }

private:
    void frameContent(QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(table);
                else
                    frameContent(child);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            // The empty paragraph that a table at the very start keeps before it is not written.
            auto next = it;
            ++next;
            if (block == doc_.begin() && block.length() <= 1 && !next.atEnd() &&
                qobject_cast<QTextTable*>(next.currentFrame()))
                continue;
            writeBlock(block, false);
            body_ += "\\par\n";
        }
    }

    static void collectBlocks(QTextFrame::iterator it, QList<QTextBlock>& blocks)
    {
        // Nested frames inside a cell are flattened into the cell's paragraphs.
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame())
                collectBlocks(child->begin(), blocks);
            else if (it.currentBlock().isValid())
                blocks.append(it.currentBlock());
        }
    }

    void writeTable(QTextTable* table)
    {
        const QByteArray rowDefinition = rowProperties(table);
        for (int r = 0; r < table->rows(); ++r) {
            body_ += rowDefinition;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QList<QTextBlock> blocks;
                if (cell.row() == r && cell.column() == c) // not a position covered by a span
                    collectBlocks(cell.begin(), blocks);
                for (qsizetype i = 0; i < blocks.size(); ++i) {
                    writeBlock(blocks[i], true);
                    if (i + 1 < blocks.size()) body_ += "\\par\n";
                }
                if (blocks.isEmpty()) body_ += "\\pard\\intbl";
                body_ += "\\cell\n";
            }
            body_ += "\\row\n";
        }
    }

    static QByteArray rowProperties(QTextTable* table)
    {
        const int columns = table->columns();
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        QByteArray out = "\\trowd\\trgaph108\\trleft0";
        qreal edge = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength w = widths.value(c);
            qreal twips = kTableTwips / qreal(columns);
            if (w.type() == QTextLength::FixedLength)
                twips = w.rawValue() * 15;
            else if (w.type() == QTextLength::PercentageLength)
                twips = kTableTwips * w.rawValue() / 100;
            edge += qMax<qreal>(twips, 300);
            for (const char* side : {"t", "l", "b", "r"})
                out += QByteArray("\\clbrdr") + side + "\\brdrs\\brdrw10";
            out += "\\cellx" + number(edge);
        }
        return out + '\n';
    }

    void writeBlock(const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat f = block.blockFormat();
        body_ += inTable ? "\\pard\\intbl" : "\\pard";
        // Headings keep their level as the outline level (0 for a first-level heading).
        if (f.headingLevel() >= 1 && f.headingLevel() <= kOutlineLevels)
            body_ += "\\outlinelevel" + QByteArray::number(f.headingLevel() - 1);
        // A list without numbers or bullets is written as the paragraphs it shows.
        QTextList* list = block.textList();
        if (list && list->format().style() == QTextListFormat::ListStyleUndefined) list = nullptr;
        int level = 0;
        if (list) {
            level = listLevel(list);
            body_ += "\\ls" + QByteArray::number(listNumber(list)) + "\\ilvl" + QByteArray::number(level);
        }
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            body_ += "\\qc";
        else if (a & Qt::AlignRight)
            body_ += "\\qr";
        else if (a & Qt::AlignJustify)
            body_ += "\\qj";
        const int listIndent = list ? (level + 1) * kListIndentTwips : 0;
        const int firstIndent = qRound(f.textIndent() * 15);
        const int listHang = list && firstIndent <= 0 ? -kListHangTwips : 0;
        const std::pair<const char*, int> lengths[] = {{"\\li", qRound(f.leftMargin() * 15) + listIndent},
                                                       {"\\ri", qRound(f.rightMargin() * 15)},
                                                       {"\\fi", firstIndent + listHang},
                                                       {"\\sb", qRound(f.topMargin() * 15)},
                                                       {"\\sa", qRound(f.bottomMargin() * 15)}};
        for (const auto& [word, twips] : lengths) {
            if (twips != 0) body_ += word + QByteArray::number(twips);
        }
        body_ += ' ';
        if (list) {
            // The number or bullet as text: readers that do not know the list table show this,
            // those that do skip it and number the list themselves.
            body_ += "{\\listtext ";
            encoder_.append(body_, markerText(list, block) + QLatin1Char('\t'), fonts_[0].cjk);
            body_ += '}';
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().isValid()) writeFragment(it.fragment());
        }
    }

    // The level of a list: nested lists are indented one step further each.
    static int listLevel(const QTextList* list)
    {
        return qBound(0, list->format().indent() - 1, kListLevels - 1);
    }

    // The number \lsN of a list in the list override table, counted from 1.
    int listNumber(QTextList* list)
    {
        const auto [it, added] = listNumbers_.try_emplace(list, int(lists_.size() + 1));
        if (added) lists_.append(list);
        return it->second;
    }

    static QString bulletOf(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListCircle:
            return QStringLiteral("○");
        case QTextListFormat::ListSquare:
            return QStringLiteral("■");
        default:
            return QStringLiteral("●");
        }
    }

    static bool isBullet(QTextListFormat::Style style)
    {
        return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
               style == QTextListFormat::ListSquare;
    }

    static QString markerText(const QTextList* list, const QTextBlock& block)
    {
        const QTextListFormat::Style style = list->format().style();
        return isBullet(style) ? bulletOf(style) : list->itemText(block);
    }

    // \levelnfcN: how a level is numbered.
    static int numberFormat(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListDecimal:
            return 0;
        case QTextListFormat::ListUpperRoman:
            return 1;
        case QTextListFormat::ListLowerRoman:
            return 2;
        case QTextListFormat::ListUpperAlpha:
            return 3;
        case QTextListFormat::ListLowerAlpha:
            return 4;
        default:
            return 23; // bullet
        }
    }

    // Characters that fit in \leveltext: printable ones, at most a few.
    static QString levelTextPart(const QString& s)
    {
        QString out;
        for (const QChar c : s) {
            if (out.size() < 16 && c.isPrint() && c != QChar::ObjectReplacementCharacter) out += c;
        }
        return out;
    }

    // The list table: one list for each list of the document, with the levels up to its own, all
    // numbered alike; and the override table that gives each its \lsN.
    QByteArray listTables()
    {
        if (lists_.isEmpty()) return {};
        QByteArray out = "{\\*\\listtable";
        for (qsizetype i = 0; i < lists_.size(); ++i) {
            const QTextListFormat f = lists_[i]->format();
            const int nfc = numberFormat(f.style());
            out += "\n{\\list";
            for (int level = 0; level <= listLevel(lists_[i]); ++level) {
                out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" +
                       QByteArray::number(nfc) + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1";
                // \leveltext: its length, then the text with the level's number as the byte \'0L.
                if (nfc == 23) {
                    out += "{\\leveltext\\'01";
                    encoder_.append(out, bulletOf(f.style()), fonts_[0].cjk);
                    out += ";}{\\levelnumbers;}";
                } else {
                    // A list numbers "1." unless it says otherwise.
                    const QString prefix = levelTextPart(f.numberPrefix());
                    const QString suffix =
                        levelTextPart(f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix()
                                                                                   : QStringLiteral("."));
                    const auto byte = [](qsizetype v) {
                        static const char digits[] = "0123456789abcdef";
                        return QByteArray("\\'") + digits[(v >> 4) & 15] + digits[v & 15];
                    };
                    out += "{\\leveltext" + byte(prefix.size() + 1 + suffix.size());
                    const int uc = encoder_.append(out, prefix, fonts_[0].cjk);
                    out += byte(level);
                    encoder_.append(out, suffix, fonts_[0].cjk, uc);
                    out += ";}{\\levelnumbers" + byte(prefix.size() + 1) + ";}";
                }
                out += "\\fi-" + QByteArray::number(kListHangTwips) + "\\li" +
                       QByteArray::number((level + 1) * kListIndentTwips) + '}';
            }
            out += "\\listid" + QByteArray::number(i + 1) + '}';
        }
        out += "}\n{\\*\\listoverridetable";
        for (qsizetype i = 0; i < lists_.size(); ++i) {
            out += "{\\listoverride\\listid" + QByteArray::number(i + 1) + "\\listoverridecount0\\ls" +
                   QByteArray::number(i + 1) + '}';
        }
        return out + "}\n";
    }

    void writeFragment(const QTextFragment& fragment)
    {
        const QTextCharFormat f = fragment.charFormat();
        const int font = fontIndex(f);
        body_ += "{\\f" + QByteArray::number(font);
        // Word processors take the font of Chinese text from the associated font of \dbch.
        if (fonts_[font].cjk) body_ += "\\dbch\\af" + QByteArray::number(font);
        if (const qreal points = pointSize(f); points > 0) body_ += "\\fs" + number(points * 2);
        if (f.fontWeight() > QFont::Medium) body_ += "\\b";
        if (f.fontItalic()) body_ += "\\i";
        if (f.fontUnderline()) body_ += "\\ul";
        if (f.fontStrikeOut()) body_ += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            body_ += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            body_ += "\\sub";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            body_ += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            body_ += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
        body_ += ' ';
        if (f.isImageFormat()) {
            for (const QChar c : fragment.text()) {
                if (c == QChar::ObjectReplacementCharacter) writeImage(f.toImageFormat());
            }
        } else {
            encoder_.append(body_, fragment.text(), fonts_[font].cjk);
        }
        body_ += '}';
    }

    // The size of a run in points where it has one of its own, 0 where it has the document's default.
    // Sizes in pixels, and sizes relative to the default (as headings and <big> give), become points
    // and are written where they differ from the default; a relative size wins over the others, as
    // it does in the document layout.
    qreal pointSize(const QTextCharFormat& f) const
    {
        const QFont font = doc_.defaultFont();
        const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
        qreal points = 0;
        if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
            // The layout's scale for adjustments -2 to 4.
            static constexpr qreal scale[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
            points = base * scale[qBound(0, f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 6)];
        } else if (f.intProperty(QTextFormat::FontPixelSize) > 0) {
            points = f.intProperty(QTextFormat::FontPixelSize) * 0.75; // 96 pixels to the inch
        } else {
            return qMax<qreal>(0, f.fontPointSize());
        }
        return qRound(points * 2) == qRound(base * 2) ? 0 : points;
    }

    void writeImage(const QTextImageFormat& f)
    {
        const QVariant v = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage image;
        if (v.typeId() == QMetaType::QImage)
            image = v.value<QImage>();
        else if (v.typeId() == QMetaType::QPixmap)
            image = v.value<QPixmap>().toImage();
        else if (v.typeId() == QMetaType::QByteArray)
            image = QImage::fromData(v.toByteArray());
        if (image.isNull()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return;
        // The shown size; one given side alone keeps the picture's proportions.
        qreal w = f.width() > 0 ? f.width() : 0;
        qreal h = f.height() > 0 ? f.height() : 0;
        if (w <= 0) w = h > 0 ? h * image.width() / image.height() : image.width();
        if (h <= 0) h = w * image.height() / image.width();
        body_ += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                 QByteArray::number(image.height()) + "\\picwgoal" + pixelsToTwips(w) + "\\pichgoal" +
                 pixelsToTwips(h) + '\n';
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            body_ += hex.mid(i, 128) + '\n';
        body_ += '}';
    }

    int fontIndex(const QTextCharFormat& f)
    {
        const QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty()) return 0;
        for (qsizetype i = 0; i < fonts_.size(); ++i) {
            if (fonts_[i].family == family) return int(i);
        }
        fonts_.append({family, detail::isCjkFamily(family)});
        return int(fonts_.size() - 1);
    }

    int colorIndex(const QColor& color)
    {
        const QColor rgb = color.toRgb();
        for (qsizetype i = 0; i < colors_.size(); ++i) {
            if (colors_[i].rgb() == rgb.rgb()) return int(i + 1);
        }
        colors_.append(rgb);
        return int(colors_.size());
    }

    const QTextDocument& doc_;
    QByteArray body_;
    QList<OutputFont> fonts_;
    QList<QColor> colors_;
    QList<QTextList*> lists_; // in the order of their \lsN
    std::unordered_map<QTextList*, int> listNumbers_;
    detail::TextEncoder encoder_;
};

} // namespace

QByteArray writeRtf(const QTextDocument& doc)
{
    return DocumentWriter(doc).write();
}

QByteArray plainToRtf(const QString& text)
{
    detail::TextEncoder encoder;
    QByteArray out = detail::header({{kDefaultChineseFont, true}}, {}, encoder);
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QStringView line : QStringView(normalized).split(QLatin1Char('\n'))) {
        out += "\\pard{\\f0\\dbch\\af0 ";
        encoder.append(out, line, true);
        out += "}\\par\n";
    }
    return out + "}\n";
}

} // namespace richtext
