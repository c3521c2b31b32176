#pragma once

#include <QString>

// One month of the dashboard's trend: what its bills asked for and what they brought in.
struct MonthlyFinancialData
{
    QString monthLabel; // "March 2025"
    double expectedAmount = 0;
    double collectedAmount = 0;

    bool operator==(const MonthlyFinancialData &) const = default;
};
