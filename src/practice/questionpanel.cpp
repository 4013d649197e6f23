/*
 * Hosts one question. ShowQuestion picks the answer page from the row's type code, loads the
 * answer given so far into that page's controls and opens the question text. ShowQuestionText then
 * shows that text alone or under a shared stem. The four button groups give their option buttons
 * ids equal to the option index, so the load, read, key and reveal code all address options as
 * 0..5 (A..F). The sources and buttons handed in by the setters are stored pointers that may stay
 * null, and each use checks them first. RevealAnswer compares the given and correct answers and
 * slides Panel2 over the text area, and resizeEvent keeps Panel2 full width while it is open.
 */
#include "questionpanel.h"

#include "answer.h"
#include "platform/db/recordset.h"
#include "platform/db/table.h"
#include "platform/widgets/dbrichview.h"
#include "shell/common.h"
#include "ui_questionpanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

namespace {

// Tool-tip texts indexed by answer page number, 0..5 in AnswerPage order.
const char* const PageHints[] = {
    "选择一个选项作为正确答案",     "选择两个或者多个选项作为正确答案",   "填写正确答案，答案间用“,”隔开",
    "根据判断选择“正确”或者“错误”", "根据自己实际情况选择“会”或者“不会”", "选择若干个选项作为正确答案",
};

// Height given to the lower view when it reappears. The handle width is shown only while both
// views are visible.
constexpr int StemViewHeight = 150;
constexpr int SplitterHandle = 6;

// Ids run from 0 in list order, so button(i) is the i-th option. The group is a Qt child of owner.
QButtonGroup* makeGroup(QObject* owner, std::initializer_list<QAbstractButton*> buttons, bool exclusive)
{
    auto* g = new QButtonGroup(owner);
    g->setExclusive(exclusive);
    int id = 0;
    for (QAbstractButton* b : buttons)
        g->addButton(b, id++);
    return g;
}

} // namespace

QuestionPanel::QuestionPanel(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::QuestionPanel>())
{
    ui->setupUi(this);
    one_ =
        makeGroup(this, {ui->OneBtn1, ui->OneBtn2, ui->OneBtn3, ui->OneBtn4, ui->OneBtn5, ui->OneBtn6}, true);
    many_ = makeGroup(
        this, {ui->ManyBtn1, ui->ManyBtn2, ui->ManyBtn3, ui->ManyBtn4, ui->ManyBtn5, ui->ManyBtn6}, false);
    pw_ = makeGroup(this, {ui->PwBtn1, ui->PwBtn2, ui->PwBtn3, ui->PwBtn4, ui->PwBtn5, ui->PwBtn6}, false);
    yn_ = makeGroup(this, {ui->YnBtn1, ui->YnBtn2}, true);
    // Index -1 leaves the subjective choice empty, so ReadAnswerControls returns an empty string
    // until an entry is picked.
    ui->FlatComboBox1->setCurrentIndex(-1);
    ui->FlatComboBox1->setPlaceholderText(QStringLiteral("请选择"));
    ui->Re1->setReadOnly(true);
    ui->Re2->setReadOnly(true);
    // The panel starts with a single text view, and the splitter handle appears only with a shared
    // stem.
    ui->FlatSplitter1->setHandleWidth(0);
    ui->Re2->hide();
    ui->Panel2->setAutoFillBackground(true);
    ui->Panel2->raise();
    // The reveal panel starts zero wide and hidden, raised above the text area it will slide over,
    // so answerPanelOpen reads it as shut.
    ui->Panel2->setGeometry(0, 0, 0, ui->TextArea->height());
    ui->Panel2->hide();
    ui->Notebook1->setCurrentIndex(PageSubjective);
    // Mouse tracking gives the notebook move events without a pressed button, and eventFilter uses
    // them to refresh the page tool-tip.
    ui->Notebook1->setMouseTracking(true);
    ui->Notebook1->installEventFilter(this);
    for (QWidget* w : ui->Notebook1->findChildren<QWidget*>())
        w->setMouseTracking(true);
}

QuestionPanel::~QuestionPanel() = default;

