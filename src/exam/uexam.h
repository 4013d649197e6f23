// The exam window: sits a timed mock paper, marks it, and reviews marked papers.
#pragma once

#include "examclock.h"
#include "exammarking.h"
#include "examsheet.h"
#include "shell/windowkit.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmExam;
}
class QFrame;
class QTimer;

// Taking a new paper, or reviewing a marked one.
enum class PaperMode { New, Old };

class TFrmExam : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExam(QWidget* parent = nullptr);
    ~TFrmExam() override;

    std::unique_ptr<Ui::TFrmExam> ui;

    // Stores the paper to show; a new paper comes already drawn (MakePaper).
    void SetUpExam(const QString& paperTable, const QString& paperName, PaperMode mode, double score,
                   const QString& usedTime);
    // Opens the paper table in the data module's Cn1Query_exam; ends the program after
    // "无法打开试卷！" when it cannot.
    bool OpenPaper();

    QString PaperName;
    QString PaperTable;
    PaperMode ExamMode = PaperMode::New;
    // The paper's kind: the current one for a new paper, read from the name of a kept one.
    int Kind = 1;
    double PaperScore = 0;
    QString UsedTime = QStringLiteral("0:00:00");

    // Set by marking: the score is below the lowest kept score, so closing the review deletes it.
    bool BelowLeast = false;
    // Positions of the answer sheet: 90, or more when the paper has more questions.
    int GridSize = 90;

    AnswerSheet* fcBG_th() const { return sheet_; }
    QFrame* suiPanel1() const { return cover_; }
    ScrollingText* epRunPanel1() const { return coverText_; }
    const ExamClock& KZTimeCounter1() const { return clock_; }
    bool ticksEnabled() const;
    bool picturesLoaded() const { return picturesOk_; }
    // The paper position on screen (1-based; 0 before the first is shown).
    int currentPosition() const { return current_; }

    // Mode set-up: buttons, caption, clock page, answer sheet and clock for the current mode.
    void FormShow();
    void InitAnswerGrid(int count);
    // Records the answer of the controls for a paper position; the sheet picture only if asked.
    void SaveExamAnswer(int position, int page, bool updateGrid);
    // One clock tick: shows the time and ends the exam when the time limit is reached.
    void KZTimeCounter1Timer();
    // Marks the paper with the time used and reopens it for review; false after a failure
    // (the window is back in taking mode with its answers).
    bool MarkPaper(const QString& usedTime);

    // Button handlers, public so that the menu and tests reach the same paths.
    void epEfTrBtn3Click();  // 交卷 / 关闭
    void epEfTrBtn13Click(); // 暂停考试 / 继续考试
    void epEfTrBtn12Click(); // 本题作废 / 取消作废
    void epEfTrBtn10Click(); // 生成文档: asks where, writes the document, opens it
    // Writes the open paper as a document at path (PDF for a .pdf name, otherwise
    // OpenDocument text); false on any failure, with nothing half-written left there.
    bool ExportPaper(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    // Escape and the desktop's close do what 关闭 does (the hand-in question while taking).
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ArrangeForScreen();
    void fcBG_thChange(SheetButton* previous, SheetButton* now);
    void ShowQuestionButtons();
    void SetSheetPicture(SheetButton* b, const QString& state);
    void StartTicks(bool on);
    void StopForTimeUp();
    void RestoreTaking();
    void PlaceCover();
    QWidget* answerArea() const;
    void FormCloseQuery();

    void epEfTrBtn4Click(); // 解析
    void epEfTrBtn5Click(); // 笔记
    void epEfTrBtn6Click(); // 答案
    void epEfTrBtn8Click(); // 设置

    AnswerSheet* sheet_;
    QFrame* cover_;
    ScrollingText* coverText_;
    QTimer* ticks_;
    ExamClock clock_;
    SheetPictures pictures_;
    bool picturesOk_ = false;
    int current_ = 0;
    bool prevWasEnabled_ = false;
    bool nextWasEnabled_ = false;
    bool keepClock_ = false; // the next mode set-up continues the clock (after a marking failure)
    bool closed_ = false;
    ModalLevel modal_;
};

extern TFrmExam* FrmExam;

// Runs a paper in a new exam window, kept in FrmExam while it is open: set-up (a new paper is
// drawn), opening, and the window's modal loop, from opener, which steps aside meanwhile (null:
// the main window). The progress notice is gone afterwards. Nothing shows when the paper
// cannot be set up or opened (the program then ends after its message).
void RunExam(QWidget* opener, const QString& paperTable, const QString& paperName, PaperMode mode,
             double score, const QString& usedTime);
