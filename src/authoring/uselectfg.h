// The law-article picker of question entry and editing: the articles of one law or key point
// with tick boxes, at most 7 articles per question; its second page is the usage help.
#pragma once

#include "platform/db/recordset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmSelectFG;
}

class TFrmSelectFG : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSelectFG(QWidget* parent = nullptr);
    ~TFrmSelectFG() override;

    std::unique_ptr<Ui::TFrmSelectFG> ui;

    // 1 when question entry calls, 2 when question editing does: whose codes are pre-ticked.
    int PickerCaller = 0;
    // The form's own query.
    db::Recordset ADOQuery1;

    // 0 selection, 1 usage help; set before showing.
    void SetPage(int page);
    // Fills the law list and the first entry's articles, nothing ticked.
    void LoadSelection();
    // Another law or key point: its articles, the caller's ones pre-ticked.
    void ComboBox1Change();
    void epEfButton1Click();

    // The usage help, line by line.
    static QStringList HelpLines();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillArticles(const QString& id);
    QStringList callerCodes() const;
};

extern TFrmSelectFG* FrmSelectFG;
