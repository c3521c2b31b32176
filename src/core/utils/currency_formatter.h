#pragma once

#include <QString>

#include <optional>

// Money as text in the active currency, in whole units. One state for the whole process: start-up
// and the settings screen call setCurrency.
class CurrencyFormatter
{
public:
    CurrencyFormatter() = delete;

    // An empty code means "INR", an empty symbol "₹". The locale is the preset's of that code
    // (any case), "en_US" when no preset has it.
    static void setCurrency(const QString &code, const QString &symbol);

    // "₹12,34,567", "-₹5,000": grouping of the locale, no decimals, half away from zero.
    static QString format(double amount, const std::optional<QString> &customSymbol = std::nullopt);
    // "₹1.50 Cr", "₹2.50 L", "$1.00 M", "$2.5 k"; below 1,000 and for negatives the full form.
    static QString formatCompact(double amount);

    static QString currentCode();
    static QString currentSymbol();
    static QString currentLocale();
};
