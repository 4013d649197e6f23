/*
 * Runs a practice dialog over the data module's shared question recordset. OpenPractice loads that
 * recordset from QuestionSql, blanks the stored answers and builds an "任意" tab plus one tab per
 * row of the type table. Showing the window then selects the first tab. A tab filters the list on
 * A13, and FillQuestionGrid cuts the filtered rows into groups of 20 shown as a 4-row grid of
 * picture cells whose pictures follow each row's answer state. Every move by cell, question or
 * group passes through LeaveQuestion, which records the answer on screen before GoToQuestion
 * positions the list, shows the question and restarts the per-question gauge timer. A clock counts
 * the visit's time without minimised spells, and closing stores the last answer and that time in
 * one transaction before closing the datasets. OpenPractice is meant to run before the first show,
 * since FormShow relies on the first question id and the tabs it sets.
 */
#include "ulxxt.h"

#include "answer.h"
#include "authoring/utedit.h"
#include "catalog/uanswfagui.h"
#include "picturebutton.h"
#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/system/clock.h"
#include "questionpanel.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/uconfig.h"
#include "ubj.h"
#include "ui_ulxxt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

// Global handle; the destructor clears it only while it still points at the window being
// destroyed.
TFrmLxxt* FrmLxxt = nullptr;

namespace {

// The header sizes the cell arrays with a literal 20, so this must not grow beyond them; every
// group's first record is a multiple of it plus one.
constexpr int GroupSize = 20;
// The gauge runs from 0 to 100 and the message comes on the tick after 100, so the default gives
// about 101 × 600 ms ≈ 60.6 s per question.
constexpr int DefaultInterval = 600; // ms per gauge step for a type missing from the type table

// Indexed by a CellState value, like released_ and pressed_, so its order follows that enum.
const char* const StateNames[] = {"unanswered", "right", "wrong"};

// The designed sizes of a question cell and of a type tab in each arrangement.
QSize CellSize(bool compact)
{
    return compact ? QSize(38, 26) : QSize(44, 32);
}
QSize TabSize(bool compact)
{
    return compact ? QSize(96, 22) : QSize(116, 26);
}
constexpr int LowestRow = 18; // what a cell or tab keeps when the window is lower than designed

// Loads a picture of the pic folder; on failure reports it and ends the program.
bool loadPicture(const QString& name, QPixmap& into)
{
    if (desktop::loadPicture(into, AppPath + QStringLiteral("pic/") + name)) return true;
    ShowDlg(QStringLiteral("错误"), QStringLiteral("无法提取资源文件！"), 1, 2, QStringLiteral("NO"));
    EndProgram(1);
    return false;
}

// Every method reads and moves this one recordset, so its filter and current row are state shared
// by all of them; reads therefore follow a setRecNo, or a GoToQuestion that positioned the row.
db::Recordset& list()
{
    return DM1->Cn1Query_tm;
}

} // namespace

