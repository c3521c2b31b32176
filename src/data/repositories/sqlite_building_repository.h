#pragma once

#include "domain/repositories/building_repository.h"
#include "domain/repositories/sync_queue_repository.h"

class SqliteBuildingRepository final : public BuildingRepository
{
public:
    explicit SqliteBuildingRepository(SyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<QList<Building>> getBuildingsForProperty(QString propertyId) override;
    QCoro::Task<std::optional<Building>> getBuildingById(QString id) override;
    QCoro::Task<void> saveBuilding(Building building) override;

    SyncQueueRepository &syncQueueRepository;
};
