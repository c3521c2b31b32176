/*
 * Declares building storage on top of a borrowed sync queue: reads are awaited queries, and saving
 * goes through the queue, which must therefore outlive the repository and its running tasks.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/building_repository.h"

class SqliteBuildingRepository final : public BuildingRepository
{
public:
    explicit SqliteBuildingRepository(SqliteSyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<RecordList<Building>> getBuildingsForProperty(QString propertyId) override;
    QCoro::Task<std::optional<Building>> getBuildingById(QString id) override;
    QCoro::Task<void> saveBuilding(Building building) override;

    SqliteSyncQueueRepository &syncQueueRepository;
};
