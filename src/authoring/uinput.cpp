/*
 * TFrmInPut is a modal dialog for entering new questions: text in Re1, explanation in Re2, answer
 * in Edit1, candidate count in SE_Num, a type, and linked articles, with their lines in ListBox1
 * and their codes in the hidden ListBox2. SpeedButton4Click checks the fields, takes the next
 * sequence number from tab_answ and builds the question id. Inside one transaction it then inserts
 * into tab_answ and tab_exer and raises counters in tab_kmmc, tab_rule and tab_fgmc. After a save
 * it clears the form and counts the save. RunQuestionEntry creates the dialog, points the global
 * FrmInPut at it, runs it and returns how many questions were saved.
 */
#include "uinput.h"

#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "platform/richtext/rtfwriter.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "shell/uconfig.h"
#include "shell/windowkit.h"
#include "ui_uinput.h"
#include "uselectfg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>

// Set by RunQuestionEntry and cleared by both its Forget guard and the destructor.
TFrmInPut* FrmInPut = nullptr;

namespace {

// A parenthesised list of parameters named prefix0, prefix1, ... holding the values.
QString parameterList(const QString& prefix, const QStringList& values, db::Params& params)
{
    // For example, prefix "f" with values {"a","b"} gives "(:f0,:f1)" with f0 = "a" and f1 = "b";
    // distinct prefixes let several lists share one Params map.
    QStringList names;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i);
        names << u':' + name;
        params.insert(name, values[i]);
    }
    return u'(' + names.join(u',') + u')';
}

} // namespace

