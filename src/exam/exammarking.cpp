#include "exammarking.h"

#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/system/clock.h"
#include "practice/answer.h"
#include "practice/recordanswer.h"
#include "shell/common.h"
#include "shell/dm.h"

#include <QRegularExpression>

namespace {

// The data module's type table bound to a kind's table ("tab_tx" + kind; 0 counts as 1).
db::Table& typeTable(int kind)
{
    db::Table& tx = DM1->Cn1Table_tx;
    const QString name = QStringLiteral("tab_tx") + QString::number(kind <= 0 ? 1 : kind);
    if (tx.tableName() != name || !tx.isOpen()) {
        tx.setTableName(name);
        tx.open();
    }
    return tx;
}

} // namespace

ExamPlan ReadExamPlan()
{
    db::Table& plan = DM1->Cn1Table_plan;
    plan.openIfClosed();
    plan.first();
    if (plan.isEmpty()) return {};
    return {int(plan.integer(QStringLiteral("LeastMark"))), int(plan.integer(QStringLiteral("ExamTime")))};
}

int CountUnanswered(const QString& paperTable)
{
    db::Recordset q(DM1->ADOCn1);
    q.open(QStringLiteral("select A1 from ") + paperTable +
           QStringLiteral(" where E2_1 = '' or E2_1 is null"));
    return q.recordCount();
}

bool RecordExamAnswer(db::Recordset& paper, const QString& answer)
{
    try {
        // The paper row, the bank row and every figure the answer counts in land together.
        db::Transaction answering(paper.connection());
        if (answer.isEmpty()) {
            paper.setValue(QStringLiteral("E2_1"), QString());
            paper.post();
            answering.commit();
            return false;
        }
        if (answer != paper.text(QStringLiteral("E2_1"))) {
            CountAnswer(paper, answer);
            UpdateBankAnswer(paper.text(QStringLiteral("A1")), answer);
        }
        // Written even when unchanged, as the paper row follows this paper's answers.
        paper.setValue(QStringLiteral("E2_1"), answer);
        paper.setValue(QStringLiteral("E2"), answer);
        paper.setValue(QStringLiteral("E1"), platform::today());
        paper.post();
        answering.commit();
        return true;
    } catch (...) {
        // Nothing of it was stored: paper, bank row and figures show the stored rows again.
        paper.refreshRow();
        if (DM1->Cn1Query_tm.isOpen()) DM1->Cn1Query_tm.refreshRow();
        DM1->ForgetUnsavedFigures();
        throw;
    }
}

void UpdateBankAnswer(const QString& key, const QString& answer)
{
    // Papers drawn in this visit write their answers back into the bank rows they came from.
    db::Recordset& candidates = DM1->Cn1Query_tm;
    if (!candidates.isOpen() || !candidates.locate(QStringLiteral("A1"), key)) return;
    db::Recordset bank(DM1->ADOCn1);
    bank.open(QStringLiteral("select A1,A2,E1,E2,E2_1,E3,E4 from tab_answ where A1=:k"),
              {{QStringLiteral("k"), key}});
    if (bank.isEmpty()) return;
    ApplyAnswerToBankRow(bank, answer);
    bank.post();
}

double ScorePaper(const QString& paperTable, int kind)
{
    // A question scores its type's points when its answer is judged right by the rule every window
    // uses (a fill-in answer typed with "，" for "," included); an unanswered question scores nothing.
    const QString p = paperTable;
    const QString tx = QStringLiteral("tab_tx") + QString::number(kind);
    db::Recordset q(DM1->ADOCn1);
    q.open(QStringLiteral("select ") + tx + QStringLiteral(".B3 as B3, ") + p +
           QStringLiteral(".A2 as A2, ") + p + QStringLiteral(".E2_1 as E2_1 from ") + p + u',' + tx +
           QStringLiteral(" where ") + p + QStringLiteral(".A13 = ") + tx + QStringLiteral(".A1"));
    double total = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString given = q.text(QStringLiteral("E2_1"));
        if (!given.isEmpty() && IsRightAnswer(given, q.text(QStringLiteral("A2"))))
            total += q.number(QStringLiteral("B3"));
    }
    return total;
}

bool WriteScoreRow(const QString& paperTable, double score, const QString& usedTime)
{
    db::Table& cj = DM1->Cn1Table_cj;
    cj.openIfClosed();
    if (!cj.locate(QStringLiteral("A1"), paperTable)) return false;
    cj.setValue(QStringLiteral("A6"), score);
    cj.setValue(QStringLiteral("D2"), usedTime);
    cj.post();
    return true;
}

QString ScoreText(double score)
{
    return QString::number(score, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString TypeLine(int kind, int typeCode)
{
    db::Table* found = nullptr;
    try {
        found = &typeTable(kind);
    } catch (const std::exception&) {
        return {}; // no type table for this kind: no line
    }
    db::Table& tx = *found;
    if (!tx.locate(QStringLiteral("A1"), typeCode)) return {};
    const qint64 count = tx.integer(QStringLiteral("B2"));
    const qint64 points = tx.integer(QStringLiteral("B3"));
    return tx.text(QStringLiteral("B1")) + u' ' + QStringLiteral("每题") + QString::number(points) +
           QStringLiteral("分 ") + QStringLiteral("共") + QString::number(points * count) +
           QStringLiteral("分");
}

void DiscardQuestion(db::Recordset& paper, bool discard)
{
    // Paper row and bank row change together.
    db::Transaction discarding(paper.connection());
    const QString key = paper.text(QStringLiteral("A1"));
    paper.setValue(QStringLiteral("F1"), discard ? 1 : 0);
    paper.setValue(QStringLiteral("E2"), discard ? QStringLiteral("zero") : QString());
    paper.post();
    db::Recordset& bank = DM1->ADOQuery3;
    bank.open(QStringLiteral("select * from tab_answ where a1=") + db::quoted(key));
    if (!bank.isEmpty()) {
        bank.setValue(QStringLiteral("F1"), discard ? 1 : 0);
        // Undoing keeps the bank row's "zero": only the paper row forgets it.
        if (discard) bank.setValue(QStringLiteral("E2"), QStringLiteral("zero"));
        bank.post();
    }
    discarding.commit();
}
