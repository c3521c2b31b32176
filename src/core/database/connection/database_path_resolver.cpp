/*
 * Turns a user identifier into a file name and picks the folder that holds it, from a set of
 * folder functions that tests can replace. Preparing the folder runs on a pool thread: it tries
 * application support, then documents, then the fallback, creates the chosen folder and, in the
 * first case, brings over the default file from documents. The lookups for a directory or file
 * path prefer what an open connection reports and otherwise repeat the choice without touching the
 * disk's contents. Errors from the pool thread travel back as values and are rethrown to the
 * awaiting caller.
 */
#include "core/database/connection/database_path_resolver.h"

#include "core/database/connection/database_initializer.h"
#include "core/platform/private_files.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace {

const QString kDefaultName = QStringLiteral("real_estate_app.db");

std::optional<DatabasePathResolver::Folders> &testFolders()
{
    static std::optional<DatabasePathResolver::Folders> folders;
    return folders;
}

DatabasePathResolver::Folders folders()
{
    // A test set replaces the platform set as a whole: a function left empty in it counts as a
    // folder that is not available, and the platform's own is not used instead.
    return testFolders().value_or(DatabasePathResolver::platformFolders());
}

// The last choice of step 2 and 3: an error there reaches the caller.
QString fallbackFolder(const DatabasePathResolver::Folders &f)
{
    const QString folder = f.fallback ? f.fallback() : QString();
    if (folder.isEmpty())
        throw DatabaseError(14, QStringLiteral("No folder is available for the database files"));
    return folder;
}

// A failed copy is logged and swallowed, so the database still opens, without the old data. An
// existing target is never overwritten, which is what makes the copy happen once.
void copyLegacyDefaultFile(const DatabasePathResolver::Folders &f, const QString &target)
{
    try {
        if (QFileInfo::exists(target))
            return;
        const QString documents = f.documents ? f.documents() : QString();
        if (documents.isEmpty())
            throw std::runtime_error("the documents folder is not available");
        const QString legacy = QDir(documents).filePath(kDefaultName);
        if (!QFileInfo::exists(legacy))
            return;
        // A write-ahead log beside the file may hold committed work not yet in the file itself;
        // it goes first, so the main file appearing marks a complete copy.
        // The copies are owner-only, whatever the mode of the old files.
        QString error;
        const QString legacyWal = legacy + QStringLiteral("-wal");
        if (QFileInfo::exists(legacyWal)) {
            // A log left at the target by an earlier attempt that stopped before the main file
            // belongs to no database there, so it is removed before the new copy.
            QFile::remove(target + QStringLiteral("-wal"));
            if (!PrivateFiles::copyFile(legacyWal, target + QStringLiteral("-wal"), &error))
                throw std::runtime_error(error.toStdString());
        }
        // Should this fail, the target is not taken as migrated unless the file exists, and the
        // next run starts again with the log.
        if (!PrivateFiles::copyFile(legacy, target, &error))
            throw std::runtime_error(error.toStdString());
        qDebug().noquote() << QStringLiteral(
                                  "[DatabasePathResolver] Migrated legacy SQLite DB from ")
                + legacy + QStringLiteral(" to ") + target;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[DatabasePathResolver] Legacy DB migration skipped: ")
                + QString::fromUtf8(error.what());
    }
}

} // namespace

DatabasePathResolver::Folders DatabasePathResolver::platformFolders()
{
    Folders f;
    f.applicationSupport
        = [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); };
    f.documents
        = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); };
    f.fallback = [] {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return QString();
        // An application named "Demo" gets ".Demo/databases" under the home folder.
        const QString app = QCoreApplication::applicationName().isEmpty()
            ? QStringLiteral("TolvexIvrel")
            : QCoreApplication::applicationName();
        return QDir(home).filePath(QStringLiteral(".") + app + QStringLiteral("/databases"));
    };
    return f;
}

void DatabasePathResolver::setFoldersForTesting(std::optional<Folders> folders)
{
    testFolders() = std::move(folders);
}