void QuestionPanel::setTextSources(db::DataSource* textRow, db::Recordset* stemQuery, db::DataSource* stemRow)
{
    textRow_ = textRow;
    stemQuery_ = stemQuery;
    stemRow_ = stemRow;
}

void QuestionPanel::setButtons(QAbstractButton* explanation, QAbstractButton* lawPoints,
                               QAbstractButton* reveal, QAbstractButton* notes)
{
    jx_ = explanation;
    kd_ = lawPoints;
    reveal_ = reveal;
    notes_ = notes;
}

void QuestionPanel::setNavigationButtons(QAbstractButton* previous, QAbstractButton* next)
{
    prev_ = previous;
    next_ = next;
}

bool QuestionPanel::ShowQuestionText(const QString& key)
{
    try {
        // A key with a hyphen belongs to a question under a shared stem, and the stem's own key is
        // the key's first 16 characters.
        if (key.contains(u'-')) {
            if (!lowerShown_) {
                // The first shared-stem question after a stand-alone one: the lower view comes
                // back at its standard height; later ones keep what the learner dragged.
                ui->Re2->show();
                ui->FlatSplitter1->setHandleWidth(SplitterHandle);
                // The total never drops below 210 (150 + 60), so the upper view keeps at least 54
                // pixels. For a splitter 400 high the sizes are 244 and 150.
                const int total = std::max(ui->FlatSplitter1->height(), StemViewHeight + 60);
                ui->FlatSplitter1->setSizes({total - StemViewHeight - SplitterHandle, StemViewHeight});
                lowerShown_ = true;
            }
            if (stemQuery_)
                stemQuery_->open(QStringLiteral("select * from tab_title where A1=:A1"),
                                 {{QStringLiteral("A1"), key.left(16)}});
            // The stem goes in the upper view and the question's own text in the lower one.
            ui->Re1->setDataSource(stemRow_, QStringLiteral("A15"));
            ui->Re2->setDataSource(textRow_, QStringLiteral("A15"));
        } else {
            // A stand-alone question uses only the upper view. Clearing lowerShown_ makes the next
            // shared-stem question restore the standard split.
            ui->Re2->setDataSource(nullptr, QString());
            ui->Re2->hide();
            ui->FlatSplitter1->setHandleWidth(0);
            lowerShown_ = false;
            ui->Re1->setDataSource(textRow_, QStringLiteral("A15"));
        }
        return true;
    } catch (const std::exception&) {
        // Opening the stem query or binding a view can throw. The learner then sees a dialog and
        // the caller gets false.
        ShowDlg(QStringLiteral("错误"), QStringLiteral("无法打开试题！"), 1, 2, QStringLiteral("NO"));
        return false;
    }
}

int QuestionPanel::page() const
{
    return ui->Notebook1->currentIndex();
}

void QuestionPanel::setPage(int page)
{
    // Out-of-range pages, NoPage among them, leave the current page.
    if (page >= 0 && page < ui->Notebook1->count()) ui->Notebook1->setCurrentIndex(page);
}

void QuestionPanel::setSubjectiveLabel(const QString& label)
{
    QStringList chars;
    for (QChar c : label)
        chars << QString(c);
    // Each character becomes its own line, so a two-character label shows as two lines.
    ui->SubjPageSide->setText(chars.join(u'\n'));
}

QString QuestionPanel::subjectiveLabel() const
{
    return ui->SubjPageSide->text();
}

QWidget* QuestionPanel::textArea() const
{
    return ui->TextArea;
}

QWidget* QuestionPanel::answerArea() const
{
    return ui->Notebook1;
}

