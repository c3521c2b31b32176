/*
 * Reads and writes rows of the "tenants" table as Tenant records through the SqlRows helpers. Each
 * coroutine first awaits the database connection, then makes one read, one transaction or one
 * stamp request on it. Both saves hand the tenant's row map to QueuedWrites together with the sync
 * queue repository. They differ in the transaction: one opens its own, the other joins the
 * transaction of the caller's unit of work.
 */
#include "data/repositories/sqlite_tenant_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"

using namespace Qt::StringLiterals;

namespace {

const SqlRows::Table &table()
{
    // Built on the first call and shared from then on; the language makes that first
    // initialisation thread-safe, so the worker and the event loop may both come here.
    static const SqlRows::Table tenants(u"tenants"_s, Tenant::columns());
    return tenants;
}

} // namespace

SqliteTenantRepository::SqliteTenantRepository(SqliteSyncQueueRepository &syncQueueRepository)
    : syncQueueRepository(syncQueueRepository)
{ }

QCoro::Task<RecordList<Tenant>> SqliteTenantRepository::getAllTenants()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // By name; tenants of one name in the order they were written.
    co_return co_await SqlRows::readAll<Tenant>(
        db, u"SELECT * FROM tenants ORDER BY full_name ASC, rowid ASC"_s);
}

QCoro::Task<std::optional<Tenant>> SqliteTenantRepository::getTenantById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<Tenant>(
        db, u"SELECT * FROM tenants WHERE id = ?"_s, values);
}

QCoro::Task<std::optional<Tenant>> SqliteTenantRepository::getTenantByUserId(QString userId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { userId };
    co_return co_await SqlRows::readOne<Tenant>(
        db, u"SELECT * FROM tenants WHERE user_id = ? LIMIT 1"_s, values);
}

QCoro::Task<void> SqliteTenantRepository::saveTenant(Tenant tenant)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto save = QueuedWrites::save(syncQueueRepository, table(), tenant.toMap());
    co_await db.transaction(save);
}

void SqliteTenantRepository::saveTenant(WriteScope &scope, const Tenant &tenant)
{
    // A scope of another kind throws here, before anything is written. Passing on the scope's time
    // gives the writes of one unit the same moment.
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    QueuedWrites::saveIn(in.tx, syncQueueRepository, table(), tenant.toMap(), in.now);
}

QCoro::Task<std::optional<DatabaseStamp>> SqliteTenantRepository::changeStamp()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const DatabaseStamp stamp = co_await db.stamp();
    co_return stamp;
}
