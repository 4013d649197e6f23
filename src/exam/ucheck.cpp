/*
 * Lists the kept score rows of the score table with three totals: papers kept, papers at or above
 * the pass mark, and the rounded average score. Showing the window opens the plan and score
 * datasets and computes the totals. Reviewing a row hands its paper table to RunExam in review
 * mode, and deleting drops the paper table together with its score row. Closing clears the score
 * filter and closes the datasets, so the next showing starts again from FormShow.
 */
#include "ucheck.h"

#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/widgets/recordsetmodel.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/uconfig.h"
#include "shell/uprogress.h"
#include "shell/windowframe.h"
#include "shell/windowkit.h"
#include "uexam.h"
#include "ui_ucheck.h"

#include <QApplication>
#include <QHeaderView>

#include <cmath>

TFrmCheck* FrmCheck = nullptr;

// The grid reads straight from the score table: A3 is the paper name, A6 the score and D2 the used
// time. Each action has two buttons, and double-clicking a row reviews it like the review buttons.
TFrmCheck::TFrmCheck(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmCheck>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    model_ = std::make_unique<widgets::RecordsetModel>(&DM1->Cn1Table_cj);
    model_->addColumn(QStringLiteral("A3"), QStringLiteral("试卷名称"));
    // Scores show with up to six significant digits and a null score as an empty cell; 87.5 shows
    // as 87.5 and 87 as 87.
    model_->addColumn(QStringLiteral("A6"), QStringLiteral("成绩"), Qt::AlignRight | Qt::AlignVCenter,
                      [](const widgets::RecordsetModel&, int, const QVariant& v) {
                          return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 6);
                      });
    model_->addColumn(QStringLiteral("D2"), QStringLiteral("用时"), Qt::AlignCenter);
    ui->DBGrid1->setModel(model_.get());
    model_->attachView(ui->DBGrid1);
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->DBGrid1->verticalHeader()->hide();
    for (QPushButton* b : {ui->SpeedButton1, ui->epEfButton3})
        connect(b, &QPushButton::clicked, this, Guarded([this] { epEfButton3Click(); }));
    for (QPushButton* b : {ui->SpeedButton2, ui->epEfTrBtn1})
        connect(b, &QPushButton::clicked, this, Guarded([this] { epEfTrBtn1Click(); }));
    for (QPushButton* b : {ui->SpeedButton3, ui->epEfTrBtn2})
        connect(b, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->SpeedButton4, &QPushButton::clicked, this, Guarded([this] { SpeedButton4Click(); }));
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, Guarded([this] { epEfTrBtn1Click(); }));
    // The compact size is set first, so fittedSize then adjusts whichever size was chosen.
    if (ScreenMode == u"800") resize(600, 420);
    resize(desktop::fittedSize(size(), this));
}

TFrmCheck::~TFrmCheck()
{
    if (FrmCheck == this) FrmCheck = nullptr;
}

int TFrmCheck::PassMark()
{
    // Three fifths of TotalScore, divided before multiplying: a total of 100 gives a pass mark of
    // 60.
    return TotalScore() / 5 * 3;
}

void TFrmCheck::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Guarded([this] { FormShow(); })();
    desktop::centreOnScreen(this);
}

