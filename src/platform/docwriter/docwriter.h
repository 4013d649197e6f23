// A word-processor document built by typing at an insertion point, as an automation client
// drives a word processor: plain text, paragraph breaks, rich text pasted from RTF, page
// breaks. The document is written as OpenDocument text (.odt) or PDF.
#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

class QByteArray;

namespace docwriter {

class DocWriter {
public:
    DocWriter();

    // How typed text looks: running text; the document's title (larger and bold, its
    // paragraph centred); a heading (bold).
    enum class Style { Text, Title, Heading };

    void typeText(const QString& text, Style style = Style::Text);
    void typeParagraph();
    // Inserts rich text (RTF, as stored in the bank) with its formatting, tables and pictures;
    // text stored as plain text is inserted as text, as the program's views show it. Empty
    // text inserts nothing.
    void paste(const QByteArray& rtf);
    // A page break: what follows starts on a new page.
    void insertBreak();
    // Leaves room (in points) above the current paragraph, setting it apart from the one before.
    void spaceBefore(qreal points);
    // The title of the written files, shown in their properties and by viewers.
    void setTitle(const QString& title);

    QTextDocument& document() { return doc_; }

    // Writes the document to path, replacing it only once the whole file is written; on
    // failure nothing is left at path (an earlier file there stays). Throws std::runtime_error.
    void writeOdt(const QString& path);
    void writePdf(const QString& path);

private:
    QTextDocument doc_;
    QTextCursor cursor_;
    QTextCharFormat plain_;
    int pictures_ = 0;
    bool breakBefore_ = false;
};

} // namespace docwriter
