#pragma once

#include <QList>
#include <QString>

// One currency choice of the settings screen; the formatter takes its number-format locale.
struct CurrencyPreset
{
    QString code;
    QString symbol;
    QString name;
    QString locale;

    // "INR (₹) - Indian Rupee"; the custom choice shows its name alone.
    QString label() const;
};

// The fourteen choices, in the order the settings screen lists them.
const QList<CurrencyPreset> &currencyPresets();