void TFrmCheck::FormShow()
{
    BusyCursor wait;
    // The panels start at 0, and each count is set only when its row set is not empty.
    ui->epNumPanel1->display(0);
    ui->epNumPanel2->display(0);
    ui->epNumPanel3->display(0);
    db::Table& plan = DM1->Cn1Table_plan;
    plan.openIfClosed();
    plan.first();
    ui->Lbtip->setText(QStringLiteral("[提示]：成绩少于 ") +
                       QString::number(plan.integer(QStringLiteral("LeastMark"))) +
                       QStringLiteral(" 分的试卷，不被保留。"));
    db::Table& cj = DM1->Cn1Table_cj;
    cj.openIfClosed();
    cj.setSort(QStringLiteral("A3_1 DESC"));
    // Reviewing is possible only with at least one score row.
    const bool any = !cj.isEmpty();
    ui->epEfTrBtn1->setEnabled(any);
    ui->SpeedButton2->setEnabled(any);
    if (any) ui->epNumPanel1->display(cj.recordCount());
    // The filter is on only long enough to count the passes and is removed before the grid is
    // positioned, so the grid always ends up showing every row; with a pass mark of 60, a score of
    // 60 counts as a pass.
    cj.setFilter(QStringLiteral("A6 >=") + QString::number(PassMark()));
    cj.setFiltered(true);
    if (!cj.isEmpty()) ui->epNumPanel2->display(cj.recordCount());
    cj.setFiltered(false);
    cj.setFilter(QString());
    DM1->Cn1Query1.open(QStringLiteral("select avg(A6) as avg_fs from tab_cj"));
    // Halves go to the even neighbour; no scored paper gives 0.
    ui->epNumPanel3->display(int(std::nearbyint(DM1->Cn1Query1.number(QStringLiteral("avg_fs")))));
    cj.first();
}

void TFrmCheck::epEfButton3Click()
{
    ConfigMode = 0;
    TFrmConfig config(this);
    FrmConfig = &config;
    ExecFrom(nullptr, config);
    FrmConfig = nullptr;
}

void TFrmCheck::epEfTrBtn1Click()
{
    db::Table& cj = DM1->Cn1Table_cj;
    // A recNo below 1 means there is no current row, so there is nothing to review.
    if (!cj.isOpen() || cj.isEmpty() || cj.recNo() < 1) return;
    // The notice is not hidden on the review path here; the exam window hides it once it shows,
    // and RunExam hides it on return.
    FrmProgress->ShowNotice(QStringLiteral("正在初始化数据..."));
    const QString table = cj.text(QStringLiteral("A1"));
    const QString name = cj.text(QStringLiteral("A3"));
    const QString used = cj.text(QStringLiteral("D2"));
    const double score = cj.number(QStringLiteral("A6"));
    FrmProgress->SetNotice(QStringLiteral("正在提取数据..."));
    // A score row whose paper is gone or empty (left by a failure of an earlier version) is
    // said to be unusable; the learner stays in the records and may delete it.
    if (!DM1->ADOCn1.tableExists(table) ||
        DM1->ADOCn1.scalar(QStringLiteral("select count(*) from [") + table + u']').toInt() == 0) {
        FrmProgress->HideNotice();
        ShowDlg(QStringLiteral("错误"), QStringLiteral("无法打开试卷！"), 1, 2, QStringLiteral("NO"));
        return;
    }
    // The records step aside while the paper is reviewed and come back with fresh totals.
    RunExam(this, table, name, PaperMode::Old, score, used);
}

void TFrmCheck::SpeedButton4Click()
{
    db::Table& cj = DM1->Cn1Table_cj;
    // Same guard as reviewing: without a current row there is nothing to delete.
    if (!cj.isOpen() || cj.isEmpty() || cj.recNo() < 1) return;
    if (desktop::messageBox(this, QMessageBox::Question, QStringLiteral("提示"),
                            QStringLiteral("即将删除试卷，要继续么？"), QMessageBox::Ok | QMessageBox::Cancel,
                            QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString table = cj.text(QStringLiteral("A1"));
    // The paper table and its score row go together.
    db::Transaction deleting(DM1->ADOCn1);
    DropPaperTable(table);
    // The score row is matched by A1, the name of the paper table, quoted with db::quoted.
    DM1->ADOQuery3.execSql(QStringLiteral("delete * from tab_cj where A1=") + db::quoted(table));
    // The commit is reached only when both the drop and the delete succeeded.
    deleting.commit();
}

void TFrmCheck::done(int r)
{
    // Clearing the filter before closing means the next FormShow starts with every row.
    DM1->Cn1Table_cj.setFiltered(false);
    DM1->Cn1Table_cj.setFilter(QString());
    DM1->Cn1Table_cj.close();
    DM1->Cn1Query1.close();
    QDialog::done(r);
}
