/*
 * Builds a mock paper: a score row in tab_cj, a paper table named in that row, and the questions
 * drawn into the table. Each of the five kinds fixes a title, a filter on the chapter code A10 and
 * a draw plan of (type, count, prefix) steps. MakePaper runs all of this in one transaction on the
 * data module's connection. RecordPaper adds the row and the table, and OpenCandidates loads the
 * kind's candidate list. DrawAll then walks the kind's type table and calls FillPaperType for each
 * type with questions; that function draws through DrawQuestions and copies the picks with
 * InsertPaperQuestions.
 */
#include "papergen.h"

#include "platform/db/recordset.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/system/clock.h"
#include "shell/common.h"
#include "shell/dm.h"

#include <set>

// Kinds outside 1 to 5 get an empty title. PaperKindOfName depends on the five titles being
// distinct.
QString PaperKindTitle(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("综合知识模拟试卷");
    case 2:
        return QStringLiteral("专业知识（一）模拟试卷");
    case 3:
        return QStringLiteral("专业知识（二）模拟试卷");
    case 4:
        return QStringLiteral("综合分析题专项模拟");
    case 5:
        return QStringLiteral("案例分析题专项模拟");
    default:
        return {};
    }
}

QString CandidateFilter(int kind)
{
    switch (kind) {
    case 1:
        // Each filter ends with "and" so the caller can append its own condition. An unknown kind
        // gives an empty string, and the caller's condition then stands alone.
        return QStringLiteral("(Left(A10,1) = '3') and");
    case 2:
        return QStringLiteral("(Left(A10,2) = '10' or Left(A10,2) = '11' or Left(A10,2) = '04') and");
    case 3:
        return QStringLiteral("(Left(A10,2) = '05' or Left(A10,2) = '08' or Left(A10,2) = '07') and");
    case 4:
        return QStringLiteral(
            "(Left(A10,2) = '10' or Left(A10,2) = '11' or Left(A10,2) = '05' or Left(A10,2) = "
            "'08' or Left(A10,2) = '07' or Left(A10,2) = '04') and");
    case 5:
        return QStringLiteral("(Left(A10,2) = '05') and");
    default:
        return {};
    }
}

std::vector<DrawStep> DrawPlan(int kind)
{
    switch (kind) {
    case 1:
        // Each step is {type code, count, chapter prefix}. Kind 1, for example, draws 30 of type
        // 61, 40 of type 65 and 20 of type 66, all from chapters beginning with "3".
        return {{61, 30, "3"}, {65, 40, "3"}, {66, 20, "3"}};
    case 2:
        return {{61, 20, "10"}, {61, 17, "11"}, {61, 13, "04"}, {62, 12, "10"}, {62, 11, "11"},
                {62, 7, "04"},  {65, 8, "10"},  {65, 7, "11"},  {65, 5, "04"}};
    case 3:
        return {{61, 23, "05"}, {61, 10, "08"}, {61, 17, "07"}, {62, 14, "05"}, {62, 6, "08"},
                {62, 10, "07"}, {65, 8, "05"},  {65, 4, "08"},  {65, 8, "07"}};
    case 4:
        return {{70, 2, "10"}, {70, 2, "11"}, {70, 2, "05"}, {70, 1, "08"}, {70, 2, "07"}, {70, 1, "04"}};
    case 5:
        return {{64, 6, "05"}};
    default:
        return {};
    }
}

PaperSlot NextPaperSlot()
{
    db::Recordset& q = DM1->Cn1Query1;
    // The row with the highest A3_1 is read first, and its A1 holds that paper's table name.
    q.open(QStringLiteral("select * from tab_cj order by A3_1 desc"));
    PaperSlot slot;
    if (!q.isEmpty()) {
        // The number follows the highest number, but the table name follows the digits after the
        // first eight characters of that row's A1: A1 "tab_exam7" gives 7 and so "tab_exam8". With
        // no rows, the defaults 1 and tab_exam1 stand.
        slot.number = int(q.integer(QStringLiteral("A3_1"))) + 1;
        slot.table = QStringLiteral("tab_exam") +
                     QString::number(q.text(QStringLiteral("A1")).mid(8).trimmed().toInt() + 1);
    }
    return slot;
}

int PaperKindOfName(const QString& name)
{
    // The first kind whose title occurs anywhere in the name wins, so a name made by PaperName
    // yields its own kind.
    for (int kind = 1; kind <= 5; ++kind)
        if (name.contains(PaperKindTitle(kind))) return kind;
    return 0;
}

