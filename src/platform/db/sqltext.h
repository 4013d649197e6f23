// Text values inside SQL statement texts.
#pragma once

#include <QString>

namespace db {

// A text value as an SQL literal: single quotes around it, inner quotes doubled, so that no
// value can end the literal early or change the statement.
inline QString quoted(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace db
