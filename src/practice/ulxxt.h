// Chapter practice: the questions the subject catalog chose, by type tab and in groups of 20,
// with a per-question time gauge and the visit's elapsed time.
#pragma once

#include "recordanswer.h"
#include "shell/windowkit.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TFrmLxxt;
}
class PictureButton;
class QButtonGroup;
class QTimer;

// What sets a practice window built on this one apart from chapter practice.
struct PracticeVariant {
    // Showing the window puts the chapter's title on the board (else the caller fills it).
    bool chapterTitle = true;
    // A type tab names the subjective page after its type (else it stays "主观").
    bool relabelSubjective = true;
    // The question list has ecount, and an edited question says so.
    bool editedNotice = true;
    // "修改本题" is offered.
    bool canEditQuestion = true;
    // The discard button's caption that discards.
    QString discardCaption = QStringLiteral("题目作废");
    QString clockCaption = QStringLiteral("时钟");
    // "完成" without an answer.
    QString emptyAnswerMessage = QStringLiteral("请先做出答案！");

    static PracticeVariant chapter() { return {}; }
    // Practice of the questions linked to one law article.
    static PracticeVariant lawArticle()
    {
        PracticeVariant v;
        v.chapterTitle = false;
        v.relabelSubjective = false;
        v.editedNotice = false;
        v.canEditQuestion = false;
        v.discardCaption = QStringLiteral("本题作废");
        v.clockCaption = QStringLiteral("时 钟");
        v.emptyAnswerMessage = QStringLiteral("题还没做呢！");
        return v;
    }
};

class TFrmLxxt : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLxxt(QWidget* parent = nullptr, PracticeVariant variant = PracticeVariant::chapter());
    ~TFrmLxxt() override;

    std::unique_ptr<Ui::TFrmLxxt> ui;

    // Loads the set of QuestionSql; true when it holds at least one question.
    bool OpenPractice();

    enum GridMode { GridFirst, GridPrevious, GridNext };
    // Cuts the tab's questions into groups of 20 and shows a group in the grid.
    void FillQuestionGrid(GridMode mode, int count);
    // Saves the question left (navigate feedback) and shows another one.
    void GoToQuestion(int oldRecord, int newRecord);
    // Filters the question list on a type ("A13=61"), or clears the filter for an empty text.
    void ApplyTypeFilter(const QString& filterText);

    // Grid cell 1..20 and the type tabs ("任意" first), for the form's own use and for tests.
    PictureButton* cell(int n) const { return cells_[n - 1]; }
    QList<PictureButton*> typeTabs() const { return tabs_; }
    int currentRecord() const { return current_; }
    int groupFirst() const { return groupFirst_; }
    int groupSize() const { return groupSize_; }
    QTimer* questionTimer() const { return questionTimer_; }
    // Whether creating the form found all of its pictures.
    bool picturesLoaded() const { return picturesOk_; }
    const PracticeVariant& variant() const { return variant_; }
    // The title board, for a variant whose caller fills it.
    void SetBoardTitle(const QString& text);
    // The current question's time has run out (it stays so until another question is shown).
    bool questionTimeUp() const { return timeUp_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Minimised, the window's clock and answer timer wait.
    void changeEvent(QEvent* e) override;

private:
    void ArrangeForScreen();
    void FitRowsToHeight();
    bool LoadGridPictures();
    void FormShow();
    void FormClose();
    void SelectTab(PictureButton* tab);
    // Shows the group that holds a record of the list, with that record's cell pressed.
    void ShowGroupOf(int record);
    // Fills the grid's cells for the group set and presses one of them.
    void FillCells(int press);
    void SelectCell(int n);
    void PressCell(int n);
    // Saves the answer on screen, then moves (a question, a cell, a group). When the answer
    // cannot be saved, nothing moves and the failure goes on to the slot's guard.
    void LeaveQuestion(const std::function<void()>& move);
    void PrevQuestion();
    void NextQuestion();
    void PrevGroup();
    void NextGroup();
    void QuestionTimerTick();
    void UpdateClock();
    void DiscardClick();
    void NotesClick();
    void SettingsClick();
    void EditClick();
    void ShowGroupLabels();
    void SetCellPicture(int n, bool pressed, CellState state);
    CellState StateOfCurrentRow() const;
    AnswerFeedback Feedback();
    int GroupLast() const { return groupFirst_ + groupSize_ - 1; }

    std::array<PictureButton*, 20> cells_{};
    std::array<int, 20> cellRecord_{};
    QButtonGroup* cellGroup_;
    QButtonGroup* tabGroup_;
    QList<PictureButton*> tabs_;
    QPointer<PictureButton> selectedTab_;
    // Released and pressed pictures by CellState.
    std::array<QPixmap, 3> released_;
    std::array<QPixmap, 3> pressed_;
    bool picturesOk_ = false;

    int current_ = 0;
    bool answerSaved_ = false; // the answer on screen was saved before moving
    int groupFirst_ = 1;
    int groupSize_ = 0;
    int groupCount_ = 0;
    int questionCount_ = 0;
    int groupNo_ = 0;

    QTimer* questionTimer_;
    QTimer* clockTimer_;
    qint64 clockStart_ = 0;
    qint64 minimisedAt_ = 0; // steady time at which the window was minimised, 0 when it is not
    bool shown_ = false;
    bool closed_ = false;
    bool timeUp_ = false;
    PracticeVariant variant_;
    ModalLevel modal_;
};

extern TFrmLxxt* FrmLxxt;
