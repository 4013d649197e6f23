// Question editing: corrects the question shown in chapter practice (stem, shared stem,
// explanation, candidates, answer, type, law articles), all in one save.
#pragma once

#include "authoring.h"
#include "platform/db/recordset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmTedit;
}

class TfrmTedit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTedit(QWidget* parent = nullptr);
    ~TfrmTedit() override;

    std::unique_ptr<Ui::TfrmTedit> ui;

    QVector<Ttx> TypeList;
    // The window's own query.
    db::Recordset ADOQuery1;

    void FormShow();
    void ComboBox1Change();
    void BtnAddFgClick();
    // Saves every change of the question in one transaction; false (and a message) when
    // nothing could be saved.
    bool SpeedButton4Click();

protected:
    // Every way of closing (取消, Escape, the desktop's close) asks before a change is lost.
    void reject() override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ArrangeControls();
    // The fields that are not text editors, to tell a change from what was shown.
    QStringList FieldState() const;
    QStringList shownState_;
    bool sharedStem() const;
    QStringList linkedCodes() const;
    int headerHeight_ = 52;
    bool shown_ = false;
};

extern TfrmTedit* frmTedit;
