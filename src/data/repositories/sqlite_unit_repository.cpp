#include "data/repositories/sqlite_unit_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "domain/entities/record_map.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kUnits = u"units"_s;
const QString kUnitServices = u"unit_services"_s;
const QString kServicesOfUnit
    = u"SELECT * FROM unit_services WHERE unit_id = ? ORDER BY created_at ASC"_s;

const SqlRows::Table &unitsTable()
{
    static const SqlRows::Table units(kUnits, Unit::columns());
    return units;
}

// The unit of the row with its services, read on the worker.
std::optional<Unit> readUnit(Transaction &tx, const QString &id)
{
    std::optional<Unit> unit
        = SqlRows::readFirst<Unit>(tx, u"SELECT * FROM units WHERE id = ?"_s, { id });
    if (unit)
        unit->services = SqlRows::readRecords<UnitService>(tx, kServicesOfUnit, { id });
    return unit;
}

} // namespace

SqliteUnitRepository::SqliteUnitRepository(SqliteSyncQueueRepository &syncQueueRepository)
    : syncQueueRepository(syncQueueRepository)
{ }

QVariantMap SqliteUnitRepository::_rowOf(const Unit &unit)
{
    QVariantMap row = unit.toMap();
    if (!unit.buildingId || unit.buildingId->trimmed().isEmpty())
        row.insert(u"building_id"_s, QVariant());
    return row;
}

QCoro::Task<RecordList<Unit>> SqliteUnitRepository::getAllUnits()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Both reads and the records are made on the worker, from one snapshot. One read of every
    // unit service, grouped by unit, gives each unit the same list as its own query would
    // (oldest first) without a round trip per unit.
    // A unit service that does not read is left out of its unit and counted with the units.
    // Ties in the order the rows were written, so the order never rests on SQLite's plan.
    const auto read = [](Transaction &tx) {
        RecordList<Unit> units = SqlRows::readRecords<Unit>(
            tx, u"SELECT * FROM units ORDER BY unit_number ASC, rowid ASC"_s);
        const RecordList<UnitService> services = SqlRows::readRecords<UnitService>(
            tx, u"SELECT * FROM unit_services ORDER BY created_at ASC, rowid ASC"_s);
        QHash<QString, QList<UnitService>> servicesByUnit;
        for (const UnitService &service : services)
            servicesByUnit[service.unitId].append(service);
        for (Unit &unit : units)
            unit.services = servicesByUnit.value(unit.id);
        units.unreadable += services.unreadable;
        return units;
    };
    co_return co_await db.read(read);
}

QCoro::Task<std::optional<Unit>> SqliteUnitRepository::getUnitById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto read = [id](Transaction &tx) { return readUnit(tx, id); };
    co_return co_await db.read(read);
}

QCoro::Task<RecordList<UnitService>> SqliteUnitRepository::getServicesForUnit(QString unitId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { unitId };
    co_return co_await SqlRows::readAll<UnitService>(db, kServicesOfUnit, values);
}

QCoro::Task<void> SqliteUnitRepository::saveUnit(Unit unit)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = _rowOf(unit);
    const QDateTime now = Platform::clock().now();
    const SqliteSyncQueueRepository &queue = syncQueueRepository;
    // The unit row, its service rows and every entry they queue are one transaction. A new
    // unit's own create comes after those of its services.
    const auto save = [&queue, row, id = unit.id, services = unit.services, now](Transaction &tx) {
        const bool inserted = SqlRows::saveInPlace(tx, unitsTable(), row);
        const SqliteSyncQueueRepository::Moment moment(now);
        _replaceServices(tx, queue, id, services, moment);
        queue.enqueueIn(
            tx, inserted ? SyncOperation::create : SyncOperation::update, row, id, kUnits, moment);
    };
    co_await db.transaction(save);
}

QCoro::Task<void> SqliteUnitRepository::saveUnitServices(
    QString unitId, QList<UnitService> services)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QDateTime now = Platform::clock().now();
    const SqliteSyncQueueRepository &queue = syncQueueRepository;
    const auto replace = [&queue, unitId, services, now](Transaction &tx) {
        _replaceServices(tx, queue, unitId, services, SqliteSyncQueueRepository::Moment(now));
    };
    co_await db.transaction(replace);
}

