// Numbers in Chinese as article and chapter titles write them ("第二十一条").
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace makebank {

// 1 to 999 in Chinese numerals; throws std::runtime_error outside that range.
inline QString chineseNumber(int n)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    if (n <= 0 || n >= 1000)
        throw std::runtime_error("number out of range for a title: " + std::to_string(n));
    QString out;
    const int hundreds = n / 100, tens = n / 10 % 10, units = n % 10;
    if (hundreds) out += digits[hundreds] + QStringLiteral("百");
    if (tens)
        out += (tens == 1 && !hundreds ? QString() : QString(digits[tens])) + QStringLiteral("十");
    else if (hundreds && units)
        out += digits[0];
    if (units) out += digits[units];
    return out;
}

} // namespace makebank