// Builds the 20 question cells and connects every slot before any data exists; the cells stay
// disabled until FillCells fills them after OpenPractice and the first show.
TFrmLxxt::TFrmLxxt(QWidget* parent, PracticeVariant variant)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmLxxt>()), cellGroup_(new QButtonGroup(this)),
      tabGroup_(new QButtonGroup(this)), questionTimer_(new QTimer(this)), clockTimer_(new QTimer(this)),
      variant_(std::move(variant))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    EnableDragging(this);
    ui->LbClockCaption->setText(variant_.clockCaption);
    ui->BtnDiscard->setText(variant_.discardCaption);
    ui->BtnEdit->setVisible(variant_.canEditQuestion);

    QuestionPanel* panel = ui->Panel;
    panel->setButtons(nullptr, ui->BtnLaw, ui->BtnReveal, ui->BtnNotes);
    panel->setNavigationButtons(ui->BtnPrev, ui->BtnNext);
    panel->setRevealFullHeight(true);
    if (DM1) panel->setTextSources(&DM1->Cn1DS_nr, &DM1->Cn1Query2, &DM1->Cn1DS2);

    cellGroup_->setExclusive(true);
    tabGroup_->setExclusive(true);
    // Ids run from 1 to 20, and cell i sits at row i / 5, column i % 5: the seventh cell (i = 6)
    // lands at row 1, column 1.
    for (int i = 0; i < GroupSize; ++i) {
        auto* c = new PictureButton(QString::number(i + 1), ui->QuestionBoard);
        c->setObjectName(QStringLiteral("Cell%1").arg(i + 1));
        c->setEnabled(false);
        cells_[i] = c;
        cellGroup_->addButton(c, i + 1);
        ui->cellGrid->addWidget(c, i / 5, i % 5);
        // The exclusive group has already checked the clicked cell when this runs; LeaveQuestion
        // saves the shown answer first, and when that fails it checks the old cell again and lets
        // the guard report.
        connect(c, &QAbstractButton::clicked, this,
                Guarded([this, i] { LeaveQuestion([this, i] { SelectCell(i + 1); }); }));
    }

    // A failed load reports and ends the program inside loadPicture; picturesOk_ also keeps
    // OpenPractice from running on a partial set.
    picturesOk_ = LoadGridPictures();
    for (int i = 1; i <= GroupSize; ++i) {
        SetCellPicture(i, false, CellUnanswered);
        SetCellPicture(i, true, CellUnanswered);
    }
    ArrangeForScreen();

    connect(ui->BtnPrev, &QPushButton::clicked, this,
            Guarded([this] { LeaveQuestion([this] { PrevQuestion(); }); }));
    connect(ui->BtnNext, &QPushButton::clicked, this,
            Guarded([this] { LeaveQuestion([this] { NextQuestion(); }); }));
    connect(ui->BtnPrevGroup, &QPushButton::clicked, this,
            Guarded([this] { LeaveQuestion([this] { PrevGroup(); }); }));
    connect(ui->BtnNextGroup, &QPushButton::clicked, this,
            Guarded([this] { LeaveQuestion([this] { NextGroup(); }); }));
    // "完成" judges the answer with RecordCheck feedback; it does nothing without an open list and a
    // shown question.
    connect(ui->BtnDone, &QPushButton::clicked, this, Guarded([this] {
                if (list().isOpen() && current_ > 0)
                    RecordAnswer(list(), *ui->Panel, current_, ui->Panel->page(), RecordCheck, groupFirst_,
                                 GroupLast(), Feedback());
            }));
    connect(ui->BtnNotes, &QPushButton::clicked, this, Guarded([this] { NotesClick(); }));
    connect(ui->BtnReveal, &QPushButton::clicked, this, Guarded([this] {
                // Puts the list on the shown question so that A2 is that question's answer.
                if (current_ > 0) list().setRecNo(current_);
                ui->Panel->RevealAnswer(list().text(QStringLiteral("A2")));
            }));
    connect(ui->BtnLaw, &QPushButton::clicked, this, Guarded([this] {
                if (current_ <= 0) return;
                list().setRecNo(current_);
                ShowQuestionLaws(this, list().text(QStringLiteral("a1")));
            }));
    connect(ui->BtnSettings, &QPushButton::clicked, this, Guarded([this] { SettingsClick(); }));
    // Closing goes through accept and so through done, where the last answer and the study time
    // are stored.
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnDesktop, &QPushButton::clicked, this, [] { desktop::minimiseAll(); });
    connect(ui->BtnDiscard, &QPushButton::clicked, this, Guarded([this] { DiscardClick(); }));
    connect(ui->BtnEdit, &QPushButton::clicked, this, Guarded([this] { EditClick(); }));
    connect(questionTimer_, &QTimer::timeout, this, Guarded([this] { QuestionTimerTick(); }));
    // The label refreshes once a second, but the time it shows comes from the steady clock, not
    // from counting ticks.
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &TFrmLxxt::UpdateClock);
}

TFrmLxxt::~TFrmLxxt()
{
    if (FrmLxxt == this) FrmLxxt = nullptr;
}

// The chain stops at the first picture that fails; pressed_[CellUnanswered] holds the plain
// pressed picture.
bool TFrmLxxt::LoadGridPictures()
{
    return loadPicture(QStringLiteral("qorvup.bmp"), released_[CellUnanswered]) &&
           loadPicture(QStringLiteral("qorvdw.bmp"), pressed_[CellUnanswered]) &&
           loadPicture(QStringLiteral("qorvyes.bmp"), released_[CellRight]) &&
           loadPicture(QStringLiteral("qorvno.bmp"), released_[CellWrong]) &&
           loadPicture(QStringLiteral("qorvdw_r.bmp"), pressed_[CellRight]) &&
           loadPicture(QStringLiteral("qorvdw_w.bmp"), pressed_[CellWrong]);
}

// Two arrangements of the same controls: 800 x 600 (compact) and 1024 x 768.
void TFrmLxxt::ArrangeForScreen()
{
    // ScreenMode "800" selects the compact arrangement; any other value gets the 1024 × 768 one.
    const bool compact = ScreenMode == QLatin1String("800");
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    setFixedSize(desktop::fittedSize(compact ? QSize(800, 600) : QSize(1024, 768), this));
    for (PictureButton* c : cells_)
        c->setPreferredSize(CellSize(compact));
    ui->SideColumn->setFixedWidth(compact ? 224 : 262);
    ui->Gauge->setFixedWidth(compact ? 14 : 18);
    ui->outer->setContentsMargins(compact ? QMargins(6, 6, 6, 6) : QMargins(10, 10, 10, 10));
    ui->navRow->setSpacing(compact ? 4 : 8);
}

