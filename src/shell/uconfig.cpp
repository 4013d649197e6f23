/*
 * Settings dialog with two modes chosen by the global ConfigMode: mode 1 shows a
 * minutes-per-question list read from table tab_tx<PaperKind>, and any other mode shows only the
 * music controls. Each show event runs FormShow, which turns the music switch back on without
 * firing its handler and, in mode 1, has BuildTimeLines fill the scroll area once with a
 * MinutesField per record, each tagged with that record's A1 code. Closing through done runs
 * FormClose, which writes every field's rounded value to the record with the same A1 and rebuilds
 * TypeIntervals and TypeIds from them. The switch and the tune list set MusicOn and MusicFile and
 * call PlayBackgroundMusic as soon as they change.
 */
#include "uconfig.h"

#include "backup.h"
#include "common.h"
#include "dm.h"
#include "music.h"
#include "platform/desktop/window.h"
#include "ui_uconfig.h"
#include "windowframe.h"
#include "windowkit.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QStyledItemDelegate>

#include <cmath>

TFrmConfig* FrmConfig = nullptr;

namespace {

// Minutes per question, 0.1 to 30 with one decimal. A number typed beyond the range is taken and
// brought to the nearest allowed value when the field is left ("99" becomes 30.0), instead of the
// keystroke being dropped so that "99" reads 9.0.
class MinutesField : public QDoubleSpinBox {
public:
    explicit MinutesField(QWidget* parent) : QDoubleSpinBox(parent)
    {
        setDecimals(1);
        setRange(0.1, 30.0);
        setSingleStep(0.1);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

protected:
    // The base validator rejects any text above the maximum. Text that still parses as a number
    // above the maximum is reported as Intermediate instead, so "99" stays in the field; every
    // other text keeps the base verdict.
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = QDoubleSpinBox::validate(text, pos);
        if (state != QValidator::Invalid) return state;
        bool number = false;
        const double typed = locale().toDouble(text.trimmed(), &number);
        return number && typed > maximum() ? QValidator::Intermediate : state;
    }
    // Runs when the field is left with Intermediate text: a number above the maximum becomes the
    // maximum's text ("30.0"), and anything else gets the base correction to the nearest allowed
    // value.
    void fixup(QString& text) const override
    {
        bool number = false;
        const double typed = locale().toDouble(text.trimmed(), &number);
        if (number && typed > maximum()) {
            text = textFromValue(maximum());
            return;
        }
        QDoubleSpinBox::fixup(text);
    }
};

} // namespace

TFrmConfig::TFrmConfig(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmConfig>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    // Six names, 乐曲01 to 乐曲06, with two zero-padded digits; FlatComboBox1Change turns the chosen
    // name into sound/<name>.mid.
    for (int i = 1; i <= 6; ++i)
        ui->FlatComboBox1->addItem(QStringLiteral("乐曲%1").arg(i, 2, 10, QLatin1Char('0')));
    ui->FlatComboBox1->model()->sort(0);
    // No tune is chosen until the learner picks one. These changes happen before the
    // currentIndexChanged connection below, so they do not call FlatComboBox1Change.
    ui->FlatComboBox1->setCurrentIndex(-1);
    ui->FlatComboBox1->setPlaceholderText(QStringLiteral("请选择乐曲"));
    // Items drawn by the style sheet (QComboBox QAbstractItemView::item), roomy and in the
    // program's colours.
    ui->FlatComboBox1->setItemDelegate(new QStyledItemDelegate(ui->FlatComboBox1));
    // FormShow blocks this signal while it turns the switch on, so showing the dialog neither
    // restarts nor stops the music.
    connect(ui->RxSwitch1, &QPushButton::toggled, this, [this](bool on) {
        ui->RxSwitch1->setText(on ? QStringLiteral("开") : QStringLiteral("关"));
        on ? RxSwitch1On() : RxSwitch1Off();
    });
    connect(ui->FlatComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { FlatComboBox1Change(); });
    connect(ui->epFocusButton3, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnRestoreBackup, &QPushButton::clicked, this,
            Guarded([this] { ChooseAndRestoreBackup(this); }));
}

TFrmConfig::~TFrmConfig()
{
    if (FrmConfig == this) FrmConfig = nullptr;
}

void TFrmConfig::ArrangeForAnswerTimes()
{
    ui->MusicPanel->hide(); // the switch, the tune list and their labels
}

// Unlike the other dialogs, this runs for spontaneous show events too, so the switch is reset each
// time the window reappears.
void TFrmConfig::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrmConfig::FormShow()
{
    // With the signal blocked the lambda does not run, so the caption is set here by hand.
    const QSignalBlocker block(ui->RxSwitch1);
    ui->RxSwitch1->setChecked(true);
    ui->RxSwitch1->setText(QStringLiteral("开"));
    // Kind 0 is treated as 1, so the table name is tab_tx1 and never tab_tx0; FormClose applies
    // the same rule.
    if (PaperKind == 0) PaperKind = 1;
    if (ConfigMode == 1) {
        BuildTimeLines();
        ui->Label4->show();
        ui->ScrollBox1->show();
        resize(width(), 452); // the list of 420 before the title strip came
    } else {
        ui->Label4->hide();
        ui->ScrollBox1->hide();
        adjustSize();
        resize(std::max(width(), 340), height());
    }
    desktop::centreOnScreen(this);
}

