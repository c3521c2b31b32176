#pragma once

#include <QString>

// Money arithmetic and the plain number texts of documents and exports. Rounding is decimal and
// half away from zero on the amount as it was typed (1.005 is 1.01, 1234.5 is 1235), never the
// half-to-even of printf.
class MoneyMath
{
public:
    MoneyMath() = delete;

    // Half a cent: amounts closer than this are the same amount.
    static constexpr double tolerance = 0.005;

    static double roundCents(double amount);
    static bool isZero(double amount) { return amount < tolerance && amount > -tolerance; }
    static bool isPositive(double amount) { return amount >= tolerance; }
    // a >= b, within half a cent.
    static bool atLeast(double a, double b) { return a > b - tolerance; }

    // Fixed decimals, no grouping: fixed(1234.5, 0) is "1235", fixed(2.5, 2) is "2.50".
    static QString fixed(double amount, int decimals);
    // The shortest text that reads back as the same number, with at least one decimal:
    // 1500 is "1500.0", 1500.5 is "1500.5".
    static QString shortest(double value);
};
