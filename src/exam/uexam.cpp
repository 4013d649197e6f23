/*
 * Runs one exam paper, stored as its own table and read through the shared exam query. The paper
 * is either a new paper answered against the clock or a marked paper under review. RunExam creates
 * the window, SetUpExam records the paper and mode, OpenPaper loads the rows ordered by A13 then
 * A1, and showing the window builds the answer sheet with one button per row. Pressing a sheet
 * button saves the answer being left before showing the next question. Handing in or running out
 * of time saves the current answer, and MarkPaper then scores the paper in a transaction and
 * reopens it for review. A one-second timer drives the clock and the time limit.
 */
#include "uexam.h"

#include "catalog/uanswfagui.h"
#include "exportpaper.h"
#include "papergen.h"
#include "platform/db/recordset.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/shellopen.h"
#include "platform/desktop/window.h"
#include "platform/docwriter/docwriter.h"
#include "practice/answer.h"
#include "practice/questionpanel.h"
#include "practice/ubj.h"
#include "practice/ujx.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/uconfig.h"
#include "shell/uprogress.h"
#include "ui_uexam.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

TFrmExam* FrmExam = nullptr;

namespace {

// The sheet never has fewer buttons than this; positions past the paper's last question stay
// disabled with tag 0.
constexpr int DesignGridSize = 90;

db::Recordset& paper()
{
    // Every method reads and writes the paper's rows through this one shared query, moving its
    // current record with setRecNo. A position is therefore set again before reading whenever
    // something else may have moved it.
    return DM1->Cn1Query_exam;
}

void fail(const QString& text)
{
    ShowDlg(QStringLiteral("错误"), text, 1, 2, QStringLiteral("NO"));
}

void notice(const QString& text)
{
    if (!FrmProgress) return;
    // The first call shows the notice and later calls replace its text. Events are processed
    // without user input, so the notice repaints during long work while clicks and keys wait.
    if (FrmProgress->isVisible())
        FrmProgress->SetNotice(text);
    else
        FrmProgress->ShowNotice(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void hideNotice()
{
    if (FrmProgress) FrmProgress->HideNotice();
}

} // namespace

void RunExam(QWidget* opener, const QString& paperTable, const QString& paperName, PaperMode mode,
             double score, const QString& usedTime)
{
    // The window lives only for this call: the unique_ptr deletes it after its modal run. Forget's
    // destructor runs on every exit, including an exception, and clears FrmExam and hides any
    // notice.
    std::unique_ptr<TFrmExam> exam(new TFrmExam);
    FrmExam = exam.get();
    struct Forget {
        ~Forget()
        {
            FrmExam = nullptr;
            if (FrmProgress) FrmProgress->HideNotice();
        }
    } forget;
    exam->SetUpExam(paperTable, paperName, mode, score, usedTime);
    // Nothing opens once ProgramEnding() is true; the constructor calls EndProgram when the sheet
    // pictures cannot be loaded. A paper that fails to open is not shown either.
    if (!ProgramEnding() && exam->OpenPaper()) ExecFrom(opener, *exam);
}

TFrmExam::TFrmExam(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmExam>()), sheet_(new AnswerSheet), cover_(nullptr),
      coverText_(nullptr), ticks_(new QTimer(this))
{
    ui->setupUi(this);
    // The window is frameless, so EnableDragging supplies the moving that a title bar would give.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    EnableDragging(this);
    sheet_->setObjectName(QStringLiteral("fcBG_th"));
    ui->SheetScroll->setWidget(sheet_);

    QuestionPanel* panel = ui->Panel;
    panel->setButtons(nullptr, nullptr, ui->epEfTrBtn6, ui->epEfTrBtn5);
    panel->setNavigationButtons(ui->epEfTrBtn1, ui->epEfTrBtn2);
    panel->setRevealFullHeight(true);
    if (DM1) panel->setTextSources(&DM1->Cn1DS1, &DM1->Cn1Query2, &DM1->Cn1DS2);

    // The cover laid over the question text while the exam is paused.
    cover_ = new QFrame(this);
    cover_->setObjectName(QStringLiteral("suiPanel1"));
    auto* coverLayout = new QVBoxLayout(cover_);
    coverText_ = new ScrollingText(cover_);
    coverText_->setObjectName(QStringLiteral("epRunPanel1"));
    coverText_->setLines({QStringLiteral("考试已暂停"), QStringLiteral("计时已停止，暂停的时间不计入用时"),
                          QStringLiteral("休息片刻，放松一下"), QStringLiteral("准备好后请按“继续考试”")});
    coverLayout->addWidget(coverText_);
    cover_->hide();

    BelowLeast = false;
    picturesOk_ = pictures_.load(AppPath);
    // Without the sheet pictures the buttons cannot be drawn, so the program is ended.
    if (!picturesOk_) {
        fail(QStringLiteral("无法提取资源文件！"));
        EndProgram();
    }
    sheet_->setButtonCount(DesignGridSize);
    // GridSize always mirrors the sheet's actual button count.
    GridSize = sheet_->buttonCount();
    ArrangeForScreen();

    connect(sheet_, &AnswerSheet::changed, this,
            Guarded([this](SheetButton* previous, SheetButton* now) { fcBG_thChange(previous, now); }));
    // Previous and next press the neighbouring sheet button rather than moving the record, so the
    // answer being left is saved through fcBG_thChange like any other move.
    connect(ui->epEfTrBtn1, &QPushButton::clicked, this, [this] {
        if (current_ > 1) sheet_->press(sheet_->button(current_ - 1));
    });
    connect(ui->epEfTrBtn2, &QPushButton::clicked, this, [this] {
        if (current_ < sheet_->buttonCount()) sheet_->press(sheet_->button(current_ + 1));
    });
    // Both epEfTrBtn3 and epEfTrBtn7 go through epEfTrBtn3Click, which in review simply closes.
    connect(ui->epEfTrBtn3, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn3Click(); }));
    connect(ui->epEfTrBtn7, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn3Click(); }));
    connect(ui->epEfTrBtn4, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn4Click(); }));
    connect(ui->epEfTrBtn5, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn5Click(); }));
    connect(ui->epEfTrBtn6, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn6Click(); }));
    connect(ui->epEfTrBtn8, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn8Click(); }));
    connect(ui->epEfTrBtn9, &QPushButton::clicked, this, Guarded([this] {
                // Law references are shown for the current question's a1 text, after positioning
                // the record on it.
                if (current_ <= 0 || !paper().isOpen()) return;
                paper().setRecNo(current_);
                ShowQuestionLaws(this, paper().text(QStringLiteral("a1")));
            }));
    connect(ui->epEfTrBtn10, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn10Click(); }));
    connect(ui->epEfTrBtn11, &QPushButton::clicked, this, [] { desktop::minimiseAll(); });
    connect(ui->epEfTrBtn12, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn12Click(); }));
    connect(ui->epEfTrBtn13, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn13Click(); }));
    // Each one-second tick refreshes the clock label and checks the time limit.
    ticks_->setInterval(1000);
    connect(ticks_, &QTimer::timeout, this, Guarded([this] { KZTimeCounter1Timer(); }));
}

