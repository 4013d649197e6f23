// Question entry: the learner adds questions of their own to a chapter (stem, explanation,
// candidates, answer, type, law articles); each save is counted into the chapter and articles.
#pragma once

#include "authoring.h"
#include "platform/db/recordset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmInPut;
}

class TFrmInPut : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInPut(QWidget* parent = nullptr);
    ~TFrmInPut() override;

    std::unique_ptr<Ui::TFrmInPut> ui;

    // C1 of the chapter the questions go to; set before showing.
    QString ChapterCode;
    // Questions saved since the window was created.
    int SavedCount = 0;
    QVector<Ttx> TypeList;
    // The form's own query.
    db::Recordset ADOQuery1;

    void ComboBox1Change();
    void BtnAddFgClick();
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton1Click();

    // "US" + chapter + type + candidate count + the sequence number (five digits up to 999,
    // four from 1000).
    static QString NewQuestionId(const QString& chapter, const QString& typeCode, int count, int sequence);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;
    // Every way of closing (关闭, Escape, the desktop's close) asks before typed work is lost.
    void reject() override;

private:
    // Something typed or listed that no save has taken yet.
    bool HasUnsavedWork() const;
    void ArrangeControls();
    void info(const QString& text, QWidget* focus);
    int headerHeight_ = 52;
};

extern TFrmInPut* FrmInPut;

// Runs question entry for a chapter over the window on screen; returns the number saved.
int RunQuestionEntry(const QString& chapterCode);
