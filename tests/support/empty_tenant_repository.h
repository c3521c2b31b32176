#pragma once

#include "domain/repositories/tenant_repository.h"

namespace TestSupport {

// A tenant store with nobody in it, for tests of the sign-in session that never look tenants up.
class EmptyTenantRepository final : public TenantRepository
{
public:
    QCoro::Task<RecordList<Tenant>> getAllTenants() override { co_return {}; }
    QCoro::Task<std::optional<Tenant>> getTenantById(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<void> saveTenant(Tenant) override { co_return; }
    void saveTenant(WriteScope &, const Tenant &) override { }
};

} // namespace TestSupport
