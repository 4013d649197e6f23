#include "platform/richtext/rtfparser.h"

#include <QImage>

namespace richtext::detail {

namespace {

// Groups nested deeper than this are skipped with their content.
constexpr std::size_t kMaxDepth = 256;
// Lengths in twips are clamped to 22 inches; font sizes to 1638 points.
constexpr int kMaxTwips = 31680;
constexpr int kMaxHalfPoints = 3276;
// List levels (\ilvlN) and outline levels count from 0 to 8.
constexpr int kMaxListLevel = 8;
// Adding an item to a list takes time in step with the items it has (the list marks all of them
// for layout again), so a list takes no more items than this; those after it show the numbers of
// their \listtext. No list of a question is that long, and reading stays linear.
constexpr int kMaxListItems = 100;
// A list level's text is short: its number's length, and the characters around the number.
constexpr qsizetype kMaxLevelText = 64;

// Example: \li40000 is clamped to 31680 twips, and \li-40000 to -31680.
int twips(const RtfToken& t)
{
    return qBound(-kMaxTwips, t.param, kMaxTwips);
}

// A bare word or any nonzero parameter turns a toggle on: \b and \b1 set bold, and \b0 clears it.
bool flag(const RtfToken& t)
{
    return !t.hasParam || t.param != 0;
}

// Maps an associated property to the main one it stands for; any other word gives Unknown.
Keyword mainOf(Keyword associated)
{
    switch (associated) {
    case Keyword::Af:
        return Keyword::F;
    case Keyword::Ab:
        return Keyword::B;
    case Keyword::Ai:
        return Keyword::I;
    case Keyword::Afs:
        return Keyword::Fs;
    default:
        return Keyword::Unknown;
    }
}

} // namespace

RtfParser::RtfParser(QByteArrayView rtf, QTextDocument* doc) : tokens_(rtf), builder_(doc) {}

void RtfParser::run()
{
    // done_ is set once the document's outermost group closes, and nothing after that is read.
    while (!done_) {
        const RtfToken t = tokens_.next();
        if (t.kind == RtfToken::Kind::End) break;
        // While a group is being skipped, only braces and \bin are looked at.
        if (skipDepth_ > 0) {
            skipToken(t);
            continue;
        }
        if (t.kind == RtfToken::Kind::Open) {
            openGroup();
            continue;
        }
        if (t.kind == RtfToken::Kind::Close) {
            closeGroup();
            continue;
        }
        if (stack_.empty()) continue; // nothing counts before the first group opens
        if (t.kind == RtfToken::Kind::Text) {
            // The fallback text after \uN is skipped byte by byte.
            const qsizetype skip = qMin<qsizetype>(fallbackLeft_, t.word.size());
            fallbackLeft_ -= static_cast<int>(skip);
            bytes(t.word.sliced(skip));
            continue;
        }
        // Any other token inside a fallback counts as one byte of it, whether a \'hh or a control
        // word. The data of a \bin is consumed so that its bytes are not read as tokens.
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            if (t.kind == RtfToken::Kind::Word && keyword(t.word) == Keyword::Bin) tokens_.takeRaw(t.param);
            continue;
        }
        if (t.kind == RtfToken::Kind::Hex) {
            const char b = static_cast<char>(t.byte);
            // Inside a picture, \'hh escapes are not picture data; the hex data comes from text
            // tokens through bytes.
            if (top().destination != Destination::Picture) bytes(QByteArrayView(&b, 1));
        } else if (t.kind == RtfToken::Kind::Symbol) {
            symbol(t.symbol);
        } else {
            word(t, false);
        }
    }
    // Text still buffered when the input ends, with or without a closing brace, is written before
    // finish.
    flushText();
    builder_.finish();
}

void RtfParser::skipToken(const RtfToken& t)
{
    if (t.kind == RtfToken::Kind::Open) {
        ++skipDepth_;
    } else if (t.kind == RtfToken::Kind::Close) {
        // When the skipped group was the outermost one, its closing brace ends the document.
        if (--skipDepth_ == 0 && stack_.empty()) done_ = true;
    } else if (t.kind == RtfToken::Kind::Word && keyword(t.word) == Keyword::Bin) {
        tokens_.takeRaw(t.param); // binary data may hold braces
    }
}

