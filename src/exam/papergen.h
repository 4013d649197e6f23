// Mock paper generation: naming and numbering a paper, its table, and the random draw of its
// questions by the fixed plan of each paper kind.
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace db {
class Recordset;
}

struct DrawStep {
    int type;       // question type code (A13)
    int count;      // questions to draw
    QString prefix; // chapter-code prefix of the candidates
};

// The five paper kinds: title, candidate filter (the text placed after "where ") and draw plan.
QString PaperKindTitle(int kind);
QString CandidateFilter(int kind);
std::vector<DrawStep> DrawPlan(int kind);

// The next paper's number and table name, from the newest score row.
struct PaperSlot {
    int number = 1;
    QString table = QStringLiteral("tab_exam1");
};
PaperSlot NextPaperSlot();
// The kind of a kept paper from the title in its name (the kind is not stored with a paper);
// 0 when no kind's title is in it.
int PaperKindOfName(const QString& name);
// "2026年12月11日" + title + "[" + number + "]".
QString PaperName(const QDate& day, int kind, int number);
// The data-definition statement of a paper table.
QString PaperTableDdl(const QString& table);

// One draw on the open candidate list: filters it, takes count distinct rows uniformly at
// random (all of them when there are not enough) and returns "a.A1='k1' or a.A1='k2' ...";
// empty when none is eligible. The list is left filtered.
QString DrawQuestions(db::Recordset& candidates, int type, int count, const QString& prefix);
// Copies the drawn rows with their explanations into the paper table.
void InsertPaperQuestions(const QString& table, const QString& condition);
// All draws of the kind's plan for one type code.
void FillPaperType(db::Recordset& candidates, int kind, const QString& table, int type);

// NothingDrawn: there were candidates, but no draw of the plan found an eligible question.
enum class DrawResult { Ok, NoCandidates, NothingDrawn };

// A new paper could not be made; nothing of it was kept. The stage tells which message the
// learner gets: "建立数据表时发生错误！" or "提取数据时发生错误！".
class PaperCreationFailed : public std::runtime_error {
public:
    enum class Stage { Creating, Drawing };
    PaperCreationFailed(Stage stage, const std::string& what);
    Stage stage() const { return stage_; }

private:
    Stage stage_;
};

// Makes a new paper whole, in one transaction: clears a leftover table of that name (and only
// its own score row), records the score row, creates the table (its answer columns taking
// empty strings) and draws every question of the kind's plan: the candidate list of the kind
// is opened on the data module's question list and left open and unfiltered. drawing (when
// given) runs between recording and drawing, for a progress notice. NoCandidates, NothingDrawn
// and any failure (PaperCreationFailed) leave the bank as it was.
DrawResult MakePaper(const PaperSlot& slot, const QString& name, const QDate& day, int kind,
                     const std::function<void()>& drawing = {});
