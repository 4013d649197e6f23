/*
 * Sets up the law-article practice window and the SQL for one article's questions, which matches
 * the quoted code against K3 to K12; the global pointer is cleared when its window is destroyed.
 */
#include "urulelxxt.h"

#include "platform/db/sqltext.h"

TFrmRuleLxxt* FrmRuleLxxt = nullptr;

TFrmRuleLxxt::TFrmRuleLxxt(QWidget* parent) : TFrmLxxt(parent, PracticeVariant::lawArticle()) {}

TFrmRuleLxxt::~TFrmRuleLxxt()
{
    if (FrmRuleLxxt == this) FrmRuleLxxt = nullptr;
}

QString TFrmRuleLxxt::QuestionsOfArticle(const QString& ftid)
{
    return QStringLiteral(
               "select a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,f1, csbs "
               "from tab_answ where ") +
           db::quoted(ftid) + QStringLiteral(" in (k3,k4,k5,k6,k7,k8,k9,k10,k11,k12)");
}