void RtfParser::openGroup()
{
    flushText();
    fallbackLeft_ = 0;
    // Groups deeper than kMaxDepth are skipped with their content; skipDepth_ of 1 waits for the
    // brace that closes this group.
    if (stack_.size() >= kMaxDepth) {
        skipDepth_ = 1;
        return;
    }
    // A new group starts as a copy of its parent's state, so settings made inside it are undone
    // when it is popped.
    stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
}

void RtfParser::closeGroup()
{
    flushText();
    fallbackLeft_ = 0;
    if (stack_.empty()) return;
    const Destination closed = stack_.back().destination;
    // A last font entry without its semicolon is finished as the table closes.
    if (closed == Destination::FontTable) endFontEntry();
    stack_.pop_back();
    if (stack_.empty()) {
        done_ = true; // the document's own group has ended
        return;
    }
    groupEnded(closed);
}

void RtfParser::skipRestOfGroup()
{
    flushText();
    // The group is popped at once. skipDepth_ of 1 stands for its closing brace, which skipToken
    // then consumes.
    const Destination closed = stack_.back().destination;
    stack_.pop_back();
    skipDepth_ = 1;
    if (!stack_.empty()) groupEnded(closed);
}

void RtfParser::groupEnded(Destination closed)
{
    const Destination now = top().destination;
    // An inner group that only inherited the destination ends nothing; the destination ends with
    // the group that set it. Example: in a \pict group, a nested starred group leaves the picture
    // open.
    if (closed == now) return;
    switch (closed) {
    case Destination::Picture:
        finishPicture();
        break;
    case Destination::LevelText:
        flushLevelText();
        // Level text still held as bytes is decoded before it is stored with the level.
        lists_.setLevelText(levelText_);
        break;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        lists_.endTable();
        break;
    default:
        break;
    }
}

void RtfParser::symbol(char c)
{
    switch (c) {
    case '*': {
        // \*: the destination that follows is skipped unless it is one the reader knows.
        const RtfToken next = tokens_.next();
        // The token after \* is read here, so word receives it as starred.
        if (next.kind == RtfToken::Kind::Word)
            word(next, true);
        else if (next.kind != RtfToken::Kind::End) {
            // If a brace or text follows \*, the current group is skipped. skipToken then counts
            // that token, so an opening brace raises skipDepth_ to 2.
            skipRestOfGroup();
            skipToken(next);
        }
        break;
    }
    case '\\':
    case '{':
    case '}':
        // \\, \{ and \} are literal bytes of text.
        bytes(QByteArrayView(&c, 1));
        break;
    case '~':
        character(u'\u00a0');
        break;
    case '_':
        character(u'\u2011');
        break;
    case '\n':
        // A backslash followed by a line end is a paragraph mark, like \par, but only in body
        // text.
        flushText();
        if (top().destination == Destination::Text) paragraphMark(false);
        break;
    default: // \- optional hyphen, \: index entry, \| formula: nothing to show
        break;
    }
}

