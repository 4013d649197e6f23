/*
 * Read-only view of the law articles linked to one question. ShowQuestionLaws creates the form,
 * and LoadQuestionLaws collects the question's k3..k12 codes into the hidden m_listbox, which has
 * to happen before the show. FormShow then opens the tab_rule rows for those codes, listing their
 * titles in ListBox1. The Re editor shows the current row's text through DataSource1. Row i of
 * ListBox1 is record i+1 of ADOQuery1, so ListBox1Click moves the record, and showKeyPoint reads
 * the key point's name from tab_fgmc into epLabel1.
 */
#include "uanswfagui.h"

#include "platform/db/sqltext.h"
#include "platform/desktop/window.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/windowframe.h"
#include "shell/windowkit.h"
#include "ui_uanswfagui.h"

#include <QApplication>
#include <QShowEvent>
#include <QSignalBlocker>

// ShowQuestionLaws sets this pointer while its view exists and clears it on every exit.
TfrmAnswFagui* frmAnswFagui = nullptr;

TfrmAnswFagui::TfrmAnswFagui(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAnswFagui>()), ADOQuery1(DM1->ADOCn1),
      ADOQuery2(DM1->ADOCn1), ADOQuery3(DM1->ADOCn1)
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    ui->m_listbox->hide();
    ui->Re->document()->setDocumentMargin(10);
    // The list pane keeps its size and the text pane takes the extra room.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // Whatever room the window has goes to the articles and their text.
    ui->Splitter1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->outer->setStretchFactor(ui->Splitter1, 1);
    connect(ui->epEfTrBtn1, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->ListBox1, &QListWidget::itemClicked, this, Guarded([this] { ListBox1Click(); }));
    // Changes made from code while the list lacks focus do not reload.
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, Guarded([this](int row) {
                // The arrow keys move through the articles as clicks do.
                if (row >= 0 && ui->ListBox1->hasFocus()) ListBox1Click();
            }));
    ArrangeForScreen();
}

TfrmAnswFagui::~TfrmAnswFagui()
{
    ui->Re->setDataSource(nullptr, {});
    if (frmAnswFagui == this) frmAnswFagui = nullptr;
}

bool TfrmAnswFagui::LoadQuestionLaws(const QString& questionId)
{
    ADOQuery3.open(QStringLiteral("select k3,k4,k5,k6,k7,k8,k9,k10,k11,k12 from tab_answ where a1=") +
                   db::quoted(questionId));
    // A missing question returns false before m_listbox is touched.
    if (ADOQuery3.isEmpty()) return false;
    ui->m_listbox->clear();
    // Every filled column counts: an empty one in between does not end the list.
    for (int k = 3; k <= 12; ++k) {
        const QString field = QStringLiteral("k") + QString::number(k);
        if (ADOQuery3.isNull(field)) continue;
        const QString code = ADOQuery3.text(field);
        if (!code.isEmpty()) ui->m_listbox->addItem(code);
    }
    return ui->m_listbox->count() > 0;
}

void TfrmAnswFagui::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    Guarded([this] { FormShow(); })();
}

void TfrmAnswFagui::FormShow()
{
    ArrangeForScreen();
    QStringList codes;
    for (int i = 0; i < ui->m_listbox->count(); ++i)
        codes << db::quoted(ui->m_listbox->item(i)->text());
    ui->ListBox1->clear();
    ui->epLabel1->clear();
    // With no codes, ADOQuery1 is not opened, and ListBox1Click returns at its isOpen check.
    if (codes.isEmpty()) return;
    // Rows come back in the database's order, not in k-column order; ListBox1 follows that order,
    // so a row index still maps to its record.
    ADOQuery1.open(QStringLiteral("select id,n,sn from tab_rule where ftid in") + u'(' + codes.join(u',') +
                   u')');
    ADOQuery1.first();
    // Re shows column n of whatever record ADOQuery1 is on, so moving the record changes the text.
    ui->Re->setDataSource(&DataSource1, QStringLiteral("n"));
    for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next())
        ui->ListBox1->addItem(ADOQuery1.text(QStringLiteral("sn")));
    // Listing left the recordset past its end; the view returns to the first article and its key
    // point.
    ADOQuery1.first();
    showKeyPoint(ADOQuery1.isEmpty() ? QString() : ADOQuery1.text(QStringLiteral("id")));
    if (ui->ListBox1->count() > 0) {
        // The blocker keeps selecting row 0 from reaching the currentRowChanged handler.
        const QSignalBlocker quiet(ui->ListBox1);
        ui->ListBox1->setCurrentRow(0);
        ADOQuery1.first();
    }
    // over_ is a QPointer, so it becomes null if the opener is destroyed; the view then centres on
    // the screen instead.
    if (over_ && over_->isVisible()) {
        QRect r = frameGeometry();
        r.moveCenter(over_->frameGeometry().center());
        move(r.topLeft());
        desktop::keepOnScreen(this);
    } else {
        desktop::centreOnScreen(this);
    }
}

void TfrmAnswFagui::ListBox1Click()
{
    if (!ADOQuery1.isOpen()) return;
    const int row = ui->ListBox1->currentRow();
    if (row < 0) return;
    // Records are numbered from 1: row 0 is record 1.
    ADOQuery1.setRecNo(row + 1);
    showKeyPoint(ADOQuery1.text(QStringLiteral("id")));
}

void TfrmAnswFagui::showKeyPoint(const QString& keyPointId)
{
    // An empty id clears the label without querying.
    if (keyPointId.isEmpty()) {
        ui->epLabel1->clear();
        return;
    }
    ADOQuery2.open(QStringLiteral("select * from tab_fgmc where id=") + db::quoted(keyPointId));
    ui->epLabel1->setText(ADOQuery2.isEmpty() ? QString() : ADOQuery2.text(QStringLiteral("n")));
}

void TfrmAnswFagui::ArrangeForScreen()
{
    const bool compact = ScreenMode == QLatin1String("800");
    // The property records the mode as "800" or "1024".
    setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    // Fixed in the small screen mode, as large as it likes otherwise.
    if (compact) {
        setFixedSize(desktop::fittedSize(QSize(640, 460), this));
    } else {
        setMinimumSize(desktop::fittedSize(QSize(640, 460), this));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(desktop::fittedSize(QSize(820, 580), this));
    }
    // The first size is the article list and the second is the text.
    ui->Splitter1->setSizes(compact ? QList<int>{180, 420} : QList<int>{230, 560});
}

void ShowQuestionLaws(QWidget* opener, const QString& questionId)
{
    std::unique_ptr<TfrmAnswFagui> view;
    // Forget is declared after view, so its destructor runs first and clears the global pointer
    // before the form is deleted, on the early return as well.
    struct Forget {
        ~Forget() { frmAnswFagui = nullptr; }
    } forget;
    {
        // The busy cursor lasts only while the form is built and loaded, not while it is shown.
        BusyCursor wait;
        view = std::make_unique<TfrmAnswFagui>();
        frmAnswFagui = view.get();
        // For a question without articles nothing is shown; the form is destroyed on return.
        if (!view->LoadQuestionLaws(questionId)) return;
    }
    // A view of the question beside it: it sits over its opener, which stays in sight (and
    // whose timers wait meanwhile), rather than replacing it.
    view->placeOver(opener);
    // When the view closes, view is destroyed at the end of this function.
    ExecFrom(nullptr, *view);
}
