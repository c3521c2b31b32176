#pragma once

#include <QLocale>
#include <QString>
#include <QTest>

namespace TestSupport {

// Every digit a double holds: 0.1 + 0.2 shows as 0.30000000000000004, not as 0.3.
inline QString moneyText(double amount)
{
    return QString::number(amount, 'g', QLocale::FloatingPointShortest);
}

} // namespace TestSupport

// Compares money exactly: QCOMPARE on doubles is fuzzy and lets a missing cent rounding pass.
#define QCOMPARE_MONEY(actual, expected)                                                           \
    do {                                                                                           \
        const double actualAmount_ = (actual);                                                     \
        const double expectedAmount_ = (expected);                                                 \
        if (actualAmount_ != expectedAmount_                                                       \
            && !QTest::qCompare(TestSupport::moneyText(actualAmount_),                             \
                TestSupport::moneyText(expectedAmount_), #actual, #expected, __FILE__, __LINE__))  \
            return;                                                                                \
    } while (false)
