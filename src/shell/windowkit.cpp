/*
 * Shared helpers for the program's windows, each working on its own except where they share Qt's
 * application state. BusyCursor puts the wait cursor on the application's override-cursor stack,
 * and FreshWindowGuard reads that same cursor to decide whether to drop input. ExecFrom hides a
 * modal opener with QWidget's base hide and restores it after the nested loop, and ModalLevel
 * compares the desktop layer's modal depth with the depth recorded by mark(). The failure helpers
 * map an engine message to the learner's words by case-insensitive substring match: FailureText
 * for a full sentence, FailureCause for a short reason, SaveRefused for a yes or no, and
 * ReportFailure shows FailureText's sentence.
 */
#include "windowkit.h"

#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

BusyCursor::BusyCursor()
{
    // The constructor pushes onto Qt's override-cursor stack, and release() pops it at most once,
    // so each BusyCursor makes exactly one push and one pop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    release();
}

void BusyCursor::release()
{
    // on_ makes release() idempotent: an early release() followed by the destructor pops only
    // once, and the cursor stack of another BusyCursor is left alone.
    if (!on_) return;
    on_ = false;
    QApplication::restoreOverrideCursor();
}

int ExecFrom(QWidget* opener, QDialog& window)
{
    // A QPointer becomes null if the opener is deleted while the window runs, so the guard below
    // does not show a destroyed widget.
    QPointer<QWidget> back = opener;
    const bool wasVisible = opener && opener->isVisible();
    // The qualified call skips QDialog::setVisible. QDialog's own hide would end a modal opener's
    // event loop, while this hides the widget and leaves its loop running.
    if (wasVisible) opener->QWidget::setVisible(false);
    struct Return {
        QPointer<QWidget>& w;
        bool show;
        // The opener comes back in the destructor, so it also comes back when execModal throws. A
        // null or already hidden opener is left as it was.
        ~Return()
        {
            if (show && w) w->setVisible(true);
        }
    } comeBack{back, wasVisible};
    // The window belongs to the shown window the opener was opened from, not to the hidden opener.
    return desktop::execModal(window, opener);
}

namespace {

// Drops input that a window receives before the learner could have meant it for that window.
class FreshWindowGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
            // Only top-level windows are stamped. Entries older than a double-click interval are
            // dropped on each Show before the new one is added, so the hash holds only recently
            // shown windows.
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) {
                // Only the windows shown within the interval matter.
                shown_.removeIf([now = clock_.elapsed()](const auto& entry) {
                    return now - entry.value() >= QApplication::doubleClickInterval();
                });
                shown_.insert(w, clock_.elapsed());
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // Input while a window loads its data was given before the window came.
        if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor) return true;
        const auto at = shown_.constFind(w->window());
        // A window shown at 1000 ms with a 400 ms interval drops a click at 1300 ms (300 < 400)
        // and lets one at 1400 ms through. Input for a window that was never stamped always
        // passes.
        return at != shown_.cend() && clock_.elapsed() - at.value() < QApplication::doubleClickInterval();
    }

private:
    QElapsedTimer clock_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QHash<const QWidget*, qint64> shown_; // window -> when it was last shown
};

} // namespace

void GuardFreshWindows(bool on)
{
    // One guard for the whole application. Calling with true again while it exists adds no second
    // filter, and delete on a null QPointer does nothing.
    static QPointer<FreshWindowGuard> guard;
    if (on && !guard) {
        guard = new FreshWindowGuard(qApp);
        qApp->installEventFilter(guard);
    } else if (!on) {
        delete guard;
    }
}

void ModalLevel::mark()
{
    level_ = desktop::modalDepth();
}

bool ModalLevel::covered(const QWidget* window) const
{
    // Covered when more modal levels are open than at mark(), or when another widget is the active
    // modal one. A window with no modal on top and no deeper level is not covered.
    if (desktop::modalDepth() > level_) return true;
    const QWidget* top = QApplication::activeModalWidget();
    return top && top != window;
}

void EnableDragging(QWidget* window)
{
    desktop::enableDragging(window);
}

void RestyleWindow(QWidget* window)
{
    QStyle* style = window->style();
    // The children are repolished before the window itself, so each one picks up rules that depend
    // on the window's changed property. keepOnScreen comes last because the new sizes can move an
    // edge off the screen.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        style->unpolish(child);
        style->polish(child);
    }
    style->unpolish(window);
    style->polish(window);
    desktop::keepOnScreen(window);
}

