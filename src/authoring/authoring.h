// What question entry and question editing share: the type list of the current paper kind,
// the rule for subjective types, and the list of linked law articles.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;
class QDialog;
class QLayout;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;
class TFrmSelectFG;

// A question type: its code (A1 of the type table) and name (B1).
struct Ttx {
    QString code;
    QString name;
};

// Types whose questions have one candidate answer and the answer "1".
extern const QStringList SubjectiveTypeNames;

// Subjective when the name (a trailing "题" removed) is one of SubjectiveTypeNames, or when
// questions of the type are answered on the subjective page.
bool IsSubjectiveType(const Ttx& type);

// The arrangement both authoring windows share by screen mode: size, band, margins around the
// editors and the side panel's width; returns the band's height.
int ArrangeAuthoringWindow(QDialog* window, QLayout* outer, QWidget* sidePanel);

// One candidate and the answer "1", both fixed: the fields of a subjective question.
void SetSubjectiveFields(QSpinBox* count, QLineEdit* answer);
// The rule when the learner picks a type: both fields free again; a subjective type fixes
// them, any other clears the answer.
void ApplyTypeChange(const QVector<Ttx>& types, int index, QSpinBox* count, QLineEdit* answer);
// Answers are letters in upper case, as typed.
void UpperCaseAsTyped(QLineEdit* answer);

// Points the data module's type dataset at "tab_tx" + PaperKind (1 when 0), sorted by code,
// and returns its rows in order; the names go into the box.
QVector<Ttx> LoadTypeList(QComboBox* box);

// Appends the articles the learner ticked in the picker, law name + "[" + title + "]" to the
// lines and the code to the codes; an article whose code is listed already is skipped.
void AddTickedArticles(const TFrmSelectFG& picker, QListWidget* lines, QListWidget* codes);

// "添加考点": the picker for the caller (1 entry, 2 editing), then the articles ticked added.
void PickArticles(int caller, QListWidget* lines, QListWidget* codes);
// "使用说明": the picker on its help page.
void ShowAuthoringHelp();

// Removes the selected line of the article list and the code at the same position.
void RemoveSelectedArticle(QListWidget* lines, QListWidget* codes);

// Before a window with unsaved work closes: "放弃未保存的内容吗？", the default keeping the work.
// True when the learner gives it up.
bool AskDiscardUnsaved(QWidget* window);

// The codes of a list, in order.
QStringList ListedCodes(const QListWidget* codes);
