// Reader state of RTF groups: character and paragraph properties, font and colour tables, code pages.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>

#include <map>
#include <vector>

namespace richtext::detail {

// Where the text of a group goes. ListText: a list item's number as text (\listtext, \pntext),
// shown only where the reader does not number the list itself.
enum class Destination {
    Text,
    ListText,
    FontTable,
    ColorTable,
    Picture,
    ListTable,
    LevelText,
    ListOverrideTable
};

struct CharState {
    int font = -1;      // font number; -1 = the document's default font
    int halfPoints = 0; // \fsN; 0 = not given
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    int foreground = 0; // colour table index; 0 = automatic
    int background = 0;
    bool doubleByte = false; // \dbch in effect: associated properties (\af, \ab …) apply
};

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0; // all in twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool inTable = false;
    int listOverride = 0;  // \lsN: the list the paragraph is an item of; 0 = none
    int listLevel = 0;     // \ilvlN
    int outlineLevel = -1; // \outlinelevelN, 0 to 8; -1 = none
};

struct GroupState {
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1; // \ucN
};

struct FontEntry {
    QString name;
    int charset = -1; // \fcharsetN; -1 = not given
    int codePage = 0; // \cpgN; 0 = not given
};

// \fonttbl as it is read: entries start at \fN and end at ';'.
class FontTable {
public:
    void begin(int number);
    void setCharset(int charset);
    void setCodePage(int codePage);
    void addName(const QString& part);
    void end(); // at ';' or when the entry's group closes
    bool inEntry() const { return current_ >= 0; }
    int entryCodePage() const; // code page of the entry being read; 0 = the document's

    const FontEntry* find(int number) const;
    int defaultFont = 0; // \deffN

private:
    std::map<int, FontEntry> fonts_;
    int current_ = -1;
    FontEntry entry_;
};

// \colortbl: entry 0 is usually empty, meaning the automatic colour.
class ColorTable {
public:
    void setRed(int v)
    {
        red_ = v;
        any_ = true;
    }
    void setGreen(int v)
    {
        green_ = v;
        any_ = true;
    }
    void setBlue(int v)
    {
        blue_ = v;
        any_ = true;
    }
    void endEntry();
    QColor at(int index) const; // invalid when automatic or out of range

private:
    QList<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool any_ = false;
};

// \listtable and \listoverridetable as they are read, and what they say of a paragraph's \lsN and \ilvlN.
class ListTables {
public:
    void beginList();                       // \list; a list ends where the next begins or at endTable()
    void beginLevel();                      // \listlevel
    void setNumberFormat(int nfc);          // \levelnfcN
    void setStart(int start);               // \levelstartatN
    void setLevelText(const QString& text); // \leveltext, decoded
    void setListId(int id);
    void beginOverride(); // \listoverride
    void setOverrideListId(int id);
    void setOverrideNumber(int ls);
    void endTable();

    // How the items of a level of list \lsN are numbered. ListStyleUndefined where a list of the
    // document would not show the numbers the RTF list has (lists the tables do not define, numbers
    // in Chinese, made of several levels' numbers, or starting elsewhere than at 1): such items stay
    // paragraphs that show the number of their \listtext.
    QTextListFormat format(int ls, int level) const;

private:
    struct Level {
        int numberFormat = 0;
        int start = 1;
        QString text; // its length as a character, then the text with the level numbers as \0 to \8
    };
    void endList();
    void endOverride();

    std::map<int, std::vector<Level>> lists_; // by \listid
    std::map<int, int> overrides_;            // \listid by \lsN
    bool inList_ = false;
    int listId_ = 0;
    std::vector<Level> levels_;
    bool inOverride_ = false;
    int overrideListId_ = 0;
    int overrideNumber_ = 0;
};

// Code page for a font charset; 0 when the charset names none (the document's code page applies).
int codePageOfCharset(int charset);

// Decoders by Windows code page number, created once per reader.
class CodePages {
public:
    QString decode(int codePage, QByteArrayView bytes);

private:
    std::map<int, QStringDecoder> decoders_;
};

// \pict: blip type, sizes and the collected picture bytes.
struct Picture {
    enum class Type { Unknown, Png, Jpeg };
    Type type = Type::Unknown;
    int widthPixels = 0, heightPixels = 0; // \picwN \pichN
    int widthGoal = 0, heightGoal = 0;     // \picwgoalN \pichgoalN, twips
    int scaleX = 100, scaleY = 100;        // \picscalexN \picscaleyN, percent
    QByteArray data;
    int pendingNibble = -1;
    bool tooLarge = false;

    void addHex(QByteArrayView text);
    void addRaw(QByteArrayView bytes);
};

QTextCharFormat toCharFormat(const CharState& s, const FontTable& fonts, const ColorTable& colors);
// listed: the paragraph is an item of a list, whose indent and hanging number its \li and \fi include.
QTextBlockFormat toBlockFormat(const ParaState& p, bool listed);

// Each list level indents its items by this much (40 pixels, as the document layout does), and an
// item's number hangs this far left of its text. The writer adds both to \li and \fi; a first
// line indented to the right it writes without the hanging number.
constexpr int kListIndentTwips = 600;
constexpr int kListHangTwips = 360;

// Conversions of RTF lengths: twips to document pixels at 96 per inch.
inline qreal twipsToPixels(int twips)
{
    return twips / 15.0;
}

} // namespace richtext::detail
