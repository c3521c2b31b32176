#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Date texts of screens and documents (English month names, local dates), billing-period keys
// and due-date arithmetic. "Today" is read from Platform::clock().
class AppDateUtils
{
public:
    AppDateUtils() = delete;

    // "05 Jan 2025"; a null date gives "-".
    static QString formatDate(const QDate &date);
    static QString formatDate(const QDateTime &dateTime);
    // "05 Jan 2025, 03:07 PM".
    static QString formatDateTime(const QDateTime &dateTime);
    // "2025-01" -> "January 2025"; any other text comes back unchanged.
    static QString formatPeriod(const QString &period);
    // "2025-01".
    static QString toIsoPeriod(const QDate &date);
    static QString toIsoPeriod(const QDateTime &dateTime) { return toIsoPeriod(dateTime.date()); }
    // "2025-01-05".
    static QString toIsoDate(const QDate &date);
    static QString toIsoDate(const QDateTime &dateTime) { return toIsoDate(dateTime.date()); }
    // The stored form of a date-time: ISO-8601 with milliseconds. A null or invalid value (a local
    // time skipped by a clock change) is refused with a ValidationFailure, so no record is ever
    // stored without its date-time.
    static QString toIsoDateTime(const QDateTime &dateTime);

    // The zone of local times: TZ's, else the system's. Looked up once per thread, and again when
    // TZ changes; a change of the system's zone while TZ is not set is seen by the next start.
    // Reading a stored local time builds it in this zone: a Qt::LocalTime value asks the C
    // library for the zone on every construction (where TZ is not set, a look at /etc/localtime
    // each time), which made reading a list's dates ten times dearer than the rest of its rows.
    static const QTimeZone &localZone();
    // A local time: Qt::LocalTime, or in localZone().
    static bool isLocalTime(const QDateTime &dateTime);
    // The calendar day of `dateTime` in local time.
    static QDate localDate(const QDateTime &dateTime);

    // True when today is after the due date; times of day are ignored.
    static bool isPastDue(const QDateTime &dueDate);
    static bool isPastDue(const QDate &dueDate);
    // Calendar days by which today is past the due date; 0 when not past due.
    static int daysOverdue(const QDateTime &dueDate);
    static int daysOverdue(const QDate &dueDate);

    // The due date of the billing period (year, month): the due day, clamped to the days of the
    // following month, in the following month, at its first local moment (midnight, or the end of
    // a clock change that skips midnight).
    static QDateTime calculateDueDate(int dueDay, int month, int year);
};
