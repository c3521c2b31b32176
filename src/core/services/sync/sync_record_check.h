#pragma once

#include "domain/entities/record_row.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Whether a pulled record fits this app's own schema before it is stored: a record the server
// sends may hold anything, and a row that does not read as its record would hide from every list.
namespace SyncRecordCheck {

// The longest text of a column no form fills: identifiers, references, periods.
constexpr int kOtherTextLimit = 200;

// Why `value`, as the server sent it, cannot go into the column, or none when it can. A date
// column takes a text the app's date reader reads; a number column a number or a numeric text;
// a flag true, false, 0 or 1; a text column a text or a number no longer than its kind's
// TextLimits (kOtherTextLimit for the columns no form fills); an enumeration column one of its
// stored names; no column an object or a list. `declaredType` is the column's SQL type in
// upper case. Date texts are read through `memo`: a page repeats them often, and each costs a
// look-up of the local time zone.
std::optional<QString> valueProblem(const QString &table, const QString &column,
    const QString &declaredType, const QVariant &value, DateTimeMemo &memo);

// Why the row, as it would be stored (column -> value), does not read as its table's record, or
// none when it reads (or the table has no reader).
std::optional<QString> rowProblem(
    const QString &table, const QVariantMap &row, DateTimeMemo &memo);

} // namespace SyncRecordCheck