void RtfParser::word(const RtfToken& t, bool starred)
{
    const Keyword k = keyword(t.word);
    GroupState& g = top();
    // A starred word is kept only when it opens a destination the reader handles; any other
    // starred destination is skipped whole.
    if (starred && k != Keyword::FontTable && k != Keyword::ColorTable && k != Keyword::Pict &&
        k != Keyword::ShpPict && k != Keyword::ListTable && k != Keyword::ListOverrideTable) {
        skipRestOfGroup();
        return;
    }
    if (k == Keyword::U) {
        const int n = t.param < 0 ? t.param + 65536 : t.param;
        if (n > 0 && n <= 0xffff) character(static_cast<char16_t>(n));
        fallbackLeft_ = g.unicodeSkip;
        return;
    }
    // Unknown words return before flushText, so they neither split text runs nor change state.
    if (k == Keyword::Unknown) return;
    // Buffered text is written with the formats in force before this word changes them.
    flushText();
    switch (k) {
    case Keyword::Bin: {
        const QByteArrayView raw = tokens_.takeRaw(t.param);
        if (g.destination == Destination::Picture) picture_.addRaw(raw);
        return;
    }
    case Keyword::Uc:
        // Values outside 0 to 16 are clamped.
        g.unicodeSkip = qBound(0, t.param, 16);
        return;
    case Keyword::SkipDestination:
        skipRestOfGroup();
        return;
    case Keyword::FontTable:
        g.destination = Destination::FontTable;
        return;
    case Keyword::ColorTable:
        g.destination = Destination::ColorTable;
        return;
    case Keyword::ListTable:
        g.destination = Destination::ListTable;
        return;
    case Keyword::ListOverrideTable:
        g.destination = Destination::ListOverrideTable;
        return;
    case Keyword::ListText:
        // \listtext counts only in body text; anywhere else its group is skipped.
        if (g.destination != Destination::Text) {
            skipRestOfGroup();
            return;
        }
        g.destination = Destination::ListText;
        listText_.clear();
        return;
    case Keyword::Pict:
        g.destination = Destination::Picture;
        // A new picture starts from nothing, discarding any data left from an earlier one.
        picture_ = Picture{};
        return;
    default:
        break;
    }
    switch (g.destination) {
    case Destination::FontTable:
        if (k == Keyword::F) {
            // A new \fN ends the previous entry, even one without its semicolon.
            endFontEntry();
            fonts_.begin(t.param);
        } else if (k == Keyword::FCharset) {
            fonts_.setCharset(t.param);
        } else if (k == Keyword::Cpg) {
            fonts_.setCodePage(t.param);
        }
        return;
    case Destination::ColorTable:
        if (k == Keyword::Red)
            colors_.setRed(t.param);
        else if (k == Keyword::Green)
            colors_.setGreen(t.param);
        else if (k == Keyword::Blue)
            colors_.setBlue(t.param);
        return;
    case Destination::Picture:
        pictureWord(k, t);
        return;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        listWord(k, t);
        return;
    case Destination::LevelText:
        // Control words inside the level text are ignored; only its characters and bytes are kept.
        return;
    case Destination::ListText:
        // Formats and special characters, but nothing that ends the paragraph.
        if (k != Keyword::Par && k != Keyword::Cell && k != Keyword::Row && k != Keyword::Trowd &&
            k != Keyword::Cellx)
            textWord(k, t);
        return;
    case Destination::Text:
        textWord(k, t);
        return;
    }
}

void RtfParser::listWord(Keyword k, const RtfToken& t)
{
    // In the override table only \listoverride, \listid and \ls count.
    if (top().destination == Destination::ListOverrideTable) {
        if (k == Keyword::ListOverride)
            lists_.beginOverride();
        else if (k == Keyword::ListId)
            lists_.setOverrideListId(t.param);
        else if (k == Keyword::Ls)
            lists_.setOverrideNumber(t.param);
        return;
    }
    switch (k) {
    case Keyword::List:
        lists_.beginList();
        break;
    case Keyword::ListLevel:
        lists_.beginLevel();
        break;
    case Keyword::LevelNfc:
        lists_.setNumberFormat(t.param);
        break;
    case Keyword::LevelStartAt:
        lists_.setStart(t.param);
        break;
    case Keyword::ListId:
        lists_.setListId(t.param);
        break;
    case Keyword::LevelText:
        // The level text's group gathers bytes and characters until it closes, when groupEnded
        // stores them with the level.
        top().destination = Destination::LevelText;
        levelBytes_.clear();
        levelText_.clear();
        break;
    default:
        break;
    }
}