QString DatabasePathResolver::resolveDatabaseName(const QString &userId)
{
    // Trimming comes before the replacement, so outer blanks vanish while inner ones become
    // underscores: " a b@c " gives "real_estate_user_a_b_c.db".
    const QString trimmed = userId.trimmed();
    if (trimmed.isEmpty())
        return kDefaultName;
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_\\-]"));
    QString safe = trimmed;
    safe.replace(unsafe, QStringLiteral("_"));
    return QStringLiteral("real_estate_user_") + safe + QStringLiteral(".db");
}

// Does blocking file work, which is why resolveAndPrepareFolder() calls it on the thread pool.
QString DatabasePathResolver::_prepareFolderNow()
{
    const Folders f = folders();
    QString folder;
    // The application's own folders are private (0700); the user's Documents keep their mode.
    bool ownFolder = true;
    const QString support = f.applicationSupport ? f.applicationSupport() : QString();
    // A support folder that is named but cannot be made ready is passed over, and the choice moves
    // on to documents.
    if (!support.isEmpty() && PrivateFiles::ensureOwnFolder(support)) {
        folder = support;
        // Only needed here: when documents itself is chosen, the legacy default file already lies
        // in the folder being used.
        copyLegacyDefaultFile(f, QDir(folder).filePath(kDefaultName));
    } else {
        folder = f.documents ? f.documents() : QString();
        // Must be worked out before the fallback fills the name in: an empty documents folder
        // means the fallback, which is ours and made private, while a real documents folder is
        // only created if missing.
        ownFolder = folder.isEmpty();
        if (folder.isEmpty())
            folder = fallbackFolder(f);
    }
    // Failure is only logged and the folder is returned all the same; opening a file in it then
    // reports the error.
    if (!(ownFolder ? PrivateFiles::ensureOwnFolder(folder) : PrivateFiles::makeFolder(folder))) {
        qDebug().noquote() << QStringLiteral("[DatabasePathResolver] Directory create note: ")
                + QStringLiteral("cannot create ") + folder;
    }
    return folder;
}

QString DatabasePathResolver::_directoryNow(const DatabaseConnection &connection)
{
    if (connection.isOpen()) {
        // A path without a folder part, such as "x.db", yields "."; that says nothing useful about
        // the place, so the ordinary choice below is made instead.
        const QString folder = QFileInfo(connection.path()).path();
        if (!folder.isEmpty() && folder != QStringLiteral("."))
            return folder;
    }
    DatabaseInitializer::ensureInitialized();
    const Folders f = folders();
    // Judged by the name alone, since nothing is created here; the returned folder may not exist
    // yet.
    QString folder = f.applicationSupport ? f.applicationSupport() : QString();
    if (folder.isEmpty())
        folder = f.documents ? f.documents() : QString();
    if (folder.isEmpty())
        folder = fallbackFolder(f);
    return folder;
}

QString DatabasePathResolver::existingOwnFolder()
{
    const Folders f = folders();
    const QString support = f.applicationSupport ? f.applicationSupport() : QString();
    // A folder that is named but not yet on disk gives an empty text, which makes openAhead() do
    // nothing.
    return !support.isEmpty() && QFileInfo(support).isDir() ? support : QString();
}

QCoro::Task<QString> DatabasePathResolver::resolveAndPrepareFolder()
{
    // Copying a large legacy file must not hold up the event loop. The thread pool would wrap
    // our error in QUnhandledException, so it travels back as it is.
    const auto [folder, error] = co_await QtConcurrent::run([] {
        try {
            // The pair carries either the folder or the exception, with the other half left empty.
            return std::pair { _prepareFolderNow(), std::exception_ptr() };
        } catch (...) {
            return std::pair { QString(), std::current_exception() };
        }
    });
    // Thrown again in the awaiting coroutine with its own type, so the DatabaseError from
    // fallbackFolder() reaches the caller as a DatabaseError.
    if (error)
        std::rethrow_exception(error);
    co_return folder;
}

QCoro::Task<QString> DatabasePathResolver::getDatabasesDirectoryPath(DatabaseConnection connection)
{
    co_return _directoryNow(connection);
}

QCoro::Task<QString> DatabasePathResolver::getDatabaseFilePath(
    DatabaseConnection connection, QString userId)
{
    // An open connection's own path wins and userId is then ignored; the identifier counts only
    // when the path has to be worked out.
    if (connection.isOpen())
        co_return connection.path();
    co_return QDir(_directoryNow(connection)).filePath(resolveDatabaseName(userId));
}
