/*
 * Runs the key-point catalog dialog, which switches between two modes in one window. In catalog
 * mode a QTableWidget lists the rows of tab_fgmc with their figures, and LawIds keeps each row's
 * id at the same index. Opening a key-point row loads its articles into DM1->m_queryDetail and
 * puts a TfrmLawDetail panel in the grid's place. In detail mode the key button toggles the
 * article filter between all articles and those with at least KeyThreshold questions; the practice
 * button runs a modal practice for the selected article and rereads its row; back frees the panel
 * and reloads the grid. ArrangeControls places everything by ScreenMode and by whether the panel
 * exists.
 */
#include "ulaws.h"

#include "platform/db/sqltext.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "practice/urulelxxt.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/windowkit.h"
#include "udetails.h"
#include "ui_udetails.h"
#include "ui_ulaws.h"

#include <QHeaderView>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <limits>

// Global handle; the destructor clears it when it points to the dialog being destroyed.
TfrmLawsFaGui* frmLawsFaGui = nullptr;

namespace {

// Column 0 holds the name and column 1 the question count, which OpenKeyPoint reads back.
constexpr int NameColumn = 0;
constexpr int CountColumn = 1;

struct Metrics {
    int width, height, header, margin, gridWidth, figureColumn, rowHeight, buttonHeight, buttonGap;
};
constexpr Metrics Large{1000, 700, 56, 20, 760, 86, 26, 38, 8};
constexpr Metrics Compact{788, 570, 44, 12, 590, 70, 22, 32, 6};

bool compactScreen()
{
    return ScreenMode == QLatin1String("800");
}

const QString CatalogTitle = QStringLiteral("考 点 目 录");

} // namespace

TfrmLawsFaGui::TfrmLawsFaGui(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLawsFaGui>()), ADOQuery1(DM1->ADOCn1)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    EnableDragging(this);
    ui->m_btnBack->hide();
    ui->m_Ltiltle->setText(CatalogTitle); // as after 返回
    ui->m_grid->verticalHeader()->hide();
    ui->m_grid->horizontalHeader()->setHighlightSections(false);
    ui->m_grid->setMouseTracking(true);

    connect(ui->m_btnFind, &QPushButton::clicked, this, Guarded([this] { FindLawRow(); }));
    connect(ui->m_editFind, &QLineEdit::returnPressed, this, Guarded([this] { FindLawRow(); }));
    connect(ui->m_btnSelect, &QPushButton::clicked, this, Guarded([this] { OpenKeyPoint(); }));
    connect(ui->m_grid, &QTableWidget::cellDoubleClicked, this, Guarded([this] { OpenKeyPoint(); }));
    connect(ui->m_grid, &QTableWidget::currentCellChanged, this,
            Guarded([this](int row, int, int, int) { showHint(row); }));
    connect(ui->m_btnMost, &QPushButton::clicked, this, Guarded([this] { m_btnMostClick(); }));
    connect(ui->m_btnQuestion, &QPushButton::clicked, this, Guarded([this] { m_btnQuestionClick(); }));
    connect(ui->m_btnBack, &QPushButton::clicked, this, Guarded([this] { m_btnBackClick(); }));
    // Exit empties LawIds before closing, so OpenKeyPoint finds no row to open until LoadLawGrid
    // runs again.
    connect(ui->m_btnExit, &QPushButton::clicked, this, [this] {
        LawIds.clear();
        close();
    });

    // SetupGrid sets the five columns before LoadLawGrid fills them; the first row is then
    // selected so that showHint and OpenKeyPoint have a row at once.
    SetupGrid();
    ArrangeControls();
    LoadLawGrid();
    if (ui->m_grid->rowCount() > 0) ui->m_grid->setCurrentCell(0, NameColumn);
    desktop::centreOnScreen(this);
}

TfrmLawsFaGui::~TfrmLawsFaGui()
{
    // The detail text is detached from its data source before the panel goes with this window.
    if (Detail) Detail->ui->Re->setDataSource(nullptr, {});
    if (frmLawsFaGui == this) frmLawsFaGui = nullptr;
}

