#pragma once

#include "core/database/connection/database_stamp.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class SqliteConnection;
class SqlRow;

// The synchronous face of a connection inside DatabaseConnection::transaction (and inside the
// creation and open steps). It lives on the database worker thread: use it only within the body
// it was handed to, and never await anything there.
class Transaction
{
public:
    explicit Transaction(SqliteConnection &connection);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    QList<QVariantMap> query(const QString &sql, const QVariantList &values = {});
    QList<QVariantMap> query(const QString &sql, const QVariantMap &values);
    qint64 execute(const QString &sql, const QVariantList &values = {});
    qint64 execute(const QString &sql, const QVariantMap &values);
    // Whether the statement gives a row, without reading it.
    bool exists(const QString &sql, const QVariantList &values);
    // Visits each row where it is read (see SqliteConnection::forEachRow): no row map is made.
    void forEachRow(const QString &sql, const QVariantList &values,
        const std::function<void(const SqlRow &)> &visit);
    qint64 lastInsertRowId() const;
    const QString &path() const;
    // Where the file stands (see DatabaseStamp); taken at the start of a read, it is never newer
    // than what the read then sees.
    DatabaseStamp stamp();
    // Whether a row was written since this transaction began (see
    // SqliteConnection::reportedChanges).
    bool hasWritten() const;
    // False once a failure (a full disk, say) has rolled the whole transaction back.
    bool isActive() const;

    // Runs `body` inside a savepoint: when it throws, only what it wrote is undone and the error
    // is dropped, so the rest of the transaction goes on. An error that ended the whole
    // transaction is passed on instead, since nothing of it is left to commit.
    void bestEffort(const std::function<void()> &body);

private:
    SqliteConnection &_connection;
    qint64 _reportedAtStart = 0;
};
