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

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace SqlRows {

// Updates the row with the same "id" in place, or inserts it when there is none; never deletes,
// so no ON DELETE action fires. True when the row was inserted.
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

// Reads the rows and makes the records on the database worker, so a long list costs the event
// loop nothing but the hand-over; a row that does not read fails the whole list.
template<typename Record>
QCoro::Task<QList<Record>> readAll(DatabaseConnection db, QString sql, QVariantList values = {})
{
    const auto read
        = [sql, values](Transaction &tx) { return records<Record>(tx.query(sql, values)); };
    co_return co_await db.transaction(read);
}

} // namespace SqlRows