// A window lower than designed (a screen with little room) takes the missing height from the
// rows of type tabs and question cells, a pixel a row at a time, so that nothing else is squeezed.
void TFrmLxxt::FitRowsToHeight()
{
    const bool compact = ScreenMode == QLatin1String("800");
    QSize cell = CellSize(compact);
    QSize tab = TabSize(compact);
    auto apply = [&] {
        for (PictureButton* c : cells_)
            c->setPreferredSize(cell);
        for (PictureButton* t : tabs_)
            t->setPreferredSize(tab);
        // The boards and the column holding them learn their new needs now, not when the
        // layout requests posted for them come round.
        for (QWidget* w :
             {static_cast<QWidget*>(ui->TypeBoard), static_cast<QWidget*>(ui->QuestionBoard), ui->SideColumn})
            w->updateGeometry();
        // Without activating here, totalMinimumSize below would still report the sizes of the
        // previous pass.
        layout()->activate();
    };
    apply();
    // Worked example for 1024 × 768: cells start 32 high and tabs 26, and each pass takes a pixel
    // from both, so tabs reach 18 after 8 passes and cells after 14. The loop stops once the
    // layout's minimum fits, or when both are at 18 even if it still does not, so it cannot run
    // forever.
    while (layout()->totalMinimumSize().height() > height() &&
           (cell.height() > LowestRow || tab.height() > LowestRow)) {
        cell.setHeight(std::max(LowestRow, cell.height() - 1));
        tab.setHeight(std::max(LowestRow, tab.height() - 1));
        apply();
    }
}

// Returns false before building any tab when the pictures failed or QuestionSql finds nothing; a
// later call deletes the old tabs and builds them again.
bool TFrmLxxt::OpenPractice()
{
    if (!picturesOk_) return false;
    db::Recordset& q = list();
    // The filter is cleared first so that the emptiness test and FirstQuestionId see the whole
    // set, not a type left filtered by an earlier run.
    q.setFiltered(false);
    q.setFilter(QString());
    // Stored answers in E2_1 are blanked for every row of tab_answ, so every cell starts
    // unanswered.
    q.execSql(QStringLiteral("Update tab_answ set E2_1= ''"));
    q.open(QuestionSql);
    if (q.isEmpty()) return false;
    // FormShow opens the content query on this first row's id.
    FirstQuestionId = q.text(QStringLiteral("a1"));

    QPixmap tabUp, tabDown;
    if (!loadPicture(QStringLiteral("qorvtxup.bmp"), tabUp) ||
        !loadPicture(QStringLiteral("qorvtxdw.bmp"), tabDown)) {
        picturesOk_ = false;
        return false;
    }
    db::Table& tx = DM1->Cn1Table_tx;
    tx.openIfClosed();
    // Tabs follow the type codes in ascending order.
    tx.setSort(QStringLiteral("A1 ASC"));

    // Deleting a button takes it out of tabGroup_, and selectedTab_, being a QPointer, turns null
    // if it pointed to one of them.
    qDeleteAll(tabs_);
    tabs_.clear();
    const bool compact = ScreenMode == QLatin1String("800");
    auto addTab = [&](const QString& caption, int code) {
        auto* t = new PictureButton(caption, ui->TypeBoard);
        t->setObjectName(QStringLiteral("Tab%1").arg(code));
        t->setProperty("code", code);
        t->setPictures(tabUp, tabDown);
        t->setPressedTextColor(Qt::white);
        t->setPreferredSize(TabSize(compact));
        const int i = int(tabs_.size());
        // Two tabs to a row: "任意" (index 0) is at row 0, column 0, and the fourth tab (index 3) at
        // row 1, column 1.
        ui->typeGrid->addWidget(t, i / 2, i % 2);
        tabGroup_->addButton(t);
        tabs_ << t;
        // The exclusive group has already checked the clicked tab by the time SelectTab runs.
        connect(t, &QAbstractButton::clicked, this, Guarded([this, t] {
                    try {
                        SelectTab(t);
                    } catch (...) {
                        // The answer on screen could not be saved: its list stays, and so does its tab.
                        if (selectedTab_) selectedTab_->setChecked(true);
                        throw;
                    }
                }));
        return t;
    };
    // Code 0 stands for no type filter.
    addTab(QStringLiteral("任意"), 0);
    // The loop leaves the list filtered on the last type; selecting "任意" in FormShow clears that,
    // because ApplyTypeFilter sees a text different from the active one.
    for (int i = 1; i <= tx.recordCount(); ++i) {
        tx.setRecNo(i);
        // A type's code in A1 of the type table is matched against A13 of the question list, and a
        // type with no question gets a disabled tab.
        const int code = int(tx.integer(QStringLiteral("A1")));
        PictureButton* t = addTab(tx.text(QStringLiteral("B1")), code);
        q.setFiltered(false);
        q.setFilter(QStringLiteral("A13=") + QString::number(code));
        q.setFiltered(true);
        if (q.isEmpty()) t->setEnabled(false);
    }
    return true;
}

