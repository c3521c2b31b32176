/*
 * Reads, saves and deletes rows of "custom_services" and counts the units that use a service.
 * Reads are single queries on the shared connection. Save and delete build a write with
 * QueuedWrites, given the sync queue, and run it as one transaction.
 */
#include "data/repositories/sqlite_service_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {

const SqlRows::Table &table()
{
    static const SqlRows::Table services(u"custom_services"_s, CustomService::columns());
    return services;
}

} // namespace

QCoro::Task<RecordList<CustomService>> SqliteServiceRepository::getAllServices()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    co_return co_await SqlRows::readAll<CustomService>(
        db, u"SELECT * FROM custom_services ORDER BY created_at ASC"_s);
}

QCoro::Task<std::optional<CustomService>> SqliteServiceRepository::getServiceById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<CustomService>(
        db, u"SELECT * FROM custom_services WHERE id = ? LIMIT 1"_s, values);
}

// Counts units, not links: if unit A has two rows for the service and unit B one, the result is 2.
// Rows with a NULL unit_id are not counted.
QCoro::Task<int> SqliteServiceRepository::getUnitCountForService(QString serviceId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(
        u"SELECT COUNT(DISTINCT unit_id) as count FROM unit_services WHERE service_id = ?"_s,
        serviceId);
    // COUNT without GROUP BY gives one row holding 0 when nothing matches, so an unused service
    // takes the normal path below; this only guards the call to first().
    if (rows.isEmpty())
        co_return 0;
    const QVariant count = rows.first().value(u"count"_s);
    co_return count.isNull() ? 0 : int(count.toLongLong());
}

QCoro::Task<void> SqliteServiceRepository::saveService(CustomService service)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto save = QueuedWrites::save(syncQueueRepository, table(), service.toMap());
    co_await db.transaction(save);
}

QCoro::Task<void> SqliteServiceRepository::deleteService(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // No read before the delete: the payload holds only "id".
    const auto remove = QueuedWrites::remove(syncQueueRepository, table(), id);
    co_await db.transaction(remove);
}
