// Saving a practice answer: the question's row, its learning record and the study statistics.
#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QuestionPanel;
namespace db {
class Recordset;
}

enum RecordMode { RecordNavigate = 0, RecordCheck = 1, RecordSilent = 2 };
enum CellState { CellUnanswered, CellRight, CellWrong };

// What the calling form shows in return.
struct AnswerFeedback {
    // Sets the released (pressed = false) or pressed picture of grid cell 1..20.
    std::function<void(int cell, bool pressed, CellState state)> setCellPicture;
    QAbstractButton* explanation = nullptr; // "解析"
    QAbstractButton* lawPoints = nullptr;   // "考点"
    QAbstractButton* reveal = nullptr;      // "答案"
    bool hasExplanation = false;            // the question's jx is not null
    QString emptyMessage = QStringLiteral("请先做出答案！");
};

// Saves the answer of the question at a 1-based record number of the question list, read from
// the panel's page; mode decides the feedback. groupFirst..groupLast: the records of the grid.
void RecordAnswer(db::Recordset& list, const QuestionPanel& panel, int recordNumber, int page,
                  RecordMode mode, int groupFirst, int groupLast, const AnswerFeedback& feedback);

// Saves a non-empty answer to the current row of the question list with everything it counts
// in, as one transaction; throws with nothing stored (the row and figures read again).
void SaveAnswer(db::Recordset& list, const QString& answer);

// The bookkeeping of one new or changed answer, shared by practice and exam.
// The wrong-question counter E4 after an answer: a first answer sets it (-3 wrong, 0 right);
// after that a wrong answer lowers it by one and a right one raises a negative counter by one.
qint64 NextWrongCounter(qint64 e4, bool firstEver, bool wrong);
// Counts the answer in the day log, the chapter rows and the law rows, from the question's
// row as it was before the answer (E1, E2, A2, A10, K3..).
void CountAnswer(const db::Recordset& row, const QString& answer);
// Writes the answer into a question's bank row (the row is in edit state): E4, E3 + 1, E2_1,
// E2 and E1 = today. The caller posts.
void ApplyAnswerToBankRow(db::Recordset& row, const QString& answer);

// The three law-article lists of the current row: full codes, first 6 and first 2 characters,
// each "('a','b')"; built from k3 upward, stopping at the first empty one. Empty when none.
struct LawLists {
    QString articles, keyPoints, headings;
};
LawLists BuildLawLists(const db::Recordset& row);
