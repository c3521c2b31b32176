#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The calendar terms of a lease as screens and documents state them.
class LeaseCalendar
{
public:
    LeaseCalendar() = delete;

    // Whole months from the first to the last day: the months between the two dates, one more
    // when the lease ends the day before a whole number of months is complete (1 Dec 2026 to
    // 30 Nov 2027 is 12, 1 Jan to 31 Dec is 12, 15 Mar to 14 Mar next year is 12).
    static int months(const QDate &start, const QDate &end);
    // A day of the month with its English suffix: "1st", "2nd", "3rd", "11th", "22nd", "31st".
    static QString dayOrdinal(int day);
    // A lease ends on a later day than it starts; the refusal's sentence, or none.
    static std::optional<QString> checkDates(const QDateTime &start, const QDateTime &end);
};