void TFrmLxxt::SetBoardTitle(const QString& text)
{
    ui->LbTitle->setText(text);
}

void TFrmLxxt::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // modal_ is marked on every show, and QuestionTimerTick asks it whether something covers this
    // window.
    modal_.mark();
    // Fitting, centring and selecting the first tab run on the first show only, so later shows
    // keep the question and the clock where they were.
    if (!shown_) {
        shown_ = true;
        FitRowsToHeight();
        desktop::centreOnScreen(this);
        FormShow();
    }
}

void TFrmLxxt::FormShow()
{
    {
        BusyCursor wait;
        ui->Gauge->setValue(0);
        DM1->cn1query_nr.open(QStringLiteral("select * from tab_exer where A1=") +
                              db::quoted(FirstQuestionId));
        ui->Panel->ShutAnswerPanel();
        if (variant_.chapterTitle) ui->LbTitle->setText(CurrentChapterTitle);
        // Zeroed before a tab is selected, so SelectTab has no answer to record.
        current_ = 0;
        if (!tabs_.isEmpty()) {
            // Checked by hand because setChecked emits no clicked, and SelectTab is called
            // directly instead.
            tabs_.first()->setChecked(true);
            SelectTab(tabs_.first());
        }
        // The clock starts after the first question is up, so building the grid does not count as
        // study time.
        clockStart_ = platform::steadyMs();
        UpdateClock();
        clockTimer_->start();
    }
    ui->BtnLaw->setEnabled(false);
}

void TFrmLxxt::ApplyTypeFilter(const QString& filterText)
{
    db::Recordset& q = list();
    // An unfiltered list counts as the empty text, whatever filter string it still keeps.
    const QString now = q.filtered() ? q.filter() : QString();
    if (filterText == now) return;
    q.setFiltered(false);
    q.setFilter(filterText);
    // Filtering is switched off and then on so the new text takes effect; an empty text leaves the
    // list unfiltered.
    q.setFiltered(!filterText.isEmpty());
}

void TFrmLxxt::SelectTab(PictureButton* tab)
{
    // The answer on screen is saved silently before the filter changes the row numbers; current_
    // then goes to 0 so nothing is recorded twice.
    if (current_ > 0) {
        RecordAnswer(list(), *ui->Panel, current_, ui->Panel->page(), RecordSilent, groupFirst_, GroupLast(),
                     Feedback());
        current_ = 0;
    }
    const int code = tab->property("code").toInt();
    if (variant_.relabelSubjective)
        ui->Panel->setSubjectiveLabel(code == 0 ? QStringLiteral("主观") : tab->text().left(2));
    ApplyTypeFilter(code == 0 ? QString() : QStringLiteral("A13=") + QString::number(code));
    // A tab whose type has no question left is disabled and the previous tab is selected again.
    // With no previous tab, or when this tab was it, the tab is unchecked, which an exclusive
    // group only allows while exclusivity is off.
    if (list().isEmpty()) {
        tab->setEnabled(false);
        if (selectedTab_ && selectedTab_ != tab) {
            selectedTab_->setChecked(true);
            // The recursive call runs with current_ at 0; if that tab is empty too it takes the
            // else branch, so the recursion stops there.
            SelectTab(selectedTab_);
        } else {
            tabGroup_->setExclusive(false);
            tab->setChecked(false);
            tabGroup_->setExclusive(true);
        }
        return;
    }
    selectedTab_ = tab;
    // A newly selected tab always starts at group 1.
    FillQuestionGrid(GridFirst, list().recordCount());
}

void TFrmLxxt::ShowGroupLabels()
{
    ui->LbGroups->setText(QStringLiteral("共") + QString::number(groupCount_) + QStringLiteral("组") +
                          QString::number(questionCount_) + QStringLiteral("道题"));
    ui->LbGroup->setText(QStringLiteral("第") + QString::number(groupNo_) + QStringLiteral("组"));
}

void TFrmLxxt::FillQuestionGrid(GridMode mode, int count)
{
    // Worked example for 45 questions: GridFirst gives 3 groups, first 1, size 20. GridNext from
    // group 1 gives first 21, size 20, and from group 2 gives first 41 and, since 45 < 60, size 5.
    // GridPrevious from group 3 gives first 21 and a full group, because every group before the
    // last is full. Only GridFirst sets the group buttons; callers of the other modes set them.
    switch (mode) {
    case GridFirst:
        questionCount_ = count;
        groupCount_ = (count + GroupSize - 1) / GroupSize;
        groupNo_ = 1;
        ui->BtnPrevGroup->setEnabled(false);
        ui->BtnNextGroup->setEnabled(groupCount_ > 1);
        groupFirst_ = 1;
        groupSize_ = std::min(count, GroupSize);
        break;
    case GridPrevious:
        groupFirst_ = (groupNo_ - 2) * GroupSize + 1;
        groupNo_ -= 1;
        groupSize_ = GroupSize;
        break;
    case GridNext:
        groupFirst_ = groupNo_ * GroupSize + 1;
        groupSize_ = count < groupNo_ * GroupSize + GroupSize ? count - groupNo_ * GroupSize : GroupSize;
        groupNo_ += 1;
        break;
    }
    FillCells(1);
}

