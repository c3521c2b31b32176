#pragma once

#include "core/database/connection/database_connection.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Where the database files live: the application-support folder (created when missing), else
// the documents folder, else a folder of our own under the home folder.
class DatabasePathResolver
{
public:
    DatabasePathResolver() = delete;

    // The platform folders; each returns an empty text when the platform has none. Tests replace
    // them to reach the fallbacks.
    struct Folders
    {
        // Must hand back an existing folder, creating it when missing.
        std::function<QString()> applicationSupport;
        std::function<QString()> documents;
        // The last resort; throws when even that is unavailable.
        std::function<QString()> fallback;
    };
    static Folders platformFolders();
    static void setFoldersForTesting(std::optional<Folders> folders);

    // "real_estate_app.db" for a null, empty or blank identifier, else
    // "real_estate_user_<identifier with every character outside [a-zA-Z0-9_-] as _>.db".
    static QString resolveDatabaseName(const QString &userId);

    // Chooses the folder, copies the legacy default file out of the documents folder once, and
    // creates the chosen folder when missing.
    static QCoro::Task<QString> resolveAndPrepareFolder();
    // The folder of an open connection, else the folder resolveAndPrepareFolder would choose,
    // without creating or copying anything.
    static QCoro::Task<QString> getDatabasesDirectoryPath(DatabaseConnection connection);
    static QCoro::Task<QString> getDatabaseFilePath(DatabaseConnection connection, QString userId);
    // The application-support folder where it exists already, else empty; creates nothing.
    static QString existingOwnFolder();

    static QString _prepareFolderNow();
    static QString _directoryNow(const DatabaseConnection &connection);
};
