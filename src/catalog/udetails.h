// The article detail panel of the law catalog: the open key point's articles, the selected
// article's text and a line with its figures.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmLawDetail;
}
class QAbstractButton;

class TfrmLawDetail : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLawDetail(QWidget* parent = nullptr);
    ~TfrmLawDetail() override;

    std::unique_ptr<Ui::TfrmLawDetail> ui;

    // The catalog's practice button: enabled only for an article with linked questions.
    QPointer<QAbstractButton> PracticeButton;

    // The figures of the current article of the data module's article query, or the notice
    // that it has no questions.
    void ShowArticleStats();
    // The article list's click: shows the selected article (the first when none is selected)
    // and its figures.
    void m_LBmenuClick();
    // The line of an article in the list: the title without trailing blanks, and the count of
    // its questions in brackets when there are any.
    static QString ArticleLine(const QString& title, qint64 questions);
    // The title of a list line: the line without the count that ArticleLine added.
    static QString ArticleTitle(const QString& line);

private:
    void noQuestions();
};

extern TfrmLawDetail* frmLawDetail;