TFrmExam::~TFrmExam()
{
    if (FrmExam == this) FrmExam = nullptr;
}

// Two arrangements of the same controls: 800 x 600 (compact) and 1024 x 768.
void TFrmExam::ArrangeForScreen()
{
    const bool compact = ScreenMode == QLatin1String("800");
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    setFixedSize(desktop::fittedSize(compact ? QSize(800, 600) : QSize(1024, 768), this));
    sheet_->setCellSize(compact ? QSize(32, 17) : QSize(40, 26));
    ui->GroupBox1->setFixedWidth(compact ? 214 : 252);
    ui->outer->setContentsMargins(compact ? QMargins(6, 6, 6, 6) : QMargins(10, 10, 10, 10));
}

void TFrmExam::SetUpExam(const QString& paperTable, const QString& paperName, PaperMode mode, double score,
                         const QString& usedTime)
{
    PaperTable = paperTable;
    PaperName = paperName;
    ExamMode = mode;
    PaperScore = score;
    UsedTime = usedTime;
    const int named = PaperKindOfName(paperName);
    // A reviewed paper takes its kind from its name when PaperKindOfName gives a positive value.
    // Otherwise the global PaperKind is used, raised to at least 1, so a PaperKind of 0 gives 1.
    Kind = mode == PaperMode::Old && named > 0 ? named : std::max(PaperKind, 1);
}

