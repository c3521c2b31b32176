/*
 * Checks the text of form fields and returns an error sentence, or nothing when the value passes.
 * Each rule first decides what a blank value means, through the shared isBlank(), and only then
 * looks at the content; the checks keep no state between calls and leave the caller's text
 * unchanged.
 */
#include "core/utils/validators.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

bool isBlank(const QString &value)
{
    return value.trimmed().isEmpty();
}

} // namespace

std::optional<QString> Validators::requiredField(
    const QString &value, const std::optional<QString> &message)
{
    if (isBlank(value))
        return message.value_or(QStringLiteral("This field is required"));
    return std::nullopt;
}

std::optional<QString> Validators::email(const QString &value)
{
    if (isBlank(value))
        return std::nullopt;
    // Static, so the pattern is built on the first call and reused. The match runs on the trimmed
    // text, so spaces around the address do not make it fail.
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$)"));
    if (!pattern.match(value.trimmed()).hasMatch())
        return QStringLiteral("Please enter a valid email address");
    return std::nullopt;
}

std::optional<QString> Validators::phone(const QString &value)
{
    if (isBlank(value))
        return QStringLiteral("Phone number is required");
    // Spaces, hyphens, plus signs and parentheses do not count towards the length: "(98765)
    // 432-10" leaves ten characters and passes.
    static const QRegularExpression separators(QStringLiteral(R"([\s\-+()])"));
    QString rest = value;
    rest.remove(separators);
    if (rest.size() < 10)
        return QStringLiteral("Please enter a valid 10-digit phone number");
    return std::nullopt;
}

std::optional<QString> Validators::dayOfMonth(const QString &value)
{
    if (isBlank(value))
        return QStringLiteral("Due day is required");
    bool ok = false;
    // The C locale keeps the result independent of the system's number format; text such as "5.5"
    // fails to parse and gets the range message.
    const int day = QLocale::c().toInt(value.trimmed(), &ok);
    if (!ok || day < 1 || day > 31)
        return QStringLiteral("Day must be between 1 and 31");
    return std::nullopt;
}

std::optional<QString> Validators::positiveNumber(const QString &value, const QString &fieldName)
{
    if (isBlank(value))
        return fieldName + QStringLiteral(" is required");
    QString text = value;
    // The C locale uses a point for decimals, so commas can only be grouping: "1,500.50" is parsed
    // as 1500.50.
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    // "NaN" and "Infinity" parse as numbers but are no amount anyone can store or add up.
    if (!ok || !std::isfinite(number))
        return QStringLiteral("Please enter a valid number");
    // Zero passes; only values below it are refused.
    if (number < 0)
        return fieldName + QStringLiteral(" cannot be negative");
    return std::nullopt;
}
