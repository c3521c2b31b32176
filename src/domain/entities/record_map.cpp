/*
 * Reads single row entries into typed values for the records' fromRow methods, and turns typed
 * values into row entries for toMap. The record readers check an entry's type instead of letting
 * QVariant convert it, and report a bad one through fail, which throws RecordFormatError with the
 * key. The text parsers and enumText return an empty result instead. Date-time texts go first to a
 * quick reader for the plain local form and then to Qt's parser.
 */
#include "domain/entities/record_map.h"

#include "core/errors/failure.h"
#include "core/utils/app_date_utils.h"
#include "domain/entities/record_format_error.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace RecordMap {

namespace {

// Being noreturn, it lets the readers end with a call to it and no return value after it.
[[noreturn]] void fail(const QString &key, const char *expected)
{
    throw RecordFormatError(
        QStringLiteral("Entry \"%1\" must be %2").arg(key, QLatin1String(expected)));
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// Drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3. The limits are tested before
// the cast because casting a double outside the range of int is undefined behaviour; infinities
// end at the limits too.
int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

// Cuts the fraction of the seconds to three digits so that microseconds read to the
// millisecond instead of being rounded into the next second.
QString cutFraction(const QString &text)
{
    // "yyyy-MM-ddTHH:mm:ss.zzz" and anything shorter has no digit to cut.
    if (text.size() <= 23)
        return text;
    static const QRegularExpression fraction(
        QStringLiteral("([T ]\\d{2}:\\d{2}:\\d{2})[.,](\\d+)"));
    const auto match = fraction.match(text);
    if (!match.hasMatch() || match.capturedLength(2) <= 3)
        return text;
    QString cut = text;
    // Only the digits are replaced, so an offset after them survives: "10:20:30.123999+05:30"
    // becomes "10:20:30.123+05:30".
    cut.replace(match.capturedStart(2), match.capturedLength(2), match.captured(2).left(3));
    return cut;
}

bool allDigits(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    return true;
}

// The number of `count` (at most four) decimal digits, or -1.
int digits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form every record writes, "yyyy-MM-ddTHH:mm:ss" with none or three or more digits of a
// fraction and no zone, read without the general parser. Anything else, and any value out of
// range, is left to QDateTime::fromString, which gives the same local time for this form.
std::optional<QDateTime> parsePlainLocal(const QString &text)
{
    const qsizetype size = text.size();
    // Lengths 20 to 22 cannot hold a dot with three digits and go to the general parser. The test
    // also ensures that the fixed positions read below exist.
    if (size != 19 && size < 23)
        return std::nullopt;
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':'
        || text.at(16) != u':')
        return std::nullopt;
    int msec = 0;
    if (size > 19) {
        if (text.at(19) != u'.' || !allDigits(text, 20))
            return std::nullopt;
        msec = digits(text, 20, 3); // further digits are cut, not rounded
    }
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2), msec);
    // A non-digit makes digits return -1, which no month, day or time field accepts. QDate does
    // accept -1 as a year, hence the separate year test.
    if (!date.isValid() || !time.isValid() || date.year() < 1)
        return std::nullopt;
    // In the local zone looked up once (see AppDateUtils::localZone), not as Qt::LocalTime.
    const QTimeZone &zone = AppDateUtils::localZone();
    // Falls back to Qt's own local time when the looked-up zone is not valid.
    const QDateTime parsed = zone.isValid() ? QDateTime(date, time, zone) : QDateTime(date, time);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return isIntegerType(type) || isRealType(type);
}

// Empty text is accepted; null or a value of another type throws, and a number is not turned into
// text.
QString requiredText(const RecordRow &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull() || !isText(value))
        fail(key, "text");
    return value.toString();
}

std::optional<QString> optionalText(const RecordRow &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull())
        return std::nullopt;
    if (!isText(value))
        fail(key, "text or null");
    return value.toString();
}

// The lenient counterpart of requiredText: null or a non-text value gives empty text, not an
// exception.
QString enumText(const RecordRow &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull() || !isText(value))
        return {};
    return value.toString();
}

// Null gives the default, and numbers too large for int are held at its limits: 3000000000 reads
// as 2147483647. Text throws even when it consists of digits.
int integer(const RecordRow &map, const QString &key, int defaultValue)
{
    const QVariant value = map.value(key);
    if (value.isNull())
        return defaultValue;
    if (isIntegerType(value.typeId())) {
        const qlonglong v = value.toLongLong();
        if (v > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (v < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return int(v);
    }
    if (isRealType(value.typeId()))
        return truncateToInt(value.toDouble());
    fail(key, "a number");
}

double real(const RecordRow &map, const QString &key, double defaultValue)
{
    return optionalReal(map, key).value_or(defaultValue);
}

std::optional<double> optionalReal(const RecordRow &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull())
        return std::nullopt;
    if (!isNumber(value))
        fail(key, "a number");
    return value.toDouble();
}

// Null gives an empty optional, which lets the two callers below choose their own meaning for it.
std::optional<qint64> flag(const RecordRow &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull())
        return std::nullopt;
    if (isIntegerType(value.typeId()))
        return value.toLongLong();
    // A peer may write a whole number as 1.0; numbers are read by value.
    if (isRealType(value.typeId())) {
        // 1.0 reads as 1 while 0.5 throws. Below the bound a double holds every whole number
        // exactly, and the cast to qint64 cannot overflow.
        const double v = value.toDouble();
        if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 9.0e15)
            return qint64(v);
    }
    fail(key, "an integer flag");
}

bool flagTrueOnlyForOne(const RecordRow &map, const QString &key)
{
    // An empty optional never equals 1, so null reads as false.
    return flag(map, key) == 1;
}

bool flagFalseOnlyForZero(const RecordRow &map, const QString &key)
{
    // An empty optional differs from 0, so null reads as true.
    return flag(map, key) != 0;
}

QDateTime requiredDateTime(const RecordRow &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull() || !isText(value))
        fail(key, "an ISO-8601 date-time text");
    // Parsing is asked of the row, not done by the parser in this namespace directly.
    const auto parsed = map.parseDateTime(value.toString());
    if (!parsed)
        fail(key, "an ISO-8601 date-time text");
    return *parsed;
}

// Only null counts as absent; text that does not parse still throws.
std::optional<QDateTime> optionalDateTime(const RecordRow &map, const QString &key)
{
    if (map.value(key).isNull())
        return std::nullopt;
    return requiredDateTime(map, key);
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Tried first because it avoids the general parser for the form that records write; an empty
    // result only means that the text needs the slower path.
    if (const auto plain = parsePlainLocal(text))
        return plain;
    QDateTime parsed = QDateTime::fromString(cutFraction(text), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text with an offset is brought to UTC without changing the moment:
    // "2024-03-01T10:00:00+05:30" becomes 04:30 UTC on that day.
    if (parsed.timeSpec() == Qt::OffsetFromUTC)
        parsed = parsed.toUTC();
    return parsed;
}

// Does not check the type and does not throw: null, or a value whose text is no date-time, gives
// an empty result.
std::optional<QDateTime> parseDateTimeValue(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return parseDateTime(value.toString());
}

QString formatDateTime(const QDateTime &dateTime)
{
    return AppDateUtils::toIsoDateTime(dateTime);
}

// An empty optional becomes an invalid QVariant, which optionalText reads back as empty, so null
// and empty text stay distinct.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant realOrNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant dateTimeOrNull(const std::optional<QDateTime> &value)
{
    return value ? QVariant(formatDateTime(*value)) : QVariant();
}

} // namespace RecordMap
