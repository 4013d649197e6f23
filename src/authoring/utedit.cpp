/*
 * Question-editing dialog over the current row of DM1->Cn1Query_tm. FormShow binds the stem and
 * explanation editors to the shared Cn1DS_nr record and, for a shared stem, binds a third editor
 * to the tab_title row found by the first 16 characters of a1. It also fills the type combo and
 * both law lists from k3..k12. ListBox1 shows the law name with the article title, and the hidden
 * ListBox2 holds the codes in the same order. SpeedButton4Click writes everything and recounts the
 * affected laws in one transaction. reject compares a snapshot taken at show time with the
 * editors' modified flags.
 */
#include "utedit.h"

#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "shell/bankfigures.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/windowkit.h"
#include "ui_utedit.h"
#include "uselectfg.h"

#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>

TfrmTedit* frmTedit = nullptr;

namespace {

// The ten article-link columns of a question; the list position i is written to column k(3+i).
const QStringList LinkColumns = {"k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11", "k12"};

} // namespace

TfrmTedit::TfrmTedit(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTedit>()), ADOQuery1(DM1->ADOCn1)
{
    ui->setupUi(this);
    // A frameless dialog; paintEvent draws its own header band.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    EnableDragging(this);
    // The hidden ListBox2 holds the article codes in the same rows as ListBox1.
    ui->ListBox2->hide();
    for (QTextEdit* e :
         {static_cast<QTextEdit*>(ui->RxDBRichEdit1), static_cast<QTextEdit*>(ui->RxDBRichEdit2),
          static_cast<QTextEdit*>(ui->RxDBRichEdit3)})
        e->document()->setDocumentMargin(8);
    // The filter catches the Delete key on the visible article list.
    ui->ListBox1->installEventFilter(this);

    UpperCaseAsTyped(ui->Edit1);
    // activated fires only on the learner's choice, so setting the type in FormShow does not run
    // ApplyTypeChange.
    connect(ui->ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Change(); }));
    connect(ui->BtnAddFg, &QPushButton::clicked, this, Guarded([this] { BtnAddFgClick(); }));
    // The dialog closes only when the save succeeds; after a failure it stays open with the
    // learner's text.
    connect(ui->SpeedButton4, &QPushButton::clicked, this, Guarded([this] {
                if (SpeedButton4Click()) accept();
            }));
    // 取消 goes through the reject override, so it asks before changes are lost.
    connect(ui->SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, Guarded([] { ShowAuthoringHelp(); }));
    ArrangeControls();
}

TfrmTedit::~TfrmTedit()
{
    for (widgets::DBRichEdit* e : {ui->RxDBRichEdit1, ui->RxDBRichEdit2, ui->RxDBRichEdit3})
        e->setDataSource(nullptr, {});
    if (frmTedit == this) frmTedit = nullptr;
}

bool TfrmTedit::sharedStem() const
{
    // The stem is shared when a1 contains '-'; FormShow then loads the shared stem from tab_title
    // by the first 16 characters of a1.
    return DM1->Cn1Query_tm.text(QStringLiteral("a1")).contains(u'-');
}

QStringList TfrmTedit::linkedCodes() const
{
    QStringList codes;
    const db::Recordset& q = DM1->Cn1Query_tm;
    for (const QString& k : LinkColumns) {
        // Missing, null or empty columns are skipped, and later columns are still read, so a gap
        // does not end the list.
        if (!q.hasField(k) || q.isNull(k)) continue;
        const QString code = q.text(k);
        if (!code.isEmpty()) codes << code;
    }
    return codes;
}

void TfrmTedit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // shown_ lets only the first show load the question, so showing the window again does not
    // overwrite edits in progress.
    if (e->spontaneous() || shown_) return;
    shown_ = true;
    Guarded([this] { FormShow(); })();
}

