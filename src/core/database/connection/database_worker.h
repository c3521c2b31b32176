#pragma once

#include "core/database/connection/database_error.h"
#include "core/database/connection/job_queue.h"
#include "core/database/connection/sqlite_connection.h"
#include "core/database/connection/table_changes.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class DatabaseConnection;
class QObject;
class Transaction;

// One open database file, shared by every handle to it. `sqlite` is touched only on the worker
// thread; `open` may be read anywhere.
struct ConnectionState
{
    QString path;
    std::unique_ptr<SqliteConnection> sqlite;
    std::atomic<bool> open { false };
    // Worker thread only: SQLite's count of changed rows when the write-ahead log was last
    // folded into the file (-1: not since it opened), and who waits for the next time.
    qint64 checkpointedChanges = -1;
    std::vector<std::shared_ptr<QPromise<void>>> checkpointWaiters;
    // Worker thread only: the log is being copied into the file on the checkpoint thread, and
    // the count of changed rows when that was last begun (a checkpoint that another process
    // blocked is tried again only after a further write).
    bool copyingLog = false;
    qint64 copiedAtChanges = -1;
};

// The submitting thread's end of the replies: a receiver that lives in that thread, so a reply
// comes back as one event to its event loop. While a reply is due shortly, the loop waits for it
// awake before it would sleep: a short job's answer then costs no second wake-up.
class ReplyPort
{
public:
    // The port of the calling thread, made on first use and never deleted, so a reply that
    // arrives late never meets a deleted receiver.
    static ReplyPort &current();

    // On the submitting thread, before the job is posted; `dropped` when it was not.
    void expect();
    void dropped();
    // On the worker: hands `delivery` to the submitting thread's event loop.
    void deliver(std::function<void()> delivery);

private:
    ReplyPort();
    void _waitAwake();

    QObject *_receiver = nullptr;
    bool _watching = false; // the owning thread's only
    std::atomic<int> _due { 0 };
    std::atomic<quint64> _delivered { 0 };
    std::atomic<qint64> _awakeUntilNs { 0 };
};

// The outcome of one job for the thread that submitted it. The worker fills in the value or the
// error and then hands the reply back through that thread's event loop; only that thread looks
// at `done` and `waiter`, so the hand-back is the only synchronisation needed.
template<typename T> struct JobReply
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> waiter;

    // co_await reply: resumes on the submitting thread once the job has run.
    struct Awaiter
    {
        std::shared_ptr<JobReply> reply;
        bool await_ready() const noexcept { return reply->done; }
        void await_suspend(std::coroutine_handle<> coroutine) noexcept
        {
            reply->waiter = coroutine;
        }
        T await_resume() const
        {
            if (reply->error)
                std::rethrow_exception(reply->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*reply->value);
        }
    };
};

// Hands what a job wrote to TableChanges once the job has run, whether it returned or threw, and
// before its reply goes back.
class WrittenTablesReport
{
public:
    explicit WrittenTablesReport(SqliteConnection &connection)
        : _connection(connection)
    { }
    ~WrittenTablesReport() { TableChanges::record(_connection.takeWrittenTables()); }
    WrittenTablesReport(const WrittenTablesReport &) = delete;
    WrittenTablesReport &operator=(const WrittenTablesReport &) = delete;

private:
    SqliteConnection &_connection;
};