void TfrmLawsFaGui::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only showings caused by the program itself are kept on screen, not those from the window
    // system.
    if (!e->spontaneous()) desktop::keepOnScreen(this);
}

int TfrmLawsFaGui::KeyThresholdOf(qint64 questions, qint64 articles)
{
    // Examples: 30 questions over 4 articles give 7; 3 over 4 give 0, raised to 1; no articles
    // give 1; a quotient beyond int range stops at its maximum.
    if (articles <= 0) return 1;
    const qint64 t = questions / articles;
    return t <= 0 ? 1 : int(std::min<qint64>(t, std::numeric_limits<int>::max()));
}

QString TfrmLawsFaGui::FigureText(const QString& value)
{
    // Pads to nine characters on the left, so "42" gets seven blanks; longer text is kept whole.
    return value.rightJustified(9, u' ');
}

void TfrmLawsFaGui::SetupGrid()
{
    QTableWidget* g = ui->m_grid;
    g->setColumnCount(5);
    // The leading blanks, 19 compact and 29 large, move the left-aligned name heading inward.
    g->setHorizontalHeaderLabels({QString(compactScreen() ? 19 : 29, u' ') + QStringLiteral("考 点 名 称"),
                                  QStringLiteral("  题  数"), QStringLiteral(" 已做题数"),
                                  QStringLiteral(" 已做道次"), QStringLiteral(" 做错道次")});
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TfrmLawsFaGui::LoadLawGrid()
{
    db::Recordset& q = DM1->m_query;
    q.open(QStringLiteral("select * from tab_fgmc order by bh"));
    // An empty result returns before the clear, so the grid and LawIds keep their earlier content.
    if (q.isEmpty()) return;
    QTableWidget* g = ui->m_grid;
    // Signals are blocked, so filling the table fires no currentCellChanged per item.
    const QSignalBlocker quiet(g);
    g->setRowCount(0);
    LawIds.clear();
    // The rows are sized once from recordCount; grid row and LawIds index stay equal, which
    // OpenKeyPoint relies on.
    g->setRowCount(q.recordCount());
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        auto* name = new QTableWidgetItem(q.text(QStringLiteral("n")));
        name->setToolTip(name->text());
        // A heading (a law) stands out from its key points.
        if (q.text(QStringLiteral("id")).trimmed().length() <= 2) {
            QFont bold = g->font();
            bold.setBold(true);
            name->setFont(bold);
            name->setForeground(QColor(0x0f, 0x5e, 0x6e));
        }
        g->setItem(row, NameColumn, name);
        // Columns 1 to 4 take q, q1, q2 and q4 in that order.
        const char* figures[] = {"q", "q1", "q2", "q4"};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(FigureText(q.text(QLatin1String(figures[c]))));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(row, c + 1, item);
        }
        LawIds << q.text(QStringLiteral("id"));
    }
}

void TfrmLawsFaGui::showHint(int row)
{
    // A name too long for its column can be read in full.
    const QTableWidgetItem* name = row >= 0 ? ui->m_grid->item(row, NameColumn) : nullptr;
    ui->m_grid->setToolTip(name ? name->text() : QString());
}

void TfrmLawsFaGui::FindLawRow()
{
    const QString text = ui->m_editFind->text().trimmed();
    // An empty search does nothing.
    if (text.isEmpty()) return;
    QTableWidget* g = ui->m_grid;
    for (int row = 0; row < g->rowCount(); ++row) {
        const QTableWidgetItem* name = g->item(row, NameColumn);
        // A case-sensitive substring match from the top row down; the first hit wins, whatever row
        // is current.
        if (name && name->text().contains(text)) {
            g->setCurrentCell(row, NameColumn);
            g->scrollToItem(g->item(row, NameColumn));
            return;
        }
    }
    // The selection stays; the learner still learns that nothing was found.
    ShowPassingSign(this, QStringLiteral("没有找到含“") + text + QStringLiteral("”的考点"));
}

