#include "data/repositories/sqlite_service_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"custom_services"_s;
}

QCoro::Task<QList<CustomService>> SqliteServiceRepository::getAllServices()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM custom_services ORDER BY created_at ASC"_s);
    co_return SqlRows::records<CustomService>(rows);
}

QCoro::Task<std::optional<CustomService>> SqliteServiceRepository::getServiceById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows
        = co_await db.query(u"SELECT * FROM custom_services WHERE id = ? LIMIT 1"_s, id);
    co_return SqlRows::first<CustomService>(rows);
}

QCoro::Task<int> SqliteServiceRepository::getUnitCountForService(QString serviceId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(
        u"SELECT COUNT(DISTINCT unit_id) as count FROM unit_services WHERE service_id = ?"_s,
        serviceId);
    if (rows.isEmpty())
        co_return 0;
    const QVariant count = rows.first().value(u"count"_s);
    co_return count.isNull() ? 0 : int(count.toLongLong());
}

QCoro::Task<void> SqliteServiceRepository::saveService(CustomService service)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = service.toMap();
    const bool inserted = co_await SqlRows::saveInPlace(db, kTable, CustomService::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, service.id, kTable);
}

QCoro::Task<void> SqliteServiceRepository::deleteService(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    co_await db.execute(u"DELETE FROM custom_services WHERE id = ?"_s, id);
    QVariantMap payload { { u"id"_s, id } };
    co_await syncQueueRepository.enqueue(SyncOperation::delete_, payload, id, kTable);
}
