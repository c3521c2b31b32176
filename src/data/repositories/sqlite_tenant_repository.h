/*
 * Declares the SQLite form of TenantRepository: the coroutines stand alone, while the save that
 * takes a WriteScope is a plain call made inside a running unit of work.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/tenant_repository.h"

class SqliteTenantRepository final : public TenantRepository
{
public:
    explicit SqliteTenantRepository(SqliteSyncQueueRepository &syncQueueRepository);

    QCoro::Task<RecordList<Tenant>> getAllTenants() override;
    QCoro::Task<std::optional<DatabaseStamp>> changeStamp() override;
    QCoro::Task<std::optional<Tenant>> getTenantById(QString id) override;
    QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString userId) override;
    QCoro::Task<void> saveTenant(Tenant tenant) override;
    void saveTenant(WriteScope &scope, const Tenant &tenant) override;

    /* Held by reference and not owned, so the queue repository has to outlive this one. */
    SqliteSyncQueueRepository &syncQueueRepository;
};