void TfrmLawsFaGui::OpenKeyPoint()
{
    QTableWidget* g = ui->m_grid;
    const int row = g->currentRow();
    // An empty catalog has no row to open.
    if (row < 0 || row >= LawIds.size()) return;
    const QString id = LawIds[row];
    const int idLength = int(id.trimmed().length());
    // Ids of one or two characters are law headings; only their key points open.
    if (idLength == 1 || idLength == 2) {
        ShowDlg(QStringLiteral("提示"), QStringLiteral("请选择具体章节!"), 3, 1, QString());
        return;
    }
    // The key-article limit; any failure leaves it at 1.
    KeyThreshold = 1;
    try {
        bool ok = false;
        // The count is parsed from the grid's padded text; if it does not parse, the threshold
        // stays 1 even though the count query still runs.
        const qint64 questions = g->item(row, CountColumn)->text().trimmed().toLongLong(&ok);
        ADOQuery1.open(QStringLiteral("select count(*) as icou1 from tab_rule where (id = ") +
                       db::quoted(id) + u')');
        // Example: 30 questions over 4 articles set KeyThreshold to 7.
        if (ok) KeyThreshold = KeyThresholdOf(questions, ADOQuery1.integer(QStringLiteral("icou1")));
    } catch (const std::exception&) {
        KeyThreshold = 1;
    }
    // Kept for the later title lookup in m_btnQuestionClick.
    keyPointId_ = id;
    // The panel is built, if needed, before the article query is opened.
    SetDetailMode(true);
    // This replaces the untrimmed title that SetDetailMode set.
    ui->m_Ltiltle->setText(g->item(row, NameColumn)->text().trimmed());

    db::Recordset& articles = DM1->m_queryDetail;
    // Any key filter left from an earlier key point is dropped before the query reopens.
    articles.setFiltered(false);
    articles.setFilter(QString());
    articles.open(QStringLiteral("select * from tab_rule where id=") + db::quoted(id) +
                  QStringLiteral(" order by ftid"));
    articles.first();
    // The key button starts in its key-filter state for each opened key point.
    setKeyTag(0);
    // With no articles the window stays in detail mode, with the panel empty.
    if (articles.isEmpty()) {
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("请联系书店，购买Veldmark《Orvanta》一书!"));
        return;
    }
    fillArticles();
    // Re is attached after the list is filled and the query is back on its first record.
    Detail->ui->Re->setDataSource(&DM1->m_query_DS, QStringLiteral("n"));
    Detail->ShowArticleStats();
}

// The article list from the (filtered) article query, the first line selected.
void TfrmLawsFaGui::fillArticles()
{
    db::Recordset& articles = DM1->m_queryDetail;
    QListWidget* list = Detail->ui->m_LBmenu;
    const QSignalBlocker quiet(list);
    list->clear();
    // Line n of the list is record n + 1, the order that TfrmLawDetail::m_LBmenuClick relies on.
    for (articles.first(); !articles.eof(); articles.next())
        list->addItem(TfrmLawDetail::ArticleLine(articles.text(QStringLiteral("sn")),
                                                 articles.integer(QStringLiteral("q"))));
    // The query returns to its first record to match the selected first line; the blocker keeps
    // this from firing currentRowChanged.
    articles.first();
    if (list->count() > 0) list->setCurrentRow(0);
}

void TfrmLawsFaGui::SetDetailMode(bool detail)
{
    ui->m_editFind->setVisible(!detail);
    ui->m_btnFind->setVisible(!detail);
    ui->m_btnSelect->setVisible(!detail);
    ui->m_grid->setVisible(!detail);
    ui->m_btnMost->setEnabled(detail);
    ui->m_btnQuestion->setEnabled(detail);
    ui->m_btnBack->setVisible(detail);
    if (detail) {
        // The panel is made once per detail session and kept until m_btnBackClick frees it.
        if (!Detail) {
            Detail = std::make_unique<TfrmLawDetail>();
            frmLawDetail = Detail.get();
            Detail->PracticeButton = ui->m_btnQuestion;
            // The panel takes the grid's place in this window.
            Detail->ui->m_Pdetail->setParent(this);
        }
        // ArrangeControls runs after Detail exists, so it places the panel and moves the article
        // buttons to the top.
        ArrangeControls();
        Detail->ui->m_Pdetail->show();
        const int row = ui->m_grid->currentRow();
        const QTableWidgetItem* name = row >= 0 ? ui->m_grid->item(row, NameColumn) : nullptr;
        // The title comes from the grid's current row; OpenKeyPoint then replaces it with the
        // trimmed name.
        ui->m_Ltiltle->setText(name ? name->text() : QString());
    } else {
        ui->m_Ltiltle->setText(CatalogTitle);
    }
}

