/*
 * Starts SQLite and then the database worker, so that a failed start throws a DatabaseError before
 * the worker is touched.
 */
#include "core/database/connection/database_initializer.h"

#include "core/database/connection/database_error.h"
#include "core/database/connection/database_worker.h"

#include <sqlite3.h>

void DatabaseInitializer::ensureInitialized()
{
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw DatabaseError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    DatabaseWorker::instance();
}
