#include "data/repositories/sqlite_property_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"properties"_s;
}

QCoro::Task<QList<Property>> SqlitePropertyRepository::getAllProperties()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    co_return co_await SqlRows::readAll<Property>(
        db, u"SELECT * FROM properties WHERE is_archived = 0 ORDER BY name ASC"_s);
}

QCoro::Task<std::optional<Property>> SqlitePropertyRepository::getPropertyById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM properties WHERE id = ?"_s, id);
    co_return SqlRows::first<Property>(rows);
}

QCoro::Task<void> SqlitePropertyRepository::saveProperty(Property property)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = property.toMap();
    const bool inserted = co_await SqlRows::saveInPlace(db, kTable, Property::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, property.id, kTable);
}

QCoro::Task<void> SqlitePropertyRepository::deleteProperty(QString id)
{
    const std::optional<Property> before = co_await getPropertyById(id);
    const DatabaseConnection db = co_await AppDatabase::database();
    co_await db.execute(u"DELETE FROM properties WHERE id = ?"_s, id);
    // The buildings, units and unit services removed by the cascade are not queued: the server
    // applies the same cascade.
    QVariantMap payload;
    if (before)
        payload = before->toMap();
    else
        payload.insert(u"id"_s, id);
    co_await syncQueueRepository.enqueue(SyncOperation::delete_, payload, id, kTable);
}