bool TFrmExam::OpenPaper()
{
    // Also used after marking, when ExamMode is already Old. Only a new paper has its E2_1 answers
    // emptied on every row before opening, so reopening a marked paper keeps its answers.
    const bool taking = ExamMode == PaperMode::New;
    notice(taking ? QStringLiteral("正在出卷...") : QStringLiteral("正在提取试卷..."));
    try {
        if (taking) paper().execSql(QStringLiteral("Update ") + PaperTable + QStringLiteral(" set E2_1= ''"));
        paper().open(QStringLiteral("select * from ") + PaperTable + QStringLiteral(" order by A13,A1"));
        // True only when the paper has at least one row; any exception falls through to the
        // failure path.
        if (!paper().isEmpty()) return true;
    } catch (const std::exception&) {
    }
    // A new paper that cannot be opened goes with its score row; a kept one stays.
    if (taking) DropPaperTable(PaperTable);
    fail(QStringLiteral("无法打开试卷！"));
    EndProgram();
    return false;
}

void TFrmExam::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window coming back from the taskbar is not set up again.
    if (e->spontaneous()) return;
    modal_.mark();
    desktop::centreOnScreen(this);
    Guarded([this] { FormShow(); })();
    // The notice that announced the paper is gone once the paper shows.
    hideNotice();
}

bool TFrmExam::ticksEnabled() const
{
    return ticks_->isActive();
}

void TFrmExam::StartTicks(bool on)
{
    if (on)
        ticks_->start();
    else
        ticks_->stop();
}

void TFrmExam::FormShow()
{
    if (!paper().isOpen()) return;
    // Runs on first show, after marking and after RestoreTaking, and resets every control for the
    // mode.
    const bool review = ExamMode == PaperMode::Old;
    ui->epLabel2->setText(PaperName);
    ui->Panel->ShutAnswerPanel();
    // In review, handing in is disabled, pausing is hidden and export is offered. While taking,
    // the explanation, reveal and law buttons stay disabled, because ShowQuestionButtons enables
    // them only in review.
    ui->epEfTrBtn3->setEnabled(!review);
    ui->epEfTrBtn4->setVisible(true);
    ui->epEfTrBtn5->setVisible(true);
    ui->epEfTrBtn6->setVisible(true);
    ui->epEfTrBtn13->setVisible(!review);
    ui->epEfTrBtn13->setText(QStringLiteral("暂停考试"));
    cover_->hide();
    ui->epEfTrBtn10->setEnabled(review);
    ui->epEfTrBtn5->setEnabled(true);
    ui->epEfTrBtn7->setEnabled(true);
    sheet_->setEnabled(true);
    answerArea()->setEnabled(!review);
    if (review) {
        setWindowTitle(QStringLiteral("查阅试卷"));
        ui->Notebook_Time->setCurrentWidget(ui->TimeReview);
        ui->epLb_time2->setText(UsedTime);
        ui->Lb_zfs->setText(QStringLiteral("得分：") + ScoreText(PaperScore) + QStringLiteral(" 分"));
    } else {
        setWindowTitle(QStringLiteral("正在答卷"));
        ui->Notebook_Time->setCurrentWidget(ui->TimeTaking);
        ui->epEfTrBtn4->setEnabled(false);
        ui->epEfTrBtn6->setEnabled(false);
        ui->epEfTrBtn9->setEnabled(false);
    }
    ui->LbCaption->setText(windowTitle());

    InitAnswerGrid(paper().recordCount());

    if (review) {
        clock_.reset();
        clock_.setCounting(false);
        StartTicks(false);
    } else {
        // keepClock_ is set only by RestoreTaking, so a failed marking returns to the exam without
        // losing the elapsed time.
        if (!keepClock_) clock_.reset();
        clock_.setCounting(true);
        ui->epLb_time1->setText(clock_.text());
        StartTicks(true);
    }
}

