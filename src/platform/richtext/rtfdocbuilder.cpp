/*
 * Turns the RTF reader's calls into a QTextDocument through one QTextCursor. Outside tables each
 * call becomes a Step that is applied at once. Inside a table, Steps are stored per cell in rows_.
 * endTable replays them into a single QTextTable when content outside the table arrives or finish
 * runs. A paragraph mark waits in paragraphPending_ and becomes a block only when enter sees more
 * content. A block joins its QTextList through joinList once its paragraph is complete; lists_
 * keeps one list per list and level. finish must come last.
 */
#include "platform/richtext/rtfdocbuilder.h"

#include "platform/richtext/rtfstate.h"

#include <QImage>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <climits>

namespace richtext::detail {

namespace {

// Hostile input must not grow a table without bound sideways; extra cells share the last column.
constexpr int kMaxColumns = 64;

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument* doc) : doc_(doc), cursor_(doc) {}

// An empty run returns before enter, so it neither opens a pending paragraph nor starts or ends a
// table.
void DocumentBuilder::text(const QString& s, const QTextCharFormat& cf, const ParagraphProps& p)
{
    if (s.isEmpty()) return;
    enter(cf, p);
    add({Step::Kind::Text, -1, s, cf, {}});
}

void DocumentBuilder::image(const QImage& image, QSizeF size, const QTextCharFormat& cf,
                            const ParagraphProps& p)
{
    enter(cf, p);
    // Each picture gets its own resource name from the counter (rtfimage:1, rtfimage:2, …), so no
    // image replaces an earlier one in the document's resources.
    const QUrl name(QStringLiteral("rtfimage:%1").arg(++images_));
    doc_->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat f;
    // Merging the character format keeps the run's font and colours on the image's inline object.
    f.merge(cf);
    f.setName(name.toString());
    f.setWidth(size.width());
    f.setHeight(size.height());
    add({Step::Kind::Image, -1, {}, f, {}});
}

void DocumentBuilder::paragraph(const QTextCharFormat& cf, const ParagraphProps& p)
{
    enter(cf, p);
    paragraphPending_ = true;
}

void DocumentBuilder::cell(const QTextCharFormat& cf, const ParagraphProps& p)
{
    // A cell mark always counts as table content, even without \intbl, so it opens a table when
    // none is open.
    ParagraphProps inCell = p;
    inCell.inTable = true;
    enter(cf, inCell);
    paragraphPending_ = false;
    // With kMaxColumns at 64, column_ stops at 63. Later cells stay in the last column, and each
    // of their marks adds a space there as a separator.
    if (column_ + 1 < kMaxColumns) {
        ++column_;
        cellPending_ = true;
    } else {
        add({Step::Kind::Text, -1, QStringLiteral(" "), cf, {}});
    }
}

void DocumentBuilder::row()
{
    // A row mark outside a table does nothing, so a stray \row opens no table.
    if (!inTable_) return;
    rowPending_ = true;
    cellPending_ = false;
    paragraphPending_ = false;
}

void DocumentBuilder::cellEdge(int twips)
{
    if (cellEdges_.size() < kMaxColumns) cellEdges_.append(twips);
}

void DocumentBuilder::enter(const QTextCharFormat& cf, const ParagraphProps& p)
{
    // There are three cases. A table starts with one row and one cell and takes the current row
    // definition's edges. A pending row starts a new row at column 0. Content outside an open
    // table ends the table.
    const bool inTable = p.inTable;
    if (inTable && !inTable_) {
        // The table begins a paragraph of its own, so a pending paragraph mark is used up by it.
        inTable_ = true;
        rows_ = {{Cell{}}};
        tableEdges_ = cellEdges_;
        column_ = 0;
        rowPending_ = cellPending_ = paragraphPending_ = false;
    } else if (inTable && rowPending_) {
        rows_.append({Cell{}});
        column_ = 0;
        rowPending_ = false;
    } else if (!inTable && inTable_) {
        // The table ends: continue in the paragraph that follows it.
        endTable();
        paragraphPending_ = false;
    }
    if (inTable_ && cellPending_) {
        // A cell mark only moves column_. The row is padded with empty cells up to it when content
        // arrives, which keeps rows_.last()[column_] in add valid.
        while (rows_.last().size() <= column_)
            rows_.last().append(Cell{});
        cellPending_ = false;
    }
    if (paragraphPending_) {
        add({Step::Kind::Paragraph, itemIndex(p.list), {}, cf, p.format});
        paragraphPending_ = false;
    } else {
        add({Step::Kind::BlockFormat, itemIndex(p.list), {}, {}, p.format});
    }
}

int DocumentBuilder::itemIndex(const ListItem& item)
{
    // A list number of 0 or below means no list. Consecutive calls for the same list and level
    // reuse the last entry, so items_ grows only where the list changes.
    if (item.list <= 0) return -1;
    if (items_.isEmpty() || items_.last().list != item.list || items_.last().level != item.level)
        items_.append(item);
    return int(items_.size() - 1);
}

void DocumentBuilder::add(Step step)
{
    if (inTable_)
        rows_.last()[column_].append(std::move(step));
    else
        apply(cursor_, step);
}

void DocumentBuilder::apply(QTextCursor& cursor, const Step& step)
{
    switch (step.kind) {
    case Step::Kind::Text:
        cursor.insertText(step.text, step.chars);
        break;
    case Step::Kind::Paragraph:
        // The previous list block is complete once a new block begins, so it joins its list before
        // insertBlock moves on.
        joinList();
        cursor.insertBlock(step.block, step.chars);
        if (step.item >= 0) {
            listBlock_ = cursor.block();
            listItem_ = step.item;
        }
        break;
    case Step::Kind::BlockFormat:
        // The last step of a block decides its list; blocks of no list cost nothing here.
        if (listBlock_.isValid() || step.item >= 0) {
            const QTextBlock block = cursor.block();
            // If the cursor is in another block, the remembered block is complete and joins its
            // list now. On the same block, a later step only replaces the remembered item.
            if (block != listBlock_) joinList();
            listBlock_ = step.item >= 0 ? block : QTextBlock();
            listItem_ = step.item;
        }
        cursor.setBlockFormat(step.block);
        break;
    case Step::Kind::Image:
        cursor.insertImage(step.chars.toImageFormat());
        break;
    }
}

void DocumentBuilder::joinList()
{
    const QTextBlock block = listBlock_;
    listBlock_ = QTextBlock();
    if (!block.isValid() || listItem_ < 0) return;
    const ListItem& item = items_[listItem_];
    // An item follows on from the last item of its list and level; an item of an outer level
    // starts the inner levels afresh.
    lists_.erase(lists_.upper_bound({item.list, item.level}), lists_.lower_bound({item.list, INT_MAX}));
    // After the erase, an item of list 3 at level 0 has removed (3,1), (3,2) and beyond, so the
    // next level 1 item finds no target and starts a new QTextList. The QPointer also reads null
    // once its QTextList is destroyed, which likewise starts a new list.
    QPointer<QTextList>& target = lists_[{item.list, item.level}];
    if (target)
        target->add(block);
    else
        target = QTextCursor(block).createList(item.format.toListFormat());
}

void DocumentBuilder::finish()
{
    endTable();
    joinList();
}

void DocumentBuilder::endTable()
{
    if (!inTable_) return;
    inTable_ = false;
    joinList();
    // The column count is the largest of the row definition's edge count, the widest row and 1.
    qsizetype columns = qMax<qsizetype>(1, tableEdges_.size());
    for (const QList<Cell>& row : std::as_const(rows_))
        columns = qMax(columns, row.size());

    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setCellSpacing(0);
    f.setCellPadding(2);
    f.setBorderCollapse(true);
    QList<QTextLength> widths;
    int left = 0;
    for (const int edge : std::as_const(tableEdges_)) {
        // Edges are right boundaries, so each width is the distance from the previous edge, at
        // least 15 twips; left keeps the largest edge so far. Example: edges 1000, 2500 and 2400
        // give widths of 1000, 1500 and 15 twips.
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(qMax(edge - left, 15))));
        left = qMax(left, edge);
    }
    if (!widths.isEmpty()) f.setColumnWidthConstraints(widths);

    QTextTable* table = cursor_.insertTable(int(rows_.size()), int(columns), f);
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        for (qsizetype c = 0; c < rows_[r].size(); ++c) {
            // Each cell is filled through its own cursor. Rows shorter than the table leave their
            // last cells empty.
            QTextCursor cell = table->cellAt(int(r), int(c)).firstCursorPosition();
            for (const Step& step : std::as_const(rows_[r][c]))
                apply(cell, step);
            // The cell's last list block joins before the next cell starts, so a list never runs
            // on from one cell into the next.
            joinList();
        }
    }
    rows_.clear();
    // The main cursor continues after the table.
    cursor_.movePosition(QTextCursor::End);
}

} // namespace richtext::detail