bool QuestionPanel::ShowQuestion(const db::Recordset& row, bool textRequired)
{
    const QString key = row.text(QStringLiteral("A1"));
    // Type code A13 decides the page. For an unknown type the earlier page stays, and the answer
    // is loaded into whatever page is current.
    const int page = AnswerPageOf(int(row.integer(QStringLiteral("A13"))));
    if (page != NoPage) setPage(page);
    // E2_1 holds the answer given in this visit, and an empty one clears the controls.
    LoadAnswerControls(this->page(), row);
    // Without a text row no query is opened, and only the views are rebound.
    db::Recordset* text = textRow_ ? textRow_->dataSet() : nullptr;
    if (text) {
        try {
            text->open(QStringLiteral("select * from tab_exer where A1=:A1"), {{QStringLiteral("A1"), key}});
        } catch (const std::exception&) {
            ShowDlg(QStringLiteral("错误"), QStringLiteral("无法打开试题！"), 1, 2, QStringLiteral("NO"));
            return false;
        }
        // An empty result fails only when the caller requires the text; otherwise the views show
        // an empty row.
        if (textRequired && text->isEmpty()) {
            ShowDlg(QStringLiteral("错误"), QStringLiteral("找不到该试题！"), 1, 2, QStringLiteral("NO"));
            return false;
        }
    }
    return ShowQuestionText(key);
}

bool QuestionPanel::hasExplanation() const
{
    const db::Recordset* text = textRow_ ? textRow_->dataSet() : nullptr;
    // False before any text query is open, or when that query found no row.
    return text && text->isOpen() && !text->isEmpty() && !text->isNull(QStringLiteral("jx"));
}

QButtonGroup* QuestionPanel::groupOf(int page) const
{
    switch (page) {
    case PageSingle:
        return one_;
    case PageMultiple:
        return many_;
    case PageIndefinite:
        return pw_;
    case PageJudge:
        return yn_;
    default:
        return nullptr;
    }
}

QAbstractButton* QuestionPanel::optionButton(int page, int index) const
{
    QButtonGroup* g = groupOf(page);
    return g ? g->button(index) : nullptr;
}

void QuestionPanel::setChecked(QAbstractButton* b, bool on)
{
    // An exclusive group cannot release its last button by itself.
    QButtonGroup* g = b->group();
    const bool exclusive = g && g->exclusive();
    // Exclusivity is lifted only around the uncheck and restored right after, so the group still
    // allows just one choice.
    if (exclusive && !on) g->setExclusive(false);
    b->setChecked(on);
    if (exclusive && !on) g->setExclusive(true);
}

void QuestionPanel::LoadAnswerControls(int page, const QString& s, int n)
{
    switch (page) {
    case PageSingle:
    case PageMultiple:
    case PageIndefinite:
        // All six buttons are visited, and those at index n or beyond are hidden and unchecked.
        // The single page checks the button whose letter equals s. The other pages check each
        // letter s contains, so "ACD" checks A, C and D.
        for (int i = 0; i < 6; ++i) {
            QAbstractButton* b = groupOf(page)->button(i);
            const bool shown = i < n;
            b->setVisible(shown);
            if (!shown)
                setChecked(b, false);
            else if (page == PageSingle)
                setChecked(b, b->text() == s);
            else
                setChecked(b, s.contains(b->text()));
        }
        break;
    case PageFill:
        ui->FlatEdit1->setText(s);
        break;
    case PageJudge:
        // Any string other than "A" or "B" leaves both judgement buttons unchecked.
        setChecked(ui->YnBtn1, s == u"A");
        setChecked(ui->YnBtn2, s == u"B");
        break;
    case PageSubjective: {
        // The index is reset first, so an answer matching no entry (an empty one included) leaves
        // nothing chosen. "1" selects entry 1.
        ui->FlatComboBox1->setCurrentIndex(-1);
        for (int i = 0; i < ui->FlatComboBox1->count(); ++i)
            if (QString::number(i) == s) ui->FlatComboBox1->setCurrentIndex(i);
        break;
    }
    default:
        break;
    }
}

