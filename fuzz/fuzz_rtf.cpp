// Fuzz target: the RTF reader. Every input becomes a document that lays out, and what the
// writer makes of that document reads back to the same text.
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The text without the control characters that the writer leaves out (tab and line feed stay).
QString withoutControls(QString text)
{
    text.removeIf(
        [](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0x7f; });
    return text;
}

} // namespace

// The font configuration library keeps its caches until the process ends; that is not a leak
// of the reader's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts and layout need a GUI application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray rtf = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    richtext::readRtf(rtf, &doc);
    const QString text = doc.toPlainText();
    if (!text.isValidUtf16()) {
        std::fprintf(stderr, "rtf: the text read is not valid UTF-16\n");
        std::abort();
    }
    doc.setTextWidth(320);
    if (doc.size().height() < 0) {
        std::fprintf(stderr, "rtf: the document has a negative height\n");
        std::abort();
    }
    QTextDocument again;
    richtext::readRtf(richtext::writeRtf(doc), &again);
    if (again.toPlainText() != withoutControls(text)) {
        std::fprintf(stderr, "rtf: written and read again, the text changed\n  read:  %s\n  again: %s\n",
                     qPrintable(text), qPrintable(again.toPlainText()));
        std::abort();
    }
    return 0;
}
