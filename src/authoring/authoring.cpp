/*
 * Holds what the two authoring windows share. Question types come from tab_tx<PaperKind> into a
 * combo box, and a type is judged subjective by its name or by the answer page of its code; that
 * judgement fixes or frees the candidate-count and answer fields whenever the type changes. Linked
 * law articles live in two parallel list widgets: one holds the display lines law[title], the
 * other the article codes at the same positions. These lists are filled from a TFrmSelectFG picker
 * and shrink together. While a picker is open, the global FrmSelectFG points at it.
 */
#include "authoring.h"

#include "platform/db/table.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "practice/answer.h"
#include "shell/common.h"
#include "shell/dm.h"
#include "ui_uselectfg.h"
#include "uselectfg.h"

#include "shell/windowkit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>

// The names are stored without the trailing 题; IsSubjectiveType removes it before comparing.
const QStringList SubjectiveTypeNames = {QStringLiteral("简答"),     QStringLiteral("主观"),
                                         QStringLiteral("论述"),     QStringLiteral("案例分析"),
                                         QStringLiteral("名词解释"), QStringLiteral("查找错误"),
                                         QStringLiteral("综合"),     QStringLiteral("计算")};

// For example, "简答题" trims and chops to "简答" and matches; a name that does not match falls back to
// the code, and a code that is not an integer makes the type objective.
bool IsSubjectiveType(const Ttx& type)
{
    QString name = type.name.trimmed();
    if (name.endsWith(u'题')) name.chop(1);
    if (SubjectiveTypeNames.contains(name)) return true;
    bool ok = false;
    const int code = type.code.toInt(&ok);
    return ok && AnswerPageOf(code) == PageSubjective;
}

// Compact (800) mode: size fitted from 788x570, band 44, top margin 54 and side panel 232; any
// other mode: 1000x700, band 52, top margin 66 and side panel 260.
int ArrangeAuthoringWindow(QDialog* window, QLayout* outer, QWidget* sidePanel)
{
    const bool compact = ScreenMode == QLatin1String("800");
    window->setProperty("screen", compact ? QStringLiteral("800") : QStringLiteral("1024"));
    window->setFixedSize(desktop::fittedSize(compact ? QSize(788, 570) : QSize(1000, 700), window));
    const int band = compact ? 44 : 52;
    const int margin = compact ? 12 : 18;
    outer->setContentsMargins(margin, band + (compact ? 10 : 14), margin, margin);
    const int sideWidth = compact ? 232 : 260;
    sidePanel->setFixedWidth(sideWidth);
    // The style sheet picks fonts by the screen property.
    RestyleWindow(window);
    // The side panel grows where its fields need more room in these fonts: the type list shows
    // its longest name whole.
    sidePanel->setFixedWidth(std::max(sideWidth, sidePanel->minimumSizeHint().width()));
    // The minimum width can only be read after the restyle, because the new fonts set it; max
    // keeps the mode's base width as the floor.
    return band;
}

void SetSubjectiveFields(QSpinBox* count, QLineEdit* answer)
{
    count->setValue(1);
    answer->setText(QStringLiteral("1"));
    count->setEnabled(false);
    answer->setEnabled(false);
}

void ApplyTypeChange(const QVector<Ttx>& types, int index, QSpinBox* count, QLineEdit* answer)
{
    // Re-enabling first frees a pair that an earlier subjective type had fixed; an index outside
    // the list, such as -1 for an empty box, only clears the answer.
    count->setEnabled(true);
    answer->setEnabled(true);
    if (index >= 0 && index < types.size() && IsSubjectiveType(types[index]))
        SetSubjectiveFields(count, answer);
    else
        answer->clear();
}

void UpperCaseAsTyped(QLineEdit* answer)
{
    // setText does not emit textEdited, so the handler does not call itself again; the cursor is
    // put back because setText moves it to the end.
    QObject::connect(answer, &QLineEdit::textEdited, answer, [answer](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = answer->cursorPosition();
        answer->setText(upper);
        answer->setCursorPosition(at);
    });
}

