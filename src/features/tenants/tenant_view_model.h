#pragma once

#include "core/constants/domain_enums.h"
#include "core/database/connection/database_stamp.h"
#include "domain/entities/tenant.h"
#include "shared/view_models/view_model.h"

#include <QList>
#include <optional>

class TenantRepository;
class UnitOfWork;
class UserRepository;

// Every tenant by full name, with the tenant list's status filter and search text. Adding a
// tenant also makes the tenant's own renter account; editing one keeps that account's name,
// e-mail and phone in step.
class TenantViewModel final : public ViewModel
{
    Q_OBJECT

public:
    struct NewTenant
    {
        QString fullName {};
        QString phone {};
        QString email {};
        std::optional<QDateTime> dateOfBirth {};
        std::optional<QString> permanentAddress {};
        IdType idType = IdType::aadhar;
        std::optional<QString> idNumber {};
        std::optional<QString> emergencyContactName {};
        std::optional<QString> emergencyContactPhone {};
        std::optional<QString> occupation {};
        TenantStatus status = TenantStatus::active;
        std::optional<QString> notes {};
    };

    // Starts the first load.
    TenantViewModel(TenantRepository &tenantRepository, UserRepository &userRepository,
        UnitOfWork &unitOfWork, QObject *parent = nullptr);

    const QList<Tenant> &tenants() const { return _tenants; }
    const std::optional<TenantStatus> &statusFilter() const { return _statusFilter; }
    const QString &searchQuery() const { return _searchQuery; }
    // The tenants of the status filter whose name, phone or e-mail holds the search text.
    QList<Tenant> filteredTenants() const;

    // A failed read keeps the previous list. Nothing is read while the repository can tell that
    // nothing was written since the last read: the list is then the very one held before.
    QCoro::Task<void> loadTenants();
    QCoro::Task<void> load() override { return loadTenants(); }

    void setSearchQuery(const QString &query);
    void setStatusFilter(std::optional<TenantStatus> status);

    // Writes the renter account, then the tenant, as one unit: both are stored or neither is.
    // Errors reach the caller unchanged.
    QCoro::Task<Tenant> addTenant(NewTenant tenant);
    // The tenant and its account's name, e-mail and phone, as one unit.
    QCoro::Task<void> updateTenant(Tenant tenant);

protected:
    void clearLoadedData() override
    {
        _tenants.clear();
        _readAt.reset();
    }

private:
    TenantRepository &_tenantRepository;
    UserRepository &_userRepository;
    UnitOfWork &_unitOfWork;
    QList<Tenant> _tenants;
    // Where the database stood when the list was read (see TenantRepository::changeStamp).
    std::optional<DatabaseStamp> _readAt;
    std::optional<TenantStatus> _statusFilter;
    QString _searchQuery;
};
