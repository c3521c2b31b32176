#pragma once

#include "domain/repositories/service_repository.h"
#include "domain/repositories/sync_queue_repository.h"

class SqliteServiceRepository final : public ServiceRepository
{
public:
    explicit SqliteServiceRepository(SyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<QList<CustomService>> getAllServices() override;
    QCoro::Task<std::optional<CustomService>> getServiceById(QString id) override;
    QCoro::Task<int> getUnitCountForService(QString serviceId) override;
    QCoro::Task<void> saveService(CustomService service) override;
    QCoro::Task<void> deleteService(QString id) override;

    SyncQueueRepository &syncQueueRepository;
};
