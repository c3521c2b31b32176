#pragma once

#include "core/database/connection/database_connection.h"

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

// The way every other part of the program reaches the database, and the owner of its schema.
//
//     auto db = co_await AppDatabase::database();     // opens the current user's file if needed
//     co_await AppDatabase::switchUser(userId);       // at sign-in; close() at sign-out
//
// The schema steps run on the database worker inside the open (see DatabaseManager): the
// creation step once for a new file, the open-time steps after every open, in order. Each
// open-time step is idempotent.
class AppDatabase
{
public:
    AppDatabase() = delete;

    static QCoro::Task<DatabaseConnection> database();
    static QCoro::Task<DatabaseConnection> switchUser(QString userId);
    static QCoro::Task<void> close();
    // Starts opening the user's file (the default file for an empty identifier) where it exists
    // already, with the hooks database() and switchUser() use; see DatabaseManager::openAhead.
    static void openAhead(const QString &userId);
    // The file that is (or would be) open, without opening anything.
    static QCoro::Task<QString> getDatabasePath();

    static void _createTables(Transaction &tx);
    static void _ensureSyncQueueTable(Transaction &tx);
    static void _ensureUsersColumns(Transaction &tx);
    static void _ensureCustomServicesTables(Transaction &tx);
    static void _ensureBillsAndPaymentsTables(Transaction &tx);
    static void _settleOrphanSyncEntries(Transaction &tx);

    // The open-time steps in their order.
    static void _runOpenSteps(Transaction &tx);
    // Registers the creation and open hooks once per run.
    static void _bindCallbacks();
    // Forgets that the hooks were registered (with DatabaseManager::resetForTesting).
    static void _resetBindingForTesting();

private:
    static QSet<QString> _columnNames(Transaction &tx, const QString &table);
};
