// Each learner action costs one durable commit: an answer with all its figures, a new paper,
// an exam answer, a marking, closing practice.
#include "exam/exammarking.h"
#include "exam/papergen.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "practice/recordanswer.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "support/fakes.h"
#include "support/tempbank.h"

#include <sqlite3.h>

#include <QTest>

#include <functional>

namespace {

int countCommit(void* counter)
{
    ++*static_cast<int*>(counter);
    return 0;
}

} // namespace

class TestCommits : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<TempBank> bank_;
    std::unique_ptr<TDM1> dm_;

    // The commits an action makes.
    int commitsOf(const std::function<void()>& action)
    {
        int commits = 0;
        sqlite3_commit_hook(dm_->ADOCn1.handle(), countCommit, &commits);
        action();
        sqlite3_commit_hook(dm_->ADOCn1.handle(), nullptr, nullptr);
        return commits;
    }
    // A question of the small bank with links, opened as practice opens its list.
    db::Recordset& practiceList()
    {
        db::Recordset& q = dm_->Cn1Query_tm;
        q.open(QStringLiteral("select * from tab_answ where K3 is not null and A13=61 order by A1"));
        q.first();
        return q;
    }

private slots:
    void init()
    {
        ResetGlobals();
        clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 11), QTime(9, 0)));
        bank_ = std::make_unique<TempBank>();
        dm_ = std::make_unique<TDM1>(bank_->folder());
        DM1 = dm_.get();
        dm_->ADOCn1.execute(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2, A4, D1) values "
                                           "('2026-12-11', 0, 0, 0, 0, '0', '00:00:00')"));
    }
    void cleanup()
    {
        DM1 = nullptr;
        dm_.reset();
        bank_.reset();
        clock_.reset();
    }

    void oneCommitPerAction()
    {
        db::Recordset& list = practiceList();
        QVERIFY(!list.isEmpty());
        // A first answer counts in the day log, four chapter rows and the law rows.
        QCOMPARE(commitsOf([&] { SaveAnswer(list, QStringLiteral("A")); }), 1);
        QCOMPARE(commitsOf([&] { SaveAnswer(list, list.text(QStringLiteral("A2"))); }), 1);
        // Closing practice: the last answer and the visit's study time.
        QCOMPARE(commitsOf([&] {
                     db::Transaction closing(dm_->ADOCn1);
                     SaveAnswer(list, QStringLiteral("C"));
                     dm_->AddStudyTime(QStringLiteral("0:05:00"));
                     closing.commit();
                 }),
                 1);
        // A paper: its score row, its table and every draw.
        PaperKind = 1;
        const PaperSlot slot = NextPaperSlot();
        QCOMPARE(commitsOf([&] {
                     QCOMPARE(MakePaper(slot, PaperName(QDate(2026, 12, 11), 1, slot.number),
                                        QDate(2026, 12, 11), 1),
                              DrawResult::Ok);
                 }),
                 1);
        // An exam answer: the paper row, the bank row and the figures.
        db::Recordset& paper = dm_->Cn1Query_exam;
        paper.open(QStringLiteral("select * from ") + slot.table + QStringLiteral(" order by A13,A1"));
        paper.first();
        QCOMPARE(commitsOf([&] { QVERIFY(RecordExamAnswer(paper, QStringLiteral("A"))); }), 1);
        // Marking: the score row and the study time.
        QCOMPARE(commitsOf([&] {
                     db::Transaction marking(dm_->ADOCn1);
                     QVERIFY(WriteScoreRow(slot.table, ScorePaper(slot.table, 1), QStringLiteral("0:10:00")));
                     dm_->AddStudyTime(QStringLiteral("0:10:00"));
                     marking.commit();
                 }),
                 1);
    }
};

QTEST_MAIN(TestCommits)
#include "tst_commits.moc"
