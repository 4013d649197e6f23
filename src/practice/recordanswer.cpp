/*
 * Stores a practice answer and counts it. RecordAnswer reads the answer from the panel for one
 * record of the question list, then either clears it or passes it to SaveAnswer, and reports the
 * result to the form. SaveAnswer runs CountAnswer, which reads the row as it stood before, and
 * then ApplyAnswerToBankRow, which overwrites those same fields. The two must therefore stay in
 * that order inside one transaction.
 */
#include "recordanswer.h"

#include "answer.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/system/clock.h"
#include "questionpanel.h"
#include "shell/common.h"
#include "shell/dm.h"

#include <QAbstractButton>

LawLists BuildLawLists(const db::Recordset& row)
{
    QStringList full, six, two;
    // Codes come from k3 to k12, stopping at the first missing or empty field. A code "12345678"
    // adds "123456" to the second list and "12" to the third.
    for (int k = 3; k <= 12; ++k) {
        const QString field = QStringLiteral("k%1").arg(k);
        if (!row.hasField(field)) break;
        const QString code = row.text(field);
        if (code.isEmpty()) break;
        full << code;
        six << code.left(6);
        two << code.left(2);
    }
    if (full.isEmpty()) return {};
    return {TDM1::CodeList(full), TDM1::CodeList(six), TDM1::CodeList(two)};
}

qint64 NextWrongCounter(qint64 e4, bool firstEver, bool wrong)
{
    // A first wrong answer gives -3. Three right answers then bring it to -2, -1 and 0, where
    // further right answers leave it, and each wrong one lowers it by one.
    if (firstEver) return wrong ? -3 : 0;
    if (wrong) return e4 - 1;
    return e4 < 0 ? e4 + 1 : e4;
}

void CountAnswer(const db::Recordset& row, const QString& answer)
{
    const QString correct = row.text(QStringLiteral("A2"));
    const QString previous = row.text(QStringLiteral("E2"));
    const bool wrong = !IsRightAnswer(answer, correct);
    // The flags passed on use 2 for yes and 1 for no.
    const int firstEver = previous.isEmpty() ? 2 : 1;
    const int firstToday = row.date(QStringLiteral("E1")) != platform::today() ? 2 : 1;
    // The previous answer is compared with the correct one exactly, without folding.
    const int previousWrong = previous != correct ? 2 : 1;
    DM1->LogAnswer(firstToday, wrong ? 2 : 1, previousWrong);
    DM1->CountChapterAnswer(row.text(QStringLiteral("A10")), firstEver, wrong ? 2 : 1);
    const LawLists laws = BuildLawLists(row);
    if (!laws.articles.isEmpty())
        DM1->CountLawAnswer(laws.articles, laws.keyPoints, laws.headings, firstEver, wrong ? 2 : 1);
}

void ApplyAnswerToBankRow(db::Recordset& row, const QString& answer)
{
    const bool firstEver = row.text(QStringLiteral("E2")).isEmpty();
    const bool wrong = !IsRightAnswer(answer, row.text(QStringLiteral("A2")));
    row.setValue(QStringLiteral("E4"), NextWrongCounter(row.integer(QStringLiteral("E4")), firstEver, wrong));
    row.setValue(QStringLiteral("E3"), row.integer(QStringLiteral("E3")) + 1);
    row.setValue(QStringLiteral("E2_1"), answer);
    row.setValue(QStringLiteral("E2"), answer);
    row.setValue(QStringLiteral("E1"), platform::today());
}

void SaveAnswer(db::Recordset& list, const QString& answer)
{
    try {
        // The answer, its row and every figure it counts in land together or not at all.
        db::Transaction answering(list.connection());
        list.edit();
        // Only an answer that differs from E2_1 is counted. Repeating the answer already given in
        // this visit just refreshes E2 and the date, so checking twice counts once.
        if (answer != list.text(QStringLiteral("E2_1"))) {
            CountAnswer(list, answer);
            ApplyAnswerToBankRow(list, answer);
        } else {
            list.setValue(QStringLiteral("E2"), answer);
            list.setValue(QStringLiteral("E1"), platform::today());
        }
        list.post();
        answering.commit();
    } catch (...) {
        // Nothing of it was stored: the list and the figures show the stored rows again, and
        // the list stays browsable.
        list.refreshRow();
        DM1->ForgetUnsavedFigures();
        throw;
    }
}

void RecordAnswer(db::Recordset& list, const QuestionPanel& panel, int recordNumber, int page,
                  RecordMode mode, int groupFirst, int groupLast, const AnswerFeedback& fb)
{
    // Record numbers are 1-based, and zero or less does nothing.
    if (recordNumber <= 0) return;
    list.setRecNo(recordNumber);
    const QString correct = list.text(QStringLiteral("A2"));
    const QString answer = panel.ReadAnswerControls(page, list);
    // Grid cells number 1..20 per page, so record 41 is cell 1 and record 40 is cell 20.
    const int cell = recordNumber % 20 == 0 ? 20 : recordNumber % 20;
    const bool inGroup = recordNumber >= groupFirst && recordNumber <= groupLast;

    // An empty answer clears E2_1 and stores the row without counting anything.
    if (answer.isEmpty()) {
        list.setValue(QStringLiteral("E2_1"), QString());
        list.post();
        // Check mode tells the learner, navigation inside the grid marks the cell unanswered, and
        // silent mode shows nothing.
        if (mode == RecordCheck)
            ShowDlg(QStringLiteral("提示"), fb.emptyMessage, 1, 1, QStringLiteral("NO"));
        else if (mode == RecordNavigate && inGroup && fb.setCellPicture)
            fb.setCellPicture(recordNumber - groupFirst + 1, false, CellUnanswered);
        return;
    }

    // If SaveAnswer throws, the exception leaves RecordAnswer before any feedback is given.
    SaveAnswer(list, answer);

    // The verdict compares the E2_1 just written with the correct answer read before saving.
    const CellState state = IsRightAnswer(list.text(QStringLiteral("E2_1")), correct) ? CellRight : CellWrong;
    if (mode == RecordCheck) {
        if (fb.lawPoints) fb.lawPoints->setEnabled(!list.text(QStringLiteral("k3")).trimmed().isEmpty());
        if (fb.explanation) fb.explanation->setEnabled(fb.hasExplanation);
        if (fb.setCellPicture) fb.setCellPicture(cell, true, state);
        if (fb.reveal) fb.reveal->setEnabled(!IsNoRevealType(int(list.integer(QStringLiteral("A13")))));
    } else if (mode == RecordNavigate && inGroup && fb.setCellPicture) {
        fb.setCellPicture(recordNumber - groupFirst + 1, false, state);
    }
}
