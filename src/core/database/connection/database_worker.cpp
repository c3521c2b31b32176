#include "core/database/connection/database_worker.h"

#include "core/database/connection/database_connection.h"
#include "core/database/connection/spin_wait.h"
#include "core/database/connection/transaction.h"
#include "core/platform/private_files.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>
#include <chrono>
#include <future>
#include <sqlite3.h>

namespace {

void shutdownWorker()
{
    DatabaseWorker::instance().shutdown();
}

int storedVersion(SqliteConnection &connection)
{
    const auto rows = connection.query(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0
                          : int(rows.first().value(QStringLiteral("user_version")).toLongLong());
}

// How long a thread that awaits a reply stays awake for it once it has nothing else to do: about
// what a save's statements take. Longer jobs are waited for asleep.
constexpr auto kAwaitAwake = std::chrono::microseconds(400);

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ReplyPort &ReplyPort::current()
{
    thread_local ReplyPort *const port = new ReplyPort;
    return *port;
}

ReplyPort::ReplyPort()
    : _receiver(new QObject)
{ }

void ReplyPort::expect()
{
    // The loop calls this each time it is about to wait for events. A thread without one (or
    // before the application exists) simply sleeps until the reply's event comes.
    if (!_watching && SpinWait::worthIt()) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(
                dispatcher, &QAbstractEventDispatcher::aboutToBlock, _receiver,
                [this] { _waitAwake(); }, Qt::DirectConnection);
            _watching = true;
        }
    }
    _due.fetch_add(1, std::memory_order_relaxed);
    _awakeUntilNs.store(
        steadyNs() + std::chrono::nanoseconds(kAwaitAwake).count(), std::memory_order_relaxed);
}

void ReplyPort::dropped()
{
    _due.fetch_sub(1, std::memory_order_relaxed);
}

void ReplyPort::deliver(std::function<void()> delivery)
{
    QMetaObject::invokeMethod(_receiver, std::move(delivery), Qt::QueuedConnection);
    // Counted once the event is posted: the waiting loop then finds it at once.
    _delivered.fetch_add(1, std::memory_order_release);
    _due.fetch_sub(1, std::memory_order_release);
}

void ReplyPort::_waitAwake()
{
    if (_due.load(std::memory_order_acquire) == 0)
        return;
    // Each request buys one short wait, however often the loop turns meanwhile.
    const qint64 left = _awakeUntilNs.load(std::memory_order_relaxed) - steadyNs();
    if (left <= 0)
        return;
    const quint64 seen = _delivered.load(std::memory_order_acquire);
    SpinWait::until(std::chrono::nanoseconds(left),
        [this, seen] { return _delivered.load(std::memory_order_acquire) != seen; });
}

DatabaseWorker &DatabaseWorker::instance()
{
    // Never destroyed: the thread is stopped by the application's post routine, and a static
    // destructor would run after Qt is gone.
    static DatabaseWorker *worker = new DatabaseWorker;
    return *worker;
}

DatabaseWorker::DatabaseWorker()
    : _queue(std::make_unique<JobQueue>(QStringLiteral("DatabaseWorker")))
    , _checkpointQueue(std::make_unique<JobQueue>(QStringLiteral("DatabaseCheckpoint")))
{
    // Kept until the application object goes, even when the worker starts before it exists (a
    // signed-in user's file is opened while the window system starts).
    qAddPostRoutine(shutdownWorker);
    setCheckpointDelay(kCheckpointDelay);
}

void DatabaseWorker::setCheckpointDelay(std::chrono::milliseconds delay)
{
    _queue->setIdleTask(delay, [this] { _checkpointWritten(); });
}

namespace {
qint64 totalChanges(SqliteConnection &connection)
{
#if SQLITE_VERSION_NUMBER >= 3037000
    return sqlite3_total_changes64(connection.handle());
#else
    return sqlite3_total_changes(connection.handle());
#endif
}

int busyTimeout(SqliteConnection &connection)
{
    const auto rows = connection.query(QStringLiteral("PRAGMA busy_timeout"));
    return rows.isEmpty() ? 0 : int(rows.first().value(QStringLiteral("timeout")).toLongLong());
}

bool writtenSinceCheckpoint(const ConnectionState &state)
{
    return state.sqlite && totalChanges(*state.sqlite) != state.checkpointedChanges;
}

void releaseWaiters(ConnectionState &state)
{
    for (const auto &waiter : std::exchange(state.checkpointWaiters, {}))
        waiter->finish();
}
} // namespace