TFrmInPut::TFrmInPut(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmInPut>()), ADOQuery1(DM1->ADOCn1)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    EnableDragging(this);
    // The codes list stays hidden; it only runs parallel to ListBox1.
    ui->ListBox2->hide();
    ui->Re1->document()->setDocumentMargin(8);
    ui->Re2->document()->setDocumentMargin(8);
    ui->ListBox1->installEventFilter(this);

    SavedCount = 0;
    ui->SE_Num->setValue(5);
    {
        // The first type is selected without the type-change rule.
        const QSignalBlocker quiet(ui->ComboBox1);
        TypeList = LoadTypeList(ui->ComboBox1);
        if (!TypeList.isEmpty()) ui->ComboBox1->setCurrentIndex(0);
    }

    UpperCaseAsTyped(ui->Edit1);
    // activated fires only on the learner's own choice, never on setCurrentIndex from code.
    connect(ui->ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Change(); }));
    connect(ui->BtnAddFg, &QPushButton::clicked, this, Guarded([this] { BtnAddFgClick(); }));
    connect(ui->SpeedButton4, &QPushButton::clicked, this, Guarded([this] { SpeedButton4Click(); }));
    connect(ui->SpeedButton3, &QPushButton::clicked, this, Guarded([this] { SpeedButton3Click(); }));
    connect(ui->SpeedButton2, &QPushButton::clicked, this, Guarded([this] { SpeedButton2Click(); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    connect(ui->SpeedButton7, &QPushButton::clicked, this, &QDialog::close);
    ArrangeControls();
}

TFrmInPut::~TFrmInPut()
{
    if (FrmInPut == this) FrmInPut = nullptr;
}

QString TFrmInPut::NewQuestionId(const QString& chapter, const QString& typeCode, int count, int sequence)
{
    const QString n = QString::number(sequence);
    // Fewer than four digits are padded to five characters, while four digits stay as they are.
    // For example, chapter "010101", type "3", count 5 and sequence 7 give "US0101013500007";
    // sequence 1234 ends in "1234".
    const QString padded = n.size() >= 4 ? n : QString(5 - n.size(), u'0') + n;
    return QStringLiteral("US") + chapter + typeCode + QString::number(count) + padded;
}

void TFrmInPut::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Shows that come from the window system are skipped; only a show from the program rearranges,
    // reveals the article controls, centres the dialog and focuses the text.
    if (e->spontaneous()) return;
    ArrangeControls();
    for (QWidget* w : {static_cast<QWidget*>(ui->Label6), static_cast<QWidget*>(ui->BtnAddFg),
                       static_cast<QWidget*>(ui->ListBox1)})
        w->setVisible(true);
    desktop::centreOnScreen(this);
    ui->Re1->setFocus();
}

void TFrmInPut::ComboBox1Change()
{
    ApplyTypeChange(TypeList, ui->ComboBox1->currentIndex(), ui->SE_Num, ui->Edit1);
}

void TFrmInPut::BtnAddFgClick()
{
    PickArticles(1, ui->ListBox1, ui->ListBox2);
}

bool TFrmInPut::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete removes both the line and its code, and the key event is consumed.
        RemoveSelectedArticle(ui->ListBox1, ui->ListBox2);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns void so that a check can report and leave in one statement: return info(...).
void TFrmInPut::info(const QString& text, QWidget* focus)
{
    desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"), text);
    if (focus) focus->setFocus();
}

void TFrmInPut::SpeedButton4Click()
{
    ui->SE_Num->setEnabled(true);
    ui->Edit1->setEnabled(true);
    if (ui->Re1->toPlainText().trimmed().isEmpty()) return info(QStringLiteral("请填写试题内容！"), ui->Re1);
    const QString answer = ui->Edit1->text().trimmed();
    if (answer.isEmpty()) return info(QStringLiteral("请填写试题答案！"), ui->Edit1);
    const int typeIndex = ui->ComboBox1->currentIndex();
    if (typeIndex < 0 || typeIndex >= TypeList.size())
        return info(QStringLiteral("请选择题型！"), ui->ComboBox1);

    const QString chapter = ChapterCode;
    const QString count = ui->SE_Num->text().trimmed();
    const QString typeCode = TypeList[typeIndex].code;

    // Takes the last four characters of every id starting with 'U' as a number and keeps the
    // largest. For example, ids ending "0041" and "0007" give 41, so the new sequence is 42.
    ADOQuery1.open(
        QStringLiteral("select MAX(CINT(Right(A1,4))) as r4m from tab_answ where Left(A1,1) = 'U'"));
    const int sequence = int(ADOQuery1.integer(QStringLiteral("r4m"))) + 1;
    // The query reads only four characters, so the numbering cannot go past 9999.
    if (sequence > 9999) {
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("最多只能录入9999道题！"));
        return;
    }
    const QString id = NewQuestionId(chapter, typeCode, ui->SE_Num->value(), sequence);
    const QStringList codes = ListedCodes(ui->ListBox2);
    const bool explained = !ui->Re2->toPlainText().trimmed().isEmpty();

    try {
        // Every value the learner typed goes in as a parameter, never as statement text.
        db::Params answ{{QStringLiteral("a1"), id},
                        {QStringLiteral("a2"), answer},
                        {QStringLiteral("a2_1"), count.toInt()},
                        {QStringLiteral("a10"), chapter},
                        {QStringLiteral("a13"), typeCode.toInt()}};
        QString columns = QStringLiteral("(a1,a2,a2_1,a10,a13");
        QString values = QStringLiteral(" values (:a1,:a2,:a2_1,:a10,:a13");
        // The first code goes into column k3, the second into k4 and so on; f1 is written as the
        // constant 2, not as a parameter.
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString k = QStringLiteral("k") + QString::number(i + 3);
            columns += u',' + k;
            values += QStringLiteral(",:") + k;
            answ.insert(k, codes[i]);
        }
        columns += QStringLiteral(",f1)");
        values += QStringLiteral(",2)");

        db::Params exer{{QStringLiteral("a1"), id},
                        {QStringLiteral("A15"), richtext::writeRtf(*ui->Re1->document())}};
        // jx is bound and named in the statement only when there is an explanation; otherwise the
        // column is left out.
        if (explained) exer.insert(QStringLiteral("jx"), richtext::writeRtf(*ui->Re2->document()));

        // All statements run inside this transaction object, and commit is reached only after the
        // last of them succeeds.
        db::Transaction saving(DM1->ADOCn1);
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_answ ") + columns + values, answ);
        DM1->ADOCn1.execute(QStringLiteral("insert into tab_exer ") +
                                (explained ? QStringLiteral("(a1,a15,jx) values(:a1,:A15,:jx)")
                                           : QStringLiteral("(a1,a15) values(:a1,:A15)")),
                            exer);
        // Raises the count for the chapter and each of its prefixes: "010101" updates the rows
        // "010101", "0101", "01" and "0".
        DM1->ADOCn1.execute(QStringLiteral("update tab_kmmc set c3=c3+1 where (C1 = :c6) or (C1 = :c4) or "
                                           "(C1 = :c2) or (C1 = :c1)"),
                            {{QStringLiteral("c6"), chapter},
                             {QStringLiteral("c4"), chapter.left(4)},
                             {QStringLiteral("c2"), chapter.left(2)},
                             {QStringLiteral("c1"), chapter.left(1)}});
        // With no linked articles, the rule and law counters stay untouched.
        if (!codes.isEmpty()) {
            QStringList keyPoints, headings, roots;
            for (const QString& c : codes) {
                keyPoints << c.left(6);
                headings << c.left(2);
                roots << c.left(1);
            }
            db::Params p;
            // A row matches IN once however often its id appears in the list, so duplicates in the
            // list still raise the count by one.
            DM1->ADOCn1.execute(QStringLiteral("update tab_rule set q=q+1 where ftid in ") +
                                    parameterList(QStringLiteral("f"), codes, p),
                                p);
            // Each key point and its law (the two-character heading) counts the question once.
            db::Params g;
            const QString sixes = parameterList(QStringLiteral("s"), keyPoints, g);
            const QString twos = parameterList(QStringLiteral("t"), headings, g);
            const QString ones = parameterList(QStringLiteral("o"), roots, g);
            DM1->ADOCn1.execute(QStringLiteral("update tab_fgmc set q=q+1 where id in ") + sixes +
                                    QStringLiteral(" or id in ") + twos + QStringLiteral(" or id in ") + ones,
                                g);
        }
        saving.commit();
    } catch (const std::exception&) {
        // The form keeps what was typed, so the learner can correct it and save again.
        desktop::messageBox(this, QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("保存试题出现错误！"));
        return;
    }
    // The form is cleared and the save counted only after the commit.
    SpeedButton3Click();
    ++SavedCount;
    ShowPassingSign(this, QStringLiteral("试题已保存"));
}

