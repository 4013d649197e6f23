/*
 * Law-article picker dialog: LoadSelection fills ComboBox1 with the names (n) of tab_fgmc rows
 * whose id has 2 or 6 characters, while the hidden ComboBox2 holds their ids at the same indexes.
 * fillArticles puts each article's title (sn) into CheckListBox1 and its code (ftid) into the
 * hidden CheckListBox2, row for row. Each handler reads one list by the other's index, so the two
 * pairs must stay aligned. Choosing another entry refills the articles and pre-ticks those already
 * in the calling form's ListBox2. 确定 accepts only while the existing count plus the ticks stays
 * under 8.
 */
#include "uselectfg.h"

#include "platform/db/sqltext.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/windowframe.h"
#include "shell/windowkit.h"
#include "ui_uinput.h"
#include "ui_uselectfg.h"
#include "ui_utedit.h"
#include "uinput.h"
#include "utedit.h"

#include <QFont>
#include <QFrame>
#include <QSet>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>

// The destructor clears this pointer when it still refers to the form being destroyed.
TFrmSelectFG* FrmSelectFG = nullptr;

TFrmSelectFG::TFrmSelectFG(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmSelectFG>()), ADOQuery1(DM1->ADOCn1)
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    // A tool window without a close box: "关闭" is the way out.
    if (QFrame* strip = WindowTitleStrip(this))
        if (auto* close = strip->findChild<QToolButton*>(QStringLiteral("TitleClose"))) close->hide();
    // Hidden lists that stay index-aligned with the visible ones: ComboBox2 holds ids,
    // CheckListBox2 holds article codes.
    ui->ComboBox2->hide();
    ui->CheckListBox2->hide();
    ui->Memo1->setPlainText(HelpLines().join(u'\n'));
    // Wide enough for the longest help line.
    resize(desktop::fittedSize(ScreenMode == QLatin1String("800") ? QSize(600, 430) : QSize(660, 480), this));

    // currentIndexChanged also fires when code changes the index, which is why LoadSelection
    // blocks the combo's signals while it fills it.
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, Guarded([this] { ComboBox1Change(); }));
    connect(ui->CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The learner's tick goes to the hidden code list, line for line.
        const int row = ui->CheckListBox1->row(item);
        // A row of -1 means the item is not in the list.
        if (row < 0) return;
        ui->CheckListBox1->setCurrentRow(row);
        if (QListWidgetItem* code = ui->CheckListBox2->item(row)) code->setCheckState(item->checkState());
    });
    connect(ui->epEfButton1, &QPushButton::clicked, this, Guarded([this] { epEfButton1Click(); }));
    // The second and third buttons both close without accepting.
    connect(ui->epEfButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->epEfButton3, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmSelectFG::~TFrmSelectFG()
{
    // A newer instance already held by the global pointer is left alone.
    if (FrmSelectFG == this) FrmSelectFG = nullptr;
}

QStringList TFrmSelectFG::HelpLines()
{
    return {QStringLiteral("使用方法如下："),
            QString(),
            QStringLiteral("   首先将试题的内容填写在试题内容框内，这是必须填写项，如果试题有对应的"),
            QStringLiteral("讲解，请把内容填写进解析框内。"),
            QString(),
            QStringLiteral("   然后选择或录入待选答案的个数，主要是选择题，例如试题："),
            QString(),
            QStringLiteral("   7月有几天？"),
            QStringLiteral("   A. 30"),
            QStringLiteral("   B. 28"),
            QStringLiteral("   C. 31"),
            QStringLiteral("   "),
            QStringLiteral("   这里的待选答案是A B C，共为3个，也就是我们这里的待选答案个数为3。"),
            QStringLiteral("   "),
            QStringLiteral("   接下来填入答案："),
            QStringLiteral("   如果是单选，例如上面的试题，就填写C；"),
            QStringLiteral("   如果是多选把答案直接填入框内。例如答案是ABD那么答案框内就写ABD；"),
            QStringLiteral("   如果是判断题则答案正确填写A，答案错误填写B；"),
            QStringLiteral("   如果试题是主观题，则把实际答案同解析内容一起填入解析栏中。答案框中自"),
            QStringLiteral("动填写1；"),
            QString()};
}

void TFrmSelectFG::SetPage(int page)
{
    // Any page other than 1 gives the selection page.
    ui->Notebook1->setCurrentIndex(page == 1 ? 1 : 0);
}

void TFrmSelectFG::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show started from code reloads; a show event sent by the window system does not reset
    // the learner's ticks.
    if (e->spontaneous()) return;
    desktop::centreOnScreen(this);
    // The help page needs no query, so nothing is loaded while it is current.
    if (ui->Notebook1->currentIndex() == 0) Guarded([this] { LoadSelection(); })();
}