void TFrmLxxt::ShowGroupOf(int record)
{
    // E.g. record 43 of 45 gives group 3, first 41 and size min(20, 5) = 5, and cell 3 is pressed.
    groupNo_ = (record - 1) / GroupSize + 1;
    groupFirst_ = (groupNo_ - 1) * GroupSize + 1;
    groupSize_ = std::min(GroupSize, questionCount_ - groupFirst_ + 1);
    ui->BtnPrevGroup->setEnabled(groupNo_ > 1);
    ui->BtnNextGroup->setEnabled(groupNo_ < groupCount_);
    FillCells(record - groupFirst_ + 1);
}

void TFrmLxxt::FillCells(int press)
{
    ShowGroupLabels();

    db::Recordset& q = list();
    for (int n = 1; n <= GroupSize; ++n) {
        PictureButton* c = cells_[n - 1];
        if (n <= groupSize_) {
            // cellRecord_ maps a cell to its list record; 0 marks an unused cell, which SelectCell
            // ignores.
            cellRecord_[n - 1] = groupFirst_ + n - 1;
            c->setEnabled(true);
            // The list row moves through the whole group to read each state; pressing a cell below
            // puts it back on the chosen question.
            q.setRecNo(cellRecord_[n - 1]);
            const CellState s = StateOfCurrentRow();
            SetCellPicture(n, false, s);
            SetCellPicture(n, true, s);
        } else {
            cellRecord_[n - 1] = 0;
            c->setEnabled(false);
            SetCellPicture(n, false, CellUnanswered);
            SetCellPicture(n, true, CellUnanswered);
        }
    }
    // The guard keeps std::clamp's bounds valid; a press beyond the group falls on its last filled
    // cell.
    if (groupSize_ > 0) PressCell(std::clamp(press, 1, groupSize_));
}

CellState TFrmLxxt::StateOfCurrentRow() const
{
    // Reads whatever row the list is on, so callers position it first; an empty E2_1 means
    // unanswered, and anything else is judged against A2 by IsRightAnswer.
    const QString answer = list().text(QStringLiteral("E2_1"));
    if (answer.isEmpty()) return CellUnanswered;
    return IsRightAnswer(answer, list().text(QStringLiteral("A2"))) ? CellRight : CellWrong;
}

void TFrmLxxt::SetCellPicture(int n, bool pressed, CellState state)
{
    // Numbers outside 1..20 are ignored.
    if (n < 1 || n > GroupSize) return;
    PictureButton* c = cells_[n - 1];
    if (pressed) {
        c->setPressedPicture(pressed_[state]);
        // The state's name is also set as a dynamic property of the cell.
        c->setProperty("pressedState", QString::fromLatin1(StateNames[state]));
    } else {
        c->setReleasedPicture(released_[state]);
        c->setProperty("cellState", QString::fromLatin1(StateNames[state]));
    }
}

AnswerFeedback TFrmLxxt::Feedback()
{
    // Built afresh for each RecordAnswer call, it hands over the cell repainting, the law and
    // reveal buttons and the variant's empty-answer message.
    AnswerFeedback fb;
    fb.setCellPicture = [this](int n, bool pressed, CellState s) { SetCellPicture(n, pressed, s); };
    fb.lawPoints = ui->BtnLaw;
    fb.reveal = ui->BtnReveal;
    fb.emptyMessage = variant_.emptyAnswerMessage;
    return fb;
}

void TFrmLxxt::PressCell(int n)
{
    // setChecked emits no clicked, so the cell is selected directly, and LeaveQuestion does not
    // run a second time.
    cells_[n - 1]->setChecked(true);
    SelectCell(n);
}

