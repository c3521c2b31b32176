#include "core/database/connection/transaction.h"

#include "core/database/connection/sqlite_connection.h"

QList<QVariantMap> Transaction::query(const QString &sql, const QVariantList &values)
{
    return _connection.query(sql, values);
}

QList<QVariantMap> Transaction::query(const QString &sql, const QVariantMap &values)
{
    return _connection.query(sql, values);
}

qint64 Transaction::execute(const QString &sql, const QVariantList &values)
{
    return _connection.execute(sql, values);
}

qint64 Transaction::execute(const QString &sql, const QVariantMap &values)
{
    return _connection.execute(sql, values);
}

qint64 Transaction::lastInsertRowId() const
{
    return _connection.lastInsertRowId();
}

const QString &Transaction::path() const
{
    return _connection.path();
}
