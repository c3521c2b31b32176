/*
 * Counts lease months, spells day ordinals and checks that a lease ends on a later day than it
 * starts.
 */
#include "core/utils/lease_calendar.h"

#include <cstdlib>

int LeaseCalendar::months(const QDate &start, const QDate &end)
{
    const int months = (end.year() - start.year()) * 12 + end.month() - start.month();
    // For 1 to 31 January the difference is 0, but one month after the start is 1 February, the
    // day after the end, so the result is 1.
    if (start.isValid() && end.isValid() && start.addMonths(months + 1) == end.addDays(1))
        return months + 1;
    return months;
}

QString LeaseCalendar::dayOrdinal(int day)
{
    const int lastTwo = std::abs(day) % 100;
    const char *suffix = "th";
    // 11, 12 and 13 keep "th" although they end in 1, 2 and 3; 21 passes this test and gets "st".
    if (lastTwo < 11 || lastTwo > 13) {
        switch (lastTwo % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(day) + QLatin1String(suffix);
}

std::optional<QString> LeaseCalendar::checkDates(const QDateTime &start, const QDateTime &end)
{
    if (start.isValid() && end.isValid() && end.date() > start.date())
        return std::nullopt;
    return QStringLiteral("The end date must be after the start date.");
}
