/*
 * Study plan dialog, working on the first record of Cn1Table_plan. A non-spontaneous show centres
 * the dialog, lays the two number fields over the blanks in the radio texts, and loads the record
 * through FormShow. SpeedButton1 switches between viewing (caption 设定) and editing (caption 保存);
 * saving checks the date, writes the record and refreshes the countdown, which ShowCountdown
 * derives from DaysToExam on DateEdit1's text. done closes the plan table, so edits that were not
 * saved are dropped.
 */
#include "uplan.h"

#include "common.h"
#include "dm.h"
#include "platform/db/table.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/system/clock.h"
#include "ui_uplan.h"
#include "windowframe.h"
#include "windowkit.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidgetAction>

TFrmplan* Frmplan = nullptr;

namespace {

// The one format used for reading the record, parsing typed text and filling in picked dates.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QLineEdit* numberField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(3);
    e->setAlignment(Qt::AlignCenter);
    // Zero to three digits, so an empty field is accepted; toInt stores it as 0.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), e));
    return e;
}

} // namespace

TFrmplan::TFrmplan(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmplan>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    setFixedSize(
        desktop::fittedSize(ScreenMode == QLatin1String("800") ? QSize(520, 360) : QSize(580, 390), this));
    items_ = new QButtonGroup(this);
    // Ids 0 and 1 match the PlanMark values that FormShow reads and SpeedButton1Click writes.
    items_->addButton(ui->RadioItem0, 0);
    items_->addButton(ui->RadioItem1, 1);
    // The number fields lie over the group, not in it: the chosen one stays editable while the
    // group itself is locked.
    suiNumberEdit1 = numberField(this, "suiNumberEdit1");
    suiNumberEdit2 = numberField(this, "suiNumberEdit2");
    // idClicked comes only from clicks, not from setChecked, so FormShow sets the fields' enabled
    // state itself.
    connect(items_, &QButtonGroup::idClicked, this, Guarded([this](int id) { SeSkinRadioGroup1Click(id); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    // close goes through reject to done, which closes the plan table.
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->DateButton, &QToolButton::clicked, this, [this] { pickDate(); });
}

TFrmplan::~TFrmplan()
{
    if (Frmplan == this) Frmplan = nullptr;
}

// A date three days ahead gives 3, and yesterday gives -1. Text that is not a valid date in
// yyyy-MM-dd form, after trimming, gives no value.
std::optional<qint64> TFrmplan::DaysToExam(const QString& date)
{
    const QDate exam = QDate::fromString(date.trimmed(), DateFormat);
    if (!exam.isValid()) return std::nullopt;
    return platform::today().daysTo(exam);
}

int TFrmplan::planItem() const
{
    // With no item checked, checkedId is -1 and the first item counts.
    return items_->checkedId() < 0 ? 0 : items_->checkedId();
}

void TFrmplan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show, such as a restore from minimised, skips the reload, so edits in progress
    // survive.
    if (e->spontaneous()) return;
    desktop::centreOnScreen(this);
    placeNumberFields();
    Guarded([this] { FormShow(); })();
}

void TFrmplan::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    placeNumberFields();
}

// Each number field sits in the blank run of its item's text, between "每天" and the unit.
void TFrmplan::placeNumberFields()
{
    const std::pair<QRadioButton*, QLineEdit*> pairs[] = {{ui->RadioItem0, suiNumberEdit1},
                                                          {ui->RadioItem1, suiNumberEdit2}};
    // With 每天 at index 0 followed by three spaces, blankStart is 2 and blankEnd is 5. The field
    // starts at the width of "每天" past the label's left edge, inset by 4 px, and spans the spaces'
    // width less 8 but at least 36 px, centred vertically on the radio. An item without 每天 keeps
    // its old geometry. raise keeps the field above the group box.
    for (const auto& [radio, field] : pairs) {
        const QString text = radio->text();
        const qsizetype day = text.indexOf(QStringLiteral("每天"));
        if (day < 0) continue;
        const qsizetype blankStart = day + 2;
        qsizetype blankEnd = blankStart;
        while (blankEnd < text.size() && text.at(blankEnd) == u' ')
            ++blankEnd;
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect label = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        const QFontMetrics fm(radio->font());
        const int x0 = label.left() + fm.horizontalAdvance(text.left(blankStart));
        const int width = fm.horizontalAdvance(text.mid(blankStart, blankEnd - blankStart));
        const int height = std::max(fm.height() + 6, 24);
        const QPoint at = radio->mapTo(this, QPoint(x0 + 4, (radio->height() - height) / 2));
        field->setGeometry(at.x(), at.y(), std::max(width - 8, 36), height);
        field->raise();
    }
}