void TFrmExam::SetSheetPicture(SheetButton* b, const QString& state)
{
    if (state == u"answered")
        b->setPictures(pictures_.answered, pictures_.down, state);
    else if (state == u"right")
        b->setPictures(pictures_.right, pictures_.downRight, state);
    else if (state == u"wrong")
        b->setPictures(pictures_.wrong, pictures_.downWrong, state);
    else
        b->setPictures(pictures_.up, pictures_.down, QStringLiteral("up"));
}

void TFrmExam::InitAnswerGrid(int count)
{
    const bool review = ExamMode == PaperMode::Old;
    // One position per question: the sheet grows beyond its 90 for longer papers.
    sheet_->setButtonCount(std::max(count, DesignGridSize));
    GridSize = sheet_->buttonCount();
    // Twenty rows take slightly lower buttons, so that the whole sheet stays in view.
    if (ScreenMode != QLatin1String("800"))
        sheet_->setCellSize(GridSize > DesignGridSize ? QSize(40, 23) : QSize(40, 26));
    for (int i = 1; i <= GridSize; ++i) {
        SheetButton* b = sheet_->button(i);
        if (i <= count) {
            b->setEnabled(true);
            b->tag = i;
            paper().setRecNo(i);
            const QString given = paper().text(QStringLiteral("E2_1"));
            // In review a blank answer counts as wrong; only a non-empty E2_1 that IsRightAnswer
            // accepts against A2 is right.
            if (review)
                SetSheetPicture(b,
                                !given.isEmpty() && IsRightAnswer(given, paper().text(QStringLiteral("A2")))
                                    ? QStringLiteral("right")
                                    : QStringLiteral("wrong"));
            else
                SetSheetPicture(b, given.isEmpty() ? QStringLiteral("up") : QStringLiteral("answered"));
        } else {
            b->setEnabled(false);
            b->tag = 0;
            SetSheetPicture(b, QStringLiteral("up"));
        }
    }
    // The old selection and current_ are cleared, then button 1 is pressed so the first question
    // is shown through fcBG_thChange.
    sheet_->clearCurrent();
    current_ = 0;
    if (count >= 1) sheet_->press(sheet_->button(1));
}

void TFrmExam::fcBG_thChange(SheetButton* previous, SheetButton* now)
{
    db::Recordset& q = paper();
    // An answer is saved only on a move between two real questions while taking; in review nothing
    // is written.
    if (now && previous && previous->tag > 0 && ExamMode == PaperMode::New) {
        // The answer on screen is saved first: when it cannot be, the question stays.
        try {
            q.setRecNo(previous->tag);
            SaveExamAnswer(previous->tag, AnswerPageOf(int(q.integer(QStringLiteral("A13")))), true);
        } catch (...) {
            // Restoring the previous button puts the sheet back on the question whose answer was
            // not saved; the exception then goes on to the caller.
            sheet_->restore(previous);
            throw;
        }
    }
    ui->DBText1->clear();
    if (ui->Panel->answerPanelOpen()) ui->Panel->ShutAnswerPanel();
    // A null new button leaves the question area cleared.
    if (!now) return;
    ui->Label5->setText(now->text());
    ui->SheetScroll->ensureWidgetVisible(now, 0, 4);
    const int n = now->tag;
    if (n <= 0) return;
    // Navigation follows the position: at question 1 of 50, previous is disabled and next enabled;
    // at 50, next is disabled.
    ui->epEfTrBtn1->setEnabled(n >= 2);
    ui->epEfTrBtn2->setEnabled(n < q.recordCount());
    q.setRecNo(n);
    current_ = n;
    const int typeCode = int(q.integer(QStringLiteral("A13")));
    const int page = AnswerPageOf(typeCode);
    // A type without an answer page (NoPage) keeps whatever page the panel already shows.
    if (page != NoPage) ui->Panel->setPage(page);
    ui->Label7->setText(TypeLine(Kind, typeCode));
    ShowQuestionButtons();
    ui->Panel->ShowQuestion(q, true);
    // The position is set again so the reads below come from question n, whatever ShowQuestion did
    // with the query.
    q.setRecNo(n);

    ui->Label1->clear();
    ui->epEfTrBtn12->setText(QStringLiteral("本题作废"));
    if (ExamMode == PaperMode::New) {
        ui->epEfTrBtn12->setEnabled(false);
    } else {
        ui->epEfTrBtn12->setEnabled(true);
        ui->epEfTrBtn9->setEnabled(!q.text(QStringLiteral("k3")).isEmpty());
        // An F1 of 1 marks a question the learner discarded, which turns the button into 取消作废; an
        // F1 of 2 marks a question the learner added.
        const qint64 f1 = q.integer(QStringLiteral("F1"));
        if (f1 == 1) {
            ui->Label1->setText(QStringLiteral("本题已被您作废！"));
            ui->epEfTrBtn12->setText(QStringLiteral("取消作废"));
        } else if (f1 == 2) {
            ui->Label1->setText(QStringLiteral("本题是您加入的题目！"));
        }
    }
    ui->DBText1->setText(q.text(QStringLiteral("a1")));
}

