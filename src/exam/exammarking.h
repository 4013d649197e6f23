// The exam's logic apart from its widgets: recording answers in the paper and the bank,
// counting, marking and discarding.
#pragma once

#include <QString>

namespace db {
class Recordset;
}

// LeastMark and ExamTime of the first tab_plan row.
struct ExamPlan {
    int leastMark = 0;
    int examTime = 0;
};
ExamPlan ReadExamPlan();
// Time is up when the elapsed whole seconds reach or pass the limit; 0 or less: no limit.
inline bool TimeIsUp(qint64 seconds, int examTime)
{
    return examTime > 0 && seconds >= examTime;
}

// Questions of the paper with no answer in this paper.
int CountUnanswered(const QString& paperTable);

// Records an answer for the paper's current row (step 3 and 4 of saving an exam answer):
// counts a new or changed answer in the statistics and the bank row, then writes the paper
// row. True when the answer is not empty.
bool RecordExamAnswer(db::Recordset& paper, const QString& answer);
// Applies an answer to the question's bank row when the question is on the open candidate
// list (a paper drawn in this visit).
void UpdateBankAnswer(const QString& key, const QString& answer);

// The score: points of the paper's type table for every answer equal to the correct one.
double ScorePaper(const QString& paperTable, int kind);
// Writes score and time used into the paper's tab_cj row; false when there is none.
bool WriteScoreRow(const QString& paperTable, double score, const QString& usedTime);
// A score as a plain decimal number without trailing zeros ("87", "87.5").
QString ScoreText(double score);

// The type line of a question type in a kind's type table; empty when the type is missing.
QString TypeLine(int kind, int typeCode);

// Marks the question of the paper's current row as discarded (or undoes it) in the paper and
// in the bank.
void DiscardQuestion(db::Recordset& paper, bool discard);
