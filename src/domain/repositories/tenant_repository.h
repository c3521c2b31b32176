#pragma once

#include "core/database/connection/database_stamp.h"
#include "domain/entities/tenant.h"
#include "domain/repositories/record_list.h"
#include "domain/repositories/unit_of_work.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class TenantRepository
{
public:
    virtual ~TenantRepository() = default;

    // By full name.
    virtual QCoro::Task<RecordList<Tenant>> getAllTenants() = 0;
    // Where the database that holds the tenants (and every other record) stands now; see
    // PropertyRepository::changeStamp.
    virtual QCoro::Task<std::optional<DatabaseStamp>> changeStamp() { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<Tenant>> getTenantById(QString id) = 0;
    virtual QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString userId) = 0;
    virtual QCoro::Task<void> saveTenant(Tenant tenant) = 0;
    // The same inside a unit of work (see UnitOfWork).
    virtual void saveTenant(WriteScope &scope, const Tenant &tenant) = 0;
};