void TFrmExam::ShowQuestionButtons()
{
    const db::Recordset& q = paper();
    // Any non-blank note text in A14 labels the note button 有内容.
    ui->epEfTrBtn5->setText(q.text(QStringLiteral("A14")).trimmed().isEmpty() ? QStringLiteral("笔记")
                                                                              : QStringLiteral("有内容"));
    // The reveal, explanation and law buttons follow the question only in review.
    if (ExamMode != PaperMode::Old) return;
    ui->epEfTrBtn6->setEnabled(!IsNoRevealType(int(q.integer(QStringLiteral("A13")))));
    ui->epEfTrBtn4->setEnabled(!q.isNull(QStringLiteral("jx")));
    ui->epEfTrBtn9->setEnabled(!q.text(QStringLiteral("k3")).trimmed().isEmpty());
}

void TFrmExam::SaveExamAnswer(int position, int page, bool updateGrid)
{
    db::Recordset& q = paper();
    // Positions outside 1..recordCount are ignored.
    if (position <= 0 || position > q.recordCount()) return;
    q.setRecNo(position);
    // A question type with no answer page records an empty answer.
    const QString answer = page == NoPage ? QString() : ui->Panel->ReadAnswerControls(page, q);
    // The sheet picture follows RecordExamAnswer's result: answered, or back to up.
    const bool answered = RecordExamAnswer(q, answer);
    if (updateGrid && position <= sheet_->buttonCount())
        SetSheetPicture(sheet_->button(position),
                        answered ? QStringLiteral("answered") : QStringLiteral("up"));
}

void TFrmExam::KZTimeCounter1Timer()
{
    // Ticks do nothing in review or while no paper is open.
    if (ExamMode != PaperMode::New || !paper().isOpen()) return;
    const QString elapsed = clock_.text();
    ui->epLb_time1->setText(elapsed);
    // Time keeps counting under a child window or a message, but the exam ends only once this
    // window holds the input again: the note being written is saved to its own question first,
    // and an open hand-in question decides the outcome itself.
    if (modal_.covered(this)) return;
    // The limit is read from the exam plan on every tick and compared, in seconds, with the clock
    // text.
    if (TimeIsUp(TimeToSeconds(elapsed), ReadExamPlan().examTime)) StopForTimeUp();
}

void TFrmExam::StopForTimeUp()
{
    // The clock and timer stop first, so no further tick runs this again while the message box is
    // open.
    clock_.setCounting(false);
    StartTicks(false);
    const QString elapsed = clock_.text();
    if (current_ > 0) {
        try {
            paper().setRecNo(current_);
            // The sheet picture is not updated here, because marking rebuilds the sheet or the
            // window closes.
            SaveExamAnswer(current_, AnswerPageOf(int(paper().integer(QStringLiteral("A13")))), false);
        } catch (...) {
            // The last answer could not be saved: the paper stays open and the next tick tries
            // again once the message is gone (or the learner hands the paper in).
            StartTicks(true);
            throw;
        }
    }
    const int unanswered = CountUnanswered(PaperTable);
    desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("很遗憾，考试时间到了！"));
    // With at least one answer the paper is marked. With every question unanswered, as with 50
    // unanswered out of 50, it is dropped and the window closes.
    if (unanswered < paper().recordCount()) {
        MarkPaper(elapsed);
    } else {
        DropPaperTable(PaperTable);
        accept();
    }
}

