#include "docwriter.h"

#include "platform/richtext/rtfreader.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <stdexcept>
#include <vector>

namespace docwriter {

DocWriter::DocWriter() : cursor_(&doc_)
{
    doc_.setUndoRedoEnabled(false);
    QFont font = doc_.defaultFont();
    font.setPointSizeF(12);
    doc_.setDefaultFont(font);
    plain_.setFont(font);
}

void DocWriter::typeText(const QString& text, Style style)
{
    if (text.isEmpty()) return;
    QTextCharFormat format = plain_;
    if (style != Style::Text) format.setFontWeight(QFont::Bold);
    if (style == Style::Title) {
        format.setFontPointSize(plain_.font().pointSizeF() * 1.5);
        QTextBlockFormat block = cursor_.blockFormat();
        block.setAlignment(Qt::AlignHCenter);
        cursor_.setBlockFormat(block);
    }
    cursor_.insertText(text, format);
}

void DocWriter::typeParagraph()
{
    QTextBlockFormat block;
    if (breakBefore_) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    breakBefore_ = false;
    cursor_.insertBlock(block, plain_);
}

void DocWriter::insertBreak()
{
    // The break goes before the next paragraph; an empty current one takes it at once.
    if (cursor_.block().length() <= 1 && cursor_.block().position() > 0) {
        QTextBlockFormat block = cursor_.blockFormat();
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor_.setBlockFormat(block);
        return;
    }
    breakBefore_ = true;
    typeParagraph();
}

void DocWriter::spaceBefore(qreal points)
{
    QTextBlockFormat block = cursor_.blockFormat();
    // Block margins are in pixels of the 96 dpi the layout works in.
    block.setTopMargin(points * 96 / 72);
    cursor_.setBlockFormat(block);
}

void DocWriter::setTitle(const QString& title)
{
    doc_.setMetaInformation(QTextDocument::DocumentTitle, title);
}

void DocWriter::paste(const QByteArray& rtf)
{
    if (rtf.isEmpty()) return;
    QTextDocument source;
    // Bytes that are not RTF come back as their plain text, as the views show them.
    richtext::readRtf(rtf, &source);
    if (source.isEmpty()) return;
    // A closing empty paragraph of the text is not pasted: the typing that follows decides
    // where the paragraph ends.
    QTextBlock last = source.lastBlock();
    while (last.isValid() && last.length() <= 1 && last.previous().isValid() &&
           !QTextCursor(last).currentTable() && !QTextCursor(last.previous()).currentTable()) {
        QTextCursor c(last);
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        last = source.lastBlock();
    }
    // Pictures travel as resources of their document: give each a name of its own here.
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock b = source.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                pictures.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
        }
    for (Picture& p : pictures) {
        const QVariant image = source.resource(QTextDocument::ImageResource, QUrl(p.format.name()));
        const QString name = QStringLiteral("picture:%1").arg(++pictures_);
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        p.format.setName(name);
        QTextCursor c(&source);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
    if (source.isEmpty()) return;
    cursor_.insertFragment(QTextDocumentFragment(&source));
    cursor_.setCharFormat(plain_);
}

namespace {

// The whole document is made in memory first (the writers close the device they write to,
// which a save file must not be), then saved in one go: the file at path is replaced only
// when every byte is on disk.
template <class Write> void saveWhole(const QString& path, Write write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer)) throw std::runtime_error("the document could not be made");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
    if (file.write(buffer.data()) != buffer.data().size() || !file.commit()) {
        file.cancelWriting();
        throw std::runtime_error("the document could not be written");
    }
}

} // namespace

void DocWriter::writeOdt(const QString& path)
{
    saveWhole(path, [this](QBuffer& buffer) {
        QTextDocumentWriter writer(&buffer, "odf");
        return writer.write(&doc_);
    });
}

void DocWriter::writePdf(const QString& path)
{
    saveWhole(path, [this](QBuffer& buffer) {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Printing a document lays it out with margins of 2 cm of its own (and numbers the
        // pages); margins of the page on top of them would squeeze the text into the middle.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("Prepdesk"));
        pdf.setTitle(doc_.metaInformation(QTextDocument::DocumentTitle));
        doc_.print(&pdf);
        return true;
    });
}

} // namespace docwriter