void TFrmLxxt::SelectCell(int n)
{
    const int r = cellRecord_[n - 1];
    if (r <= 0) return;
    ui->LbEdited->clear();
    if (ui->Panel->answerPanelOpen()) ui->Panel->ShutAnswerPanel();
    // Prev and next follow the whole filtered list, not the group: record 20 keeps next enabled
    // when a group 2 follows.
    ui->BtnPrev->setEnabled(r > 1);
    ui->BtnNext->setEnabled(r < list().recordCount());
    GoToQuestion(current_, r);

    ui->LbNotice->clear();
    ui->BtnDiscard->setText(variant_.discardCaption);
    // By the notices, f1 1 marks a question this learner discarded and f1 2 one they added; the
    // discard caption is reset above so it always matches f1.
    const int f1 = int(list().integer(QStringLiteral("f1")));
    if (f1 == 1) {
        ui->LbNotice->setText(QStringLiteral("本题已被您作废！"));
        ui->BtnDiscard->setText(QStringLiteral("取消作废"));
    } else if (f1 == 2) {
        ui->LbNotice->setText(QStringLiteral("本题是您加入的题目！"));
    }
    if (variant_.editedNotice && list().integer(QStringLiteral("ecount")) != 0)
        ui->LbEdited->setText(QStringLiteral("本题被您修改过"));
}

void TFrmLxxt::LeaveQuestion(const std::function<void()>& move)
{
    if (current_ > 0) {
        try {
            RecordAnswer(list(), *ui->Panel, current_, ui->Panel->page(), RecordNavigate, groupFirst_,
                         GroupLast(), Feedback());
        } catch (...) {
            // A clicked cell is already pressed: the question still on screen gets its cell back.
            if (current_ >= groupFirst_ && current_ <= GroupLast())
                cells_[current_ - groupFirst_]->setChecked(true);
            throw;
        }
    }
    // Tells GoToQuestion, which move reaches, that the old record was just saved; Reset's
    // destructor clears the flag even when move throws.
    answerSaved_ = true;
    struct Reset {
        bool& saved;
        ~Reset() { saved = false; }
    } reset{answerSaved_};
    move();
}

void TFrmLxxt::GoToQuestion(int oldRecord, int newRecord)
{
    db::Recordset& q = list();
    // When the answer was already saved, 0 is passed in place of the old record.
    RecordAnswer(q, *ui->Panel, answerSaved_ ? 0 : oldRecord, ui->Panel->page(), RecordNavigate, groupFirst_,
                 GroupLast(), Feedback());
    current_ = newRecord;
    q.setRecNo(newRecord);

    // E.g. E3 = 2 at the third record of a group shows "第3题（第3次出现）"; an E3 below 1 counts as the
    // first appearance.
    const int e3 = int(q.integer(QStringLiteral("E3")));
    ui->LbQuestion->setText(QStringLiteral("第") + QString::number(newRecord - groupFirst_ + 1) +
                            QStringLiteral("题") + QStringLiteral("（第") +
                            QString::number(e3 >= 1 ? e3 + 1 : 1) + QStringLiteral("次出现）"));

    const int typeCode = int(q.integer(QStringLiteral("A13")));
    ui->Panel->ShowQuestion(q);
    ui->Panel->UpdateQuestionButtons(q, ui->Panel->hasExplanation());

    // Gives the record's cell within its group: record 40 leaves 0 and so means cell 20, and
    // record 43 means cell 3. This relies on groups starting at 1, 21, 41 and so on.
    const int cell = q.recNo() % GroupSize == 0 ? GroupSize : q.recNo() % GroupSize;
    SetCellPicture(cell, true, StateOfCurrentRow());

    ui->Gauge->setValue(0);
    timeUp_ = false;
    int interval = DefaultInterval;
    // TypeIds and TypeIntervals are parallel lists; an unknown type, or one without an interval,
    // gets DefaultInterval.
    const qsizetype i = TypeIds.indexOf(typeCode);
    if (i >= 0 && i < TypeIntervals.size()) interval = TypeIntervals[i];
    questionTimer_->setInterval(interval);
    questionTimer_->start();
}

void TFrmLxxt::PrevQuestion()
{
    const int p = current_ - 1;
    // Inside the group the previous cell is pressed. From the group's first question the previous
    // group is shown with its first cell pressed, so from record 21 the grid goes to record 1.
    if (p >= groupFirst_) {
        PressCell(p - (groupNo_ - 1) * GroupSize);
    } else if (groupNo_ > 1) {
        ui->BtnNextGroup->setEnabled(true);
        if (groupNo_ <= 2) ui->BtnPrevGroup->setEnabled(false);
        FillQuestionGrid(GridPrevious, questionCount_);
    }
}

void TFrmLxxt::NextQuestion()
{
    const int p = current_ + 1;
    // Past the group's last question the next group is shown from its first cell; on the last
    // question of the last group nothing happens.
    if (p > GroupLast()) {
        if (groupNo_ < groupCount_) {
            ui->BtnPrevGroup->setEnabled(true);
            // True when the group being entered is the last one.
            if (groupCount_ - groupNo_ - 1 <= 0) ui->BtnNextGroup->setEnabled(false);
            FillQuestionGrid(GridNext, questionCount_);
        }
    } else {
        PressCell(p - (groupNo_ - 1) * GroupSize);
    }
}