void RtfParser::textWord(Keyword k, const RtfToken& t)
{
    CharState& c = top().chars;
    ParaState& p = top().para;
    switch (k) {
    case Keyword::AnsiCpg:
        // \ansicpg without a positive number falls back to 936.
        documentCodePage_ = t.param > 0 ? t.param : 936;
        break;
    case Keyword::Mac:
        documentCodePage_ = 10000;
        break;
    case Keyword::Pc:
        documentCodePage_ = 437;
        break;
    case Keyword::Pca:
        documentCodePage_ = 850;
        break;
    case Keyword::Deff:
        fonts_.defaultFont = t.param;
        break;
    case Keyword::Plain:
        // \plain, and \pard below, return the character or paragraph state to that of a new
        // document group.
        c = CharState{};
        break;
    case Keyword::F:
        c.font = t.param;
        break;
    case Keyword::Fs:
        // \fs without a number means 24 half-points (12 points); a given number is clamped to 0 to
        // 3276.
        c.halfPoints = t.hasParam ? qBound(0, t.param, kMaxHalfPoints) : 24;
        break;
    case Keyword::B:
        c.bold = flag(t);
        break;
    case Keyword::I:
        c.italic = flag(t);
        break;
    case Keyword::Ul:
        c.underline = flag(t);
        break;
    case Keyword::UlNone:
        c.underline = false;
        break;
    case Keyword::Strike:
        c.strike = flag(t);
        break;
    case Keyword::Cf:
        // Negative colour indexes are clamped to 0.
        c.foreground = qMax(0, t.param);
        break;
    case Keyword::Cb:
    case Keyword::Highlight:
        c.background = qMax(0, t.param);
        break;
    case Keyword::Sub:
        c.vertical = flag(t) ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
        break;
    case Keyword::Super:
        c.vertical = flag(t) ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
        break;
    case Keyword::NoSuperSub:
        c.vertical = QTextCharFormat::AlignNormal;
        break;
    case Keyword::Dbch:
        c.doubleByte = true;
        break;
    case Keyword::OtherRunType:
        c.doubleByte = false;
        break;
    case Keyword::Af:
    case Keyword::Ab:
    case Keyword::Ai:
    case Keyword::Afs:
        // A character has one format here, so while \dbch is in effect the associated
        // properties (those of the double-byte text that follows) become the main ones.
        if (c.doubleByte) textWord(mainOf(k), t);
        break;
    case Keyword::Pard:
        p = ParaState{};
        break;
    case Keyword::Ql:
        p.alignment = Qt::AlignLeft;
        break;
    case Keyword::Qc:
        p.alignment = Qt::AlignHCenter;
        break;
    case Keyword::Qr:
        p.alignment = Qt::AlignRight;
        break;
    case Keyword::Qj:
        p.alignment = Qt::AlignJustify;
        break;
    case Keyword::Li:
        p.leftIndent = twips(t);
        break;
    case Keyword::Ri:
        p.rightIndent = twips(t);
        break;
    case Keyword::Fi:
        p.firstIndent = twips(t);
        break;
    case Keyword::Sb:
        p.spaceBefore = twips(t);
        break;
    case Keyword::Sa:
        p.spaceAfter = twips(t);
        break;
    case Keyword::OutlineLevel:
        // Levels outside 0 to 8 mean no outline level, -1.
        p.outlineLevel = t.param >= 0 && t.param < kMaxListLevel + 1 ? t.param : -1;
        break;
    case Keyword::Ls:
        // \ls0 and negative numbers mean no list.
        p.listOverride = qMax(0, t.param);
        break;
    case Keyword::Ilvl:
        // Example: \ilvl12 is clamped to level 8.
        p.listLevel = qBound(0, t.param, kMaxListLevel);
        break;
    case Keyword::Par:
        paragraphMark(false);
        break;
    case Keyword::Line:
        character(u'\u2028');
        break;
    case Keyword::Tab:
        character(u'\t');
        break;
    case Keyword::Emdash:
        character(u'\u2014');
        break;
    case Keyword::Endash:
        character(u'\u2013');
        break;
    case Keyword::Bullet:
        character(u'\u2022');
        break;
    case Keyword::Lquote:
        character(u'\u2018');
        break;
    case Keyword::Rquote:
        character(u'\u2019');
        break;
    case Keyword::Ldblquote:
        character(u'\u201c');
        break;
    case Keyword::Rdblquote:
        character(u'\u201d');
        break;
    default:
        tableWord(k, t);
        break;
    }
}

void RtfParser::tableWord(Keyword k, const RtfToken& t)
{
    switch (k) {
    case Keyword::InTbl:
        top().para.inTable = true;
        break;
    case Keyword::Trowd:
        builder_.rowDefinition();
        break;
    case Keyword::Cellx:
        // Edges are clamped to 0 to 31680 twips before the builder stores them.
        builder_.cellEdge(qBound(0, t.param, kMaxTwips));
        break;
    case Keyword::Cell:
        // \cell ends its paragraph by the same path as \par, so list text and formats are handled
        // alike.
        paragraphMark(true);
        break;
    case Keyword::Row:
        builder_.row();
        break;
    default:
        break;
    }
}

