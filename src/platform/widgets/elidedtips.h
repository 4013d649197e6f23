// Tool tips for item views whose cells are too narrow for their text.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace widgets {

// Draws cells as the view's own delegate does and, when a cell's text does not fit its cell
// (it shows with "…"), gives the whole text, without its leading blanks, as the cell's tool tip.
// Cells whose text fits have none.
class ElidedTextTips : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Puts a new one on view as its delegate.
    static void install(QAbstractItemView* view);

    // Whether the text of the cell at index is cut short in view as it is laid out now.
    static bool isElided(const QAbstractItemView* view, const QModelIndex& index);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace widgets
