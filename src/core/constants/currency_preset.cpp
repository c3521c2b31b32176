/*
 * Holds the fixed table of currency choices and builds the text each one is listed under.
 */
#include "core/constants/currency_preset.h"

QString CurrencyPreset::label() const
{
    // The custom choice has no symbol to put in brackets; the code compared here must match the
    // last row of the table.
    if (code == QLatin1String("OTHER"))
        return name;
    return code + QStringLiteral(" (") + symbol + QStringLiteral(") - ") + name;
}

const QList<CurrencyPreset> &currencyPresets()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<CurrencyPreset> presets {
        { "INR", QStringLiteral("₹"), "Indian Rupee", "en_IN" },
        { "USD", "$", "US Dollar", "en_US" },
        { "EUR", QStringLiteral("€"), "Euro", "de_DE" },
        { "GBP", QStringLiteral("£"), "British Pound", "en_GB" },
        { "AED", "AED", "UAE Dirham", "en_AE" },
        { "SAR", "SAR", "Saudi Riyal", "ar_SA" },
        { "CAD", "CA$", "Canadian Dollar", "en_CA" },
        { "AUD", "A$", "Australian Dollar", "en_AU" },
        { "SGD", "S$", "Singapore Dollar", "en_SG" },
        { "JPY", QStringLiteral("¥"), "Japanese Yen", "ja_JP" },
        { "MYR", "RM", "Malaysian Ringgit", "en_MY" },
        { "QAR", "QAR", "Qatari Riyal", "en_QA" },
        { "KWD", "KWD", "Kuwaiti Dinar", "en_KW" },
        { "OTHER", QString(), "Other / Custom Currency", "en_US" },
    };
    return presets;
}
