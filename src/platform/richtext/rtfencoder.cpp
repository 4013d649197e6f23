#include "platform/richtext/rtfencoder.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace richtext::detail {

namespace {

void appendHex(QByteArray& out, unsigned char v)
{
    // Writes one byte as \'hh with lowercase digits, high nibble first: 0xe9 gives \'e9.
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[v >> 4];
    out += digits[v & 15];
}

} // namespace

// Stateless converters keep nothing between calls, so each character is encoded on its own. A
// codec that cannot be made stays invalid, and fallback then gives no bytes.
TextEncoder::TextEncoder()
    : gbk_{QStringEncoder("GBK", QStringConverter::Flag::Stateless),
           QStringDecoder("GBK", QStringConverter::Flag::Stateless)},
      ansi_{QStringEncoder("windows-1252", QStringConverter::Flag::Stateless),
            QStringDecoder("windows-1252", QStringConverter::Flag::Stateless)}
{
}

QByteArray TextEncoder::fallback(Codec& codec, QChar c)
{
    // A lone surrogate cannot be encoded by itself, so it gets no fallback bytes.
    if (!codec.encoder.isValid() || !codec.decoder.isValid() || c.isSurrogate()) return {};
    const QByteArray bytes = codec.encoder.encode(QStringView(&c, 1));
    // Unmappable characters come back as a substitute; only an exact round trip counts.
    if (bytes.isEmpty() || QString(codec.decoder.decode(bytes)) != QString(c)) return {};
    return bytes;
}

int TextEncoder::append(QByteArray& out, QStringView text, bool gbk, int uc)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u < 0x20 || u == 0x7f || u == QChar::ObjectReplacementCharacter) {
            continue; // control characters and object markers have no text form
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == QChar::Nbsp) {
            out += "\\~";
        } else if (u == 0x2011) {
            out += "\\_";
        } else {
            const QByteArray bytes = fallback(gbk ? gbk_ : ansi_, c);
            // A missing fallback is written as a single '?', so its length counts as 1.
            const int length = bytes.isEmpty() ? 1 : int(bytes.size());
            if (length != uc) {
                uc = length;
                out += "\\uc" + QByteArray::number(uc);
            }
            // \uN takes a signed 16-bit number; a character outside the BMP is its two surrogates.
            out += "\\u" + QByteArray::number(u > 0x7fff ? int(u) - 0x10000 : int(u));
            if (bytes.isEmpty()) out += '?';
            for (const char b : bytes)
                appendHex(out, static_cast<unsigned char>(b));
        }
    }
    return uc;
}

bool isCjkFamily(const QString& family)
{
    // Any non-ASCII character in the family name counts as Chinese.
    for (const QChar c : family) {
        if (c.unicode() >= 0x80) return true; // 宋体, 黑体, 楷体 …
    }
    static const char* const known[] = {"simsun", "simhei",   "simkai",    "simfang", "kaiti", "fangsong",
                                        "yahei",  "dengxian", "wenquanyi", "wqy",     "cjk",   "source han",
                                        "sc",     "ming",     "song",      "hei"};
    const QString lower = family.toLower();
    for (const char* k : known) {
        const QString key = QString::fromLatin1(k);
        // A key of up to three letters must match a whole space-separated word, so "sc" matches a
        // family ending in the word SC but not a name that merely contains those letters. Longer
        // keys match anywhere in the name.
        if (key.size() <= 3 ? lower.split(QLatin1Char(' ')).contains(key) : lower.contains(key)) return true;
    }
    // QFontDatabase needs a QGuiApplication; without one, only the name tests above apply.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        return systems.contains(QFontDatabase::SimplifiedChinese) ||
               systems.contains(QFontDatabase::TraditionalChinese);
    }
    return false;
}

QByteArray header(const QList<OutputFont>& fonts, const QList<QColor>& colors, TextEncoder& encoder)
{
    // \ansicpg936 is the code page that readers without Unicode assume for the fallback bytes.
    // \deff0 makes the first table entry the default font.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (fonts[i].cjk ? "134 " : "0 ");
        QString name = fonts[i].family;
        // A semicolon ends a font table entry, so it is removed from the name.
        name.remove(QLatin1Char(';'));
        encoder.append(out, name, fonts[i].cjk);
        out += ";}";
    }
    out += "}\n";
    if (!colors.isEmpty()) {
        // The colour table opens with an empty entry, so the listed colours are numbered from 1.
        out += "{\\colortbl ;";
        for (const QColor& c : colors) {
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                   "\\blue" + QByteArray::number(c.blue()) + ';';
        }
        out += "}\n";
    }
    out += "\\uc1\n";
    return out;
}

} // namespace richtext::detail