void DatabaseWorker::_checkpoint(ConnectionState &state, Readers readers)
{
    if (!state.sqlite)
        return;
    try {
        // Between requests a reader of another process must not hold the worker for the busy
        // timeout: the checkpoint is then postponed at once.
        int kept = -1;
        if (readers == Readers::skipWhenBusy) {
            kept = busyTimeout(*state.sqlite);
            sqlite3_busy_timeout(state.sqlite->handle(), 0);
        }
        const auto restore = qScopeGuard([&] {
            if (kept >= 0)
                sqlite3_busy_timeout(state.sqlite->handle(), kept);
        });
        // TRUNCATE: every frame copied into the file and the log emptied; WAL stays the mode.
        static const QString sql = QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
        const QList<QVariantMap> rows = state.sqlite->query(sql);
        const bool blocked
            = !rows.isEmpty() && rows.first().value(QStringLiteral("busy")).toLongLong() != 0;
        if (blocked) {
            // Another process reads the file: tried again after the next write.
            qWarning().noquote() << "[DatabaseWorker] Checkpoint postponed, the file is in use:"
                                 << state.path;
            return;
        }
        state.checkpointedChanges = totalChanges(*state.sqlite);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[DatabaseWorker] Checkpoint failed for" << state.path << ":"
                             << error.what();
        return;
    }
    releaseWaiters(state);
}

void DatabaseWorker::_checkpointWritten()
{
    for (const auto &state : std::as_const(_connections)) {
        // A file no longer at its path is left alone: a second connection opened by the path
        // would reach another file, or none.
        if (state->copyingLog || !writtenSinceCheckpoint(*state)
            || totalChanges(*state->sqlite) == state->copiedAtChanges || state->sqlite->hasMoved())
            continue;
        state->copyingLog = true;
        state->copiedAtChanges = totalChanges(*state->sqlite);
        const bool posted = _checkpointQueue->post([this, state] {
            _copyLog(state->path);
            // Then emptied here, where nothing is left to copy but what came since; a file
            // closed meanwhile was checkpointed as it closed.
            _post([state] {
                state->copyingLog = false;
                _checkpoint(*state, Readers::skipWhenBusy);
            });
        });
        if (!posted)
            state->copyingLog = false;
    }
}

void DatabaseWorker::_copyLog(const QString &path)
{
    try {
        auto it = _logCopiers.find(path);
        if (it == _logCopiers.end()) {
            // Never made anew: a file that went meanwhile stays gone.
            auto copier
                = std::make_unique<SqliteConnection>(path, SqliteConnection::Open::existingOnly);
            copier->execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
            it = _logCopiers.emplace(path, std::move(copier)).first;
        }
        // PASSIVE: never waits for the worker's readers or writers, and leaves the log for the
        // worker to empty. (Emptied from here, the worker's connection would take the new log
        // for another process's commit and its lists would all be read again.)
        it->second->query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    } catch (const std::exception &error) {
        qWarning().noquote() << "[DatabaseWorker] Could not copy the log into" << path << ":"
                             << error.what();
    }
}

void DatabaseWorker::_releaseFile(const QString &path)
{
    auto released = std::make_shared<std::promise<void>>();
    std::future<void> done = released->get_future();
    // The checkpoint thread never waits for the worker, so this wait ends.
    if (!_checkpointQueue->post([this, path, released] {
            _logCopiers.erase(path);
            released->set_value();
        }))
        return;
    done.wait();
}

QFuture<void> DatabaseWorker::checkpointed(const std::shared_ptr<ConnectionState> &state)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    // Dropped unfinished when the worker has stopped: the future is cancelled.
    _post([state, promise] {
        if (!state || !writtenSinceCheckpoint(*state)) {
            promise->finish();
            return;
        }
        state->checkpointWaiters.push_back(promise);
    });
    return future;
}

