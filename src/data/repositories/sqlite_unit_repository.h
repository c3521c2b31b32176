#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/unit_repository.h"

class SqliteUnitRepository final : public UnitRepository
{
public:
    explicit SqliteUnitRepository(SqliteSyncQueueRepository &syncQueueRepository);

    QCoro::Task<RecordList<Unit>> getAllUnits() override;
    QCoro::Task<std::optional<Unit>> getUnitById(QString id) override;
    QCoro::Task<RecordList<UnitService>> getServicesForUnit(QString unitId) override;
    QCoro::Task<void> saveUnit(Unit unit) override;
    QCoro::Task<void> saveUnitServices(QString unitId, QList<UnitService> services) override;
    QCoro::Task<void> updateUnitStatus(QString unitId, UnitStatus status) override;

    QList<UnitService> getServicesForUnit(WriteScope &scope, const QString &unitId) override;
    void saveUnitServices(
        WriteScope &scope, const QString &unitId, const QList<UnitService> &services) override;
    void updateUnitStatus(WriteScope &scope, const QString &unitId, UnitStatus status) override;

    SqliteSyncQueueRepository &syncQueueRepository;

private:
    // The row map with a blank building reference written as none.
    static QVariantMap _rowOf(const Unit &unit);
    // On the worker: the unit's service rows become exactly `services`, and each removed, kept
    // and new one is queued.
    static void _replaceServices(Transaction &tx, const SqliteSyncQueueRepository &queue,
        const QString &unitId, const QList<UnitService> &services,
        const SqliteSyncQueueRepository::Moment &now);
    // On the worker: the status update, the read back and the queuing; only a unit that exists
    // is queued.
    static void _updateStatus(Transaction &tx, const SqliteSyncQueueRepository &queue,
        const QString &unitId, UnitStatus status, const QDateTime &now);
};
