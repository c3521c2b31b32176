#pragma once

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
    virtual QCoro::Task<std::optional<Tenant>> getTenantById(QString id) = 0;
    virtual QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString userId) = 0;
    virtual QCoro::Task<void> saveTenant(Tenant tenant) = 0;
    // The same inside a unit of work (see UnitOfWork).
    virtual void saveTenant(WriteScope &scope, const Tenant &tenant) = 0;
};