void TFrmExam::epEfTrBtn3Click()
{
    if (ExamMode == PaperMode::Old) {
        // In review this only closes, and a paper whose score fell below the least mark is dropped
        // as it goes.
        if (BelowLeast) DropPaperTable(PaperTable);
        accept();
        return;
    }
    // Counting stops while the learner decides, so the question does not use up exam time.
    clock_.setCounting(false);
    const QString elapsed = clock_.text();
    if (current_ > 0) {
        try {
            paper().setRecNo(current_);
            SaveExamAnswer(current_, AnswerPageOf(int(paper().integer(QStringLiteral("A13")))), false);
        } catch (...) {
            // Not handed in: the exam and its clock go on.
            clock_.setCounting(true);
            throw;
        }
    }
    const int unanswered = CountUnanswered(PaperTable);
    // Nothing answered at all: the paper goes without asking.
    if (unanswered >= paper().recordCount()) {
        DropPaperTable(PaperTable);
        accept();
        return;
    }
    const QString question = unanswered == 0 ? QStringLiteral("恭喜你已经做完试卷，确定要交卷吗？")
                                             : QStringLiteral("你还有") + QString::number(unanswered) +
                                                   QStringLiteral("道题未做，确定要交卷吗？");
    // A ShowDlg result of 1 marks the paper and 2 voids it; anything else returns to the exam.
    switch (ShowDlg(QStringLiteral("提示"), question, 2, 0, QStringLiteral("Exam"))) {
    case 1:
        MarkPaper(elapsed);
        break;
    case 2: {
        // The paper goes and its study time is kept, together; when that cannot be, the exam
        // and its clock go on.
        try {
            db::Transaction voiding(DM1->ADOCn1);
            DropPaperTable(PaperTable);
            // Study time is kept only with fewer than 50 unanswered questions: 30 unanswered keep
            // it, 50 do not.
            if (unanswered < 50) DM1->AddStudyTime(elapsed);
            voiding.commit();
        } catch (...) {
            clock_.setCounting(true);
            throw;
        }
        accept();
        break;
    }
    default:
        clock_.setCounting(true);
        break;
    }
}

bool TFrmExam::MarkPaper(const QString& usedTime)
{
    // A paper is marked once: a marked paper is in review.
    if (ExamMode != PaperMode::New) return true;
    // The window steps aside while marking (hiding a modal dialog would end its loop).
    setWindowOpacity(0.0);
    notice(QStringLiteral("正在判卷..."));
    const PaperMode oldMode = ExamMode;
    // ExamMode becomes Old before scoring so that the reopening below leaves the answers in place;
    // oldMode restores it on failure.
    ExamMode = PaperMode::Old;
    UsedTime = usedTime;
    try {
        // Score row and study time land together.
        db::Transaction marking(DM1->ADOCn1);
        const double score = ScorePaper(PaperTable, Kind);
        WriteScoreRow(PaperTable, score, usedTime);
        DM1->AddStudyTime(usedTime);
        marking.commit();
        // BelowLeast decides whether closing drops the paper: a least mark of 60 with a score of
        // 55 gives true.
        BelowLeast = ReadExamPlan().leastMark > score;
        PaperScore = score;
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        // A failure recognised by SaveRefused gets its own text; any other failure gets a general
        // one.
        fail(SaveRefused(why) ? FailureText(why) : QStringLiteral("发生错误！"));
        ExamMode = oldMode;
        RestoreTaking();
        return false;
    }
    // The marked paper is reopened, and FormShow rebuilds the sheet with right and wrong pictures.
    if (!OpenPaper()) return false;
    hideNotice();
    setWindowOpacity(1.0);
    FormShow();
    return true;
}

