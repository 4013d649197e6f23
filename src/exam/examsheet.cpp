/*
 * Draws the answer sheet's picture buttons, lays them out and animates the pause cover's text.
 * SheetButton paints its own face from an up and a down picture set through setPictures.
 * AnswerSheet keeps its buttons in an exclusive QButtonGroup and a grid, tracks the button that is
 * down in current_, and reports each move through changed(previous, now). ScrollingText advances a
 * pixel offset on a timer that runs only while it is shown, and paintEvent turns that offset into
 * the position of the text.
 */
#include "examsheet.h"

#include "platform/desktop/window.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QTimer>

namespace {
// Button i (counting from 0) goes to row i / Columns and column i % Columns, so button 7 has i = 6
// and sits in row 1, column 1.
constexpr int Columns = 5;
}

// The loads run in order and stop at the first failure, so pictures before it stay loaded and
// those after it are left as they were; clear() empties them all.
bool SheetPictures::load(const QString& programFolder)
{
    const QString pic = programFolder + QStringLiteral("pic/");
    return desktop::loadPicture(up, pic + QStringLiteral("qorvup.bmp")) &&
           desktop::loadPicture(down, pic + QStringLiteral("qorvdw.bmp")) &&
           desktop::loadPicture(right, pic + QStringLiteral("qorvyes.bmp")) &&
           desktop::loadPicture(wrong, pic + QStringLiteral("qorvno.bmp")) &&
           desktop::loadPicture(answered, pic + QStringLiteral("qorvover.bmp")) &&
           desktop::loadPicture(downRight, pic + QStringLiteral("qorvdw_r.bmp")) &&
           desktop::loadPicture(downWrong, pic + QStringLiteral("qorvdw_w.bmp"));
}

SheetButton::SheetButton(int number, QWidget* parent) : QAbstractButton(parent)
{
    setText(QString::number(number));
    setObjectName(QStringLiteral("Sheet%1").arg(number));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // size_ stays 40 by 24 until setCellSize changes it, and sizeHint and minimumSizeHint report
    // the same value, so the grid never stretches the button.
    setFixedSize(size_);
}

void SheetButton::setPictures(const QPixmap& up, const QPixmap& down, const QString& stateName)
{
    up_ = up;
    down_ = down;
    state = stateName;
    update();
}

void SheetButton::setCellSize(const QSize& s)
{
    size_ = s;
    setFixedSize(s);
}

void SheetButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A checked button and a button held under the mouse both show the down picture and a bold
    // number.
    const bool down = isChecked() || isDown();
    if (!isEnabled()) p.setOpacity(0.4);
    const QPixmap& pic = down ? down_ : up_;
    // With no pictures set, only the number is drawn.
    if (!pic.isNull()) p.drawPixmap(rect(), pic);
    QFont f = font();
    f.setBold(down);
    if (height() < 20) f.setPointSizeF(8.5); // the compact sheet
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter, text());
}

AnswerSheet::AnswerSheet(QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), group_(new QButtonGroup(this))
{
    grid_->setContentsMargins(2, 2, 2, 2);
    grid_->setHorizontalSpacing(3);
    grid_->setVerticalSpacing(3);
    group_->setExclusive(true);
}

void AnswerSheet::setButtonCount(int count)
{
    // The loop only adds buttons, so a smaller count leaves the existing ones. The group id equals
    // the caption, which keeps ids and button(number) in step.
    while (int(buttons_.size()) < count) {
        const int i = int(buttons_.size());
        auto* b = new SheetButton(i + 1, this);
        b->setCellSize(cellSize_);
        buttons_.push_back(b);
        group_->addButton(b, i + 1);
        grid_->addWidget(b, i / Columns, i % Columns);
        // Only a click by the learner reaches this handler; press() sets the check state itself
        // and raises changed on its own.
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            // The group already put b down; report the change from the one down before.
            SheetButton* previous = current_;
            // A click on the button already down leaves current_ as it is and raises nothing.
            if (previous == b) return;
            current_ = b;
            emit changed(previous, b);
        });
    }
}

void AnswerSheet::press(SheetButton* b)
{
    if (!b || b == current_) return;
    // setChecked does not emit clicked, so press reports the change itself rather than through the
    // handler in setButtonCount.
    b->setChecked(true);
    SheetButton* previous = current_;
    current_ = b;
    emit changed(previous, b);
}

void AnswerSheet::restore(SheetButton* b)
{
    if (!b) return;
    // Unlike press, restore sets any button down silently, even the one already current.
    b->setChecked(true);
    current_ = b;
}

void AnswerSheet::clearCurrent()
{
    if (!current_) return;
    // An exclusive group refuses to uncheck its checked button. Exclusivity is therefore lifted
    // for the uncheck and restored afterwards, which leaves no button down.
    group_->setExclusive(false);
    current_->setChecked(false);
    group_->setExclusive(true);
    current_ = nullptr;
}

void AnswerSheet::setCellSize(const QSize& s)
{
    cellSize_ = s;
    // Cells lower than 20 pixels get tighter rows, matching the smaller font in paintEvent.
    grid_->setVerticalSpacing(s.height() < 20 ? 2 : 3);
    for (SheetButton* b : buttons_)
        b->setCellSize(s);
}

ScrollingText::ScrollingText(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    // One pixel every 40 ms, which is 25 pixels a second.
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        ++offset_;
        update();
    });
}

void ScrollingText::setLines(const QStringList& lines)
{
    lines_ = lines;
    offset_ = 0;
    update();
}

bool ScrollingText::running() const
{
    return timer_->isActive();
}

void ScrollingText::paintEvent(QPaintEvent*)
{
    if (lines_.isEmpty()) return;
    QPainter p(this);
    // Each line takes twice the font height, which leaves a line's gap between lines.
    const int lineHeight = fontMetrics().height() * 2;
    const int block = lineHeight * int(lines_.size());
    // The text enters at the bottom, leaves at the top and comes round again.
    const int cycle = block + height();
    // With a height of 100 and a block of 60, the cycle is 160. Offset 0 puts the top at 100, just
    // below the widget, and offset 160 wraps back to the same place.
    const int top = height() - offset_ % cycle;
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < lines_.size(); ++i)
        p.drawText(QRect(0, top + i * lineHeight, width(), lineHeight), Qt::AlignCenter, lines_[i]);
}

void ScrollingText::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The text first stands in the middle, then moves up.
    const int block = fontMetrics().height() * 2 * int(lines_.size());
    // With a height of 100 and a block of 60, the offset is 80 and the top is at 20, so the block
    // runs from 20 to 80, centred.
    offset_ = (height() + block) / 2;
    timer_->start();
}

void ScrollingText::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Stopping keeps offset_, but the next show resets it to the centre.
    timer_->stop();
}
