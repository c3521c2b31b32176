#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Statement texts for whole rows. Table and column names come only from the records' own column
// lists, never from a row's content; every value is bound through "?".
namespace SqlRows {

// "INSERT INTO t (a, b) VALUES (?, ?)"; with `replace`, a row with the same key is replaced.
QString insert(const QString &table, const QStringList &columns, bool replace = false);
// "UPDATE t SET a = ?, b = ? WHERE id = ?"
QString updateById(const QString &table, const QStringList &columns);
// The row's values in column order (a missing key binds as NULL).
QVariantList values(const QVariantMap &row, const QStringList &columns);
// The same, followed by the row's "id" for updateById.
QVariantList valuesThenId(const QVariantMap &row, const QStringList &columns);

} // namespace SqlRows

#include "core/database/connection/database_connection.h"
#include "core/database/connection/sqlite_connection.h"
#include "domain/entities/record_format_error.h"
#include "domain/entities/record_row.h"
#include "domain/repositories/record_list.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

struct Bill;
struct Building;
struct CustomService;
struct Payment;
struct Property;
struct RentalTerm;
struct TenancyAgreement;
struct Tenant;
struct Unit;
struct UnitService;
struct User;

namespace SqlRows {

// A record table's statements, made once: the same texts every time keep the connection's
// prepared statements in use.
struct Table
{
    Table(QString name, QStringList columns);

    QString name;
    QStringList columns;
    QString exists; // "SELECT id FROM t WHERE id = ?"
    QString insert;
    QString update; // by "id"
};

// Updates the row with the same "id" in place, or inserts it when there is none; never deletes,
// so no ON DELETE action fires. True when the row was inserted. Runs inside the caller's
// transaction on the worker.
bool saveInPlace(Transaction &tx, const Table &table, const QVariantMap &row);
// The same as one request of its own.
QCoro::Task<bool> saveInPlace(
    DatabaseConnection db, QString table, QStringList columns, QVariantMap row);

// The table a record is read from, for the log and the failures of unreadable rows.
QString tableOf(const Property *);
QString tableOf(const Building *);
QString tableOf(const Unit *);
QString tableOf(const UnitService *);
QString tableOf(const CustomService *);
QString tableOf(const Tenant *);
QString tableOf(const TenancyAgreement *);
QString tableOf(const RentalTerm *);
QString tableOf(const Bill *);
QString tableOf(const Payment *);
QString tableOf(const User *);
template<typename Record> QString tableOf()
{
    return tableOf(static_cast<const Record *>(nullptr));
}

// A row that did not read: what the log and the list keep of it. Logged the first time it is
// met in a file, so a reload does not repeat it.
UnreadableRow unreadable(
    const Transaction *tx, const QString &table, QVariantMap row, const RecordFormatError &error);
QVariantMap mapOf(const SqlRow &row);

// Row maps to records; a row that does not read is left out and kept in `unreadable`.
template<typename Record> RecordList<Record> records(const QList<QVariantMap> &rows)
{
    RecordList<Record> list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        try {
            list << Record::fromMap(row);
        } catch (const RecordFormatError &error) {
            list.unreadable << unreadable(nullptr, tableOf<Record>(), row, error);
        }
    }
    return list;
}

// The record of the first row, if any; a row that does not read fails with an
// UnreadableRecordFailure naming its table and identifier.
template<typename Record> std::optional<Record> first(const QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    try {
        return Record::fromMap(rows.first());
    } catch (const RecordFormatError &error) {
        throw UnreadableRecordFailure(unreadable(nullptr, tableOf<Record>(), rows.first(), error));
    }
}

// On the worker: the records read straight from the statement's columns, no row map between.
// A row that does not read is left out of the list and kept in its `unreadable`.
template<typename Record>
RecordList<Record> readRecords(Transaction &tx, const QString &sql, const QVariantList &values = {})
{
    RecordList<Record> list;
    DateTimeMemo memo;
    tx.forEachRow(sql, values, [&list, &memo, &tx](const SqlRow &row) {
        try {
            list.append(Record::fromRow(RecordRow(row, &memo)));
        } catch (const RecordFormatError &error) {
            list.unreadable << unreadable(&tx, tableOf<Record>(), mapOf(row), error);
        }
    });
    return list;
}

// On the worker: the record of the first row, if any. A first row that does not read fails with
// an UnreadableRecordFailure naming its table and identifier.
template<typename Record>
std::optional<Record> readFirst(Transaction &tx, const QString &sql, const QVariantList &values)
{
    std::optional<Record> found;
    std::optional<UnreadableRow> bad;
    tx.forEachRow(sql, values, [&found, &bad, &tx](const SqlRow &row) {
        if (found || bad)
            return;
        try {
            found = Record::fromRow(RecordRow(row));
        } catch (const RecordFormatError &error) {
            bad = unreadable(&tx, tableOf<Record>(), mapOf(row), error);
        }
    });
    if (bad)
        throw UnreadableRecordFailure(*bad);
    return found;
}

// Reads the rows and makes the records on the database worker, so a long list costs the event
// loop nothing but the hand-over.
template<typename Record>
QCoro::Task<RecordList<Record>> readAll(
    DatabaseConnection db, QString sql, QVariantList values = {})
{
    const auto read
        = [sql, values](Transaction &tx) { return readRecords<Record>(tx, sql, values); };
    co_return co_await db.read(read);
}

template<typename Record>
QCoro::Task<std::optional<Record>> readOne(DatabaseConnection db, QString sql, QVariantList values)
{
    const auto read = [sql, values](Transaction &tx) { return readFirst<Record>(tx, sql, values); };
    co_return co_await db.read(read);
}

} // namespace SqlRows
