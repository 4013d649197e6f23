// Writes a QTextDocument, or plain text, as RTF in code page 936.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// The document as 7-bit RTF starting "{\rtf1\ansi\ansicpg936": fonts (Chinese ones with
// \fcharset134), colours, paragraphs with alignment, indents and outline levels, lists (in a list
// table, and each item's number as text too), character formats with sizes in points, tables and
// pictures (as PNG). Text other than ASCII is \uN followed by its bytes in the font's code page
// (GBK for Chinese fonts) for readers that know no \uN, or by "?" where that code page lacks it.
QByteArray writeRtf(const QTextDocument& doc);

// Plain text as RTF: one paragraph per line, in the default Chinese font.
QByteArray plainToRtf(const QString& text);

} // namespace richtext
