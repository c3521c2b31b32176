#pragma once

// Every statement goes to the database worker thread and is awaited on the event loop:
//
//     auto db = co_await AppDatabase::database();          // the current user's connection
//     const QList<QVariantMap> rows =
//             co_await db.query("SELECT * FROM units WHERE property_id = ?", propertyId);
//     const qint64 changed = co_await db.execute("DELETE FROM units WHERE id = ?", unitId);
//     co_await db.execute("UPDATE units SET status = ? WHERE id = ?", values);   // QVariantList
//     co_await db.execute("INSERT INTO app_settings (key, value) VALUES (:key, :value)", map);
//
//     // One exclusive request: BEGIN IMMEDIATE, the body on the worker thread, COMMIT. No other
//     // caller's statement lands inside it. A throw in the body (or a failing statement) rolls
//     // back and reaches the awaiting caller; the body's return value comes back too.
//     const auto writeAll = [rows](Transaction &tx) {
//         for (const QVariantMap &row : rows)
//             tx.execute("INSERT INTO bills (id, ...) VALUES (:id, ...)", row);
//         tx.execute("DELETE FROM bills WHERE id = ?", {oldId});    // braces are fine here
//         return int(rows.size());
//     };
//     const int saved = co_await db.transaction(writeAll);
//
// g++ 12 miscompiles a braced or designated temporary, or a capturing lambda, inside a co_await
// expression (it may refuse it, "array used as initializer", or destroy a copy it never made):
// name the value on its own line first, or write `co_await db.query(sql, a, b)`. The same bug
// hits QStringLiteral in a coroutine body; use QString::fromUtf8 or u"..."_s there.
// QCoro 0.8 MOVES FROM a non-const lvalue given to co_return: `co_return _items;` (a member,
// a global, a reference parameter, `*ptr`, `list[0]`) empties the original. Copy it into a local
// first (`const auto items = _items; co_return items;`); locals and temporaries are fine.
//
// Values are bound, never spliced: positional "?" from the arguments or a QVariantList (the count
// must match) or ":name" from a QVariantMap (extra keys are ignored, a missing one fails).
// Bindable: a null/invalid QVariant, bool (stored 1/0), integers, double, QString, QByteArray;
// anything else (a QDateTime, say) fails, because the caller must choose its text form.
// Rows come back as column name -> QVariant: qint64, double, QString, QByteArray, or a null
// QVariant for NULL (test isNull() first).
// Failures throw DatabaseError: extended code + SQLite's message, e.g. 2067 "UNIQUE constraint
// failed: bills.agreement_id, ...", 787 "FOREIGN KEY constraint failed". A request on a closed
// handle fails too. Inside a transaction body never co_await and never touch widgets: it runs on
// the worker thread.

#include "core/database/connection/database_worker.h"
#include "core/database/connection/transaction.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace DatabaseTransactions {
template<typename... Values> constexpr bool isValueContainer = false;
template<typename Value>
constexpr bool
    isValueContainer<Value> = std::is_same_v<std::decay_t<Value>,
                                  QVariantList> || std::is_same_v<std::decay_t<Value>, QVariantMap>;

void begin(SqliteConnection &connection, bool readOnly = false);
void commit(SqliteConnection &connection);
// Commits; refused (and so rolled back by the caller) when the transaction wrote to a file that
// was moved or deleted since it was opened.
void commitWritten(SqliteConnection &connection, const Transaction &tx);
void rollback(SqliteConnection &connection) noexcept;

// Runs the body between BEGIN IMMEDIATE (or, for a read, a plain BEGIN that takes no write
// lock) and COMMIT on the calling (worker) thread.
template<typename R, typename Body>
R run(SqliteConnection &connection, Body &&body, bool readOnly = false)
{
    begin(connection, readOnly);
    try {
        Transaction tx(connection);
        if constexpr (std::is_void_v<R>) {
            body(tx);
            commitWritten(connection, tx);
        } else {
            R result = body(tx);
            commitWritten(connection, tx);
            return result;
        }
    } catch (...) {
        rollback(connection);
        throw;
    }
}
} // namespace DatabaseTransactions

