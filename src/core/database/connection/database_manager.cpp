/*
 * Keeps one process-wide record of the current connection, the active user and the two hooks, and
 * passes the actual opening to the database worker. Requests that open, switch or close take the
 * mutex first and hold it across their awaits, so each sees the finished result of the one before.
 * A path is built from the active user's file name and the resolver's folder, and the worker's
 * connection is then stored as current. Opening ahead stays outside this sequence: it queues the
 * same open on the worker and stores nothing.
 */
#include "core/database/connection/database_manager.h"

#include "core/database/connection/async_mutex.h"
#include "core/database/connection/database_initializer.h"
#include "core/database/connection/database_path_resolver.h"
#include "core/database/connection/database_worker.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

struct ManagerState
{
    DatabaseConnection connection;
    std::optional<QString> activeUserId;
    DatabaseManager::CreateHook onCreateHook;
    DatabaseManager::OpenHook onOpenHook;
    AsyncMutex mutex;
};

ManagerState &state()
{
    // Built on first use, so it is ready even for a call made before the application object
    // exists.
    static ManagerState s;
    return s;
}

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// The hooks are those registered when the open is asked for.
DatabaseWorker::OpenOptions openOptions(const QString &path)
{
    DatabaseWorker::OpenOptions options;
    options.version = DatabaseManager::kSchemaVersion;
    // The hook is captured by value because the lambda runs later on the worker thread;
    // registering another hook meanwhile does not alter an open already queued.
    options.onCreate = [hook = state().onCreateHook](Transaction &tx, int version) {
        if (hook)
            hook(tx, version);
    };
    options.onOpen = [hook = state().onOpenHook, path](Transaction &tx) {
        log(QStringLiteral("[DatabaseManager] SQLite DB opened successfully: ") + path);
        if (hook)
            hook(tx);
    };
    return options;
}

} // namespace

std::optional<QString> DatabaseManager::activeUserId()
{
    return state().activeUserId;
}

DatabaseConnection DatabaseManager::currentConnection()
{
    return state().connection;
}

void DatabaseManager::setOnCreateHook(CreateHook hook)
{
    state().onCreateHook = std::move(hook);
}

void DatabaseManager::setOnOpenHook(OpenHook hook)
{
    state().onOpenHook = std::move(hook);
}

QCoro::Task<DatabaseConnection> DatabaseManager::_initDatabase()
{
    DatabaseInitializer::ensureInitialized();
    const std::optional<QString> userId = state().activeUserId;
    // With no active user the empty text resolves to the default file name.
    const QString name = DatabasePathResolver::resolveDatabaseName(userId.value_or(QString()));
    const QString folder = co_await DatabasePathResolver::resolveAndPrepareFolder();
    const QString path = QDir(folder).filePath(name);
    log(QString::fromUtf8("[DatabaseManager] Opening SQLite DB: ") + path
        + QString::fromUtf8(" (Active User: ") + userId.value_or(QString::fromUtf8("default"))
        + QString::fromUtf8(")"));

    co_return co_await DatabaseWorker::instance().open(path, openOptions(path));
}

void DatabaseManager::openAhead(const QString &userId)
{
    DatabaseInitializer::ensureInitialized();
    const QString folder = DatabasePathResolver::existingOwnFolder();
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(DatabasePathResolver::resolveDatabaseName(userId));
    // Opening a missing file would create it, and a new default file would also make the resolver
    // skip copying the legacy one, since it copies only when the target is absent.
    if (!QFileInfo(path).isFile())
        return;
    log(QString::fromUtf8("[DatabaseManager] Opening SQLite DB ahead: ") + path);
    // A failure is met again, and reported, by the open that follows.
    (void)DatabaseWorker::instance().open(path, openOptions(path));
}

QCoro::Task<DatabaseConnection> DatabaseManager::database()
{
    // Held until the coroutine ends: of two requests made together, the second waits and then
    // finds the first one's connection open.
    auto lock = co_await state().mutex.lock();
    // Copied first: g++ 12 moves from a non-local expression in co_return.
    const DatabaseConnection current = state().connection;
    if (current.isOpen())
        co_return current;
    // Cleared before the open, so if that throws, no closed connection is left behind as the
    // current one.
    state().connection = DatabaseConnection();
    const DatabaseConnection opened = co_await _initDatabase();
    state().connection = opened;
    co_return opened;
}

QCoro::Task<DatabaseConnection> DatabaseManager::switchUser(QString userId)
{
    auto lock = co_await state().mutex.lock();
    const QString trimmed = userId.trimmed();
    const DatabaseConnection current = state().connection;
    // An absent user never equals an empty one, so switching from absent to "" closes and reopens,
    // although both lead to the default file.
    if (state().activeUserId == trimmed && current.isOpen())
        co_return current;
    co_await _closeLocked();
    // Set before the open because _initDatabase() reads it. If the open throws, the new user stays
    // active and the next database() tries that user's file again.
    state().activeUserId = trimmed;
    const DatabaseConnection opened = co_await _initDatabase();
    state().connection = opened;
    co_return opened;
}

QCoro::Task<void> DatabaseManager::close()
{
    auto lock = co_await state().mutex.lock();
    co_await _closeLocked();
}

// Takes no lock itself: the caller must already hold the mutex, as close(), switchUser() and
// resetForTesting() do.
QCoro::Task<void> DatabaseManager::_closeLocked()
{
    const DatabaseConnection connection = state().connection;
    // Cleared before the close is awaited, so currentConnection() does not hand out a connection
    // on its way out; the local copy keeps it reachable until then.
    state().connection = DatabaseConnection();
    if (!connection.isOpen())
        co_return;
    log(QString::fromUtf8("[DatabaseManager] Closing active SQLite DB connection: ")
        + connection.path());
    co_await connection.close();
}

QCoro::Task<void> DatabaseManager::resetForTesting()
{
    auto lock = co_await state().mutex.lock();
    co_await _closeLocked();
    state().activeUserId.reset();
    state().onCreateHook = nullptr;
    state().onOpenHook = nullptr;
}
