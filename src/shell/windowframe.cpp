#include "windowframe.h"

#include "platform/desktop/window.h"
#include "windowkit.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int StripHeight = 30; // as the message dialog's strip
constexpr int Border = 1;       // the thin border drawn by the style sheet (QDialog[framed="true"])

const QLatin1String StripName("TitleStrip");

// Keeps the strip across the top of the window, its caption on the window title, and the
// window on the screen.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QDialog* window, QFrame* strip, QLabel* caption)
        : QObject(window), window_(window), strip_(strip), caption_(caption)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != window_) return false;
        switch (e->type()) {
        case QEvent::Show:
            place();
            desktop::keepOnScreen(window_);
            break;
        case QEvent::Resize:
            place();
            if (window_->isVisible()) desktop::keepOnScreen(window_);
            break;
        case QEvent::WindowTitleChange:
            caption_->setText(window_->windowTitle());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        strip_->setGeometry(Border, Border, std::max(0, window_->width() - 2 * Border), StripHeight);
        strip_->raise();
    }

    QDialog* window_;
    QFrame* strip_;
    QLabel* caption_;
};

} // namespace

void ApplyWindowFrame(QDialog* window)
{
    if (!window || WindowTitleStrip(window)) return;
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window->setProperty("framed", true);

    auto* strip = new QFrame(window);
    strip->setObjectName(StripName);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(4);

    auto* caption = new QLabel(window->windowTitle(), strip);
    caption->setObjectName(QStringLiteral("TitleCaption"));
    caption->setProperty("role", QStringLiteral("title"));
    row->addWidget(caption, 1);

    // A tool button, not a push button: it never becomes the dialog's default button, so
    // Enter keeps its meaning; without focus it never takes the keyboard from the window.
    auto* close = new QToolButton(strip);
    close->setObjectName(QStringLiteral("TitleClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoRaise(true);
    row->addWidget(close, 0, Qt::AlignVCenter);
    // The way the system close box closed it: the close event, reject() and done().
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);

    // The window's own layout starts below the strip.
    if (QLayout* layout = window->layout()) {
        QMargins m = layout->contentsMargins();
        m.setTop(m.top() + Border + StripHeight);
        layout->setContentsMargins(m);
    }

    window->installEventFilter(new FrameKeeper(window, strip, caption));
    strip->setGeometry(Border, Border, std::max(0, window->width() - 2 * Border), StripHeight);
    EnableDragging(window);
    // The border rule depends on the property; a window polished already picks it up now.
    window->style()->unpolish(window);
    window->style()->polish(window);
}

QFrame* WindowTitleStrip(const QDialog* window)
{
    return window ? window->findChild<QFrame*>(StripName, Qt::FindDirectChildrenOnly) : nullptr;
}
