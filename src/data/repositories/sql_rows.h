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
#include "domain/entities/record_row.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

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

template<typename Record> QList<Record> records(const QList<QVariantMap> &rows)
{
    QList<Record> list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows)
        list << Record::fromMap(row);
    return list;
}

template<typename Record> std::optional<Record> first(const QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return Record::fromMap(rows.first());
}

// On the worker: the records read straight from the statement's columns, no row map between.
// A row that does not read fails the whole list.
template<typename Record>
QList<Record> readRecords(Transaction &tx, const QString &sql, const QVariantList &values = {})
{
    QList<Record> list;
    DateTimeMemo memo;
    tx.forEachRow(sql, values,
        [&list, &memo](const SqlRow &row) { list.append(Record::fromRow(RecordRow(row, &memo))); });
    return list;
}

// On the worker: the record of the first row, if any.
template<typename Record>
std::optional<Record> readFirst(Transaction &tx, const QString &sql, const QVariantList &values)
{
    std::optional<Record> found;
    tx.forEachRow(sql, values, [&found](const SqlRow &row) {
        if (!found)
            found = Record::fromRow(RecordRow(row));
    });
    return found;
}

// Reads the rows and makes the records on the database worker, so a long list costs the event
// loop nothing but the hand-over.
template<typename Record>
QCoro::Task<QList<Record>> readAll(DatabaseConnection db, QString sql, QVariantList values = {})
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