void RtfParser::pictureWord(Keyword k, const RtfToken& t)
{
    switch (k) {
    case Keyword::PngBlip:
        picture_.type = Picture::Type::Png;
        break;
    case Keyword::JpegBlip:
        picture_.type = Picture::Type::Jpeg;
        break;
    case Keyword::OtherBlip:
        picture_.type = Picture::Type::Unknown;
        break;
    case Keyword::PicW:
        picture_.widthPixels = t.param;
        break;
    case Keyword::PicH:
        picture_.heightPixels = t.param;
        break;
    case Keyword::PicWGoal:
        picture_.widthGoal = t.param;
        break;
    case Keyword::PicHGoal:
        picture_.heightGoal = t.param;
        break;
    case Keyword::PicScaleX:
        // Scales are percentages, clamped to 1 to 1000.
        picture_.scaleX = qBound(1, t.param, 1000);
        break;
    case Keyword::PicScaleY:
        picture_.scaleY = qBound(1, t.param, 1000);
        break;
    default:
        break;
    }
}

void RtfParser::bytes(QByteArrayView b)
{
    if (b.isEmpty()) return;
    switch (top().destination) {
    case Destination::Text:
    case Destination::ListText: {
        // Bytes are decoded in runs of one code page. When the current font's code page changes,
        // the bytes held so far are decoded first with their own.
        const int cp = textCodePage();
        if (cp != bytesCodePage_) flushBytes();
        bytesCodePage_ = cp;
        bytes_.append(b);
        break;
    }
    case Destination::FontTable:
        for (const char c : b) {
            // A semicolon ends the entry; name bytes outside an entry are dropped.
            if (c == ';')
                endFontEntry();
            else if (fonts_.inEntry())
                fontName_.append(c);
        }
        break;
    case Destination::ColorTable:
        for (const char c : b) {
            // Only semicolons matter here, because the channels come from \red, \green and \blue.
            if (c == ';') colors_.endEntry();
        }
        break;
    case Destination::Picture:
        picture_.addHex(b);
        break;
    case Destination::LevelText:
        // At most kMaxLevelText bytes are kept: with 60 held and 10 arriving, 4 are appended.
        levelBytes_.append(b.first(qBound<qsizetype>(0, kMaxLevelText - levelBytes_.size(), b.size())));
        break;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        break;
    }
}

void RtfParser::character(char16_t c)
{
    if (top().destination == Destination::Text || top().destination == Destination::ListText) {
        // Pending bytes are decoded first, so the character keeps its place after them.
        flushBytes();
        text_.append(QChar(c));
    } else if (top().destination == Destination::FontTable && fonts_.inEntry()) {
        flushFontName();
        fonts_.addName(QString(QChar(c)));
    } else if (top().destination == Destination::LevelText && levelText_.size() < kMaxLevelText) {
        flushLevelText();
        levelText_.append(QChar(c));
    }
}

void RtfParser::flushLevelText()
{
    if (levelBytes_.isEmpty()) return;
    // The bytes are decoded with the current font's code page.
    if (levelText_.size() < kMaxLevelText) levelText_.append(codePages_.decode(textCodePage(), levelBytes_));
    levelBytes_.clear();
}

void RtfParser::flushBytes()
{
    if (bytes_.isEmpty()) return;
    text_.append(codePages_.decode(bytesCodePage_, bytes_));
    bytes_.clear();
}

