/*
 * Rounds on decimal text rather than on the binary value, so that a typed half goes up. One helper
 * yields the rounded digits of the absolute amount, and the callers put the sign back.
 */
#include "domain/services/money_math.h"

#include <QLocale>
#include <cmath>

namespace {
// The digits of |amount| rounded half up to `decimals` places, as integer and fraction texts.
// The correctly rounded 9-place expansion keeps what was typed: 1.005 is "1.005000000".
void roundedDigits(double amount, int decimals, QString &whole, QString &fraction)
{
    QString text = QString::number(std::fabs(amount), 'f', 9);
    const qsizetype dot = text.indexOf(u'.');
    whole = text.left(dot);
    QString frac = text.mid(dot + 1);
    // Only the first dropped digit decides: 1.005 to 2 places has "005000000", the digit at index
    // 2 is 5, and "100" becomes "101".
    const bool up = frac.at(decimals) >= u'5';
    frac.truncate(decimals);
    QString digits = whole + frac;
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
                --i;
                continue;
            }
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        // Every digit was a 9: 9.995 gives "999", which turns to "000" and then "1000", split
        // below into "10" and "00".
        if (i < 0)
            digits.prepend(u'1');
    }
    whole = digits.left(digits.size() - decimals);
    fraction = digits.right(decimals);
}

bool isZeroDigits(const QString &whole, const QString &fraction)
{
    for (const QChar c : whole + fraction) {
        if (c != u'0')
            return false;
    }
    return true;
}
} // namespace

double MoneyMath::roundCents(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    QString whole, fraction;
    roundedDigits(amount, 2, whole, fraction);
    const double value = (whole + u'.' + fraction).toDouble();
    // A negative amount that rounds to zero, such as -0.004, gives plain 0 and not -0.
    return amount < 0 && value != 0 ? -value : value;
}

QString MoneyMath::fixed(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return QString::number(amount);
    // At most 8, because the 9-place expansion must still hold one digit after the kept ones to
    // round by.
    decimals = qBound(0, decimals, 8);
    QString whole, fraction;
    roundedDigits(amount, decimals, whole, fraction);
    QString text = decimals > 0 ? whole + u'.' + fraction : whole;
    if (amount < 0 && !isZeroDigits(whole, fraction))
        text.prepend(u'-');
    return text;
}

QString MoneyMath::shortest(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}
