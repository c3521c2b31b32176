#pragma once

#include "core/database/connection/database_connection.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The one current connection and the user whose file it is. Open, close and user switch run one
// at a time in the order they were asked for, so a request that races a switch gets the file of
// whichever user is current when its turn comes, and a finished open never replaces a newer one.
class DatabaseManager
{
public:
    DatabaseManager() = delete;

    // Both run on the database worker thread, inside a transaction.
    using CreateHook = std::function<void(Transaction &, int version)>;
    using OpenHook = std::function<void(Transaction &)>;

    static constexpr int kSchemaVersion = 1;

    // The open connection, opening the active user's file first when there is none.
    static QCoro::Task<DatabaseConnection> database();
    // Makes the (trimmed) user's file the current one; the same user while open changes nothing.
    static QCoro::Task<DatabaseConnection> switchUser(QString userId);
    // Closes the current connection; the active user stays, so the next request reopens it.
    static QCoro::Task<void> close();
    // Starts opening the (trimmed) user's file on the database worker, without waiting and
    // without an event loop (it may run before the application object exists), when the file
    // is already in the application's own data folder; the next open of that file joins it.
    // Nothing is created and nothing becomes current: database() and switchUser() decide that.
    static void openAhead(const QString &userId);

    // Absent means the default file; empty is kept as empty.
    static std::optional<QString> activeUserId();
    // The current connection without opening anything (may be invalid or closed).
    static DatabaseConnection currentConnection();

    static void setOnCreateHook(CreateHook hook);
    static void setOnOpenHook(OpenHook hook);

    // Forgets the connection (closing it), the user and the hooks.
    static QCoro::Task<void> resetForTesting();

    static QCoro::Task<DatabaseConnection> _initDatabase();

private:
    static QCoro::Task<void> _closeLocked();
};