void RtfParser::flushText()
{
    flushBytes();
    if (text_.isEmpty()) return;
    // \uN may name half of a surrogate pair; a half without its partner is no character and
    // becomes the replacement character. The object marker stands for a picture in a document
    // and is never text: as text it would be taken for a picture that is not there.
    for (qsizetype i = 0; i < text_.size(); ++i) {
        const QChar c = text_.at(i);
        // Example: 0xd83d followed by 0xde00 stays as one pair, while 0xd83d followed by a letter
        // becomes the replacement character.
        if (c.isHighSurrogate() && i + 1 < text_.size() && text_.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text_[i] = QChar::ReplacementCharacter;
    }
    text_.remove(QChar::ObjectReplacementCharacter);
    // Text inside \listtext is only collected, with the format of its last run, until the
    // paragraph's content or mark decides whether it is shown.
    if (top().destination == Destination::ListText) {
        listText_ += text_;
        listTextFormat_ = charFormat();
    } else {
        const ParagraphProps props = paragraphProps();
        // Pending list text goes in front of the paragraph's first content.
        flushListText(props);
        builder_.text(text_, charFormat(), props);
    }
    text_.clear();
}

void RtfParser::flushListText(const ParagraphProps& props)
{
    if (listText_.isEmpty()) return;
    // The number text is shown only when the paragraph is not made a list item, for example past
    // kMaxListItems or when the list has no known style. A real list item gets its number from its
    // QTextList.
    if (props.list.list == 0) builder_.text(listText_, listTextFormat_, props);
    listText_.clear();
}

void RtfParser::paragraphMark(bool cell)
{
    const ParagraphProps props = paragraphProps();
    flushListText(props);
    if (cell)
        builder_.cell(charFormat(), props);
    else
        builder_.paragraph(charFormat(), props);
    // Items are counted per \ls number for the kMaxListItems limit in paragraphProps.
    if (props.list.list > 0) ++listItems_[props.list.list];
}

void RtfParser::flushFontName()
{
    if (fontName_.isEmpty()) return;
    const int cp = fonts_.entryCodePage();
    // A font name decodes with the entry's code page when it is positive, otherwise with the
    // document's.
    fonts_.addName(codePages_.decode(cp > 0 ? cp : documentCodePage_, fontName_));
    fontName_.clear();
}

void RtfParser::endFontEntry()
{
    flushFontName();
    fonts_.end();
}

void RtfParser::finishPicture()
{
    Picture pict = std::move(picture_);
    picture_ = Picture{};
    // A picture inside \listtext is a picture bullet and is not shown.
    if (top().destination == Destination::ListText) return; // a picture bullet
    // Only PNG and JPEG data are decoded; an empty picture or one marked too large is dropped.
    if (pict.type == Picture::Type::Unknown || pict.tooLarge || pict.data.isEmpty()) return;
    const QImage image = QImage::fromData(pict.data, pict.type == Picture::Type::Png ? "PNG" : "JPEG");
    if (image.isNull()) return;
    // The goal size (twips) is the size shown; without it the picture shows at its pixel size.
    auto shown = [](int goal, int pixels, int scale) {
        // Example: a goal of 1440 twips at scale 50 shows at half of twipsToPixels(1440). Without
        // a goal, a 200 pixel wide image at scale 100 shows 200 pixels wide. Each side stays
        // within 1 to 10000.
        const qreal base = goal > 0 ? twipsToPixels(goal) : pixels;
        return qBound<qreal>(1, base * scale / 100.0, 10000);
    };
    const QSizeF size(shown(pict.widthGoal, image.width(), pict.scaleX),
                      shown(pict.heightGoal, image.height(), pict.scaleY));
    const ParagraphProps props = paragraphProps();
    // Pending list text goes before the picture, just as it would before text.
    flushListText(props);
    builder_.image(image, size, charFormat(), props);
}

ParagraphProps RtfParser::paragraphProps() const
{
    const ParaState& p = stack_.back().para;
    ParagraphProps props;
    props.inTable = p.inTable;
    const auto items = p.listOverride > 0 ? listItems_.find(p.listOverride) : listItems_.end();
    // A list applies only while its \ls number has fewer than kMaxListItems items counted, and
    // only when lists_ gives the list and level a defined style.
    if (p.listOverride > 0 && (items == listItems_.end() || items->second < kMaxListItems)) {
        QTextListFormat f = lists_.format(p.listOverride, p.listLevel);
        if (f.style() != QTextListFormat::ListStyleUndefined) {
            // Indent counts from 1: \ilvl0 gives 1, and \ilvl2 gives 3.
            f.setIndent(p.listLevel + 1);
            props.list = {p.listOverride, p.listLevel, f};
        }
    }
    props.format = toBlockFormat(p, props.list.list > 0);
    return props;
}

int RtfParser::textCodePage() const
{
    const CharState& c = stack_.back().chars;
    // The font's own code page is used first, then the one its charset gives, then the document's.
    // A font number below 0 means none was set, and the \deff font is used.
    const FontEntry* e = fonts_.find(c.font < 0 ? fonts_.defaultFont : c.font);
    int cp = 0;
    if (e) cp = e->codePage > 0 ? e->codePage : codePageOfCharset(e->charset);
    return cp > 0 ? cp : documentCodePage_;
}

} // namespace richtext::detail