QString PaperName(const QDate& day, int kind, int number)
{
    // The day 11 December 2026 with kind 1 and number 3 gives "2026年12月11日综合知识模拟试卷[3]".
    return day.toString(QStringLiteral("yyyy年MM月dd日")) + PaperKindTitle(kind) + u'[' +
           QString::number(number) + u']';
}

QString PaperTableDdl(const QString& table)
{
    // The columns are the same 24 that InsertPaperQuestions fills, with jx holding the explanation
    // copied from tab_exer.
    return QStringLiteral("CREATE TABLE ") + table +
           QStringLiteral(
               "(A1 TEXT(20) NOT NULL PRIMARY KEY,A2 TEXT(100),A2_1 SMALLINT,K3 TEXT(12),K4 TEXT(12),"
               "K5 TEXT(12),K6 TEXT(12),K7 TEXT(12),K8 TEXT(12),K9 TEXT(12),K10 TEXT(12),K11 TEXT(12),"
               "K12 TEXT(12),A10 TEXT(6),A13 SMALLINT,A14 MEMO,E1 DATETIME,E2 TEXT(100),E2_1 TEXT(100),"
               "E3 SMALLINT,E4 SMALLINT,jx IMAGE,csbs TEXT(2),F1 SMALLINT)");
}

namespace {

// Score row, table and its empty-string allowance, inside the caller's transaction.
void RecordPaper(const PaperSlot& slot, const QString& name, const QDate& day)
{
    // The score row is posted inside the caller's transaction, so a rollback removes it together
    // with the table.
    db::Table& cj = DM1->Cn1Table_cj;
    cj.append();
    cj.setValue(QStringLiteral("A1"), slot.table);
    cj.setValue(QStringLiteral("A3"), name);
    cj.setValue(QStringLiteral("A3_1"), slot.number);
    cj.setValue(QStringLiteral("D1"), day);
    cj.post();
    DM1->ADOCn1.execute(PaperTableDdl(slot.table));
    AllowZeroLength(slot.table, DM1->ADOCn1.connectionString());
}

// Opens the kind's candidate list; false when there is none.
bool OpenCandidates(int kind)
{
    db::Recordset& candidates = DM1->Cn1Query_tm;
    // The list is shared with the draws, which leave it filtered. Clearing the filter before
    // reopening keeps an earlier draw from narrowing the new list.
    candidates.setFiltered(false);
    candidates.setFilter(QString());
    // Only what the draws read: the chosen rows are copied into the paper by the database.
    candidates.open(QStringLiteral("select A1,A10,A13,F1 from tab_answ where ") + CandidateFilter(kind) +
                    QStringLiteral(" (f1 <> 1) order by E3"));
    return !candidates.isEmpty();
}

// Every draw of the kind's plan, inside the caller's transaction.
void DrawAll(int kind, const QString& table)
{
    db::Recordset& candidates = DM1->Cn1Query_tm;
    db::Table& tx = DM1->Cn1Table_tx;
    const QString types = QStringLiteral("tab_tx") + QString::number(kind);
    // The shared table is reopened only when it points at another table or is closed.
    if (tx.tableName() != types || !tx.isOpen()) {
        tx.setTableName(types);
        tx.open();
    }
    for (tx.first(); !tx.eof(); tx.next()) {
        // Types with a count B2 of zero or less are skipped, even when the plan has steps for
        // them.
        if (tx.integer(QStringLiteral("B2")) > 0)
            FillPaperType(candidates, kind, table, int(tx.integer(QStringLiteral("A1"))));
    }
    // After the last draw, the list stays open but shows all its rows again.
    candidates.setFiltered(false);
    candidates.setFilter(QString());
}

// The score list shows what the bank holds again after a rolled-back creation.
void RequeryScores()
{
    // A failing requery is swallowed, so the original result or error is what reaches the caller.
    try {
        if (DM1->Cn1Table_cj.isOpen()) DM1->Cn1Table_cj.requery();
    } catch (...) {
        // The list is reread the next time it is opened.
    }
}

} // namespace

PaperCreationFailed::PaperCreationFailed(Stage stage, const std::string& what)
    : std::runtime_error(what), stage_(stage)
{
}

