#include "features/billing/meter_calculation.h"

#include "domain/services/money_math.h"

#include <algorithm>
#include <cmath>

std::optional<double> MeterCalculation::optionalNumber(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(u',');
    cleaned = cleaned.trimmed();
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double MeterCalculation::number(const QString &text)
{
    return optionalNumber(text).value_or(0.0);
}

MeterCalculation MeterCalculation::read(const QString &previous, const QString &current,
    const QString &rate, const QString &fixedCharge)
{
    return { number(previous), number(current), number(rate), number(fixedCharge) };
}

double MeterCalculation::units() const
{
    return std::max(0.0, current - previous);
}

double MeterCalculation::amount() const
{
    return units() * rate + fixedCharge;
}

QString MeterCalculation::amountText() const
{
    return MoneyMath::fixed(amount(), 2);
}

QString MeterCalculation::consumptionLine() const
{
    return QStringLiteral("Consumed: %1 units @ ₹%2/unit  ➔  Range: %3 to %4")
        .arg(MoneyMath::fixed(units(), 1), MoneyMath::fixed(rate, 2), MoneyMath::fixed(previous, 1),
            MoneyMath::fixed(current, 1));
}

MeterReadings MeterCalculation::readings(
    const QString &previous, const QString &current, const QString &rate)
{
    MeterReadings readings;
    readings.previous = optionalNumber(previous);
    readings.current = optionalNumber(current);
    readings.ratePerUnit = optionalNumber(rate);
    if (readings.previous && readings.current)
        readings.unitsConsumed = std::max(0.0, *readings.current - *readings.previous);
    return readings;
}