QString DatabaseWorker::normalisePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file not made yet: resolve its folder, which usually exists.
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

bool DatabaseWorker::_post(std::function<void()> job)
{
    // Once stopped, the promise inside the job is dropped unfinished, which cancels its future.
    return !_stopped.load() && _queue->post(std::move(job));
}

QFuture<DatabaseConnection> DatabaseWorker::open(const QString &path, OpenOptions options)
{
    const QString key = normalisePath(path);
    return run<DatabaseConnection>(
        [this, key, options = std::move(options)] { return _open(key, options); });
}

const QStringList &DatabaseWorker::connectionPragmas()
{
    // Pragmas that must run outside any transaction, on every new connection; set here only.
    static const QStringList pragmas {
        QStringLiteral("PRAGMA journal_mode = WAL"),
        QStringLiteral("PRAGMA synchronous = NORMAL"),
        // A change writes its record, its queue entry and its outbox row with their indexes:
        // about five times the pages of a lone insert. Checkpointing (two fsyncs) at five times
        // the default WAL size keeps the checkpoints per change where the default puts them per
        // insert.
        QStringLiteral("PRAGMA wal_autocheckpoint = 5000"),
        QStringLiteral("PRAGMA busy_timeout = 5000"),
        // Pages kept in the process: up to 32 MB, where the default 2 MB holds a fraction of a
        // portfolio's bills and payments and each status refresh or save reads the rest again
        // through the file system. Taken only as pages are read.
        QStringLiteral("PRAGMA cache_size = -32768"),
        QStringLiteral("PRAGMA foreign_keys = ON"),
    };
    return pragmas;
}

DatabaseConnection DatabaseWorker::_open(const QString &path, const OpenOptions &options)
{
    if (const auto it = _connections.constFind(path); it != _connections.constEnd())
        return DatabaseConnection(it.value());

    // The files hold tenants' phones, e-mails and ID numbers: owner-only from their creation.
    // SQLite gives its -wal and -shm files the mode of the database file. When this fails the
    // open below reports why.
    PrivateFiles::ensureFile(path);
    auto sqlite = std::make_unique<SqliteConnection>(path);
    for (const QString &pragma : connectionPragmas())
        sqlite->execute(pragma);
    if (options.onConfigure)
        options.onConfigure(*sqlite);

    if (options.version > 0 && storedVersion(*sqlite) == 0) {
        DatabaseTransactions::run<void>(*sqlite, [&](Transaction &tx) {
            if (options.onCreate)
                options.onCreate(tx, options.version);
            tx.execute(QStringLiteral("PRAGMA user_version = %1").arg(options.version));
        });
    }
    if (options.onOpen)
        DatabaseTransactions::run<void>(*sqlite, [&](Transaction &tx) { options.onOpen(tx); });
    TableChanges::record(sqlite->takeWrittenTables());

    auto state = std::make_shared<ConnectionState>();
    state->path = path;
    state->sqlite = std::move(sqlite);
    state->open = true;
    _connections.insert(path, state);
    return DatabaseConnection(state);
}

QFuture<void> DatabaseWorker::close(const std::shared_ptr<ConnectionState> &state)
{
    if (state)
        state->open = false;
    return run<void>([this, state] {
        if (!state || !state->sqlite)
            return;
        const auto it = _connections.find(state->path);
        if (it != _connections.end() && it.value() == state)
            _connections.erase(it);
        _releaseFile(state->path);
        _checkpoint(*state);
        state->sqlite.reset();
        releaseWaiters(*state);
    });
}

void DatabaseWorker::shutdown()
{
    if (_stopped.exchange(true))
        return;
    _queue->stop();
    _checkpointQueue->stop();
    _logCopiers.clear();
    // The threads have ended, so their connections can be closed from here: the log folded into
    // each file first, so the files alone hold everything.
    for (const auto &state : std::as_const(_connections)) {
        state->open = false;
        _checkpoint(*state);
        state->sqlite.reset();
        releaseWaiters(*state);
    }
    _connections.clear();
}