void TFrmInPut::SpeedButton3Click()
{
    ui->Re1->clear();
    ui->Re2->clear();
    ui->Edit1->clear();
    ui->ListBox1->clear();
    ui->ListBox2->clear();
    // Returns to the first type without the type-change rule running.
    const QSignalBlocker quiet(ui->ComboBox1);
    if (ui->ComboBox1->count() > 0) ui->ComboBox1->setCurrentIndex(0);
}

void TFrmInPut::SpeedButton2Click()
{
    ShowAuthoringHelp();
}

void TFrmInPut::SpeedButton1Click()
{
    // ConfigMode is set before the configuration window is built, and FrmConfig points at it only
    // while it is open.
    ConfigMode = 0;
    TFrmConfig w(this);
    FrmConfig = &w;
    ExecFrom(nullptr, w);
    FrmConfig = nullptr;
}

void TFrmInPut::done(int r)
{
    // Whatever the result, the dialog closes with both fields editable.
    ui->SE_Num->setEnabled(true);
    ui->Edit1->setEnabled(true);
    QDialog::done(r);
}

bool TFrmInPut::HasUnsavedWork() const
{
    // A subjective type's fixed answer "1" is the form's, not the learner's.
    return !ui->Re1->toPlainText().trimmed().isEmpty() || !ui->Re2->toPlainText().trimmed().isEmpty() ||
           (ui->Edit1->isEnabled() && !ui->Edit1->text().trimmed().isEmpty()) || ui->ListBox1->count() > 0;
}

void TFrmInPut::reject()
{
    // Escape and the close button both come here; answering No keeps the dialog open with its
    // content.
    if (HasUnsavedWork() && !AskDiscardUnsaved(this)) return;
    QDialog::reject();
}

void TFrmInPut::ArrangeControls()
{
    // The band height is kept for paintEvent, which draws the title band at that height.
    headerHeight_ = ArrangeAuthoringWindow(this, ui->outer, ui->SidePanel);
}

void TFrmInPut::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    PaintBandedWindow(this, headerHeight_, QStringLiteral("试题录入"));
}

int RunQuestionEntry(const QString& chapterCode)
{
    std::unique_ptr<TFrmInPut> w;
    struct Forget {
        // Declared after w, so it runs before w is destroyed, even when ExecFrom throws.
        ~Forget() { FrmInPut = nullptr; }
    } forget;
    {
        // The busy cursor covers only the building of the dialog, not the time it is open.
        BusyCursor wait;
        w = std::make_unique<TFrmInPut>();
        FrmInPut = w.get();
        w->ChapterCode = chapterCode;
    }
    ExecFrom(nullptr, *w);
    return w->SavedCount;
}