// The one thread that owns every sqlite3* handle. Jobs run one at a time in the order they were
// submitted (a JobQueue: no event loop between them), so a job (a statement, a whole
// transaction, an open or a close) never interleaves with another. Use DatabaseConnection
// rather than this class directly.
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
    // What every new connection is set up with, outside any transaction, before its options.
    static const QStringList &connectionPragmas();
    // The key under which a file is opened once: absolute, cleaned, symlinks resolved.
    static QString normalisePath(const QString &path);

    // Opens the file, or joins the connection already open (or being opened) for that path.
    QFuture<DatabaseConnection> open(const QString &path, OpenOptions options);
    // Closes the connection for every handle sharing it; a closed one is left alone.
    QFuture<void> close(const std::shared_ptr<ConnectionState> &state);
    // Done once everything written through the connection before this call is in the database
    // file itself, not only in its write-ahead log: after a run of writes, once no request has
    // come for a short while, the log is copied into the file beside the worker (a second
    // connection on a thread of its own) and then emptied by the worker (a TRUNCATE checkpoint
    // with nothing left to copy); and again when the file closes. So a copy of the file alone
    // holds every saved record.
    QFuture<void> checkpointed(const std::shared_ptr<ConnectionState> &state);
    // How long the worker waits after the last request of a run of writes before the checkpoint.
    void setCheckpointDelay(std::chrono::milliseconds delay);
    static constexpr std::chrono::milliseconds kCheckpointDelay { 400 };

    template<typename T> QFuture<T> run(std::function<T()> job);
    template<typename T>
    QFuture<T> submit(
        std::shared_ptr<ConnectionState> state, std::function<T(SqliteConnection &)> job);
    // Like submit, but the reply comes back as one event to the submitting thread (which must
    // run an event loop), without a future and its watcher: what every statement and
    // transaction of DatabaseConnection uses.
    template<typename T>
    typename JobReply<T>::Awaiter call(
        std::shared_ptr<ConnectionState> state, std::function<T(SqliteConnection &)> job);

    // Refuses new jobs, runs the ones already submitted (a save in flight is not lost), stops
    // the thread and closes every connection; called when the application ends. Later requests
    // fail with a DatabaseError.
    void shutdown();
    // True from the moment shutdown() begins.
    bool isStopped() const { return _stopped.load(); }

private:
    DatabaseWorker();
    // False once the worker has stopped (the job is then dropped).
    bool _post(std::function<void()> job);
    DatabaseConnection _open(const QString &path, const OpenOptions &options);
    // Worker thread only.
    void _checkpointWritten();
    // Waits for other processes' readers (as a file closes), or postpones instead.
    enum class Readers { waitForThem, skipWhenBusy };
    static void _checkpoint(ConnectionState &state, Readers readers = Readers::waitForThem);
    // Worker thread only: waits until the checkpoint thread has let go of the file.
    void _releaseFile(const QString &path);
    // Checkpoint thread only.
    void _copyLog(const QString &path);

    std::unique_ptr<JobQueue> _queue;
    std::atomic<bool> _stopped { false };
    QHash<QString, std::shared_ptr<ConnectionState>> _connections; // worker thread only
    // A second connection to each file, on a thread of its own, copies the log into the file
    // (the copy and its sync, the slow part of a checkpoint) while the worker goes on serving.
    // Declared before its thread, so it outlives it.
    std::map<QString, std::unique_ptr<SqliteConnection>> _logCopiers; // checkpoint thread only
    std::unique_ptr<JobQueue> _checkpointQueue;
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
        const WrittenTablesReport report(*state->sqlite);
        return job(*state->sqlite);
    });
}

template<typename T>
typename JobReply<T>::Awaiter DatabaseWorker::call(
    std::shared_ptr<ConnectionState> state, std::function<T(SqliteConnection &)> job)
{
    auto reply = std::make_shared<JobReply<T>>();
    ReplyPort *const home = &ReplyPort::current();
    home->expect();
    const bool posted = _post([reply, home, state = std::move(state), job = std::move(job)] {
        try {
            if (!state || !state->sqlite) {
                throw DatabaseError(
                    DatabaseError::kMisuse, QStringLiteral("The database connection is closed"));
            }
            const WrittenTablesReport report(*state->sqlite);
            if constexpr (std::is_void_v<T>) {
                job(*state->sqlite);
                reply->value = true;
            } else {
                reply->value.emplace(job(*state->sqlite));
            }
        } catch (...) {
            reply->error = std::current_exception();
        }
        home->deliver([reply] {
            reply->done = true;
            if (const auto waiter = std::exchange(reply->waiter, {}))
                waiter.resume();
        });
    });
    if (!posted) {
        home->dropped();
        reply->error = std::make_exception_ptr(DatabaseError(
            DatabaseError::kMisuse, QStringLiteral("The database worker has stopped")));
        reply->done = true;
    }
    return typename JobReply<T>::Awaiter { reply };
}
