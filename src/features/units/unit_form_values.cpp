/*
 * Parses typed numbers, giving the caller's fallback for text that is not a usable number.
 */
#include "features/units/unit_form_values.h"

#include <QLocale>
#include <cmath>

namespace UnitFormValues {

int wholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

double decimal(const QString &text, double fallback)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned = cleaned.trimmed();
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    // The parser also accepts "inf" and "nan", so a successful parse alone is not enough.
    if (!ok || !std::isfinite(value))
        return fallback;
    return value;
}

} // namespace UnitFormValues