// Builds the list once per dialog, as lineCount_ stays set afterwards. If the table has no
// records, lineCount_ stays 0 and the next showing tries again. setValue brings a stored time
// outside 0.1–30 into range, and FormClose later writes that in-range value back.
void TFrmConfig::BuildTimeLines()
{
    if (lineCount_ > 0) return; // already built for this showing
    db::Table& tx = DM1->Cn1Table_tx;
    tx.close();
    tx.setTableName(QStringLiteral("tab_tx") + QString::number(PaperKind));
    tx.open();
    auto* grid = static_cast<QGridLayout*>(ui->ScrollContents->layout());
    const int n = tx.recordCount();
    tx.first();
    for (int i = 0; i < n; ++i, tx.next()) {
        auto* name = new QLabel(tx.text(QStringLiteral("B1")).trimmed(), ui->ScrollContents);
        auto* field = new MinutesField(ui->ScrollContents);
        field->setObjectName(QStringLiteral("Currencyedit%1").arg(i + 1));
        field->setValue(tx.number(QStringLiteral("time")));
        field->setProperty("tag", int(tx.integer(QStringLiteral("A1"))));
        auto* unit = new QLabel(QStringLiteral("分钟"), ui->ScrollContents);
        grid->addWidget(name, i, 0);
        grid->addWidget(field, i, 1);
        grid->addWidget(unit, i, 2);
    }
    // The stretch in the row after the last line keeps the lines packed at the top of the scroll
    // area.
    grid->setRowStretch(n, 1);
    lineCount_ = n;
}

QDoubleSpinBox* TFrmConfig::timeField(int line) const
{
    for (QDoubleSpinBox* f : ui->ScrollContents->findChildren<QDoubleSpinBox*>())
        if (f->objectName().compare(QStringLiteral("currencyedit%1").arg(line), Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void TFrmConfig::RxSwitch1On()
{
    MusicOn = true;
    // A tune picked earlier is kept in MusicFile; without a pick, the first tune is used.
    if (ui->FlatComboBox1->currentIndex() < 0) MusicFile = AppPath + QStringLiteral("sound/乐曲01.mid");
    PlayBackgroundMusic(MusicFile, true);
}

void TFrmConfig::RxSwitch1Off()
{
    MusicOn = false;
    PlayBackgroundMusic(MusicFile, false);
}

void TFrmConfig::FlatComboBox1Change()
{
    // An index of -1 is the placeholder, with no tune chosen.
    if (ui->FlatComboBox1->currentIndex() < 0) return;
    const QString item = ui->FlatComboBox1->currentText().trimmed();
    if (item.isEmpty() || AppPath.isEmpty()) {
        ShowDlg(QStringLiteral("提示"), QStringLiteral("无法保存当前设置！"), 1, 1, QStringLiteral("NO"));
        return;
    }
    MusicFile = AppPath + QStringLiteral("sound/") + item + QStringLiteral(".mid");
    // The second argument is the switch's state, so picking a tune while the switch is off does
    // not start playback.
    PlayBackgroundMusic(MusicFile, ui->RxSwitch1->isChecked());
}

void TFrmConfig::done(int r)
{
    // done is reached through accept, Escape and the window's close alike, so the times are stored
    // on every way out. They are stored before the dialog actually closes.
    Guarded([this] { FormClose(); })();
    QDialog::done(r);
}

void TFrmConfig::FormClose()
{
    // closed_ stops a second save if done runs again.
    if (closed_ || ConfigMode != 1) return;
    closed_ = true;
    db::Table& tx = DM1->Cn1Table_tx;
    const QString table = QStringLiteral("tab_tx") + QString::number(PaperKind == 0 ? 1 : PaperKind);
    // fill with a size resizes both arrays to lineCount_ and zeroes them. A line whose field is
    // missing or whose code is not found in the table keeps 0.
    TypeIntervals.fill(0, lineCount_);
    TypeIds.fill(0, lineCount_);
    try {
        if (tx.tableName() != table) tx.setTableName(table);
        tx.openIfClosed();
        for (int i = 0; i < lineCount_; ++i) {
            QDoubleSpinBox* field = timeField(i + 1);
            if (!field) continue;
            // What is typed counts even when the window closes with the cursor still in the field
            // (Escape, the desktop's close).
            field->interpretText();
            const int code = field->property("tag").toInt();
            if (!tx.locate(QStringLiteral("A1"), code)) continue;
            // The field shows one decimal; the stored value is exactly what was shown.
            const double minutes = std::round(field->value() * 10.0) / 10.0;
            tx.setValue(QStringLiteral("time"), minutes);
            tx.post();
            TypeIntervals[i] = IntervalOfMinutes(minutes);
            TypeIds[i] = code;
        }
    } catch (const std::exception&) {
        // The lines handled before the failure keep the values already set in TypeIntervals and
        // TypeIds.
        tx.cancel();
        ShowDlg(QStringLiteral("错误"), QStringLiteral("保存设置失败！"), 1, 2, QStringLiteral("No"));
    }
}
