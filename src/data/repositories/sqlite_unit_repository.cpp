#include "data/repositories/sqlite_unit_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"
#include "domain/entities/record_map.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
const QString kUnits = u"units"_s;
const QString kUnitServices = u"unit_services"_s;
} // namespace

QVariantMap SqliteUnitRepository::_rowOf(const Unit &unit)
{
    QVariantMap row = unit.toMap();
    if (!unit.buildingId || unit.buildingId->trimmed().isEmpty())
        row.insert(u"building_id"_s, QVariant());
    return row;
}

QCoro::Task<QList<Unit>> SqliteUnitRepository::getAllUnits()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Both reads and the records are made on the worker, from one snapshot. One read of every
    // unit service, grouped by unit, gives each unit the same list as its own query would
    // (oldest first) without a round trip per unit.
    const auto read = [](Transaction &tx) {
        const auto unitRows = tx.query(u"SELECT * FROM units ORDER BY unit_number ASC"_s);
        const auto serviceRows = tx.query(u"SELECT * FROM unit_services ORDER BY created_at ASC"_s);
        QHash<QString, QList<UnitService>> servicesByUnit;
        for (const QVariantMap &row : serviceRows) {
            UnitService service = UnitService::fromMap(row);
            servicesByUnit[service.unitId].append(std::move(service));
        }
        QList<Unit> units;
        units.reserve(unitRows.size());
        for (const QVariantMap &row : unitRows) {
            Unit unit = Unit::fromMap(row);
            unit.services = servicesByUnit.value(unit.id);
            units.append(std::move(unit));
        }
        return units;
    };
    co_return co_await db.transaction(read);
}

QCoro::Task<std::optional<Unit>> SqliteUnitRepository::getUnitById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM units WHERE id = ?"_s, id);
    std::optional<Unit> unit = SqlRows::first<Unit>(rows);
    if (unit)
        unit->services = co_await getServicesForUnit(id);
    co_return unit;
}

QCoro::Task<QList<UnitService>> SqliteUnitRepository::getServicesForUnit(QString unitId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(
        u"SELECT * FROM unit_services WHERE unit_id = ? ORDER BY created_at ASC"_s, unitId);
    co_return SqlRows::records<UnitService>(rows);
}

QCoro::Task<void> SqliteUnitRepository::saveUnit(Unit unit)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = _rowOf(unit);
    const bool inserted = co_await SqlRows::saveInPlace(db, kUnits, Unit::columns(), row);
    co_await saveUnitServices(unit.id, unit.services);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, unit.id, kUnits);
}

QCoro::Task<void> SqliteUnitRepository::saveUnitServices(
    QString unitId, QList<UnitService> services)
{
    const QList<UnitService> current = co_await getServicesForUnit(unitId);

    QList<QVariantMap> newRows;
    QSet<QString> newIds;
    for (const UnitService &service : services) {
        const UnitService bound
            = service.unitId == unitId ? service : service.copyWith({ .unitId = unitId });
        newRows << bound.toMap();
        newIds.insert(bound.id);
    }

    // The old set goes and the new one comes in one transaction, so a failed save leaves the
    // unit with its earlier services, never with none.
    const DatabaseConnection db = co_await AppDatabase::database();
    const QString insertSql = SqlRows::insert(kUnitServices, UnitService::columns(), true);
    // Named before the await: g++ 12 mishandles a capturing lambda inside a co_await expression.
    const auto replaceAll = [unitId, newRows, insertSql](Transaction &tx) {
        tx.execute(u"DELETE FROM unit_services WHERE unit_id = ?"_s, QVariantList { unitId });
        for (const QVariantMap &row : newRows)
            tx.execute(insertSql, SqlRows::values(row, UnitService::columns()));
    };
    co_await db.transaction(replaceAll);

    // Queued only once the new set is stored: removed services first (oldest first), then the
    // new list in its order.
    QSet<QString> currentIds;
    for (const UnitService &old : current) {
        currentIds.insert(old.id);
        if (newIds.contains(old.id))
            continue;
        QVariantMap payload { { u"id"_s, old.id }, { u"client_id"_s, old.id } };
        co_await syncQueueRepository.enqueue(
            SyncOperation::delete_, payload, old.id, kUnitServices);
    }
    for (const QVariantMap &row : newRows) {
        const QString id = row.value(u"id"_s).toString();
        co_await syncQueueRepository.enqueue(
            currentIds.contains(id) ? SyncOperation::update : SyncOperation::create, row, id,
            kUnitServices);
    }
}

QCoro::Task<void> SqliteUnitRepository::updateUnitStatus(QString unitId, UnitStatus status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QString now = RecordMap::formatDateTime(Platform::clock().now());
    co_await db.execute(u"UPDATE units SET status = ?, updated_at = ? WHERE id = ?"_s,
        Enums::stored(status), now, unitId);
    const std::optional<Unit> updated = co_await getUnitById(unitId);
    if (!updated)
        co_return;
    co_await syncQueueRepository.enqueue(SyncOperation::update, _rowOf(*updated), unitId, kUnits);
}