void TFrmSelectFG::LoadSelection()
{
    // Two-character ids are laws and six-character ids are key points; both go into one list in
    // the query's row order.
    ADOQuery1.open(QStringLiteral("select * from tab_fgmc where len(id) = 6 or len(id)=2"));
    {
        // The blocker keeps ComboBox1Change from running during the fill, so no caller codes are
        // pre-ticked here; it is released before fillArticles, which blocks its own lists.
        const QSignalBlocker quiet(ui->ComboBox1);
        ui->ComboBox1->clear();
        ui->ComboBox2->clear();
        for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next()) {
            ui->ComboBox1->addItem(ADOQuery1.text(QStringLiteral("n")));
            ui->ComboBox2->addItem(ADOQuery1.text(QStringLiteral("id")));
        }
        // No law at all leaves both lists empty.
        if (ui->ComboBox1->count() == 0) return;
        // A law (two-character id) is a heading over its key points: bold in the list.
        QFont heading = ui->ComboBox1->font();
        heading.setBold(true);
        for (int i = 0; i < ui->ComboBox2->count(); ++i)
            if (ui->ComboBox2->itemText(i).size() == 2) ui->ComboBox1->setItemData(i, heading, Qt::FontRole);
        // The picker opens where there is something to tick: the first entry that has articles.
        ADOQuery1.open(QStringLiteral("select distinct id from tab_rule"));
        QSet<QString> withArticles;
        for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next())
            withArticles.insert(ADOQuery1.text(QStringLiteral("id")));
        // When no entry has articles, the picker stays on entry 0. Example: ids "01", "010101",
        // "010102" with articles only under "010102" give first = 2.
        int first = 0;
        for (int i = 0; i < ui->ComboBox2->count(); ++i)
            if (withArticles.contains(ui->ComboBox2->itemText(i))) {
                first = i;
                break;
            }
        ui->ComboBox1->setCurrentIndex(first);
        ui->ComboBox2->setCurrentIndex(first);
    }
    // That entry's articles, none ticked.
    fillArticles(ui->ComboBox2->currentText());
}

void TFrmSelectFG::fillArticles(const QString& id)
{
    ADOQuery1.open(QStringLiteral("select * from tab_rule where id = ") + db::quoted(id));
    // While both lists are rebuilt, the itemChanged handler must not copy ticks into a
    // CheckListBox2 that is still half-filled.
    const QSignalBlocker quiet1(ui->CheckListBox1);
    const QSignalBlocker quiet2(ui->CheckListBox2);
    ui->CheckListBox1->clear();
    ui->CheckListBox2->clear();
    for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next()) {
        // Each record adds one title and one code, in the same order, which keeps row i of both
        // lists on the same article.
        auto* title = new QListWidgetItem(ADOQuery1.text(QStringLiteral("sn")), ui->CheckListBox1);
        title->setFlags(title->flags() | Qt::ItemIsUserCheckable);
        title->setCheckState(Qt::Unchecked);
        auto* code = new QListWidgetItem(ADOQuery1.text(QStringLiteral("ftid")), ui->CheckListBox2);
        code->setFlags(code->flags() | Qt::ItemIsUserCheckable);
        code->setCheckState(Qt::Unchecked);
    }
    if (ui->CheckListBox1->count() > 0) {
        ui->CheckListBox1->setCurrentRow(0);
        ui->CheckListBox2->setCurrentRow(0);
    }
}

QStringList TFrmSelectFG::callerCodes() const
{
    QStringList codes;
    const QListWidget* list = nullptr;
    // PickerCaller 1 reads question entry's code list and 2 reads question editing's; any other
    // value, or a form that does not exist, gives an empty list.
    if (PickerCaller == 1 && FrmInPut) list = FrmInPut->ui->ListBox2;
    if (PickerCaller == 2 && frmTedit) list = frmTedit->ui->ListBox2;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            codes << list->item(i)->text();
    return codes;
}

void TFrmSelectFG::ComboBox1Change()
{
    const int index = ui->ComboBox1->currentIndex();
    // The index is -1 while the combo is empty.
    if (index < 0) return;
    ui->ComboBox2->setCurrentIndex(index);
    fillArticles(ui->ComboBox2->itemText(index));
    // The articles the question has already are shown ticked; the hidden code list is not,
    // so that only the learner's own ticks are added.
    const QStringList linked = callerCodes();
    // Ticks set under this blocker never reach the handler that mirrors them into CheckListBox2.
    const QSignalBlocker quiet(ui->CheckListBox1);
    for (int i = 0; i < ui->CheckListBox2->count(); ++i)
        if (linked.contains(ui->CheckListBox2->item(i)->text()))
            ui->CheckListBox1->item(i)->setCheckState(Qt::Checked);
    if (ui->CheckListBox1->count() > 0) {
        ui->CheckListBox1->setCurrentRow(0);
        ui->CheckListBox2->setCurrentRow(0);
    }
}

void TFrmSelectFG::epEfButton1Click()
{
    // Pre-ticked articles count too, since they are ticked in CheckListBox1.
    int ticked = 0;
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        if (ui->CheckListBox1->item(i)->checkState() == Qt::Checked) ++ticked;
    // With nothing ticked the dialog stays open.
    if (ticked == 0) {
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("请选择对应考点，退出请按关闭按钮！"));
        return;
    }
    // Example: SelectedLawCount 5 with 2 ticks makes 7 and accepts; 3 ticks make 8, which shows
    // the message.
    if (SelectedLawCount + ticked < 8) {
        accept();
        return;
    }
    // Over the limit the dialog stays open and every tick is kept.
    desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("对应考点最多不能超过7条，已有考点") +
                            QString::number(SelectedLawCount) + QStringLiteral("条！"));
}
