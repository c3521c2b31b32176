/*
 * Turns SQLite work into awaitable tasks and supplies the transaction steps that run on the worker
 * thread. DatabaseConnection methods hand the shared state and a job to DatabaseWorker, and _await
 * wraps the reply as a task. For transactions, run() calls begin, the body and commitWritten in
 * that order, and any throw after begin leads to rollback before the error travels on.
 */
#include "core/database/connection/database_connection.h"

namespace DatabaseTransactions {

void begin(SqliteConnection &connection, bool readOnly)
{
    static const QString immediate = QStringLiteral("BEGIN IMMEDIATE");
    static const QString deferred = QStringLiteral("BEGIN");
    // run() calls begin outside its try block, so this throw leaves the transaction that is
    // already open untouched.
    if (connection.inTransaction()) {
        throw DatabaseError(DatabaseError::kMisuse,
            QStringLiteral("A transaction is already open on this connection"));
    }
    // IMMEDIATE takes the write lock here, so a competing writer is met before the body runs
    // rather than halfway through it.
    connection.execute(readOnly ? deferred : immediate);
}

void commit(SqliteConnection &connection)
{
    // Some failures (a full disk, say) roll the transaction back by themselves; committing then
    // would report success for work that is gone.
    if (!connection.inTransaction()) {
        throw DatabaseError(DatabaseError::kMisuse,
            QStringLiteral("The transaction was rolled back by an earlier error"));
    }
    static const QString sql = QStringLiteral("COMMIT");
    connection.execute(sql);
}

void commitWritten(SqliteConnection &connection, const Transaction &tx)
{
    // This must come before COMMIT: a refusal thrown here leaves the transaction open for run() to
    // roll back. Transactions that wrote nothing skip the check.
    if (tx.hasWritten())
        connection.refuseIfMoved();
    commit(connection);
}

void rollback(SqliteConnection &connection) noexcept
{
    // SQLite may already have ended the transaction after an error, and ROLLBACK would then fail.
    if (!connection.inTransaction())
        return;
    static const QString sql = QStringLiteral("ROLLBACK");
    try {
        connection.execute(sql);
    } catch (...) {
        // The original failure is the one worth reporting.
    }
}

} // namespace DatabaseTransactions

QCoro::Task<QList<QVariantMap>> DatabaseConnection::query(
    const QString &sql, const QVariantList &values) const
{
    // The job copies sql and values because it runs on another thread, where the caller's
    // references may no longer be valid.
    return _await<QList<QVariantMap>>(DatabaseWorker::instance().call<QList<QVariantMap>>(
        _state, [sql, values](SqliteConnection &c) { return c.query(sql, values); }));
}

QCoro::Task<QList<QVariantMap>> DatabaseConnection::query(
    const QString &sql, const QVariantMap &values) const
{
    return _await<QList<QVariantMap>>(DatabaseWorker::instance().call<QList<QVariantMap>>(
        _state, [sql, values](SqliteConnection &c) { return c.query(sql, values); }));
}

QCoro::Task<qint64> DatabaseConnection::execute(
    const QString &sql, const QVariantList &values) const
{
    return _await<qint64>(DatabaseWorker::instance().call<qint64>(
        _state, [sql, values](SqliteConnection &c) { return c.execute(sql, values); }));
}

QCoro::Task<qint64> DatabaseConnection::execute(const QString &sql, const QVariantMap &values) const
{
    return _await<qint64>(DatabaseWorker::instance().call<qint64>(
        _state, [sql, values](SqliteConnection &c) { return c.execute(sql, values); }));
}

QCoro::Task<DatabaseStamp> DatabaseConnection::stamp() const
{
    return _await<DatabaseStamp>(DatabaseWorker::instance().call<DatabaseStamp>(
        _state, [](SqliteConnection &c) { return c.stamp(); }));
}

QCoro::Task<void> DatabaseConnection::close() const
{
    return _await(DatabaseWorker::instance().close(_state));
}

QCoro::Task<void> DatabaseConnection::checkpointed() const
{
    return _await(DatabaseWorker::instance().checkpointed(_state));
}
