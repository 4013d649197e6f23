/*
 * Edits the two exam settings kept in the first row of the plan table: the least mark a paper must
 * reach to be kept, and the exam time. The time is stored in seconds and edited in whole minutes.
 * Both fields take up to three digits, the least mark is kept within the total score as it is
 * typed, and two check boxes choose which fields the defaults button resets. Whatever is on screen
 * is saved when the window closes.
 */
#include "ueset.h"

#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/windowframe.h"
#include "shell/windowkit.h"
#include "ui_ueset.h"

#include <QRegularExpressionValidator>

TFrmEset* FrmEset = nullptr;

TFrmEset::TFrmEset(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmEset>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    // \d{0,3} accepts up to three digits or an empty field, so 0 to 999 can be typed.
    const QRegularExpression digits(QStringLiteral("\\d{0,3}"));
    ui->suiNumberEdit1->setValidator(new QRegularExpressionValidator(digits, this));
    ui->suiNumberEdit2->setValidator(new QRegularExpressionValidator(digits, this));
    // Either check box re-evaluates whether the defaults button can be used.
    connect(ui->suiCheckBox1, &QCheckBox::clicked, this, &TFrmEset::suiCheckBox1Click);
    connect(ui->suiCheckBox2, &QCheckBox::clicked, this, &TFrmEset::suiCheckBox1Click);
    connect(ui->suiButton1, &QPushButton::clicked, this, Guarded([this] { suiButton1Click(); }));
    // This button only closes; the save happens in done.
    connect(ui->suiButton2, &QPushButton::clicked, this, &TFrmEset::accept);
    connect(ui->suiNumberEdit1, &QLineEdit::textChanged, this, &TFrmEset::suiNumberEdit1Change);
}

TFrmEset::~TFrmEset()
{
    if (FrmEset == this) FrmEset = nullptr;
}

void TFrmEset::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    desktop::centreOnScreen(this);
}

void TFrmEset::FormShow()
{
    db::Table& plan = DM1->Cn1Table_plan;
    plan.openIfClosed();
    plan.first();
    // Stored seconds become whole minutes, truncated: 7200 gives 120 and 5430 gives 90. The
    // minutes are remembered for a save with an emptied field.
    storedMinutes_ = plan.integer(QStringLiteral("ExamTime")) / 60;
    ui->suiNumberEdit1->setText(QString::number(plan.integer(QStringLiteral("LeastMark"))));
    ui->suiNumberEdit2->setText(QString::number(storedMinutes_));
}

void TFrmEset::suiCheckBox1Click()
{
    // The defaults button works only while at least one of the two fields is chosen.
    ui->suiButton1->setEnabled(ui->suiCheckBox1->isChecked() || ui->suiCheckBox2->isChecked());
}

void TFrmEset::suiButton1Click()
{
    // The defaults are half of TotalScore for the least mark (a total of 100 gives 50) and 120
    // minutes.
    if (ui->suiCheckBox1->isChecked()) ui->suiNumberEdit1->setText(QString::number(TotalScore() / 2));
    if (ui->suiCheckBox2->isChecked()) ui->suiNumberEdit2->setText(QStringLiteral("120"));
}

void TFrmEset::suiNumberEdit1Change()
{
    if (ui->suiNumberEdit1->text().isEmpty()) {
        // Setting "0" fires this handler again, which then checks 0 against the total.
        ui->suiNumberEdit1->setText(QStringLiteral("0"));
        return;
    }
    const int total = TotalScore();
    // A value above TotalScore is replaced by the total itself: 150 with a total of 100 becomes
    // 100.
    if (ui->suiNumberEdit1->text().toInt() > total) {
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("最低分数不能超过总分数！"));
        ui->suiNumberEdit1->setText(QString::number(total));
        ui->suiNumberEdit1->setFocus();
    }
}

void TFrmEset::suiButton2Click()
{
    // saved_ makes the save happen at most once per window, even if done runs more than once.
    if (saved_) return;
    saved_ = true;
    db::Table& plan = DM1->Cn1Table_plan;
    try {
        plan.openIfClosed();
        plan.first();
        // An emptied minutes field keeps the time already stored rather than failing.
        const QString minutes = ui->suiNumberEdit2->text().trimmed();
        const qint64 examMinutes = minutes.isEmpty() ? storedMinutes_ : minutes.toLongLong();
        plan.setValue(QStringLiteral("LeastMark"), ui->suiNumberEdit1->text().toLongLong());
        // Minutes go back to seconds: 120 becomes 7200.
        plan.setValue(QStringLiteral("ExamTime"), examMinutes * 60);
        plan.post();
    } catch (const std::exception&) {
        // On failure the pending edit is cancelled, so the plan row stays as it was stored.
        if (plan.isOpen()) plan.cancel();
        desktop::messageBox(this, QMessageBox::Critical, QStringLiteral("警告"),
                            QStringLiteral("保存设置失败！"));
    }
}

void TFrmEset::done(int r)
{
    // Closing always saves what is on screen (a failure is reported, and the window closes all
    // the same); the plan dataset is closed afterwards.
    Guarded([this] { suiButton2Click(); })();
    DM1->Cn1Table_plan.close();
    QDialog::done(r);
}
