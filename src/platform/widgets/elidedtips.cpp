/*
 * A delegate that, on each tool-tip event, rebuilds the cell's style option from the view and the
 * index's data and checks whether the display text is wider than the text area the style gives it.
 * Only then does it show the trimmed text as a tool tip; otherwise it hides any tip showing.
 */
#include "elidedtips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace widgets {

namespace {

// isElided is static and receives no option, so it rebuilds the one the view would paint with. A
// FontRole font is resolved over the view's font, so its unset attributes fall back to the view's.
QStyleOptionViewItem cellOption(const QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.rect = view->visualRect(index);
    option.textElideMode = view->textElideMode();
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data(Qt::DisplayRole).toString();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid()) {
        option.font = font.value<QFont>().resolve(option.font);
        option.fontMetrics = QFontMetrics(option.font);
    }
    return option;
}

} // namespace

void ElidedTextTips::install(QAbstractItemView* view)
{
    view->setItemDelegate(new ElidedTextTips(view));
}

bool ElidedTextTips::isElided(const QAbstractItemView* view, const QModelIndex& index)
{
    if (!index.isValid()) return false;
    const QStyleOptionViewItem option = cellOption(view, index);
    if (option.text.isEmpty() || option.rect.isEmpty()) return false;
    // The room the style gives the text, less the margin it keeps on either side.
    const QWidget* w = view;
    QStyle* style = w->style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, w);
    // A focus-frame margin of 2 gives 3, so the text must fit in the room less 6 pixels.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    return option.fontMetrics.horizontalAdvance(option.text) > room.width() - 2 * margin;
}

bool ElidedTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // Other help events, such as What's This, and invalid indexes go to the base delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Returning true without calling the base keeps any ToolTipRole tip from showing for a cell
    // whose text fits.
    if (!isElided(view, index)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString().trimmed(), view->viewport(),
                       view->visualRect(index));
    return true;
}

} // namespace widgets
