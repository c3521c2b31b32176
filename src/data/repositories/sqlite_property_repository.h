#pragma once

#include "domain/repositories/property_repository.h"
#include "domain/repositories/sync_queue_repository.h"

class SqlitePropertyRepository final : public PropertyRepository
{
public:
    explicit SqlitePropertyRepository(SyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<QList<Property>> getAllProperties() override;
    QCoro::Task<std::optional<Property>> getPropertyById(QString id) override;
    QCoro::Task<void> saveProperty(Property property) override;
    QCoro::Task<void> deleteProperty(QString id) override;

    SyncQueueRepository &syncQueueRepository;
};
