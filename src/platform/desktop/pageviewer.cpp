#include "pageviewer.h"

#include "modal.h"
#include "shellopen.h"
#include "window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace desktop {

namespace {
constexpr int StripHeight = 30; // as the program's other title strips
constexpr int Border = 1;       // drawn by the program's style sheet (QDialog[framed="true"])
} // namespace

PageViewer::PageViewer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageViewer"));
    // The program's frame: no system title bar, its title strip and thin border
    // (dressed by the program's style sheet through these object names and the property).
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setProperty("framed", true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Border, Border, Border, Border);
    outer->setSpacing(0);

    strip_ = new QFrame(this);
    strip_->setObjectName(QStringLiteral("TitleStrip"));
    strip_->setFixedHeight(StripHeight);
    auto* stripRow = new QHBoxLayout(strip_);
    stripRow->setContentsMargins(0, 0, 8, 0);
    caption_ = new QLabel(strip_);
    // Named as the message dialog's caption, so that the style sheet's title rule dresses it.
    caption_->setObjectName(QStringLiteral("Label1"));
    caption_->setProperty("role", QStringLiteral("title"));
    caption_->setTextFormat(Qt::PlainText);
    stripRow->addWidget(caption_, 1);
    outer->addWidget(strip_);
    // The window is moved by dragging its title strip.
    strip_->installEventFilter(this);
    caption_->installEventFilter(this);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 4);
    body->setSpacing(8);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("PageText"));
    browser_->setOpenLinks(false); // links are followed in followLink()
    body->addWidget(browser_, 1);

    auto* buttons = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("返回"), this);
    back_->setObjectName(QStringLiteral("PageBack"));
    back_->setEnabled(false);
    back_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("PageClose"));
    close_->setDefault(true);
    buttons->addWidget(back_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    body->addLayout(buttons);
    outer->addLayout(body, 1);

    // Borderless windows have no system edges to pull: a grip in the corner resizes.
    auto* gripRow = new QHBoxLayout;
    gripRow->setContentsMargins(0, 0, 0, 0);
    gripRow->addStretch(1);
    gripRow->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    outer->addLayout(gripRow);

    connect(browser_, &QTextBrowser::anchorClicked, this, &PageViewer::followLink);
    connect(browser_, &QTextBrowser::sourceChanged, this, &PageViewer::pageChanged);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    fitToScreen();
    // The border rule depends on the property: polish again now that it is set.
    style()->unpolish(this);
    style()->polish(this);
}

PageViewer::~PageViewer() = default;

bool PageViewer::canShow(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"htm" || suffix == u"html";
}

bool PageViewer::openPage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !canShow(path)) return false;
    browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
    browser_->clearHistory(); // 返回 leads back within this page's visit only
    pageChanged();
    return true;
}

QString PageViewer::pageTitle() const
{
    const QString title = browser_->documentTitle().simplified();
    if (!title.isEmpty()) return title;
    return QFileInfo(browser_->source().toLocalFile()).completeBaseName();
}

void PageViewer::pageChanged()
{
    const QString title = pageTitle();
    setWindowTitle(title);
    caption_->setText(title);
    caption_->setToolTip(title);
}

void PageViewer::followLink(const QUrl& link)
{
    const QUrl target = browser_->source().resolved(link);
    if (!target.isLocalFile()) {
        // Web addresses and mail go to the desktop's own programs.
        QDesktopServices::openUrl(target);
        return;
    }
    const QString file = target.toLocalFile();
    if (!QFileInfo::exists(file)) return;
    if (canShow(file))
        browser_->setSource(target, QTextDocument::HtmlResource); // a fragment only scrolls
    else
        openDocument(file);
}

void PageViewer::fitToScreen()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Large enough to read comfortably, never larger than the screen (800x600 included).
    resize(std::min(900, area.width() - 40), std::min(680, area.height() - 40));
    setMinimumSize(360, 240);
    centreOnScreen(this);
}

bool PageViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != strip_ && watched != caption_) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        dragging_ = true;
        dragFrom_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (!dragging_) break;
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
        return true;
    case QEvent::MouseButtonRelease:
        if (!dragging_) break;
        dragging_ = false;
        keepOnScreen(this);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool showPage(const QString& path)
{
    PageViewer viewer(QApplication::activeWindow());
    if (!viewer.openPage(path)) return false;
    execModal(viewer);
    return true;
}

} // namespace desktop