// After a marking failure: back to taking mode with every answer and the clock where it was.
void TFrmExam::RestoreTaking()
{
    // The review state set by MarkPaper is undone before the paper is shown again.
    ExamMode = PaperMode::New;
    UsedTime = QStringLiteral("0:00:00");
    BelowLeast = false;
    PaperScore = 0;
    hideNotice();
    setWindowOpacity(1.0);
    try {
        if (!paper().isOpen())
            paper().open(QStringLiteral("select * from ") + PaperTable + QStringLiteral(" order by A13,A1"));
    } catch (const std::exception&) {
        fail(QStringLiteral("无法打开试卷！"));
        EndProgram();
        return;
    }
    // keepClock_ is raised only around this FormShow, so the clock keeps its elapsed time.
    keepClock_ = true;
    FormShow();
    keepClock_ = false;
}

void TFrmExam::PlaceCover()
{
    // The cover takes the text area's geometry in window coordinates and is raised above its
    // siblings, so it follows whichever layout the screen mode gave.
    QWidget* area = ui->Panel->textArea();
    cover_->setGeometry(QRect(area->mapTo(this, QPoint(0, 0)), area->size()));
    cover_->raise();
}

void TFrmExam::epEfTrBtn13Click()
{
    if (ExamMode != PaperMode::New) return;
    // The button's text holds the pause state: 暂停考试 means the exam is running.
    const bool pause = ui->epEfTrBtn13->text() == u"暂停考试";
    if (pause) {
        ui->epEfTrBtn13->setText(QStringLiteral("继续考试"));
        clock_.setCounting(false);
        StartTicks(false);
        // Previous and next depend on the position, so their states are kept here and restored
        // exactly on resume rather than simply enabled.
        prevWasEnabled_ = ui->epEfTrBtn1->isEnabled();
        nextWasEnabled_ = ui->epEfTrBtn2->isEnabled();
        for (QWidget* w : {static_cast<QWidget*>(ui->epEfTrBtn3), static_cast<QWidget*>(ui->epEfTrBtn5),
                           static_cast<QWidget*>(ui->epEfTrBtn7), static_cast<QWidget*>(ui->epEfTrBtn1),
                           static_cast<QWidget*>(ui->epEfTrBtn2), static_cast<QWidget*>(answerArea()),
                           static_cast<QWidget*>(sheet_)})
            w->setEnabled(false);
        PlaceCover();
        cover_->show();
    } else {
        ui->epEfTrBtn13->setText(QStringLiteral("暂停考试"));
        StartTicks(true);
        clock_.setCounting(true);
        for (QWidget* w : {static_cast<QWidget*>(ui->epEfTrBtn3), static_cast<QWidget*>(ui->epEfTrBtn5),
                           static_cast<QWidget*>(ui->epEfTrBtn7), static_cast<QWidget*>(answerArea()),
                           static_cast<QWidget*>(sheet_)})
            w->setEnabled(true);
        ui->epEfTrBtn1->setEnabled(prevWasEnabled_);
        ui->epEfTrBtn2->setEnabled(nextWasEnabled_);
        cover_->hide();
    }
}

void TFrmExam::epEfTrBtn12Click()
{
    db::Recordset& q = paper();
    // There must be an open paper with a current question.
    if (!q.isOpen() || q.isEmpty() || current_ <= 0) return;
    q.setRecNo(current_);
    // The button text decides the direction: 本题作废 discards the question, otherwise the discard is
    // undone.
    const bool discard = ui->epEfTrBtn12->text() == u"本题作废";
    DiscardQuestion(q, discard);
    ui->Label1->setText(discard ? QStringLiteral("本题已被您作废！")
                                : QStringLiteral("本题曾被作废，现已被您取消！"));
    ui->epEfTrBtn12->setText(discard ? QStringLiteral("取消作废") : QStringLiteral("本题作废"));
}

void TFrmExam::epEfTrBtn4Click()
{
    if (current_ <= 0) return;
    // The record is positioned first, so the window bound to the exam data source shows the
    // current question's jx.
    paper().setRecNo(current_);
    // The exam's own style sheet would reach child windows: they open on their own.
    TFrmJx jx;
    FrmJx = &jx;
    jx.bind(&DM1->Cn1DS_exam, QStringLiteral("jx"));
    ExecFrom(nullptr, jx);
}