QString QuestionPanel::ReadAnswerControls(int page, int n) const
{
    QString out;
    switch (page) {
    case PageSingle:
        // Hidden buttons are skipped and n is capped at six, so a check left on a hidden option is
        // never read back.
        for (int i = 0; i < std::min(n, 6); ++i) {
            QAbstractButton* b = one_->button(i);
            if (!b->isHidden() && b->isChecked()) return b->text();
        }
        return {};
    case PageMultiple:
    case PageIndefinite:
        // Letters join in button order, so checking D and then B reads back as "BD".
        for (int i = 0; i < std::min(n, 6); ++i) {
            QAbstractButton* b = groupOf(page)->button(i);
            if (!b->isHidden() && b->isChecked()) out += b->text();
        }
        return out;
    case PageFill:
        // Only the ends are trimmed here; the rest of the folding happens in IsRightAnswer.
        return ui->FlatEdit1->text().trimmed();
    case PageJudge:
        return ui->YnBtn1->isChecked()   ? QStringLiteral("A")
               : ui->YnBtn2->isChecked() ? QStringLiteral("B")
                                         : QString();
    case PageSubjective:
        // The combo index itself is the answer: entry 0 gives "0" and entry 1 gives "1".
        return ui->FlatComboBox1->currentIndex() < 0 ? QString()
                                                     : QString::number(ui->FlatComboBox1->currentIndex());
    default:
        return {};
    }
}

void QuestionPanel::LoadAnswerControls(int page, const db::Recordset& r)
{
    // A2_1 supplies the option count and E2_1 the answer string.
    LoadAnswerControls(page, r.text(QStringLiteral("E2_1")), int(r.integer(QStringLiteral("A2_1"))));
}

QString QuestionPanel::ReadAnswerControls(int page, const db::Recordset& r) const
{
    return ReadAnswerControls(page, int(r.integer(QStringLiteral("A2_1"))));
}

void QuestionPanel::UpdateQuestionButtons(const db::Recordset& r, bool hasExplanation)
{
    // The notes caption tells whether A14 holds any non-blank text.
    if (notes_)
        notes_->setText(r.text(QStringLiteral("A14")).trimmed().isEmpty() ? QStringLiteral("笔记")
                                                                          : QStringLiteral("有内容"));
    // A question counts as answered in this visit when E2_1 is non-empty. Explanation, law points
    // and reveal stay disabled until then.
    const bool answered = !r.text(QStringLiteral("E2_1")).isEmpty();
    if (jx_) jx_->setEnabled(answered && hasExplanation);
    if (kd_) kd_->setEnabled(answered && !r.text(QStringLiteral("k3")).trimmed().isEmpty());
    // Types that IsNoRevealType marks keep the reveal button disabled even after an answer.
    if (reveal_) reveal_->setEnabled(answered && !IsNoRevealType(int(r.integer(QStringLiteral("A13")))));
}

void QuestionPanel::RevealAnswer(const QString& correct)
{
    // The texts are filled only when opening. Pressing again while the panel is open just slides
    // it shut.
    if (!answerPanelOpen()) {
        QString mine;
        QString right = correct;
        bool same;
        const int p = page();
        switch (p) {
        case PageSingle:
        case PageMultiple:
        case PageIndefinite:
            // The single page stops at its first checked visible button, while the other pages
            // concatenate letters. The letter comparison is exact, with no folding.
            for (int i = 0; i < 6; ++i) {
                QAbstractButton* b = groupOf(p)->button(i);
                if (!b->isHidden() && b->isChecked()) {
                    mine += b->text();
                    if (p == PageSingle) break;
                }
            }
            same = mine == right;
            break;
        case PageJudge:
            mine = ui->YnBtn1->isChecked()   ? QStringLiteral("对")
                   : ui->YnBtn2->isChecked() ? QStringLiteral("错")
                                             : QString();
            // Correct values "A" and "B" become 对 and 错 so both memos show words. Any other stored
            // value is shown as it is.
            right = correct == u"A" ? QStringLiteral("对") : correct == u"B" ? QStringLiteral("错") : correct;
            same = mine == right;
            break;
        case PageSubjective: {
            // Self-assessment: "会" is the answer "1"; the verdict is the recorded one.
            const QString raw = ReadAnswerControls(p, 1);
            auto word = [](const QString& v) {
                return v == u"1" ? QStringLiteral("会") : v == u"0" ? QStringLiteral("不会") : v;
            };
            mine = word(raw);
            right = word(correct);
            same = IsRightAnswer(raw, correct);
            break;
        }
        default: { // the fill-in page, and any page without letters
            // The fill page ignores the count and returns the trimmed text.
            mine = ReadAnswerControls(p, 6);
            same = IsRightAnswer(mine, correct);
            break;
        }
        }
        ui->Lb_answtip->setText(same ? QStringLiteral("恭喜你，做对了！")
                                     : QStringLiteral("很遗憾，做错了，请继续努力！"));
        // The verdict property lets a style sheet colour the tip. Unpolish and polish make the
        // style read the changed property again.
        ui->Lb_answtip->setProperty("verdict", same ? QStringLiteral("right") : QStringLiteral("wrong"));
        ui->Lb_answtip->style()->unpolish(ui->Lb_answtip);
        ui->Lb_answtip->style()->polish(ui->Lb_answtip);
        ui->Memo1->clear();
        ui->Memo2->clear();
        ui->Memo1->setText(mine);
        ui->Memo2->setText(right);
    }
    ToggleAnswerPanel();
}