// A handle to one open database file. Cheap to copy; every copy shares the connection.
class DatabaseConnection
{
public:
    DatabaseConnection() = default;
    explicit DatabaseConnection(std::shared_ptr<ConnectionState> state)
        : _state(std::move(state))
    { }

    bool isValid() const { return _state != nullptr; }
    bool isOpen() const { return _state && _state->open.load(); }
    // The normalised file path (empty for an invalid handle).
    QString path() const { return _state ? _state->path : QString(); }

    QCoro::Task<QList<QVariantMap>> query(
        const QString &sql, const QVariantList &values = {}) const;
    QCoro::Task<QList<QVariantMap>> query(const QString &sql, const QVariantMap &values) const;
    // The number of rows the statement changed.
    QCoro::Task<qint64> execute(const QString &sql, const QVariantList &values = {}) const;
    QCoro::Task<qint64> execute(const QString &sql, const QVariantMap &values) const;

    // The values one by one: `co_await db.query(sql, id, status)`. Prefer this inside coroutines:
    // g++ 12 cannot compile a braced list (`{id}`) inside a co_await expression.
    template<typename... Values>
    requires(sizeof...(Values) > 0 && !DatabaseTransactions::isValueContainer<Values...>)
        QCoro::Task<QList<QVariantMap>> query(const QString &sql, const Values &...values)
    const { return query(sql, QVariantList { QVariant(values)... }); }
    template<typename... Values>
    requires(sizeof...(Values) > 0 && !DatabaseTransactions::isValueContainer<Values...>)
        QCoro::Task<qint64> execute(const QString &sql, const Values &...values)
    const { return execute(sql, QVariantList { QVariant(values)... }); }

    template<typename Body>
    auto transaction(Body body) const -> QCoro::Task<std::invoke_result_t<Body &, Transaction &>>
    {
        using R = std::invoke_result_t<Body &, Transaction &>;
        return _await<R>(DatabaseWorker::instance().call<R>(
            _state, [body = std::move(body)](SqliteConnection &connection) mutable -> R {
                return DatabaseTransactions::run<R>(connection, body);
            }));
    }

    // A read of several statements from one snapshot, on the worker: the body gets the same
    // Transaction face, but the transaction is deferred, so it takes no write lock. Lists are
    // read this way and their records made where the rows are (see SqlRows::readAll).
    template<typename Body>
    auto read(Body body) const -> QCoro::Task<std::invoke_result_t<Body &, Transaction &>>
    {
        using R = std::invoke_result_t<Body &, Transaction &>;
        return _await<R>(DatabaseWorker::instance().call<R>(
            _state, [body = std::move(body)](SqliteConnection &connection) mutable -> R {
                return DatabaseTransactions::run<R>(connection, body, true);
            }));
    }

    // Where the file stands now (see DatabaseStamp).
    QCoro::Task<DatabaseStamp> stamp() const;

    // Closes the file for every handle that shares it.
    QCoro::Task<void> close() const;

    // Completes once what was written before it is in the database file itself (see
    // DatabaseWorker::checkpointed), so a copy of the file alone holds it.
    QCoro::Task<void> checkpointed() const;

    bool operator==(const DatabaseConnection &other) const { return _state == other._state; }

private:
    // Takes the future (or the reply) by value so the awaiting never depends on this handle
    // staying alive.
    template<typename T> static QCoro::Task<T> _await(QFuture<T> future)
    {
        if constexpr (std::is_void_v<T>)
            co_await future;
        else
            co_return co_await future;
    }
    template<typename T> static QCoro::Task<T> _await(typename JobReply<T>::Awaiter reply)
    {
        if constexpr (std::is_void_v<T>)
            co_await reply;
        else
            co_return co_await reply;
    }

    std::shared_ptr<ConnectionState> _state;
};
