// Builds a QTextDocument from what the RTF reader produces: text runs, paragraph marks, table cells,
// pictures.
#pragma once

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <map>
#include <utility>

class QImage;
class QTextDocument;
class QTextList;

namespace richtext::detail {

// The list a paragraph is an item of: list \lsN (0 for none) at level \ilvlN, numbered as format (a
// QTextListFormat) says. A plain QTextFormat costs nothing to make for the many paragraphs that are
// no list items.
struct ListItem {
    int list = 0;
    int level = 0;
    QTextFormat format;
};

// What the reader knows of the paragraph that content goes to.
struct ParagraphProps {
    QTextBlockFormat format;
    ListItem list;
    bool inTable = false;
};

class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextDocument* doc);

    void text(const QString& s, const QTextCharFormat& cf, const ParagraphProps& p);
    void image(const QImage& image, QSizeF size, const QTextCharFormat& cf, const ParagraphProps& p);
    // \par: ends the current paragraph. The new one is opened only when more content follows,
    // so the paragraph mark that ends a document does not leave an empty paragraph behind.
    void paragraph(const QTextCharFormat& cf, const ParagraphProps& p);
    void cell(const QTextCharFormat& cf, const ParagraphProps& p);
    void row();
    // \trowd and \cellxN: the boundaries of the cells of the row being defined, in twips.
    void rowDefinition() { cellEdges_.clear(); }
    void cellEdge(int twips);
    void finish();

private:
    // One step of building, kept for table cells until the table's size is known.
    struct Step {
        enum class Kind { Text, Paragraph, BlockFormat, Image };
        Kind kind;
        int item = -1; // Paragraph, BlockFormat: the list item the block is, in items_; -1 = none
        QString text;
        QTextCharFormat chars; // for Image: the QTextImageFormat
        QTextBlockFormat block;
    };
    using Cell = QList<Step>;

    void enter(const QTextCharFormat& cf, const ParagraphProps& p);
    int itemIndex(const ListItem& item);
    void add(Step step);
    void apply(QTextCursor& cursor, const Step& step);
    void joinList();
    void endTable();

    QTextDocument* doc_;
    QTextCursor cursor_;
    bool paragraphPending_ = false;
    // The table being read: rows of cells, inserted as one QTextTable when it ends (Qt rebuilds
    // a table's cell grid after every row or column added, which would make reading quadratic).
    bool inTable_ = false;
    QList<QList<Cell>> rows_;
    QList<int> tableEdges_;
    int column_ = 0;
    bool rowPending_ = false;  // \row seen: the next table content starts a new row
    bool cellPending_ = false; // \cell seen: the next table content goes to the next cell
    QList<int> cellEdges_;
    int images_ = 0;
    // The list items that steps name, the same one for a paragraph's steps.
    QList<ListItem> items_;
    // A block joins its list once its paragraph is complete, as the properties at its end decide;
    // a block that changed lists on the way would cost as much as the lists are long.
    QTextBlock listBlock_;
    int listItem_ = -1;
    // The list that items of each list and level join, by \lsN and \ilvlN.
    std::map<std::pair<int, int>, QPointer<QTextList>> lists_;
};

} // namespace richtext::detail
