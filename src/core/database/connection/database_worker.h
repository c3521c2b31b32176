#pragma once

#include "core/database/connection/database_error.h"
#include "core/database/connection/sqlite_connection.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

class DatabaseConnection;
class QObject;
class QThread;
class Transaction;

// One open database file, shared by every handle to it. `sqlite` is touched only on the worker
// thread; `open` may be read anywhere.
struct ConnectionState
{
    QString path;
    std::unique_ptr<SqliteConnection> sqlite;
    std::atomic<bool> open { false };
};

// The one thread that owns every sqlite3* handle. Jobs run one at a time in the order they were
// submitted, so a job (a statement, a whole transaction, an open or a close) never interleaves
// with another. Use DatabaseConnection rather than this class directly.
class DatabaseWorker
{
public:
    struct OpenOptions
    {
        // Stored in PRAGMA user_version when the file is created.
        int version = 1;
        // Extra configuration on the new connection, outside any transaction.
        std::function<void(SqliteConnection &)> onConfigure;
        // Runs for a file whose stored version is 0, in the creating transaction.
        std::function<void(Transaction &, int version)> onCreate;
        // Runs after every successful open, in a transaction of its own.
        std::function<void(Transaction &)> onOpen;
    };

    static DatabaseWorker &instance();
    // The key under which a file is opened once: absolute, cleaned, symlinks resolved.
    static QString normalisePath(const QString &path);

    // Opens the file, or joins the connection already open (or being opened) for that path.
    QFuture<DatabaseConnection> open(const QString &path, OpenOptions options);
    // Closes the connection for every handle sharing it; a closed one is left alone.
    QFuture<void> close(const std::shared_ptr<ConnectionState> &state);

    template<typename T> QFuture<T> run(std::function<T()> job);
    template<typename T>
    QFuture<T> submit(
        std::shared_ptr<ConnectionState> state, std::function<T(SqliteConnection &)> job);

    // Stops the thread and closes every connection; called when the application ends.
    void shutdown();

private:
    DatabaseWorker();
    void _post(std::function<void()> job);
    DatabaseConnection _open(const QString &path, const OpenOptions &options);

    QThread *_thread = nullptr;
    QObject *_context = nullptr;
    std::atomic<bool> _stopped { false };
    QHash<QString, std::shared_ptr<ConnectionState>> _connections; // worker thread only
};

template<typename T> QFuture<T> DatabaseWorker::run(std::function<T()> job)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    _post([promise, job = std::move(job)] {
        try {
            if constexpr (std::is_void_v<T>)
                job();
            else
                promise->addResult(job());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template<typename T>
QFuture<T> DatabaseWorker::submit(
    std::shared_ptr<ConnectionState> state, std::function<T(SqliteConnection &)> job)
{
    return run<T>([state = std::move(state), job = std::move(job)]() -> T {
        if (!state || !state->sqlite) {
            throw DatabaseError(
                DatabaseError::kMisuse, QStringLiteral("The database connection is closed"));
        }
        return job(*state->sqlite);
    });
}
