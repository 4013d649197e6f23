/*
 * Maps question type codes to answer pages, marks the types whose answer stays hidden, and folds
 * answer strings so that comparisons ignore full-width forms and stray blanks.
 */
#include "answer.h"

#include <QRegularExpression>

int AnswerPageOf(int typeCode)
{
    // Several codes share a page. Any code not listed gives NoPage, and ShowQuestion then keeps
    // the page already shown.
    switch (typeCode) {
    case 61:
        return PageSingle;
    case 65:
        return PageMultiple;
    case 66:
    case 62:
        return PageIndefinite;
    case 21:
        return PageFill;
    case 31:
        return PageJudge;
    case 64:
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
        return PageSubjective;
    default:
        return NoPage;
    }
}

bool IsNoRevealType(int typeCode)
{
    return typeCode >= 71 && typeCode <= 74;
}

QString FoldAnswer(const QString& answer)
{
    QString folded = answer;
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        // Full-width ASCII forms sit 0xFEE0 above their ASCII forms, so U+FF0C becomes ','. The
        // ideographic space becomes a plain space, which the separator and end trimming below can
        // then remove.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    // Blanks on either side of ',', ';' or ':' are dropped, so "A ， B" folds to "A,B".
    static const QRegularExpression aroundSeparator(QStringLiteral("\\s*([,;:])\\s*"));
    folded.replace(aroundSeparator, QStringLiteral("\\1"));
    return folded.trimmed();
}
