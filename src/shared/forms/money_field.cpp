/*
 * Sets up a decimal text field with a currency symbol and a rule for amounts, and converts between
 * text and numbers. check(), parse() and editText() work on their arguments alone.
 */
#include "shared/forms/money_field.h"

#include "core/utils/currency_formatter.h"
#include "core/utils/validators.h"
#include "shared/components/themed_label.h"

#include <QLocale>
#include <cmath>

namespace {
TextStyle symbolStyle(const QColor &color)
{
    TextStyle s = AppTypography::bodyMedium(color);
    s.weight = 700;
    s.lineHeight.reset();
    return s;
}

// The label has no parent yet; the frame's layout gives it one when it is added as the leading
// widget.
ThemedLabel *symbolLabel(const QString &symbol)
{
    auto *label = new ThemedLabel(symbol, &symbolStyle, TextRole::text);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}
} // namespace

// The rule captures this before the object is complete, which works because it runs only on
// validation. With refusesBlank a blank is rejected although the caption has no required mark.
MoneyField::MoneyField(Params params, QWidget *parent)
    : AppTextField(
        {
            .label = params.label,
            .hint = QStringLiteral("0.00"),
            .text = params.text,
            .validator = [this, required = params.isRequired || params.refusesBlank](
                             const QString &text) { return check(text, label(), required); },
            .keyboardType = KeyboardType::decimal,
            .prefixIcon
            = symbolLabel(params.currencySymbol.value_or(CurrencyFormatter::currentSymbol())),
            .isRequired = params.isRequired,
        },
        parent)
    , _symbol(params.currencySymbol.value_or(CurrencyFormatter::currentSymbol()))
{ }

std::optional<QString> MoneyField::check(const QString &text, const QString &label, bool isRequired)
{
    if (text.trimmed().isEmpty()) {
        if (isRequired)
            return label + QStringLiteral(" is required");
        return std::nullopt;
    }
    return Validators::positiveNumber(text, label);
}

std::optional<double> MoneyField::parse(const QString &text)
{
    // Commas are dropped wherever they stand: "1,234.50" gives 1234.5 and "12,50" gives 1250.
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString MoneyField::editText(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    // The bound keeps the cast well inside the range of qint64; 1500.0 becomes "1500".
    if (amount == std::trunc(amount) && std::abs(amount) < 1e15)
        return QString::number(qint64(amount));
    // Two decimals are used only if they read back as the same number: 12.5 gives "12.50", while
    // 12.345 fails the test and is written in full as "12.345".
    const QString cents = QString::number(amount, 'f', 2);
    if (cents.toDouble() == amount)
        return cents;
    return QString::number(amount, 'f', QLocale::FloatingPointShortest);
}