void TfrmTedit::FormShow()
{
    ArrangeControls();
    for (QWidget* w : {static_cast<QWidget*>(ui->RxLabel4), static_cast<QWidget*>(ui->BtnAddFg),
                       static_cast<QWidget*>(ui->ListBox1)})
        w->setVisible(true);
    db::Recordset& q = DM1->Cn1Query_tm;
    ui->RxDBRichEdit1->setDataSource(&DM1->Cn1DS_nr, QStringLiteral("a15"));
    ui->RxDBRichEdit2->setDataSource(&DM1->Cn1DS_nr, QStringLiteral("jx"));
    // SE_Num takes a2_1 and Edit1 takes a2.
    ui->SE_Num->setValue(int(q.integer(QStringLiteral("a2_1"))));
    ui->Edit1->setText(q.text(QStringLiteral("a2")));
    if (sharedStem()) {
        DM1->Cn1Query2.open(QStringLiteral("select * from tab_title where A1=:A1"),
                            {{QStringLiteral("A1"), q.text(QStringLiteral("a1")).left(16)}});
        ui->RxDBRichEdit3->setDataSource(&DM1->Cn1DS2, QStringLiteral("A15"));
        ui->RxDBRichEdit3->show();
        ui->Label3->show();
    } else {
        // The question's own stem takes the shared stem's room.
        ui->RxDBRichEdit3->hide();
        ui->Label3->hide();
    }

    {
        const QSignalBlocker quiet(ui->ComboBox1);
        // LoadTypeList fills the combo and returns the matching list, so a combo index is also a
        // TypeList index.
        TypeList = LoadTypeList(ui->ComboBox1);
        const QString code = q.text(QStringLiteral("a13"));
        auto known = std::find_if(TypeList.cbegin(), TypeList.cend(),
                                  [&code](const Ttx& t) { return t.code == code; });
        if (known == TypeList.cend()) {
            // A type the type table does not list is shown as it is and kept unless the learner
            // picks another: its name finds no type row, so the save leaves the code alone.
            TypeList.push_back({code, QStringLiteral("未知题型（") + code + QStringLiteral("）")});
            ui->ComboBox1->addItem(TypeList.back().name);
            known = TypeList.cend() - 1;
        }
        // Example: for an unknown code appended to four listed types, i is 4, the new last entry.
        const int i = int(known - TypeList.cbegin());
        ui->ComboBox1->setCurrentIndex(i);
        // For a subjective type, SetSubjectiveFields adjusts SE_Num and Edit1 on the first show as
        // well.
        if (IsSubjectiveType(TypeList[i])) SetSubjectiveFields(ui->SE_Num, ui->Edit1);
    }

    ui->ListBox1->clear();
    ui->ListBox2->clear();
    // For an article without a tab_rule row, the title and key point stay empty, so the law lookup
    // finds nothing. The line still gets added, keeping ListBox1 and ListBox2 the same length.
    for (const QString& code : linkedCodes()) {
        ui->ListBox2->addItem(code);
        ADOQuery1.open(QStringLiteral("select * from tab_rule where ftid=") + db::quoted(code));
        const QString title = ADOQuery1.isEmpty() ? QString() : ADOQuery1.text(QStringLiteral("sn"));
        const QString keyPoint = ADOQuery1.isEmpty() ? QString() : ADOQuery1.text(QStringLiteral("id"));
        ADOQuery1.open(QStringLiteral("select * from tab_fgmc where id=") + db::quoted(keyPoint));
        const QString law = ADOQuery1.isEmpty() ? QString() : ADOQuery1.text(QStringLiteral("n"));
        ui->ListBox1->addItem(law + title);
    }
    // The snapshot is taken after every field is filled, so loading itself never counts as a
    // change.
    shownState_ = FieldState();
    desktop::centreOnScreen(this);
}

QStringList TfrmTedit::FieldState() const
{
    // The codes are joined in order, so reordering, adding or removing an article counts as a
    // change.
    return {ui->Edit1->text(), QString::number(ui->SE_Num->value()), ui->ComboBox1->currentText(),
            ListedCodes(ui->ListBox2).join(u',')};
}

void TfrmTedit::reject()
{
    bool changed = FieldState() != shownState_;
    // Only visible editors count: edits to a hidden shared-stem editor are not asked about.
    for (const widgets::DBRichEdit* e : {ui->RxDBRichEdit1, ui->RxDBRichEdit2, ui->RxDBRichEdit3})
        changed = changed || (e->isVisible() && e->document()->isModified());
    // When the learner declines, the dialog stays open.
    if (changed && !AskDiscardUnsaved(this)) return;
    QDialog::reject();
}

void TfrmTedit::ComboBox1Change()
{
    ApplyTypeChange(TypeList, ui->ComboBox1->currentIndex(), ui->SE_Num, ui->Edit1);
}

void TfrmTedit::BtnAddFgClick()
{
    // Ten entries match the ten link columns.
    if (ui->ListBox1->count() >= 10) {
        desktop::messageBox(
            this, QMessageBox::Information, QStringLiteral("提示"),
            QStringLiteral("试题对应知识点最多为10条！\n如果要去掉知识点，请选中要\n去掉的知识点，"
                           "再按键盘上的\n[Delete]键！"));
        return;
    }
    // Caller 2 makes the picker pre-tick this form's codes.
    PickArticles(2, ui->ListBox1, ui->ListBox2);
}

