#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class SqliteConnection;

// The synchronous face of a connection inside DatabaseConnection::transaction (and inside the
// creation and open steps). It lives on the database worker thread: use it only within the body
// it was handed to, and never await anything there.
class Transaction
{
public:
    explicit Transaction(SqliteConnection &connection)
        : _connection(connection)
    { }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    QList<QVariantMap> query(const QString &sql, const QVariantList &values = {});
    QList<QVariantMap> query(const QString &sql, const QVariantMap &values);
    qint64 execute(const QString &sql, const QVariantList &values = {});
    qint64 execute(const QString &sql, const QVariantMap &values);
    qint64 lastInsertRowId() const;
    const QString &path() const;

private:
    SqliteConnection &_connection;
};