DrawResult MakePaper(const PaperSlot& slot, const QString& name, const QDate& day, int kind,
                     const std::function<void()>& drawing)
{
    // This runs before the transaction, so a leftover table of the same name is gone even when
    // creation later fails.
    DropPaperTable(slot.table);
    // stage records how far creation got, so the thrown error tells the caller which message to
    // show. Any failure before the progress callback is Creating; from the callback on, it is
    // Drawing.
    auto stage = PaperCreationFailed::Stage::Creating;
    try {
        DM1->Cn1Table_cj.openIfClosed();
        // The score row, the table and every question land together, or nothing does.
        db::Transaction creating(DM1->ADOCn1);
        RecordPaper(slot, name, day);
        stage = PaperCreationFailed::Stage::Drawing;
        if (drawing) drawing();
        // An unknown kind commits the score row and the empty table without drawing anything.
        if (kind >= 1 && kind <= 5) {
            if (!OpenCandidates(kind)) {
                creating.rollback();
                RequeryScores();
                return DrawResult::NoCandidates;
            }
            DrawAll(kind, slot.table);
            // Every draw came up empty (all its questions discarded): no paper to sit.
            if (DM1->ADOCn1.scalar(QStringLiteral("select count(*) from ") + slot.table).toInt() == 0) {
                creating.rollback();
                RequeryScores();
                return DrawResult::NothingDrawn;
            }
        }
        creating.commit();
    } catch (const std::exception& e) {
        RequeryScores();
        throw PaperCreationFailed(stage, e.what());
    }
    return DrawResult::Ok;
}

QString DrawQuestions(db::Recordset& candidates, int type, int count, const QString& prefix)
{
    candidates.setFiltered(false);
    // The filter keeps rows of the given type whose A10 starts with prefix and whose F1 is not 1.
    // Type 61 with prefix "10", for example, keeps type-61 questions of chapters beginning with
    // "10".
    candidates.setFilter(QStringLiteral("A13=") + QString::number(type) + QStringLiteral(" and a10 like ") +
                         db::quoted(prefix + u'*') + QStringLiteral(" and f1<>1"));
    candidates.setFiltered(true);
    const int eligible = candidates.recordCount();
    // A count of zero or less, or no eligible row, yields an empty condition, and
    // InsertPaperQuestions ignores an empty condition.
    if (eligible == 0 || count <= 0) return {};
    std::vector<int> taken;
    if (count >= eligible) {
        // Not enough for the plan: the paper takes every eligible question.
        for (int i = 1; i <= eligible; ++i)
            taken.push_back(i);
    } else {
        // Repeated picks are discarded until count distinct positions are held. With 5 eligible
        // rows and a count of 3, positions such as 4, 1 and 5 are kept in the order drawn.
        std::set<int> seen;
        while (int(taken.size()) < count) {
            const int pos = platform::randomBetween(1, eligible);
            if (seen.insert(pos).second) taken.push_back(pos);
        }
    }
    QStringList terms;
    for (int pos : taken) {
        // Positions are 1-based record numbers within the filtered list.
        candidates.setRecNo(pos);
        terms << QStringLiteral("a.A1=") + db::quoted(candidates.text(QStringLiteral("A1")));
    }
    // Two picks give "a.A1=x or a.A1=y", with each key passed through db::quoted.
    return terms.join(QStringLiteral(" or "));
}

void InsertPaperQuestions(const QString& table, const QString& condition)
{
    if (condition.isEmpty()) return;
    // The join with tab_exer on A1 supplies the explanation jx, so a drawn key with no tab_exer
    // row is not copied.
    DM1->Cn1Query1.execSql(
        QStringLiteral("insert into ") + table +
        QStringLiteral(
            "(a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,E3,E4,JX,CSBS,F1)") +
        QStringLiteral(
            " Select a.a1 as a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,b.jx "
            "as jx,a.csbs as csbs,a.f1 as f1 ") +
        QStringLiteral(" from tab_answ a,tab_exer b where a.a1=b.a1 and (") + condition + u')');
}

void FillPaperType(db::Recordset& candidates, int kind, const QString& table, int type)
{
    // A type may have several steps, one per chapter prefix. For kind 2, type 61 draws 20, 17 and
    // 13 questions from prefixes 10, 11 and 04, each as its own insert.
    for (const DrawStep& step : DrawPlan(kind))
        if (step.type == type)
            InsertPaperQuestions(table, DrawQuestions(candidates, step.type, step.count, step.prefix));
}
