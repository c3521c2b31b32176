#pragma once

#include <QString>

#include <optional>

// Form-field rules: each returns the error text for the field, or nothing when the value is
// acceptable. A null value counts as empty.
class Validators
{
public:
    Validators() = delete;

    static std::optional<QString> requiredField(
        const QString &value, const std::optional<QString> &message = {});
    // Optional field: empty is accepted.
    static std::optional<QString> email(const QString &value);
    static std::optional<QString> phone(const QString &value);
    static std::optional<QString> dayOfMonth(const QString &value);
    // Accepts 0 and grouping commas ("1,500.50").
    static std::optional<QString> positiveNumber(const QString &value, const QString &fieldName);
};
