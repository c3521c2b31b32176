/*
 * Formats dates with a fixed English locale and does the due-date arithmetic on calendar days.
 * Date-times are first brought to local time through isLocalTime() and localDate(), which compare
 * against the zone cached by localZone(); the QDateTime overloads then hand the resulting QDate to
 * the QDate ones. calculateDueDate() yields a QDateTime, and toIsoDateTime() writes the stored
 * text, throwing instead of returning an empty string. The zone cache is per thread, while the
 * locale and format strings are shared constants.
 */
#include "core/utils/app_date_utils.h"

#include "core/errors/failure.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace {

const QLocale &english()
{
    // Fixed to US English so that month names and AM/PM do not follow the language of the user's
    // system.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

const QString &dateFormat()
{
    static const QString f = QStringLiteral("dd MMM yyyy");
    return f;
}

const QString &dateTimeFormat()
{
    static const QString f = QStringLiteral("dd MMM yyyy, hh:mm AP");
    return f;
}

const QString &periodFormat()
{
    static const QString f = QStringLiteral("MMMM yyyy");
    return f;
}

} // namespace

const QTimeZone &AppDateUtils::localZone()
{
    // What the last lookup saw. tzSet is kept apart from tz because an unset TZ and an empty TZ
    // both leave tz empty, yet they are different settings.
    struct Looked
    {
        bool done = false;
        bool tzSet = false;
        QByteArray tz;
        QTimeZone zone;
    };
    // One copy per thread, so no lock is needed; the reference returned below belongs to the
    // calling thread and its value changes when a later call sees another TZ.
    thread_local Looked looked;
    const char *tz = std::getenv("TZ");
    if (!looked.done || looked.tzSet != (tz != nullptr) || (tz && looked.tz != tz)) {
        looked.done = true;
        looked.tzSet = tz != nullptr;
        looked.tz = tz ? QByteArray(tz) : QByteArray();
        looked.zone = QTimeZone::systemTimeZone();
    }
    return looked.zone;
}

bool AppDateUtils::isLocalTime(const QDateTime &dateTime)
{
    const Qt::TimeSpec spec = dateTime.timeSpec();
    // The spec is tested first, so the zone comparison runs only for values that carry a time
    // zone; UTC and fixed-offset values are not local even when their offset happens to match.
    return spec == Qt::LocalTime || (spec == Qt::TimeZone && dateTime.timeZone() == localZone());
}

QDate AppDateUtils::localDate(const QDateTime &dateTime)
{
    return isLocalTime(dateTime) ? dateTime.date() : dateTime.toLocalTime().date();
}

QString AppDateUtils::formatDate(const QDate &date)
{
    if (date.isNull())
        return QStringLiteral("-");
    return english().toString(date, dateFormat());
}

QString AppDateUtils::formatDate(const QDateTime &dateTime)
{
    if (dateTime.isNull())
        return QStringLiteral("-");
    return formatDate(localDate(dateTime));
}

QString AppDateUtils::formatDateTime(const QDateTime &dateTime)
{
    return english().toString(
        isLocalTime(dateTime) ? dateTime : dateTime.toLocalTime(), dateTimeFormat());
}

QString AppDateUtils::formatPeriod(const QString &period)
{
    // "2025-01" splits into "2025" and "01"; "2025" gives one part and "2025-01-05" three, so both
    // come back unchanged.
    const QStringList parts = period.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return period;
    bool yearOk = false;
    bool monthOk = false;
    const int year = parts.at(0).toInt(&yearOk);
    const int month = parts.at(1).toInt(&monthOk);
    if (!yearOk || !monthOk)
        return period;
    // Months outside 1..12 roll into the neighbouring years.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    // Year 0 does not exist in QDate, so "0-05" ends here and is returned as it came.
    if (!first.isValid())
        return period;
    return english().toString(first, periodFormat());
}

QString AppDateUtils::toIsoPeriod(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

QString AppDateUtils::toIsoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool AppDateUtils::isPastDue(const QDate &dueDate)
{
    return dueDate < Platform::clock().today();
}

bool AppDateUtils::isPastDue(const QDateTime &dueDate)
{
    return isPastDue(localDate(dueDate));
}

int AppDateUtils::daysOverdue(const QDate &dueDate)
{
    if (!isPastDue(dueDate))
        return 0;
    // Due on 5 January and today 8 January gives 3; the due day itself is not past due and has
    // already returned 0.
    return int(dueDate.daysTo(Platform::clock().today()));
}

int AppDateUtils::daysOverdue(const QDateTime &dueDate)
{
    return daysOverdue(localDate(dueDate));
}

QDateTime AppDateUtils::calculateDueDate(int dueDay, int month, int year)
{
    // Adding `month`, not month - 1, to 1 January lands on the following month: month 1 gives 1
    // February, month 12 gives 1 January of the next year.
    const QDate following = QDate(year, 1, 1).addMonths(month);
    // A due day of 31 for January 2025 becomes 28, the last day of February 2025.
    const int day = std::clamp(dueDay, 1, following.daysInMonth());
    // The first moment of that day: where a clock change skips midnight, 00:00 does not exist.
    return QDate(following.year(), following.month(), day).startOfDay();
}

QString AppDateUtils::toIsoDateTime(const QDateTime &dateTime)
{
    // An invalid value would be written as "", and every later read of the table would fail.
    if (dateTime.isNull())
        throw ValidationFailure(
            QStringLiteral("A required date and time is missing; the record was not saved."));
    if (!dateTime.isValid())
        throw ValidationFailure(
            QStringLiteral("%1 %2 does not exist in this time zone; the record was not saved.")
                .arg(dateTime.date().toString(Qt::ISODate),
                    dateTime.time().toString(QStringLiteral("HH:mm"))));
    // Every record carries two or more of these and each save writes them all: local times, the
    // usual case, are spelt here (Qt formats each field through printf); the rest go to Qt.
    const QDate date = dateTime.date();
    const int year = date.year();
    // put() writes exactly four year digits, so years outside 1 to 9999 are left to Qt, as are
    // values whose text needs a UTC mark or an offset.
    if (!isLocalTime(dateTime) || year < 1 || year > 9999)
        return dateTime.toString(Qt::ISODateWithMs);
    const QTime time = dateTime.time();
    // Room for "2025-01-05T15:07:09.042", which is 23 characters with no terminator; the fixed
    // positions below must add up to this length.
    char16_t text[23];
    // Fills from the last digit backwards, so short values get leading zeros: 42 in three digits
    // is written as 2, 4, 0 from the right, giving "042".
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, year, 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u'T';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    text[19] = u'.';
    put(20, time.msec(), 3);
    // The length is passed because the buffer has no terminator, and this constructor copies the
    // characters, so the local array may go out of scope.
    return QString(reinterpret_cast<const QChar *>(text), 23);
}
