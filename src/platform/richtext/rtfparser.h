// Reads RTF tokens group by group and hands text, paragraphs, tables and pictures to the document builder.
#pragma once

#include "platform/richtext/rtfdocbuilder.h"
#include "platform/richtext/rtfkeywords.h"
#include "platform/richtext/rtfstate.h"
#include "platform/richtext/rtftokenizer.h"

#include <vector>

namespace richtext::detail {

class RtfParser {
public:
    RtfParser(QByteArrayView rtf, QTextDocument* doc);
    void run();

private:
    void openGroup();
    void closeGroup();
    void skipRestOfGroup();
    void skipToken(const RtfToken& t);
    void word(const RtfToken& t, bool starred);
    void textWord(Keyword k, const RtfToken& t);
    void tableWord(Keyword k, const RtfToken& t);
    void listWord(Keyword k, const RtfToken& t);
    void pictureWord(Keyword k, const RtfToken& t);
    void symbol(char c);
    void bytes(QByteArrayView b);
    void character(char16_t c);
    void flushBytes();
    void flushText();
    void flushListText(const ParagraphProps& props);
    void paragraphMark(bool cell);
    void flushFontName();
    void endFontEntry();
    void finishPicture();
    void groupEnded(Destination closed);
    void flushLevelText();
    int textCodePage() const;

    GroupState& top() { return stack_.back(); }
    QTextCharFormat charFormat() const { return toCharFormat(stack_.back().chars, fonts_, colors_); }
    ParagraphProps paragraphProps() const;

    RtfTokenizer tokens_;
    DocumentBuilder builder_;
    std::vector<GroupState> stack_;
    int skipDepth_ = 0;    // > 0 while the tokens of a skipped group are passed over
    int fallbackLeft_ = 0; // characters after \uN still to be skipped
    bool done_ = false;
    int documentCodePage_ = 936;
    FontTable fonts_;
    ColorTable colors_;
    CodePages codePages_;
    ListTables lists_;
    Picture picture_;
    QByteArray bytes_; // undecoded text bytes, all in bytesCodePage_
    int bytesCodePage_ = 0;
    QByteArray fontName_;   // undecoded bytes of the font name being read
    QString text_;          // decoded text not yet given to the builder
    QByteArray levelBytes_; // undecoded bytes of the \leveltext being read
    QString levelText_;     // and its text so far
    QString listText_;      // the number that the paragraph's \listtext gave, not yet shown
    QTextCharFormat listTextFormat_;
    std::map<int, int> listItems_; // the items of each list \lsN read so far
};

} // namespace richtext::detail
