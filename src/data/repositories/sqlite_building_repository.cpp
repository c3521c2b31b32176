/*
 * Reads and saves rows of "buildings". Each method first waits for the shared connection, then
 * runs one query or one transaction. A save hands the record's map and the sync queue to
 * QueuedWrites::save and runs the result as a transaction.
 */
#include "data/repositories/sqlite_building_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {

const SqlRows::Table &table()
{
    static const SqlRows::Table buildings(u"buildings"_s, Building::columns());
    return buildings;
}

} // namespace

// Archived buildings are left out here, while getBuildingById has no such filter and still finds
// them by id.
QCoro::Task<RecordList<Building>> SqliteBuildingRepository::getBuildingsForProperty(
    QString propertyId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { propertyId };
    co_return co_await SqlRows::readAll<Building>(db,
        u"SELECT * FROM buildings WHERE property_id = ? AND is_archived = 0 ORDER BY name ASC"_s,
        values);
}

QCoro::Task<std::optional<Building>> SqliteBuildingRepository::getBuildingById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<Building>(
        db, u"SELECT * FROM buildings WHERE id = ?"_s, values);
}

QCoro::Task<void> SqliteBuildingRepository::saveBuilding(Building building)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto save = QueuedWrites::save(syncQueueRepository, table(), building.toMap());
    co_await db.transaction(save);
}
