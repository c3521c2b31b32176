#pragma once

#include "domain/repositories/sync_queue_repository.h"
#include "domain/repositories/tenant_repository.h"

class SqliteTenantRepository final : public TenantRepository
{
public:
    explicit SqliteTenantRepository(SyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<QList<Tenant>> getAllTenants() override;
    QCoro::Task<std::optional<Tenant>> getTenantById(QString id) override;
    QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString userId) override;
    QCoro::Task<void> saveTenant(Tenant tenant) override;

    SyncQueueRepository &syncQueueRepository;
};