void PaintBandedWindow(QWidget* window, int headerHeight, const QString& title)
{
    QPainter p(window);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = window->rect();
    p.fillRect(r, QColor(0xf4, 0xf9, 0xfa));
    QLinearGradient band(0, 0, 0, headerHeight);
    band.setColorAt(0, QColor(0x2f, 0x8f, 0xb0));
    band.setColorAt(1, QColor(0x1f, 0x78, 0x94));
    p.fillRect(QRect(0, 0, r.width(), headerHeight), band);
    if (!title.isEmpty()) {
        QFont f = window->font();
        // The title's pixel size is two fifths of the band: a 50 px band gives a 20 px bold title,
        // set in from the left by 25 px (half the band).
        f.setPixelSize(headerHeight * 2 / 5);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(headerHeight / 2, 0, r.width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   title);
    }
    p.setPen(QPen(QColor(0x1f, 0x78, 0x94), 1));
    p.setBrush(Qt::NoBrush);
    // The rectangle shrinks by one pixel on the right and bottom so that the 1 px pen stays inside
    // the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

QString FailureCause(const QString& detail)
{
    // The disk-full check comes first, so a message that names both a full disk and a lock reports
    // the disk.
    if (detail.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
        return QStringLiteral("磁盘已满。");
    for (const char* words : {"locked", "busy"})
        if (detail.contains(QLatin1String(words), Qt::CaseInsensitive))
            return QStringLiteral("题库正被其他程序使用。");
    return {};
}

QString FailureText(const QString& detail)
{
    static const std::pair<const char*, const char*> known[] = {
        {"locked", "题库正被其他程序使用，本次操作没有保存。请稍后再试。"},
        {"busy", "题库正被其他程序使用，本次操作没有保存。请稍后再试。"},
        {"disk is full", "磁盘已满，本次操作没有保存。请腾出磁盘空间后再试。"},
        {"disk I/O error", "读写题库文件时出错，本次操作没有保存。"},
        {"readonly", "题库文件是只读的，本次操作没有保存。"},
        {"malformed", "题库文件已损坏，本次操作没有保存。"},
        {"not a database", "题库文件已损坏，本次操作没有保存。"},
        {"no such table", "题库文件缺少必要的数据，可能已损坏。"},
        {"no such column", "题库文件缺少必要的数据，可能已损坏。"},
        {"constraint failed", "输入的内容超出了题库允许的范围，本次操作没有保存。"},
        {"not allowed when the object is closed", "题库已关闭，本次操作没有保存。"},
    };
    // The first entry in table order whose words the message contains wins, compared
    // case-insensitively. A message such as "database is locked" takes the first entry, and an
    // empty or unknown message falls through to the general sentence.
    for (const auto& [words, text] : known)
        if (detail.contains(QLatin1String(words), Qt::CaseInsensitive)) return QString::fromUtf8(text);
    return QStringLiteral("操作未能完成。");
}

bool SaveRefused(const QString& detail)
{
    // These are the same three reasons that FailureCause knows, so a refused save always has a
    // cause to name.
    for (const char* words : {"locked", "busy", "disk is full"})
        if (detail.contains(QLatin1String(words), Qt::CaseInsensitive)) return true;
    return false;
}

void ReportFailure(const QString& detail)
{
    desktop::messageBox(QApplication::activeWindow(), QMessageBox::Critical, QStringLiteral("错误"),
                        FailureText(detail));
}

void ShowPassingSign(QWidget* window, const QString& text)
{
    // There is one sign per window, found by its object name, and each call reuses it. Calling
    // again before it hides replaces the text and restarts the 2.5 s timer.
    auto* sign = window->findChild<QLabel*>(QStringLiteral("PassingSign"), Qt::FindDirectChildrenOnly);
    if (!sign) {
        sign = new QLabel(window);
        sign->setObjectName(QStringLiteral("PassingSign"));
        sign->setAlignment(Qt::AlignCenter);
        // The sign ignores the mouse, so clicks go through to the widgets beneath it.
        sign->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Light text on the program's dark teal, rounded: read at a glance, over any background.
        sign->setStyleSheet(
            QStringLiteral("QLabel#PassingSign { background: rgba(15, 94, 110, 235); color: white; "
                           "border-radius: 8px; padding: 6px 20px; font-weight: bold; }"));
        auto* timer = new QTimer(sign);
        timer->setObjectName(QStringLiteral("PassingSignTimer"));
        timer->setSingleShot(true);
        timer->setInterval(2500);
        QObject::connect(timer, &QTimer::timeout, sign, &QWidget::hide);
    }
    sign->setText(text);
    sign->adjustSize();
    const QSize size = sign->size() + QSize(48, 16);
    // The sign is centred horizontally, 64 px above the bottom edge. For an 800×600 window and a
    // 120×30 label the sign is 168×46 at (316, 490).
    sign->setGeometry((window->width() - size.width()) / 2, window->height() - size.height() - 64,
                      size.width(), size.height());
    sign->raise();
    sign->show();
    sign->findChild<QTimer*>(QStringLiteral("PassingSignTimer"))->start();
}