void TFrmplan::FormShow()
{
    db::Table& plan = DM1->Cn1Table_plan;
    plan.openIfClosed();
    plan.first();
    suiNumberEdit1->setText(plan.text(QStringLiteral("PlanAmount")));
    suiNumberEdit2->setText(plan.text(QStringLiteral("PlanTime")));
    const QDate exam = plan.date(QStringLiteral("ExamDate"));
    // A value that does not read as a date is shown as raw text, so the learner sees it and
    // ShowCountdown reports it.
    ui->DateEdit1->setText(exam.isValid() ? exam.toString(DateFormat)
                                          : plan.text(QStringLiteral("ExamDate")));
    const int mark = int(plan.integer(QStringLiteral("PlanMark")));
    // A PlanMark of 1 chooses the second item; any other value chooses the first.
    if (QAbstractButton* b = items_->button(mark == 1 ? 1 : 0)) b->setChecked(true);
    // Viewing: the chosen item's number stays editable, the other one not.
    suiNumberEdit1->setEnabled(planItem() == 0);
    suiNumberEdit2->setEnabled(planItem() == 1);
    if (!ShowCountdown())
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("题库中的考试日期无效，请点击“设定”重新设置考试日。"));
}

// From 1000 days up, the number shows as 999. Past the date, or on the day itself, only the
// message shows. Otherwise the count shows in red for 1 to 7 days and in green for 8 and more.
bool TFrmplan::ShowCountdown()
{
    const std::optional<qint64> days = DaysToExam(ui->DateEdit1->text());
    if (!days) {
        ui->epLabel1->clear();
        ui->Label1->hide();
        ui->epLabel2->hide();
        return false;
    }
    ui->Label1->setText(*days < 1000 ? QString::number(*days) : QStringLiteral("999"));
    if (*days < 0) {
        ui->epLabel1->setText(QStringLiteral("考试已结束！"));
        ui->Label1->hide();
        ui->epLabel2->hide();
    } else if (*days == 0) {
        ui->epLabel1->setText(QStringLiteral("祝考试成功！"));
        ui->Label1->hide();
        ui->epLabel2->hide();
    } else {
        ui->epLabel1->setText(QStringLiteral("距离考试还有"));
        ui->Label1->show();
        ui->epLabel2->show();
        const QColor colour = *days <= 7 ? QColor(Qt::red) : QColor(100, 203, 37);
        ui->Label1->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    }
    return true;
}

void TFrmplan::SeSkinRadioGroup1Click(int item)
{
    suiNumberEdit1->setEnabled(item == 0);
    suiNumberEdit2->setEnabled(item == 1);
    (item == 0 ? suiNumberEdit1 : suiNumberEdit2)->setFocus();
}

void TFrmplan::SpeedButton1Click()
{
    // The caption is the state: 设定 means viewing, and a click opens the fields for editing.
    if (ui->SpeedButton1->text() == u"设定") {
        ui->SpeedButton1->setText(QStringLiteral("保存"));
        ui->DateEdit1->setEnabled(true);
        ui->DateButton->setEnabled(true);
        ui->SeSkinRadioGroup1->setEnabled(true);
        (planItem() == 0 ? suiNumberEdit1 : suiNumberEdit2)->setEnabled(true);
        return;
    }
    // An examination date that is no date is not stored; the learner can correct it.
    if (!DaysToExam(ui->DateEdit1->text())) {
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("考试日期无效，请按“年-月-日”填写，例如 2027-10-16。"));
        ui->DateEdit1->setFocus();
        return;
    }
    // The controls are locked before the write. The chosen number field stays enabled, as in
    // viewing.
    ui->SpeedButton1->setText(QStringLiteral("设定"));
    ui->DateEdit1->setEnabled(false);
    ui->DateButton->setEnabled(false);
    ui->SeSkinRadioGroup1->setEnabled(false);
    // The countdown follows the typed date even if writing the record then throws.
    ShowCountdown();
    db::Table& plan = DM1->Cn1Table_plan;
    plan.openIfClosed();
    plan.first();
    try {
        plan.edit();
        plan.setValue(QStringLiteral("PlanAmount"), suiNumberEdit1->text().toInt());
        plan.setValue(QStringLiteral("PlanTime"), suiNumberEdit2->text().toInt());
        plan.setValue(QStringLiteral("ExamDate"),
                      QDate::fromString(ui->DateEdit1->text().trimmed(), DateFormat));
        plan.setValue(QStringLiteral("PlanMark"), planItem());
        plan.post();
    } catch (...) {
        // Nothing was stored: the plan shows what the bank holds.
        if (plan.state() != db::Recordset::State::Browse) plan.cancel();
        throw;
    }
    ShowCountdown();
}

void TFrmplan::pickDate()
{
    // The popup lives on the stack, and exec returns only after it closes, so the lambda's
    // reference captures are used only while the popup exists.
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("DatePopup")); // framed by the style sheet
    auto* calendar = new QCalendarWidget(&popup);
    const QDate current = QDate::fromString(ui->DateEdit1->text().trimmed(), DateFormat);
    // The calendar starts on the date in the field, or on today when that text is no valid date.
    calendar->setSelectedDate(current.isValid() ? current : platform::today());
    auto* holder = new QWidgetAction(&popup);
    holder->setDefaultWidget(calendar);
    popup.addAction(holder);
    connect(calendar, &QCalendarWidget::clicked, &popup, [&](const QDate& d) {
        ui->DateEdit1->setText(d.toString(DateFormat));
        popup.close();
    });
    // The popup opens just below the date button.
    popup.exec(ui->DateButton->mapToGlobal(QPoint(0, ui->DateButton->height())));
}

void TFrmplan::done(int r)
{
    // Values not saved are dropped; the next user of the plan reads it afresh.
    DM1->Cn1Table_plan.close();
    QDialog::done(r);
}