void TFrmExam::epEfTrBtn5Click()
{
    if (current_ <= 0) return;
    paper().setRecNo(current_);
    {
        TFrmBj bj; // on its own, like the explanation window
        FrmBj = &bj;
        bj.bind(&DM1->Cn1DS_exam, QStringLiteral("A14"));
        ExecFrom(nullptr, bj);
    }
    ui->epEfTrBtn5->setText(NoteHasText ? QStringLiteral("有内容") : QStringLiteral("笔记"));
}

void TFrmExam::epEfTrBtn6Click()
{
    if (current_ <= 0) return;
    paper().setRecNo(current_);
    // The current question's correct answer, A2, is revealed in the panel.
    ui->Panel->RevealAnswer(paper().text(QStringLiteral("A2")));
}

void TFrmExam::epEfTrBtn8Click()
{
    ConfigMode = 0;
    TFrmConfig cfg; // on its own, like the explanation window
    FrmConfig = &cfg;
    ExecFrom(nullptr, cfg);
}

void TFrmExam::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Keys A to F are the answer keys.
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_F;
    // In review and while paused the answers cannot be changed; moving still works.
    if (letter && !answerArea()->isEnabled()) return;
    // Keys the panel does not handle go to QDialog, whose handling of Escape calls reject.
    if (ui->Panel->HandleKey(key)) return;
    QDialog::keyPressEvent(e);
}

void TFrmExam::reject()
{
    // Only while 关闭 could be pressed; the question it asks decides whether the window closes.
    if (!closed_ && ui->epEfTrBtn7->isEnabled() && ui->epEfTrBtn7->isVisible()) ui->epEfTrBtn7->click();
}

void TFrmExam::done(int r)
{
    // closed_ makes the closing work run only once, however often done is reached.
    if (!closed_) {
        closed_ = true;
        FormCloseQuery();
    }
    QDialog::done(r);
}

void TFrmExam::FormCloseQuery()
{
    BusyCursor wait;
    clock_.setCounting(false);
    StartTicks(false);
    // The clock and timer stop even without DM1; the datasets and pictures are released only when
    // DM1 exists.
    if (!DM1) return;
    DM1->Cn1Query1.close();
    DM1->Cn1Query2.close();
    DM1->Cn1Query_tm.close();
    DM1->Cn1Table_cj.close();
    DM1->Cn1Table_tx.close();
    DM1->Cn1Query_exam.close();
    DM1->Cn1Table_fgmc.close();
    pictures_.clear();
}

QWidget* TFrmExam::answerArea() const
{
    return ui->Panel->answerArea();
}

bool TFrmExam::ExportPaper(const QString& path)
{
    try {
        docwriter::DocWriter doc;
        WritePaperDocument(doc, DM1->ADOCn1, paper(), PaperName, Kind);
        // A .pdf suffix, in any case, writes PDF; every other suffix writes ODT.
        if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            doc.writePdf(path);
        else
            doc.writeOdt(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TFrmExam::epEfTrBtn10Click()
{
    if (!paper().isOpen()) return;
    const desktop::FileRequest request{.save = true,
                                       .title = QStringLiteral("生成文档"),
                                       .directory = DefaultExportPath(PaperName),
                                       .filter = QStringLiteral("OpenDocument 文本(*.odt);;PDF 文档(*.pdf)"),
                                       .confirmOverwrite = true,
                                       .purpose = QStringLiteral("export")};
    // The path ends in the suffix of the type chosen, which decides how it is written.
    const QString path = desktop::chooseFile(this, request).path;
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    FrmProgress->ShowNotice(QStringLiteral("正在导出试卷，请等待..."));
    const bool written = ExportPaper(path);
    FrmProgress->HideNotice();
    if (!written) {
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("警告"),
                            QStringLiteral("导出试题发生错误，请退出后重试！"));
        return;
    }
    // When no program opens the document, the learner is told where it was written.
    if (!desktop::openDocument(path))
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("试卷已导出到：\n") + QDir::toNativeSeparators(path) +
                                QStringLiteral("\n本机没有可以打开它的程序，请用文字处理软件打开。"));
}
