#pragma once

#include "features/billing/billing_view_model.h"

#include <QString>
#include <optional>

// The meter calculator of the bill dialogs: units consumed between two readings, priced per unit
// plus a fixed charge. Each of the four entries is read trimmed (grouping commas dropped); an
// entry that is not a number counts as 0.
struct MeterCalculation
{
    double previous = 0;
    double current = 0;
    double rate = 0;
    double fixedCharge = 0;

    static MeterCalculation read(const QString &previous, const QString &current,
        const QString &rate, const QString &fixedCharge);
    static double number(const QString &text);
    // Absent when the entry is not a number.
    static std::optional<double> optionalNumber(const QString &text);

    // Never below 0: a current reading below the previous one consumed nothing.
    double units() const;
    double amount() const;
    // The amount with exactly two decimals, as the amount field takes it.
    QString amountText() const;
    // "Consumed: 120.0 units @ ₹8.50/unit  ➔  Range: 0.0 to 120.0"
    QString consumptionLine() const;

    // What a bill stores from the three entries (the fixed charge only feeds the amount): each
    // absent when its entry is not a number, units only when both readings are known.
    static MeterReadings readings(
        const QString &previous, const QString &current, const QString &rate);
};
