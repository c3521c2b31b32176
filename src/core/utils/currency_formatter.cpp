#include "core/utils/currency_formatter.h"

#include "core/constants/currency_preset.h"

#include <QLocale>

#include <cmath>

namespace {

struct State
{
    QString code = QStringLiteral("INR");
    QString symbol = QStringLiteral("₹");
    QString localeName = QStringLiteral("en_IN");
    QLocale locale { QStringLiteral("en_IN") };
};

State &state()
{
    static State s;
    return s;
}

// Qt answers every name with some locale; a name it has no data for comes back as another name.
QLocale numberLocale(const QString &name)
{
    const QLocale locale(name);
    if (locale.name() == name)
        return locale;
    return QLocale(QStringLiteral("en_US"));
}

// |amount| in paise, rounded half up on the decimal digits of the amount as it was typed (1.005
// is 1.01, which the binary value 1.00499... would lose).
qint64 paiseOf(double amount)
{
    const QString text = QString::number(std::fabs(amount), 'f', 9);
    const qsizetype dot = text.indexOf(u'.');
    const qint64 whole = text.left(dot).toLongLong();
    const QStringView fraction = QStringView(text).mid(dot + 1);
    const qint64 cents = fraction.left(2).toInt() + (fraction.at(2) >= u'5' ? 1 : 0);
    return whole * 100 + cents;
}

// toCurrencyString writes negatives in accounting parentheses for several locales; amounts here
// always carry the locale's minus sign before the positive form instead. A whole amount has no
// decimals ("₹12,34,567"); any other shows its paise rounded half away from zero ("₹499.50",
// "₹12,34,567.89"), so the figures on screen add up to their totals.
QString formatAmount(const QLocale &locale, double amount, const QString &symbol)
{
    if (!std::isfinite(amount))
        return symbol + QString::number(amount);
    const qint64 paise = paiseOf(amount);
    const bool negative = amount < 0 && paise != 0;
    const int decimals = paise % 100 == 0 ? 0 : 2;
    const QString text = locale.toCurrencyString(double(paise) / 100.0, symbol, decimals);
    return negative ? locale.negativeSign() + text : text;
}

QString fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

} // namespace

void CurrencyFormatter::setCurrency(const QString &code, const QString &symbol)
{
    State &s = state();
    s.symbol = symbol.isEmpty() ? QStringLiteral("₹") : symbol;
    s.code = code.isEmpty() ? QStringLiteral("INR") : code;
    s.localeName = QStringLiteral("en_US");
    for (const CurrencyPreset &preset : currencyPresets()) {
        if (preset.code.compare(s.code, Qt::CaseInsensitive) == 0) {
            s.localeName = preset.locale;
            break;
        }
    }
    s.locale = numberLocale(s.localeName);
}

QString CurrencyFormatter::format(double amount, const std::optional<QString> &customSymbol)
{
    const State &s = state();
    const QString &symbol = customSymbol && *customSymbol != s.symbol ? *customSymbol : s.symbol;
    return formatAmount(s.locale, amount, symbol);
}

QString CurrencyFormatter::formatCompact(double amount)
{
    const State &s = state();
    auto compact = [&s](double value, int decimals, const char *unit) {
        return s.symbol + fixed(value, decimals) + QLatin1Char(' ') + QLatin1String(unit);
    };
    if (s.code.compare(QLatin1String("INR"), Qt::CaseInsensitive) == 0) {
        if (amount >= 10'000'000)
            return compact(amount / 10'000'000, 2, "Cr");
        if (amount >= 100'000)
            return compact(amount / 100'000, 2, "L");
    } else {
        if (amount >= 1'000'000'000)
            return compact(amount / 1'000'000'000, 2, "B");
        if (amount >= 1'000'000)
            return compact(amount / 1'000'000, 2, "M");
    }
    if (amount >= 1'000)
        return compact(amount / 1'000, 1, "k");
    return format(amount);
}

QString CurrencyFormatter::currentCode()
{
    return state().code;
}

QString CurrencyFormatter::currentSymbol()
{
    return state().symbol;
}

QString CurrencyFormatter::currentLocale()
{
    return state().localeName;
}