void TFrmLxxt::PrevGroup()
{
    ui->BtnNextGroup->setEnabled(true);
    // The group being entered is the first when groupNo_ is 2 or less.
    if (groupNo_ <= 2) ui->BtnPrevGroup->setEnabled(false);
    FillQuestionGrid(GridPrevious, questionCount_);
}

void TFrmLxxt::NextGroup()
{
    ui->BtnPrevGroup->setEnabled(true);
    // The group being entered is the last when at most one group follows the current one.
    if (groupCount_ - groupNo_ <= 1) ui->BtnNextGroup->setEnabled(false);
    FillQuestionGrid(GridNext, questionCount_);
}

void TFrmLxxt::QuestionTimerTick()
{
    if (isMinimized()) return; // nobody is answering
    // Each tick adds one step, and the time-up message comes on the tick after the gauge reaches
    // 100.
    if (ui->Gauge->value() < 100) {
        ui->Gauge->setValue(ui->Gauge->value() + 1);
        return;
    }
    // Time is up: said once, and only while this window holds the input; under a message or a
    // child window the timer ticks on and says it when that has closed.
    if (modal_.covered(this)) return;
    // Stopping the timer makes the message come once per question; csbs "Y" is stored on the
    // question's row after the message closes.
    questionTimer_->stop();
    timeUp_ = true;
    ShowDlg(QStringLiteral("提示"), QStringLiteral("到时间了"), 1, 1, QStringLiteral("NO"));
    if (current_ > 0 && list().isOpen()) {
        list().setRecNo(current_);
        list().setValue(QStringLiteral("csbs"), QStringLiteral("Y"));
        list().post();
    }
}

void TFrmLxxt::UpdateClock()
{
    // While the window is minimised, the label stays at the moment of minimising.
    const qint64 now = minimisedAt_ ? minimisedAt_ : platform::steadyMs();
    ui->LbClock->setText(ClockText((now - clockStart_) / 1000));
}

void TFrmLxxt::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // The study time counts only while the window is on screen.
    if (isMinimized()) {
        if (!minimisedAt_) minimisedAt_ = platform::steadyMs();
    } else if (minimisedAt_) {
        // E.g. minimised at 100 s and restored at 160 s moves clockStart_ 60 s later, so the shown
        // time goes on from where it stopped.
        clockStart_ += platform::steadyMs() - minimisedAt_;
        minimisedAt_ = 0;
    }
}

void TFrmLxxt::NotesClick()
{
    if (current_ <= 0) return;
    // The notes window edits A14 of the row the data source is on, so the list is put on the shown
    // question first; TFrmBj sets NoteHasText when it closes, and that names the button.
    list().setRecNo(current_);
    TFrmBj bj(this);
    FrmBj = &bj;
    bj.bind(&DM1->Cn1DS_tm, QStringLiteral("A14"));
    ExecFrom(nullptr, bj);
    ui->BtnNotes->setText(NoteHasText ? QStringLiteral("有内容") : QStringLiteral("笔记"));
}

void TFrmLxxt::SettingsClick()
{
    // ConfigMode 0 is set before the dialog is built.
    ConfigMode = 0;
    TFrmConfig cfg(this);
    FrmConfig = &cfg;
    ExecFrom(nullptr, cfg);
}

