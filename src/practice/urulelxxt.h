// Law-article practice: the chapter practice window over the questions linked to one law
// article, with the differences of its variant (caption-set title, no question editing).
#pragma once

#include "ulxxt.h"

class TFrmRuleLxxt : public TFrmLxxt {
    Q_OBJECT
public:
    explicit TFrmRuleLxxt(QWidget* parent = nullptr);
    ~TFrmRuleLxxt() override;

    // The SQL of the questions of an article: every question holding the code in K3..K12,
    // discarded ones included, in the bank's own order.
    static QString QuestionsOfArticle(const QString& ftid);
};

extern TFrmRuleLxxt* FrmRuleLxxt;
