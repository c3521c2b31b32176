/*
 * Passes the statements of one unit of work to the SqliteConnection it borrows, which must outlive
 * it. The count of reported row writes is noted at construction, so a later difference tells
 * whether anything was written since.
 */
#include "core/database/connection/transaction.h"

#include "core/database/connection/sqlite_connection.h"

Transaction::Transaction(SqliteConnection &connection)
    : _connection(connection)
    , _reportedAtStart(connection.reportedChanges())
{ }

bool Transaction::hasWritten() const
{
    // Rows that bestEffort undid still count, because the connection's counter does not go back on
    // a rollback.
    return _connection.reportedChanges() != _reportedAtStart;
}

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

bool Transaction::exists(const QString &sql, const QVariantList &values)
{
    return _connection.exists(sql, values);
}

void Transaction::forEachRow(const QString &sql, const QVariantList &values,
    const std::function<void(const SqlRow &)> &visit)
{
    _connection.forEachRow(sql, values, visit);
}

bool Transaction::isActive() const
{
    return _connection.inTransaction();
}

void Transaction::bestEffort(const std::function<void()> &body)
{
    static const QString begin = QStringLiteral("SAVEPOINT best_effort");
    static const QString release = QStringLiteral("RELEASE best_effort");
    static const QString undo = QStringLiteral("ROLLBACK TO best_effort");
    _connection.execute(begin);
    try {
        body();
    } catch (...) {
        // The savepoint vanished with the transaction, so ROLLBACK TO would fail here and replace
        // the original error with its own.
        if (!_connection.inTransaction())
            throw;
        _connection.execute(undo);
    }
    // Needed after a failure too: ROLLBACK TO undoes the writes but leaves the savepoint open.
    _connection.execute(release);
}

qint64 Transaction::lastInsertRowId() const
{
    return _connection.lastInsertRowId();
}

DatabaseStamp Transaction::stamp()
{
    return _connection.stamp();
}

const QString &Transaction::path() const
{
    return _connection.path();
}

