#pragma once

#include "domain/entities/record_row.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Reading and writing the row maps of the records. The strict readers look at isNull() first
// (missing and null mean the same), then at the type, and throw RecordFormatError on a mismatch.
// They read a RecordRow: a row map (converted on the call) or a statement's current row.
namespace RecordMap {

bool isText(const QVariant &value);
bool isNumber(const QVariant &value);

QString requiredText(const RecordRow &map, const QString &key);
std::optional<QString> optionalText(const RecordRow &map, const QString &key);
// Text of an enumeration entry; missing, null or not text gives an empty text (the fallback).
QString enumText(const RecordRow &map, const QString &key);

// Integer field: an integer, or a real cut toward zero; missing or null gives the default.
int integer(const RecordRow &map, const QString &key, int defaultValue);
double real(const RecordRow &map, const QString &key, double defaultValue);
std::optional<double> optionalReal(const RecordRow &map, const QString &key);
// Flag: an integer, or null/missing (nullopt). Booleans and texts are refused.
std::optional<qint64> flag(const RecordRow &map, const QString &key);
bool flagTrueOnlyForOne(const RecordRow &map, const QString &key);
bool flagFalseOnlyForZero(const RecordRow &map, const QString &key);

QDateTime requiredDateTime(const RecordRow &map, const QString &key);
std::optional<QDateTime> optionalDateTime(const RecordRow &map, const QString &key);

// Full ISO-8601 reading: a date alone is local midnight, a Z or an offset gives UTC, digits of
// the fraction past the millisecond are cut (a peer may send microseconds).
std::optional<QDateTime> parseDateTime(const QString &text);
// Lenient: the text form of any value parsed as ISO-8601; otherwise none.
std::optional<QDateTime> parseDateTimeValue(const QVariant &value);
// AppDateUtils::toIsoDateTime: ISO-8601 with milliseconds, a null or invalid value refused.
QString formatDateTime(const QDateTime &dateTime);

QVariant textOrNull(const std::optional<QString> &value);
QVariant realOrNull(const std::optional<double> &value);
QVariant dateTimeOrNull(const std::optional<QDateTime> &value);
inline QVariant flagValue(bool value)
{
    return QVariant(qlonglong(value ? 1 : 0));
}
inline QVariant integerValue(int value)
{
    return QVariant(qlonglong(value));
}

} // namespace RecordMap
