// The law catalog: headings and key points with the learner's figures; an opened key point
// lists its articles (detail mode), narrowed to the key ones on request, and practises the
// questions of one article.
#pragma once

#include "platform/db/recordset.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class TfrmLawsFaGui;
}
class TfrmLawDetail;

class TfrmLawsFaGui : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLawsFaGui(QWidget* parent = nullptr);
    ~TfrmLawsFaGui() override;

    std::unique_ptr<Ui::TfrmLawsFaGui> ui;

    // The id of each grid row, in grid order.
    QStringList LawIds;
    // The key-article limit of the open key point.
    int KeyThreshold = 1;
    // The form's own query (counting articles).
    db::Recordset ADOQuery1;
    // The detail panel while a key point is open.
    std::unique_ptr<TfrmLawDetail> Detail;

    // Column headers and widths of the grid.
    void SetupGrid();
    // Fills the grid from tab_fgmc by bh (left as it was when the table is empty).
    void LoadLawGrid();
    // Selects the first row, from the top, whose name holds the search text.
    void FindLawRow();
    // Opens the key point of the selected row in detail mode.
    void OpenKeyPoint();
    void SetDetailMode(bool detail);
    // Lists all articles of the open key point (showAll) or only those with at least
    // KeyThreshold questions; false when that list would be empty.
    bool FillArticleList(bool showAll);
    void m_btnMostClick();
    // Practises the questions of the selected article.
    void m_btnQuestionClick();
    // Back to the catalog with fresh figures, on the same row.
    void m_btnBackClick();

    // The key-article limit: questions divided by articles, at least 1.
    static int KeyThresholdOf(qint64 questions, qint64 articles);
    // A figure as the grid shows it: right-aligned to 9 characters.
    static QString FigureText(const QString& value);
    // The key button's state: 0 lists all articles ("重点(&M)"), 1 the key ones ("全部(&A)").
    int keyTag() const { return keyTag_; }
    // The id of the open key point.
    QString keyPointId() const { return keyPointId_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ArrangeControls();
    void setKeyTag(int tag);
    void fillArticles();
    void showHint(int row);
    int headerHeight_ = 56;
    int keyTag_ = 0;
    QString keyPointId_;
};

extern TfrmLawsFaGui* frmLawsFaGui;
