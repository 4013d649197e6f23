#include "pageviewer.h"

#include "modal.h"
#include "shellopen.h"
#include "window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSizeGrip>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace desktop {

namespace {
constexpr int StripHeight = 30; // as the program's other title strips
constexpr int Border = 1;       // drawn by the program's style sheet (QDialog[framed="true"])

// Qt's rich-text engine reads CSS 2 without custom properties or gradients (a custom property
// makes it drop the whole style sheet), and HTML 4 without the sectioning elements of HTML5,
// whose backgrounds it cannot draw. Pages written for browsers are brought down to that
// before they are shown, so that they keep their colours and stay readable.
const QStringList SectioningElements = {
    QStringLiteral("header"),  QStringLiteral("footer"), QStringLiteral("nav"),  QStringLiteral("section"),
    QStringLiteral("article"), QStringLiteral("main"),   QStringLiteral("aside")};

// The arguments of a function call starting at open (the index of its '('), split at
// top-level commas; end receives the index after the closing ')'.
QStringList callArguments(const QString& text, qsizetype open, qsizetype* end)
{
    QStringList args;
    QString current;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(') {
            if (depth++ == 0) continue;
        } else if (c == u')') {
            if (--depth == 0) {
                args << current.trimmed();
                *end = i + 1;
                return args;
            }
        } else if (c == u',' && depth == 1) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    *end = text.size();
    return args;
}

// The colour a gradient's stop names ("#0f5e6e 40%", "rgb(0, 0, 0)", "white"); empty for
// a direction or shape ("135deg", "to right", "circle at top").
QString colourOf(const QString& stop)
{
    if (stop.startsWith(u'#')) return stop.section(u' ', 0, 0);
    if (stop.startsWith(QLatin1String("rgb")) || stop.startsWith(QLatin1String("hsl")))
        return stop.left(stop.indexOf(u')') + 1);
    static const QRegularExpression name(QStringLiteral("^([a-zA-Z]+)(\\s+[\\d.]+%)?$"));
    const auto m = name.match(stop);
    if (!m.hasMatch()) return {};
    const QString word = m.captured(1).toLower();
    if (word == u"circle" || word == u"ellipse" || word == u"to" || word == u"at") return {};
    return word;
}

QString downlevelCss(QString css)
{
    // Custom properties: var(--name) becomes the value declared for it.
    static const QRegularExpression declaration(QStringLiteral(R"re((--[\w-]+)\s*:\s*([^;}]+))re"));
    QHash<QString, QString> values;
    for (auto it = declaration.globalMatch(css); it.hasNext();) {
        const auto m = it.next();
        values.insert(m.captured(1), m.captured(2).trimmed());
    }
    static const QRegularExpression use(QStringLiteral(R"re(var\(\s*(--[\w-]+)\s*(?:,\s*([^()]*))?\))re"));
    for (int round = 0; round < 4 && css.contains(QLatin1String("var(")); ++round) {
        QString out;
        qsizetype from = 0;
        for (auto it = use.globalMatch(css); it.hasNext();) {
            const auto m = it.next();
            out += QStringView(css).mid(from, m.capturedStart() - from);
            out += values.value(m.captured(1), m.captured(2).trimmed());
            from = m.capturedEnd();
        }
        out += QStringView(css).mid(from);
        css = out;
    }
    // Gradients: their first colour, as a plain background.
    static const QRegularExpression gradient(
        QStringLiteral(R"re((?:repeating-)?(?:linear|radial|conic)-gradient\()re"));
    for (auto m = gradient.match(css); m.hasMatch(); m = gradient.match(css, m.capturedStart() + 1)) {
        qsizetype end = 0;
        QString colour = QStringLiteral("transparent");
        for (const QString& stop : callArguments(css, m.capturedEnd() - 1, &end)) {
            const QString c = colourOf(stop);
            if (!c.isEmpty()) {
                colour = c;
                break;
            }
        }
        css.replace(m.capturedStart(), end - m.capturedStart(), colour);
    }
    static const QRegularExpression customProperty(QStringLiteral(R"re(--[\w-]+\s*:[^;}]*;?)re"));
    css.remove(customProperty);
    // A background on a sectioning element is not drawn: the text colour meant to stand on it
    // (white on a coloured band) goes too, so the text stays readable.
    static const QRegularExpression rule(QStringLiteral(R"re(([^{}]+)\{([^{}]*)\})re"));
    static const QRegularExpression subject(QStringLiteral(R"re(([\w-]*)[^\s>+~]*\s*$)re"));
    static const QRegularExpression colours(
        QStringLiteral(R"re((?:^|;)\s*(?:color|background(?:-color|-image)?)\s*:[^;]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = rule.globalMatch(css); it.hasNext();) {
        const auto m = it.next();
        bool sectioning = true;
        for (const QString& selector : m.captured(1).split(u','))
            sectioning =
                sectioning && SectioningElements.contains(subject.match(selector).captured(1).toLower());
        if (!sectioning) continue;
        out += QStringView(css).mid(from, m.capturedStart(2) - from);
        out += QString(m.captured(2)).remove(colours);
        from = m.capturedEnd(2);
    }
    out += QStringView(css).mid(from);
    return out;
}

// The page with its style blocks brought down (downlevelCss), and style sheets linked
// without a type (which the engine skips) read through readSheet and put in place.
QString downlevelHtml(const QString& html, const std::function<QString(const QString& href)>& readSheet)
{
    static const QRegularExpression block(
        QStringLiteral(R"re((<style\b[^>]*>)(.*?)(</style\s*>)|<link\b[^>]*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression rel(QStringLiteral(R"re(\brel\s*=\s*["']?[^"'>]*stylesheet)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(
        QStringLiteral(R"re(\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = block.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString replacement;
        if (m.capturedLength(1) > 0) {
            replacement = m.captured(1) + downlevelCss(m.captured(2)) + m.captured(3);
        } else {
            const QString tag = m.captured();
            const auto h = href.match(tag);
            if (!rel.match(tag).hasMatch() || !h.hasMatch()) continue;
            replacement = QStringLiteral("<style>") +
                          downlevelCss(readSheet(h.captured(1) + h.captured(2) + h.captured(3))) +
                          QStringLiteral("</style>");
        }
        out += QStringView(html).mid(from, m.capturedStart() - from);
        out += replacement;
        from = m.capturedEnd();
    }
    out += QStringView(html).mid(from);
    return out;
}

// A browser that shows each page brought down to what the rich-text engine reads.
class PageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        QVariant data = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || data.userType() != QMetaType::QByteArray) return data;
        const QByteArray bytes = data.toByteArray();
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
        return downlevelHtml(decoder(bytes), [&](const QString& href) {
            const QVariant sheet =
                QTextBrowser::loadResource(QTextDocument::StyleSheetResource, name.resolved(QUrl(href)));
            return sheet.userType() == QMetaType::QByteArray ? QString::fromUtf8(sheet.toByteArray())
                                                             : sheet.toString();
        });
    }
};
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
    enableDragging(this, {strip_, caption_});

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(8);
    browser_ = new PageBrowser(this);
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
    grip_ = new QSizeGrip(this);
    grip_->setFixedSize(grip_->sizeHint());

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
    const QRect area = availableArea(parentWidget());
    // Large enough to read comfortably, never larger than the screen (800x600 included).
    resize(std::min(900, area.width() - 40), std::min(680, area.height() - 40));
    setMinimumSize(360, 240);
    centreOnScreen(this);
}

void PageViewer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    grip_->move(width() - Border - grip_->width(), height() - Border - grip_->height());
    grip_->raise();
}

bool showPage(const QString& path)
{
    PageViewer viewer(QApplication::activeWindow());
    if (!viewer.openPage(path)) return false;
    execModal(viewer);
    return true;
}

} // namespace desktop