void TFrmLxxt::EditClick()
{
    // Stopped so the timer cannot fire while the edit window is open.
    questionTimer_->stop();
    // Saved or cancelled, the question's time goes on where it was: the question shown afterwards
    // is the same one, not a new one, and a time that is up stays so until another is shown.
    struct KeepTime {
        TFrmLxxt* w;
        int gauge;
        bool up;
        ~KeepTime()
        {
            w->ui->Gauge->setValue(gauge);
            w->timeUp_ = up;
            if (up)
                w->questionTimer_->stop();
            else
                w->questionTimer_->start();
        }
    } keepTime{this, ui->Gauge->value(), timeUp_};
    db::Recordset& q = list();
    if (!q.isOpen() || q.isEmpty() || current_ <= 0) return;
    q.setRecNo(current_);
    // Type and key are read before editing, so that a changed type can be detected and the
    // question found again afterwards.
    const int typeBefore = int(q.integer(QStringLiteral("a13")));
    const QString key = q.text(QStringLiteral("A1"));
    bool saved = false;
    {
        // frmTedit points at the edit window only while it runs.
        TfrmTedit w;
        frmTedit = &w;
        saved = ExecFrom(nullptr, w) == QDialog::Accepted;
        frmTedit = nullptr;
    }
    if (!saved) return;
    // The corrected question stays on screen with its edited notice.
    const int cell = current_ - groupFirst_ + 1;
    q.setRecNo(current_);
    const int typeAfter = int(q.integer(QStringLiteral("a13")));
    if (typeAfter == typeBefore) {
        // The type is the same, so the list order is unchanged; the cell is selected again through
        // LeaveQuestion, which stores the answer and shows the corrected text and notice.
        LeaveQuestion([this, cell] { SelectCell(cell); });
        return;
    }
    // A new type: the tabs follow (the old one off when it has no question left, the new one on),
    // and under a type tab the list becomes the new type's, with the edited question shown in it.
    // The answer on screen is saved first, while the list still holds the question where it was.
    RecordAnswer(q, *ui->Panel, current_, ui->Panel->page(), RecordNavigate, groupFirst_, GroupLast(),
                 Feedback());
    current_ = 0;
    const QString filterShown = q.filtered() ? q.filter() : QString();
    // Each call leaves the list filtered on the tested type; both branches below set the filter
    // again.
    auto hasType = [&q](int code) {
        q.setFiltered(false);
        q.setFilter(QStringLiteral("A13=") + QString::number(code));
        q.setFiltered(true);
        return !q.isEmpty();
    };
    PictureButton* oldTab = nullptr;
    PictureButton* newTab = nullptr;
    for (PictureButton* t : std::as_const(tabs_)) {
        const int code = t->property("code").toInt();
        if (code == typeBefore) oldTab = t;
        if (code == typeAfter) newTab = t;
    }
    // The old tab stays enabled only while its type still has a question; the new tab is enabled
    // because the edited question now has that type.
    if (oldTab) oldTab->setEnabled(hasType(typeBefore));
    if (newTab) newTab->setEnabled(true);
    const bool underTypeTab = selectedTab_ && selectedTab_->property("code").toInt() != 0;
    if (!underTypeTab) {
        // Under "任意", or with no tab selected, the earlier filter comes back and the same cell is
        // shown again.
        ApplyTypeFilter(filterShown);
        SelectCell(cell);
        return;
    }
    // A type without a tab falls back to "任意".
    PictureButton* target = newTab ? newTab : tabs_.first();
    target->setChecked(true);
    SelectTab(target);
    // If the question is not found, the new list stays on its first question.
    if (!list().locate(QStringLiteral("A1"), key)) return;
    current_ = 0; // question 1 was only passed through: nothing of it to save
    ShowGroupOf(list().recNo());
}

void TFrmLxxt::DiscardClick()
{
    db::Recordset& q = list();
    if (!q.isOpen() || q.isEmpty() || current_ <= 0) return;
    q.setRecNo(current_);
    // The caption tells which action the button is on. Discarding sets f1 to 1 and writes a fixed
    // text to E2; undoing sets f1 back to 0 and leaves E2 as it is.
    if (ui->BtnDiscard->text() == variant_.discardCaption) {
        q.setValue(QStringLiteral("f1"), 1);
        q.setValue(QStringLiteral("E2"), QStringLiteral("zero"));
        q.post();
        ui->LbNotice->setText(QStringLiteral("本题已被您作废！"));
        ui->BtnDiscard->setText(QStringLiteral("取消作废"));
    } else {
        q.setValue(QStringLiteral("f1"), 0);
        q.post();
        ui->LbNotice->setText(QStringLiteral("本题曾被作废，现已被您取消！"));
        ui->BtnDiscard->setText(variant_.discardCaption);
    }
}

void TFrmLxxt::keyPressEvent(QKeyEvent* e)
{
    // The question panel gets each key first; only keys it does not handle reach QDialog, where
    // Esc rejects and so ends in done.
    if (ui->Panel->HandleKey(e->key())) return;
    QDialog::keyPressEvent(e);
}

// Every way of closing ends here; closing is never refused.
void TFrmLxxt::done(int r)
{
    // closed_ keeps FormClose to one run, however often done is called.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(r);
}

void TFrmLxxt::FormClose()
{
    BusyCursor wait;
    questionTimer_->stop();
    clockTimer_->stop();
    // Brings the label to the final time before it is read; a window never shown keeps its label
    // as it is.
    if (shown_) UpdateClock();
    const QString elapsed = ui->LbClock->text();
    db::Recordset& q = list();
    // The last answer and the visit's study time land together; closing goes on either way.
    Guarded([&] {
        // The transaction is committed only when both the answer and the study time were written;
        // a failure goes to the guard, and closing continues.
        db::Transaction closing(DM1->ADOCn1);
        if (q.isOpen() && current_ > 0)
            RecordAnswer(q, *ui->Panel, current_, ui->Panel->page(), RecordSilent, groupFirst_, GroupLast(),
                         Feedback());
        DM1->AddStudyTime(elapsed);
        closing.commit();
    })();
    // The datasets are closed whatever became of the transaction.
    DM1->Cn1Query1.close();
    DM1->Cn1Query2.close();
    DM1->Cn1Query_tm.close();
    DM1->Cn1Table_cj.close();
    DM1->Cn1Table_tx.close();
}
