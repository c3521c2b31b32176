/*
 * Declares storage for custom services, with the count of units using one. Saves and deletes need
 * the borrowed sync queue, so it must outlive the repository and the tasks it has started.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/service_repository.h"

class SqliteServiceRepository final : public ServiceRepository
{
public:
    explicit SqliteServiceRepository(SqliteSyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<RecordList<CustomService>> getAllServices() override;
    QCoro::Task<std::optional<CustomService>> getServiceById(QString id) override;
    QCoro::Task<int> getUnitCountForService(QString serviceId) override;
    QCoro::Task<void> saveService(CustomService service) override;
    QCoro::Task<void> deleteService(QString id) override;

    SqliteSyncQueueRepository &syncQueueRepository;
};