bool TfrmLawsFaGui::FillArticleList(bool showAll)
{
    db::Recordset& articles = DM1->m_queryDetail;
    // Without an open query or a panel nothing changes, and the caller gets false.
    if (!articles.isOpen() || !Detail) return false;
    // Re is detached while the filter and cursor move, and attached again after the refill.
    Detail->ui->Re->setDataSource(nullptr, {});
    articles.setFiltered(false);
    // Example: KeyThreshold 7 gives the filter "q >=7"; showAll clears it.
    articles.setFilter(showAll ? QString() : QStringLiteral("q >=") + QString::number(KeyThreshold));
    articles.setFiltered(true);
    const bool any = !articles.isEmpty();
    // An empty show-all result returns false at once; an empty key filter is undone so that the
    // list shows all articles, and false is still returned.
    if (!any) {
        if (showAll) return false;
        articles.setFiltered(false);
        articles.setFilter(QString());
    }
    fillArticles();
    Detail->ui->Re->setDataSource(&DM1->m_query_DS, QStringLiteral("n"));
    Detail->ShowArticleStats();
    return any;
}

void TfrmLawsFaGui::setKeyTag(int tag)
{
    keyTag_ = tag;
    // Tag 0 labels the button for the key filter, tag 1 for showing all.
    ui->m_btnMost->setText(tag == 0 ? QStringLiteral("重点(&M)") : QStringLiteral("全部(&A)"));
}

void TfrmLawsFaGui::m_btnMostClick()
{
    // Tag 0 applies the key filter and tag 1 shows all; the tag flips only when the list was
    // filled.
    if (!FillArticleList(keyTag_ == 1)) {
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("此考点暂无重点内容！"));
        return;
    }
    setKeyTag(keyTag_ == 0 ? 1 : 0);
}

void TfrmLawsFaGui::m_btnQuestionClick()
{
    if (!Detail) return;
    QListWidget* list = Detail->ui->m_LBmenu;
    if (!list->currentItem()) return;
    // The bracketed count is stripped to get the stored title back.
    const QString title = TfrmLawDetail::ArticleTitle(list->currentItem()->text());
    db::Recordset& lookUp = DM1->m_query;
    // Matched on Rtrim(sn) because ArticleLine chopped trailing blanks from sn.
    lookUp.open(QStringLiteral("select * from tab_rule where Rtrim(sn)=") + db::quoted(title) +
                QStringLiteral(" and id=") + db::quoted(keyPointId_.trimmed()));
    // No match leaves ftid empty, and QuestionsOfArticle receives it as it is.
    const QString ftid = lookUp.isEmpty() ? QString() : lookUp.text(QStringLiteral("ftid"));
    QuestionSql = TFrmRuleLxxt::QuestionsOfArticle(ftid);

    {
        // Whatever happens below, the practice window is freed and the catalog comes back
        // with the article's note and the practice button set again.
        std::unique_ptr<TFrmRuleLxxt> w;
        // Declared after w, so FrmRuleLxxt is cleared before the window is freed, on every way out
        // of the block.
        struct Forget {
            ~Forget() { FrmRuleLxxt = nullptr; }
        } forget;
        BusyCursor wait;
        w = std::make_unique<TFrmRuleLxxt>();
        FrmRuleLxxt = w.get();
        w->setWindowTitle(QString());
        if (ProgramEnding()) return; // a picture is missing: the program ends
        const bool any = w->OpenPractice();
        if (ProgramEnding()) return;
        wait.release();
        if (any) {
            // The board shows the article title without its count.
            w->SetBoardTitle(title);
            ExecFrom(this, *w);
        } else {
            ShowDlg(QStringLiteral("提示"), QStringLiteral("恭喜你，习题已做完！"), 1, 0,
                    QStringLiteral("NO"));
        }
    }
    // The practice counted into the article's figures: its row is read again for the note.
    db::Recordset& articles = DM1->m_queryDetail;
    // The current line maps to record row + 1; the bound check keeps setRecNo within recordCount.
    if (articles.isOpen() && list->currentRow() >= 0 && list->currentRow() < articles.recordCount()) {
        articles.setRecNo(list->currentRow() + 1);
        articles.refreshRow();
    }
    // Shows the reread figures and sets the practice button again.
    Detail->m_LBmenuClick();
}