void SqliteUnitRepository::_replaceServices(Transaction &tx, const SqliteSyncQueueRepository &queue,
    const QString &unitId, const QList<UnitService> &services,
    const SqliteSyncQueueRepository::Moment &now)
{
    static const QString insertSql = SqlRows::insert(kUnitServices, UnitService::columns(), true);
    const RecordList<UnitService> current
        = SqlRows::readRecords<UnitService>(tx, kServicesOfUnit, { unitId });

    QList<QVariantMap> newRows;
    QSet<QString> newIds;
    for (const UnitService &service : services) {
        const UnitService bound
            = service.unitId == unitId ? service : service.copyWith({ .unitId = unitId });
        newRows << bound.toMap();
        newIds.insert(bound.id);
    }

    // The old set goes and the new one comes in the same transaction, so a failed save leaves
    // the unit with its earlier services, never with none.
    // A stored service that does not read is kept: no screen showed it, so no save may drop it.
    QString keep;
    QVariantList deleteValues { unitId };
    for (const UnreadableRow &bad : current.unreadable) {
        if (bad.id.isEmpty() || newIds.contains(bad.id))
            continue;
        keep += keep.isEmpty() ? u"?"_s : u", ?"_s;
        deleteValues << bad.id;
    }
    tx.execute(keep.isEmpty()
            ? u"DELETE FROM unit_services WHERE unit_id = ?"_s
            : u"DELETE FROM unit_services WHERE unit_id = ? AND id NOT IN ("_s + keep + u')',
        deleteValues);
    for (const QVariantMap &row : newRows)
        tx.execute(insertSql, SqlRows::values(row, UnitService::columns()));

    // Removed services first (oldest first), then the new list in its order.
    QSet<QString> currentIds;
    for (const UnitService &old : current) {
        currentIds.insert(old.id);
        if (newIds.contains(old.id))
            continue;
        const QVariantMap payload { { u"id"_s, old.id }, { u"client_id"_s, old.id } };
        queue.enqueueIn(tx, SyncOperation::delete_, payload, old.id, kUnitServices, now);
    }
    for (const QVariantMap &row : newRows) {
        const QString id = row.value(u"id"_s).toString();
        queue.enqueueIn(tx, currentIds.contains(id) ? SyncOperation::update : SyncOperation::create,
            row, id, kUnitServices, now);
    }
}

QCoro::Task<void> SqliteUnitRepository::updateUnitStatus(QString unitId, UnitStatus status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QDateTime now = Platform::clock().now();
    const SqliteSyncQueueRepository &queue = syncQueueRepository;
    const auto update = [&queue, unitId, status, now](
                            Transaction &tx) { _updateStatus(tx, queue, unitId, status, now); };
    co_await db.transaction(update);
}

void SqliteUnitRepository::_updateStatus(Transaction &tx, const SqliteSyncQueueRepository &queue,
    const QString &unitId, UnitStatus status, const QDateTime &now)
{
    tx.execute(u"UPDATE units SET status = ?, updated_at = ? WHERE id = ?"_s,
        { Enums::stored(status), RecordMap::formatDateTime(now), unitId });
    const auto updated
        = SqlRows::readFirst<Unit>(tx, u"SELECT * FROM units WHERE id = ?"_s, { unitId });
    if (updated)
        queue.enqueueIn(tx, SyncOperation::update, _rowOf(*updated), unitId, kUnits, now);
}

QList<UnitService> SqliteUnitRepository::getServicesForUnit(
    WriteScope &scope, const QString &unitId)
{
    return SqlRows::readRecords<UnitService>(
        SqliteWriteScope::of(scope).tx, kServicesOfUnit, { unitId });
}

void SqliteUnitRepository::saveUnitServices(
    WriteScope &scope, const QString &unitId, const QList<UnitService> &services)
{
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    _replaceServices(
        in.tx, syncQueueRepository, unitId, services, SqliteSyncQueueRepository::Moment(in.now));
}

void SqliteUnitRepository::updateUnitStatus(
    WriteScope &scope, const QString &unitId, UnitStatus status)
{
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    _updateStatus(in.tx, syncQueueRepository, unitId, status, in.now);
}
