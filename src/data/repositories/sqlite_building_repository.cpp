#include "data/repositories/sqlite_building_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"buildings"_s;
}

QCoro::Task<QList<Building>> SqliteBuildingRepository::getBuildingsForProperty(QString propertyId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(
        u"SELECT * FROM buildings WHERE property_id = ? AND is_archived = 0 ORDER BY name ASC"_s,
        propertyId);
    co_return SqlRows::records<Building>(rows);
}

QCoro::Task<std::optional<Building>> SqliteBuildingRepository::getBuildingById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM buildings WHERE id = ?"_s, id);
    co_return SqlRows::first<Building>(rows);
}

QCoro::Task<void> SqliteBuildingRepository::saveBuilding(Building building)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = building.toMap();
    const bool inserted = co_await SqlRows::saveInPlace(db, kTable, Building::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, building.id, kTable);
}