void TfrmLawsFaGui::m_btnBackClick()
{
    // The row is taken before the grid is rebuilt, so the selection can be restored.
    const int row = ui->m_grid->currentRow();
    SetDetailMode(false);
    SetupGrid();
    // The grid is read again from the database, so figures changed by practice show.
    LoadLawGrid();
    ArrangeControls();
    if (row >= 0 && row < ui->m_grid->rowCount()) ui->m_grid->setCurrentCell(row, NameColumn);
    if (Detail) {
        Detail->ui->Re->setDataSource(nullptr, {});
        // The panel widget was reparented to this window, so it is deleted here explicitly before
        // the detail object is reset.
        delete Detail->ui->m_Pdetail;
        Detail.reset();
    }
    ArrangeControls();
    setKeyTag(0);
    keyPointId_.clear();
}

void TfrmLawsFaGui::ArrangeControls()
{
    const bool compact = compactScreen();
    const Metrics& m = compact ? Compact : Large;
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    // Never larger than the room on the screen: a lower window gives its height up from the
    // grid and the gap above "退出", a narrower one its width from the grid.
    const QSize size = desktop::fittedSize(QSize(m.width, m.height), this);
    setFixedSize(size);
    // Width lost to fitting comes out of the grid: 40 less width takes the large 760 to 720.
    const int gridWidth = m.gridWidth - (m.width - size.width());
    headerHeight_ = m.header;
    // The title is inset by half the header height on each side.
    ui->m_Ltiltle->setGeometry(m.header / 2, 0, size.width() - m.header, m.header);

    const int top = m.header + m.margin * 3 / 4;
    const QRect area(m.margin, top, gridWidth, size.height() - top - m.margin);
    ui->m_grid->setGeometry(area);
    ui->m_grid->verticalHeader()->setDefaultSectionSize(m.rowHeight);
    for (int c = 1; c < 5; ++c)
        ui->m_grid->setColumnWidth(c, m.figureColumn);
    // The panel, when present, covers exactly the grid's area.
    if (Detail) Detail->ui->m_Pdetail->setGeometry(area);

    const int x = m.margin * 2 + gridWidth;
    const int w = size.width() - x - m.margin;
    // The search and "选定" in catalog mode; the article buttons take the top in detail mode.
    const bool detail = Detail != nullptr;
    int y = top;
    // Large layout: the find button sits 46 below the edit, and the select button 62 further down.
    ui->m_editFind->setGeometry(x, y, w, m.buttonHeight - 4);
    y += m.buttonHeight + m.buttonGap;
    ui->m_btnFind->setGeometry(x, y, w, m.buttonHeight);
    y += m.buttonHeight + m.buttonGap * 3;
    ui->m_btnSelect->setGeometry(x, y, w, m.buttonHeight);
    // In detail mode the article buttons start at the top, where the hidden search controls were;
    // in catalog mode they start below the select button.
    y = detail ? top : y + m.buttonHeight + m.buttonGap;
    for (QPushButton* b : {ui->m_btnMost, ui->m_btnQuestion, ui->m_btnBack}) {
        b->setGeometry(x, y, w, m.buttonHeight);
        y += m.buttonHeight + m.buttonGap;
    }
    // Exit sits at the bottom in both modes.
    ui->m_btnExit->setGeometry(x, size.height() - m.margin - m.buttonHeight, w, m.buttonHeight);

    // The style sheet picks fonts by the screen property.
    RestyleWindow(this);
}

void TfrmLawsFaGui::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    // No caption is painted; the header text comes from the m_Ltiltle label.
    PaintBandedWindow(this, headerHeight_, QString());
}
