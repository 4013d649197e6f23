/*
 * Builds the article detail panel and keeps its notice line in step with the data module's article
 * query DM1->m_queryDetail. A click or a keyboard move in the article list places the query on the
 * matching record. It then shows either that record's question figures or the no-questions notice,
 * and enables or disables the practice button to match. ArticleLine and ArticleTitle undo each
 * other: the first appends a bracketed count to a title, the second strips it, so a title can be
 * looked up again from its list line. The destructor clears the global frmLawDetail when it points
 * to this panel.
 */
#include "udetails.h"

#include "platform/db/recordset.h"
#include "shell/dm.h"
#include "shell/windowkit.h"
#include "ui_udetails.h"

#include <QAbstractButton>
#include <QRegularExpression>

// Set by the owner of the panel; the destructor clears it when it points to the panel being
// destroyed.
TfrmLawDetail* frmLawDetail = nullptr;

TfrmLawDetail::TfrmLawDetail(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmLawDetail>())
{
    ui->setupUi(this);
    ui->Re->document()->setDocumentMargin(10);
    // The first pane keeps its size and the second takes all extra room when the splitter grows.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->m_pNote->setWordWrap(true);
    connect(ui->m_LBmenu, &QListWidget::itemClicked, this, Guarded([this] { m_LBmenuClick(); }));
    // The arrow keys move through the articles as clicks do.
    connect(ui->m_LBmenu, &QListWidget::currentRowChanged, this, Guarded([this](int row) {
                // Row changes made while the list lacks focus, such as those set from code, show
                // nothing.
                if (row >= 0 && ui->m_LBmenu->hasFocus()) m_LBmenuClick();
            }));
}

TfrmLawDetail::~TfrmLawDetail()
{
    if (frmLawDetail == this) frmLawDetail = nullptr;
}

QString TfrmLawDetail::ArticleLine(const QString& title, qint64 questions)
{
    QString line = title;
    // Example: "Art 5  " with 3 questions becomes "Art 5(3)"; with 0 questions it stays "Art 5".
    while (!line.isEmpty() && line.back() == u' ')
        line.chop(1);
    if (questions > 0) line += u'(' + QString::number(questions) + u')';
    return line;
}

QString TfrmLawDetail::ArticleTitle(const QString& line)
{
    // Only a bracketed run of digits at the very end is removed, so "Art (2) x(3)" gives "Art (2)
    // x"; blanks chopped by ArticleLine are not restored.
    static const QRegularExpression count(QStringLiteral("\\(\\d+\\)$"));
    QString title = line;
    title.remove(count);
    return title;
}

void TfrmLawDetail::noQuestions()
{
    ui->m_pNote->setText(QStringLiteral("虽然针对该内容的习题没有，您仍要仔细阅读！"));
    if (PracticeButton) PracticeButton->setEnabled(false);
}

void TfrmLawDetail::ShowArticleStats()
{
    const db::Recordset& q = DM1->m_queryDetail;
    // A closed or empty query, or a count q of zero or less, falls back to the notice.
    if (!q.isOpen() || q.isEmpty() || q.integer(QStringLiteral("q")) <= 0) {
        noQuestions();
        return;
    }
    ui->m_pNote->setText(
        QStringLiteral("相关题数：") + q.text(QStringLiteral("q")) + QStringLiteral("题") +
        QStringLiteral("  已做题数：") + q.text(QStringLiteral("q1")) + QStringLiteral("题") +
        QStringLiteral("  已做道次：") + q.text(QStringLiteral("q2")) + QStringLiteral("次") +
        QStringLiteral("  做错道次：") + q.text(QStringLiteral("q4")) + QStringLiteral("次"));
    if (PracticeButton) PracticeButton->setEnabled(true);
}

void TfrmLawDetail::m_LBmenuClick()
{
    QListWidget* list = ui->m_LBmenu;
    // With no selection the first line is taken; an empty list does nothing.
    if (list->currentRow() < 0) {
        if (list->count() == 0) return;
        list->setCurrentRow(0);
    }
    const QString line = list->currentItem()->text();
    db::Recordset& q = DM1->m_queryDetail;
    if (!q.isOpen()) return;
    // The list holds the (filtered) rows in order: line n is record n + 1.
    q.setRecNo(list->currentRow() + 1);
    // A line without a bracket came from a zero count in ArticleLine, so the record's figures are
    // not read.
    if (!line.contains(u'('))
        noQuestions();
    else
        ShowArticleStats();
}
