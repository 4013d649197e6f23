/*
 * Keeps the reader's table state and turns a group's properties into Qt formats. FontTable and
 * ListTables gather entries as tokens arrive: a begin call first commits any entry still open,
 * setters fill the current entry, and an end call stores it in a map keyed by font number or
 * \listid. ColorTable appends one colour per endEntry, so its indices follow the order of the
 * entries. ListTables::format follows \lsN to a \listid and then to that list's levels to pick a
 * Qt list style. CodePages keeps one decoder per code page, and Picture gathers hex or raw bytes
 * up to a size cap.
 */
#include "platform/richtext/rtfstate.h"

namespace richtext::detail {

namespace {

// Pictures larger than this are dropped rather than collected.
constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;
// A list has at most nine levels.
constexpr std::size_t kMaxListLevels = 9;

// Gives -1 for any non-hex character, so callers can pass over the spaces and line breaks found
// inside hex picture data.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Code pages not listed fall through to "windows-N", so 1251 gives "windows-1251"; decode() checks
// whether the name is valid.
QByteArray decoderName(int codePage)
{
    switch (codePage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

void FontTable::begin(int number)
{
    // Committing here keeps an entry whose ';' never came: it is stored before the next \fN
    // starts.
    end();
    current_ = number;
    entry_ = {};
}

void FontTable::setCharset(int charset)
{
    entry_.charset = charset;
}

void FontTable::setCodePage(int codePage)
{
    entry_.codePage = codePage;
}

void FontTable::addName(const QString& part)
{
    // Parts that arrive while no entry is open are dropped, and once a name reaches 256 characters
    // it stops growing.
    if (current_ >= 0 && entry_.name.size() < 256) entry_.name += part;
}

void FontTable::end()
{
    // This early return lets end() run both at ';' and when the group closes while storing the
    // entry only once.
    if (current_ < 0) return;
    entry_.name = entry_.name.trimmed();
    // A repeated font number replaces the earlier entry.
    fonts_[current_] = entry_;
    current_ = -1;
}

int FontTable::entryCodePage() const
{
    // \cpgN wins over \fcharsetN; with neither, the charset stays -1 and codePageOfCharset returns
    // 0, which means the document's code page.
    return entry_.codePage > 0 ? entry_.codePage : codePageOfCharset(entry_.charset);
}

const FontEntry* FontTable::find(int number) const
{
    const auto it = fonts_.find(number);
    return it == fonts_.end() ? nullptr : &it->second;
}

void ColorTable::endEntry()
{
    // An entry with no colour words becomes an invalid QColor, which means automatic; components
    // are clamped, so \red300 becomes 255.
    colors_.append(any_ ? QColor(qBound(0, red_, 255), qBound(0, green_, 255), qBound(0, blue_, 255))
                        : QColor());
    red_ = green_ = blue_ = 0;
    any_ = false;
}

QColor ColorTable::at(int index) const
{
    // Index 0 always gives an invalid colour, so \cf0 stays automatic even when entry 0 has
    // components.
    return index > 0 && index < colors_.size() ? colors_[index] : QColor();
}

void ListTables::beginList()
{
    endList();
    inList_ = true;
}

void ListTables::beginLevel()
{
    // Levels past the ninth are not added, so their \levelnfc and similar words change the ninth
    // level instead.
    if (inList_ && levels_.size() < kMaxListLevels) levels_.emplace_back();
}

void ListTables::setNumberFormat(int nfc)
{
    if (inList_ && !levels_.empty()) levels_.back().numberFormat = nfc;
}

void ListTables::setStart(int start)
{
    if (inList_ && !levels_.empty()) levels_.back().start = start;
}

void ListTables::setLevelText(const QString& text)
{
    if (inList_ && !levels_.empty()) levels_.back().text = text;
}

void ListTables::setListId(int id)
{
    if (inList_) listId_ = id;
}

void ListTables::endList()
{
    // A list with no levels is not stored, and a later list with the same \listid replaces the
    // earlier one.
    if (inList_ && !levels_.empty()) lists_[listId_] = std::move(levels_);
    inList_ = false;
    listId_ = 0;
    levels_.clear();
}

void ListTables::beginOverride()
{
    endOverride();
    inOverride_ = true;
}

void ListTables::setOverrideListId(int id)
{
    if (inOverride_) overrideListId_ = id;
}

void ListTables::setOverrideNumber(int ls)
{
    if (inOverride_) overrideNumber_ = ls;
}

void ListTables::endOverride()
{
    // An override without a positive \lsN is dropped.
    if (inOverride_ && overrideNumber_ > 0) overrides_[overrideNumber_] = overrideListId_;
    inOverride_ = false;
    overrideListId_ = overrideNumber_ = 0;
}

void ListTables::endTable()
{
    endList();
    endOverride();
}

QTextListFormat ListTables::format(int ls, int level) const
{
    QTextListFormat f;
    f.setStyle(QTextListFormat::ListStyleUndefined);
    const auto override = overrides_.find(ls);
    if (override == overrides_.end()) return f;
    const auto list = lists_.find(override->second);
    if (list == lists_.end() || std::size_t(level) >= list->second.size()) return f;
    const Level& l = list->second[std::size_t(level)];

    // The level's text: the characters around the number, or the bullet. \0 to \8 stand for
    // the numbers of the levels.
    const QStringView text(l.text);
    // The first character holds the length of the rest. For example, U+0002, U+0000, '.' gives a
    // body of U+0000 followed by '.'.
    const QStringView body = text.isEmpty() ? QStringView() : text.sliced(1).left(text.front().unicode());
    qsizetype number = -1;
    int numbers = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // Characters below 9 mark level numbers; number ends at the last of them and numbers
        // counts them.
        if (body[i].unicode() < 9) {
            number = i;
            ++numbers;
        }
    }
    // Indexed by \levelnfcN from 0 to 4, in the same order the writer uses.
    const QTextListFormat::Style styles[] = {QTextListFormat::ListDecimal, QTextListFormat::ListUpperRoman,
                                             QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperAlpha,
                                             QTextListFormat::ListLowerAlpha};
    // Other formats keep ListStyleUndefined unless all of these hold: numbering starts at 1 and
    // the body has one placeholder, which is this level's own. At level 1, a body of U+0000 '.'
    // U+0001 '.' has two placeholders and stays undefined.
    if (l.numberFormat == 23) { // bullet
        const QChar bullet = body.isEmpty() ? QChar() : body.front();
        if (QStringView(u"○◦o").contains(bullet))
            f.setStyle(QTextListFormat::ListCircle);
        else if (QStringView(u"■□▪▫§").contains(bullet))
            f.setStyle(QTextListFormat::ListSquare);
        else
            f.setStyle(QTextListFormat::ListDisc);
    } else if (l.numberFormat >= 0 && l.numberFormat < int(std::size(styles)) && l.start == 1 &&
               numbers == 1 && body[number].unicode() == level) {
        f.setStyle(styles[l.numberFormat]);
        f.setNumberPrefix(body.left(number).toString());
        f.setNumberSuffix(body.sliced(number + 1).toString());
    }
    return f;
}

// Maps a Windows font charset to its code page. Charsets not listed give 0.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

QString CodePages::decode(int codePage, QByteArrayView bytes)
{
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) {
        QStringDecoder decoder(decoderName(codePage).constData(), QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
        it = decoders_.emplace(codePage, std::move(decoder)).first;
    }
    // Stateless: every call stands alone; an unfinished lead byte at the end is dropped.
    return it->second.decode(bytes);
}

void Picture::addHex(QByteArrayView text)
{
    for (const char c : text) {
        const int v = hexValue(c);
        // Skipped characters keep pendingNibble, so a pair of hex digits can be split across
        // calls.
        if (v < 0 || tooLarge) continue;
        if (pendingNibble < 0) {
            pendingNibble = v;
            continue;
        }
        // Reaching the cap empties the data and sets tooLarge, and all later input is ignored.
        if (data.size() >= kMaxPictureBytes) {
            tooLarge = true;
            data.clear();
            continue;
        }
        // The first digit is the high nibble, so "8" followed by "9" gives 0x89.
        data.append(static_cast<char>(pendingNibble * 16 + v));
        pendingNibble = -1;
    }
}

void Picture::addRaw(QByteArrayView bytes)
{
    if (tooLarge) return;
    // The append is all or nothing: a chunk that would pass the cap drops the whole picture.
    if (data.size() + bytes.size() > kMaxPictureBytes) {
        tooLarge = true;
        data.clear();
        return;
    }
    data.append(bytes);
}

QTextCharFormat toCharFormat(const CharState& s, const FontTable& fonts, const ColorTable& colors)
{
    QTextCharFormat f;
    // The default font stays unset so that the editor's own font shows; others are named.
    const int number = s.font < 0 ? fonts.defaultFont : s.font;
    if (number != fonts.defaultFont) {
        if (const FontEntry* e = fonts.find(number); e && !e->name.isEmpty()) f.setFontFamilies({e->name});
    }
    // Half-points become points: \fs24 gives 12 pt.
    if (s.halfPoints > 0) f.setFontPointSize(s.halfPoints / 2.0);
    if (s.bold) f.setFontWeight(QFont::Bold);
    if (s.italic) f.setFontItalic(true);
    if (s.underline) f.setFontUnderline(true);
    if (s.strike) f.setFontStrikeOut(true);
    if (s.vertical != QTextCharFormat::AlignNormal) f.setVerticalAlignment(s.vertical);
    if (const QColor c = colors.at(s.foreground); c.isValid()) f.setForeground(c);
    if (const QColor c = colors.at(s.background); c.isValid()) f.setBackground(c);
    return f;
}

QTextBlockFormat toBlockFormat(const ParaState& p, bool listed)
{
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    // A list item's indents, less its list's indent and the hanging number, are its own.
    const int left = listed ? qMax(0, p.leftIndent - (p.listLevel + 1) * kListIndentTwips) : p.leftIndent;
    const int first = listed && p.firstIndent < 0 ? qMin(0, p.firstIndent + kListHangTwips) : p.firstIndent;
    if (left) f.setLeftMargin(twipsToPixels(left));
    if (p.rightIndent) f.setRightMargin(twipsToPixels(p.rightIndent));
    if (first) f.setTextIndent(twipsToPixels(first));
    if (p.spaceBefore) f.setTopMargin(twipsToPixels(p.spaceBefore));
    if (p.spaceAfter) f.setBottomMargin(twipsToPixels(p.spaceAfter));
    // Outline level 0 becomes heading level 1.
    if (p.outlineLevel >= 0) f.setHeadingLevel(p.outlineLevel + 1);
    return f;
}

} // namespace richtext::detail