QVector<Ttx> LoadTypeList(QComboBox* box)
{
    // A PaperKind of 0 is treated as 1 and written back to the global.
    if (PaperKind == 0) PaperKind = 1;
    db::Table& tx = DM1->Cn1Table_tx;
    const QString table = QStringLiteral("tab_tx") + QString::number(PaperKind);
    // The dataset is reopened only when it points at another table or is closed; otherwise the
    // open one is reused and only re-sorted.
    if (tx.tableName() != table || !tx.isOpen()) {
        tx.close();
        tx.setTableName(table);
        tx.open();
    }
    tx.setSort(QStringLiteral("A1 ASC"));
    QVector<Ttx> types;
    box->clear();
    for (tx.first(); !tx.eof(); tx.next()) {
        types.push_back({tx.text(QStringLiteral("A1")), tx.text(QStringLiteral("B1"))});
        box->addItem(types.back().name);
    }
    // Every type name shows whole: in the list as it drops down, and as the chosen one.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QAbstractItemView* list = box->view();
    // Column width plus scrollbar plus both frame edges, so that the longest name is not cut off
    // in the drop-down list.
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->frameWidth());
    return types;
}

QStringList ListedCodes(const QListWidget* codes)
{
    QStringList out;
    for (int i = 0; i < codes->count(); ++i)
        out << codes->item(i)->text();
    return out;
}

void AddTickedArticles(const TFrmSelectFG& picker, QListWidget* lines, QListWidget* codes)
{
    // Row i of CheckListBox2 holds an article's code and row i of CheckListBox1 its title.
    const QListWidget* ticks = picker.ui->CheckListBox2;
    const QListWidget* titles = picker.ui->CheckListBox1;
    const QString law = picker.ui->ComboBox1->currentText();
    for (int i = 0; i < ticks->count(); ++i) {
        if (ticks->item(i)->checkState() != Qt::Checked) continue;
        const QString code = ticks->item(i)->text();
        // The codes are read again for each tick, so a code added earlier in the same pass is
        // skipped too.
        if (ListedCodes(codes).contains(code)) continue;
        codes->addItem(code);
        lines->addItem(law + u'[' + titles->item(i)->text() + u']');
    }
}

void PickArticles(int caller, QListWidget* lines, QListWidget* codes)
{
    // The count of lines already listed is published before the picker opens.
    SelectedLawCount = lines->count();
    TFrmSelectFG picker;
    // The picker lives on the stack, so the global is cleared as soon as it closes.
    FrmSelectFG = &picker;
    picker.SetPage(0);
    picker.PickerCaller = caller;
    if (ExecFrom(nullptr, picker) == QDialog::Accepted) AddTickedArticles(picker, lines, codes);
    FrmSelectFG = nullptr;
}

void ShowAuthoringHelp()
{
    TFrmSelectFG help;
    FrmSelectFG = &help;
    help.SetPage(1);
    ExecFrom(nullptr, help);
    FrmSelectFG = nullptr;
}

void RemoveSelectedArticle(QListWidget* lines, QListWidget* codes)
{
    const int row = lines->currentRow();
    // Only a current row that is also selected is removed.
    if (row < 0 || !lines->currentItem() || !lines->currentItem()->isSelected()) return;
    delete lines->takeItem(row);
    // The code goes only if that row exists, which keeps the two lists aligned; takeItem hands
    // over the item, hence the delete.
    if (row < codes->count()) delete codes->takeItem(row);
}

bool AskDiscardUnsaved(QWidget* window)
{
    // The default button is No, so pressing Enter keeps the work.
    return desktop::messageBox(window, QMessageBox::Question, QStringLiteral("提示"),
                               QStringLiteral("放弃未保存的内容吗？"), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}