bool TfrmTedit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Returning true keeps the list from handling the key itself.
        RemoveSelectedArticle(ui->ListBox1, ui->ListBox2);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmTedit::SpeedButton4Click()
{
    // A PaperKind of 0 is changed to 1 for good, and it picks the type table. Example: PaperKind 2
    // queries tab_tx2.
    if (PaperKind == 0) PaperKind = 1;
    db::Recordset& tm = DM1->Cn1Query_tm;
    db::Recordset& nr = DM1->cn1query_nr;
    db::Recordset& stem = DM1->Cn1Query2;
    const bool shared = sharedStem();
    const QStringList before = linkedCodes();
    const QStringList after = ListedCodes(ui->ListBox2);

    // The type code of the name chosen; an unknown name keeps the question's type.
    ADOQuery1.open(QStringLiteral("select * from tab_tx") + QString::number(PaperKind) +
                       QStringLiteral(" where b1=:b1"),
                   {{QStringLiteral("b1"), ui->ComboBox1->currentText()}});
    // The a1 of the matching type row is used as the new a13.
    const QVariant typeCode = ADOQuery1.isEmpty() ? tm.value(QStringLiteral("a13"))
                                                  : QVariant(int(ADOQuery1.integer(QStringLiteral("a1"))));

    // What the editors hold, to give back to the learner when the save fails.
    struct Kept {
        widgets::DBRichEdit* editor;
        QByteArray rtf;
    };
    // Rolling back refreshes the rows the editors are bound to, which would replace the learner's
    // text, so the RTF of each modified editor is captured before the transaction.
    std::vector<Kept> kept;
    for (widgets::DBRichEdit* e : {ui->RxDBRichEdit1, ui->RxDBRichEdit2, ui->RxDBRichEdit3})
        if (e->document()->isModified()) kept.push_back({e, richtext::writeRtf(*e->document())});

    try {
        // The commit comes only at the end; any exception skips it.
        db::Transaction saving(DM1->ADOCn1);
        // Only an edited text is written again: an untouched stem keeps its stored form.
        if (ui->RxDBRichEdit1->document()->isModified()) ui->RxDBRichEdit1->updateRecord();
        if (ui->RxDBRichEdit2->document()->isModified()) ui->RxDBRichEdit2->updateRecord();
        // nr is posted only when an editor update left it out of browse state.
        if (nr.state() != db::Recordset::State::Browse) nr.post();

        tm.edit();
        tm.setValue(QStringLiteral("a2_1"), ui->SE_Num->value());
        tm.setValue(QStringLiteral("a2"), ui->Edit1->text());
        tm.setValue(QStringLiteral("a13"), typeCode);
        // Example: three codes fill k3..k5 and set k6..k12 to null, so removed articles are no
        // longer linked.
        for (int i = 0; i < LinkColumns.size(); ++i)
            tm.setValue(LinkColumns[i], i < after.size() ? QVariant(after[i]) : QVariant());
        // Every successful save raises ecount by one.
        tm.setValue(QStringLiteral("ecount"), tm.integer(QStringLiteral("ecount")) + 1);
        tm.post();

        // The shared stem is written only for a shared-stem question whose stem editor was
        // changed.
        if (shared && ui->RxDBRichEdit3->document()->isModified()) {
            ui->RxDBRichEdit3->updateRecord();
            stem.post();
        }
        // Every article linked before or after the edit, with its key point and law.
        RecountLawRows(DM1->ADOCn1, before + after);
        saving.commit();
    } catch (const std::exception&) {
        // Nothing was stored: every row shows the bank again, the editors keep the learner's text.
        for (db::Recordset* r : {&nr, &tm, &stem}) {
            try {
                if (r->isOpen() && r->state() != db::Recordset::State::Browse) r->cancel();
                if (r->isOpen() && !r->isEmpty()) r->refreshRow();
            } catch (...) {
            }
        }
        for (const Kept& k : kept) {
            // Restoring the text and marking it modified means reject still asks and the next save
            // writes it again.
            richtext::readRtf(k.rtf, k.editor->document());
            k.editor->document()->setModified(true);
        }
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("保存修改时出现错误，试题没有改动！"));
        // false keeps the dialog open (see the constructor's 保存 handler).
        return false;
    }
    return true;
}

void TfrmTedit::ArrangeControls()
{
    // The returned header height is used by paintEvent to draw the band.
    headerHeight_ = ArrangeAuthoringWindow(this, ui->outer, ui->SidePanel);
}

void TfrmTedit::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    PaintBandedWindow(this, headerHeight_, QStringLiteral("试题修改"));
}
