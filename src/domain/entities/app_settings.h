/*
 * Holds the settings as a plain value with built-in defaults, and produces altered copies while
 * the original stays as it was.
 */
#pragma once

#include <QString>
#include <optional>

// The application's settings, one "app_settings" row per field; the settings repository
// converts them.
struct AppSettings
{
    QString businessName = QStringLiteral("Zelmar Property Management");
    // The Indian rupee sign, which goes with the code "INR" below. Symbol and code are separate
    // fields, so a change of currency has to set both.
    QString currencySymbol = QStringLiteral("\u20B9");
    QString currencyCode = QStringLiteral("INR");
    int defaultRentDueDay = 5;
    int defaultGracePeriodDays = 5;
    double defaultLateFee = 500.0;
    int dueGenMonths = 1;
    bool isDarkMode = false;

    // An unset field means "keep the current value". Only presence counts, so false, 0 and an
    // empty text are real changes. Designated initialisers must name the fields in this order.
    struct Changes
    {
        std::optional<QString> businessName {};
        std::optional<QString> currencyCode {};
        std::optional<QString> currencySymbol {};
        std::optional<int> defaultGracePeriodDays {};
        std::optional<double> defaultLateFee {};
        std::optional<int> defaultRentDueDay {};
        std::optional<bool> isDarkMode {};
    };

    // dueGenMonths is always carried over.
    AppSettings copyWith(const Changes &changes) const
    {
        // Starting from a full copy is what carries the fields that Changes does not have. With
        // only defaultRentDueDay set to 10, the defaults give a due day of 10 and still 5 grace
        // days.
        AppSettings s = *this;
        s.businessName = changes.businessName.value_or(businessName);
        s.currencyCode = changes.currencyCode.value_or(currencyCode);
        s.currencySymbol = changes.currencySymbol.value_or(currencySymbol);
        s.defaultGracePeriodDays = changes.defaultGracePeriodDays.value_or(defaultGracePeriodDays);
        s.defaultLateFee = changes.defaultLateFee.value_or(defaultLateFee);
        s.defaultRentDueDay = changes.defaultRentDueDay.value_or(defaultRentDueDay);
        s.isDarkMode = changes.isDarkMode.value_or(isDarkMode);
        return s;
    }
};
