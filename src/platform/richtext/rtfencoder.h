// Pieces of RTF output: text as \uN with code page fallbacks, the font and colour tables of the header.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace richtext::detail {

struct OutputFont {
    QString family;
    bool cjk = false; // written with \fcharset134; the fallbacks of its text are GBK bytes
};

// Appends text as RTF. ASCII stays as is (with \ { } escaped). Every other character is written as
// \uN, followed by its bytes in the font's code page (GBK for a Chinese font, else windows-1252) for
// readers that know no Unicode, or by "?" where that code page lacks it; \ucN follows the length of
// each fallback. So readers that follow \uN get the text whatever code page they assume, and older
// ones get it from the bytes. The text must sit in a group of its own, and the group's end undoes
// the \ucN written inside it: uc is the \ucN in effect where the text starts (\uc1 where the group
// opens); the one in effect after it is returned.
class TextEncoder {
public:
    TextEncoder();
    int append(QByteArray& out, QStringView text, bool gbk, int uc = 1);

private:
    struct Codec {
        QStringEncoder encoder;
        QStringDecoder decoder;
    };
    QByteArray fallback(Codec& codec, QChar c);

    Codec gbk_;
    Codec ansi_;
};

// Whether a font family is a Chinese one (so that its entry gets \fcharset134).
bool isCjkFamily(const QString& family);

// "{\rtf1\ansi\ansicpg936..." up to the start of the body.
QByteArray header(const QList<OutputFont>& fonts, const QList<QColor>& colors, TextEncoder& encoder);

} // namespace richtext::detail