bool QuestionPanel::answerPanelOpen() const
{
    // A zero-wide or hidden panel counts as shut.
    return ui->Panel2->width() > 0 && ui->Panel2->isVisible();
}

void QuestionPanel::placeRevealPanel(int width)
{
    // The height is read from the text area each time, so a resize between steps is picked up.
    // Zero width hides the panel.
    ui->Panel2->setGeometry(0, 0, width, ui->TextArea->height());
    ui->Panel2->setVisible(width > 0);
    ui->Panel2->raise();
}

void QuestionPanel::ToggleAnswerPanel()
{
    const int full = ui->TextArea->width();
    // Each step is 20 pixels longer than the last, so the panel speeds up. Opening over 300 pixels
    // passes widths 20, 60, 120, 200 and 300.
    int step = 20;
    if (!answerPanelOpen()) {
        if (reveal_) reveal_->setText(QStringLiteral("返回"));
        int w = 0;
        while (w < full) {
            w = std::min(w + step, full);
            step += 20;
            placeRevealPanel(w);
            // Repaints between steps while leaving user input unprocessed until the slide ends.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } else {
        if (reveal_) reveal_->setText(QStringLiteral("答案"));
        // Shutting starts from the panel's current width, which a resize may have changed.
        int w = ui->Panel2->width();
        while (w > 0) {
            w = std::max(w - step, 0);
            step += 20;
            placeRevealPanel(w);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
}

void QuestionPanel::ShutAnswerPanel()
{
    // There is no animation here: the panel drops to zero width and hides at once.
    placeRevealPanel(0);
    if (reveal_) reveal_->setText(QStringLiteral("答案"));
}

bool QuestionPanel::HandleKey(int key)
{
    const int p = page();
    // Only the single and multiple choice pages react. Every other page, the indefinite one
    // included, returns false so the key is handled elsewhere.
    if (p != PageSingle && p != PageMultiple) return false;
    if (key == Qt::Key_Backspace) {
        // Backspace and Enter are consumed even when the navigation button is missing or disabled.
        if (prev_ && prev_->isEnabled()) prev_->click();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (next_ && next_->isEnabled()) next_->click();
        return true;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_F) {
        // Any of the six, also one that is hidden on this question.
        QAbstractButton* b = groupOf(p)->button(key - Qt::Key_A);
        // Single choice checks the letter, and the exclusive group drops the old choice. Multiple
        // choice flips the letter.
        if (p == PageSingle)
            setChecked(b, true);
        else
            b->toggle();
        return true;
    }
    return false;
}

bool QuestionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Notebook1 && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        const int p = page();
        // The bound keeps the index inside the six hints.
        if (p >= 0 && p < 6) ui->Notebook1->setToolTip(QString::fromUtf8(PageHints[p]));
    }
    return QWidget::eventFilter(watched, event);
}

void QuestionPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // An open panel follows the text area's new width, and a shut one stays shut.
    if (answerPanelOpen()) placeRevealPanel(ui->TextArea->width());
}
