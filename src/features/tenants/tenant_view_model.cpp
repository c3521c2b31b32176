/*
 * Holds the loaded tenants with the search text and status filter, and writes tenants together
 * with their user accounts. Filtering is worked out on request and leaves the loaded list
 * untouched. Both writes go through the unit of work and then call loadTenants, which replaces the
 * list only if the database has moved on since the last read. The writes run as coroutines that
 * may outlast the view model, so they keep what they need in locals.
 */
#include "features/tenants/tenant_view_model.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/id_generator.h"
#include "domain/entities/text_limits.h"
#include "domain/entities/user.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/unit_of_work.h"
#include "domain/repositories/user_repository.h"

#include <QPointer>

using namespace Qt::StringLiterals;

TenantViewModel::TenantViewModel(TenantRepository &tenantRepository, UserRepository &userRepository,
    UnitOfWork &unitOfWork, QObject *parent)
    : ViewModel(QStringLiteral("TenantViewModel"), parent)
    , _tenantRepository(tenantRepository)
    , _userRepository(userRepository)
    , _unitOfWork(unitOfWork)
{
    // The same table name under which loadTenants reports its unreadable rows.
    readsTables({ u"tenants"_s });
    startLoad();
}

QList<Tenant> TenantViewModel::filteredTenants() const
{
    // Both sides are lowered, so "RAV" finds "Ravi". An empty search lets every tenant of the
    // status through, and the loaded order is kept.
    const QString query = _searchQuery.toLower();
    QList<Tenant> result;
    for (const Tenant &tenant : _tenants) {
        if (_statusFilter && tenant.status != *_statusFilter)
            continue;
        if (!query.isEmpty() && !tenant.fullName.toLower().contains(query)
            && !tenant.phone.toLower().contains(query) && !tenant.email.toLower().contains(query))
            continue;
        result << tenant;
    }
    return result;
}

QCoro::Task<void> TenantViewModel::loadTenants()
{
    LoadRun run = beginLoad();
    TenantRepository &repository = _tenantRepository;
    try {
        // Nothing was written since the list was read: it stays as it is.
        const std::optional<DatabaseStamp> stamp = co_await repository.changeStamp();
        if (!run.isCurrent())
            co_return;
        // Two empty optionals compare equal, so the stamp is tested first: without one the list is
        // read each time.
        if (stamp && _readAt == stamp)
            co_return;
        // Cleared before the read, so a read that fails or is overtaken leaves no stamp that would
        // let the next load skip its work.
        _readAt.reset();
        const RecordList<Tenant> tenants = co_await repository.getAllTenants();
        if (!run.isCurrent())
            co_return;
        takeIfChanged(_tenants, tenants);
        setUnreadable(u"tenants"_s, tenants.unreadable);
        // This stamp was taken before the list was read. A write landing between the two leaves an
        // older stamp here, and the next load reads again.
        _readAt = stamp;
    } catch (const std::exception &error) {
        run.fail(error);
    }
}

void TenantViewModel::setSearchQuery(const QString &query)
{
    // The notice goes out even for an unchanged text; no comparison is made here.
    _searchQuery = query;
    notifyChanged();
}

void TenantViewModel::setStatusFilter(std::optional<TenantStatus> status)
{
    _statusFilter = status;
    notifyChanged();
}

QCoro::Task<Tenant> TenantViewModel::addTenant(NewTenant input)
{
    // One time for both rows, so account and tenant carry the same creation and update times.
    const QDateTime now = Platform::clock().now();
    const QString tenantId = IdGenerator::tenant();

    // The tenant's own account, so the tenant can sign in to the portal later.
    User account;
    account.id = IdGenerator::user();
    account.name = input.fullName;
    account.email = input.email;
    account.phone = input.phone;
    account.role = UserRole::renter;
    account.roles = {};
    account.status = QStringLiteral("active");
    account.currency = QStringLiteral("INR");
    account.defaultRentDueDay = 5;
    account.defaultGracePeriodDays = 5;
    account.defaultLateFee = 500.0;
    account.createdAt = now;
    account.updatedAt = now;

    Tenant tenant;
    tenant.id = tenantId;
    tenant.userId = account.id;
    tenant.fullName = input.fullName;
    tenant.phone = input.phone;
    tenant.email = input.email;
    tenant.dateOfBirth = input.dateOfBirth;
    tenant.permanentAddress = input.permanentAddress;
    tenant.idType = input.idType;
    tenant.idNumber = input.idNumber;
    tenant.emergencyContactName = input.emergencyContactName;
    tenant.emergencyContactPhone = input.emergencyContactPhone;
    tenant.occupation = input.occupation;
    tenant.status = input.status;
    tenant.notes = input.notes;
    tenant.createdAt = now;
    tenant.updatedAt = now;

    UserRepository &users = _userRepository;
    TenantRepository &tenants = _tenantRepository;
    // The view model can be destroyed during the wait. The write below therefore captures
    // repositories and copies but not `this`, and the pointer tells afterwards whether members may
    // still be used.
    QPointer<TenantViewModel> self(this);
    TextLimits::require(tenant);
    // No account without its tenant: both rows are written in one unit.
    const auto add = [&users, &tenants, account, tenant](WriteScope &scope) {
        users.saveUser(scope, account);
        tenants.saveTenant(scope, tenant);
    };
    co_await _unitOfWork.run(add);
    // The tenant is stored by now. Without a view model only the reload is skipped, and the caller
    // still gets the tenant.
    if (self)
        co_await loadTenants();
    co_return tenant;
}

QCoro::Task<void> TenantViewModel::updateTenant(Tenant tenant)
{
    const QDateTime now = Platform::clock().now();
    const Tenant changed = tenant.copyWith({ .updatedAt = now });
    UserRepository &users = _userRepository;
    TenantRepository &tenants = _tenantRepository;
    QPointer<TenantViewModel> self(this);
    TextLimits::require(changed);
    // The account is read and written back in the same unit as the tenant.
    const auto update = [&users, &tenants, changed, now](WriteScope &scope) {
        tenants.saveTenant(scope, changed);
        // A tenant without an account, or whose account is not found below, is still saved; only
        // the account step is left out.
        if (!changed.userId)
            return;
        const std::optional<User> account = users.getUserById(scope, *changed.userId);
        if (!account)
            return;
        // Only the shared details and the time are named, so role, currency and rent defaults stay
        // as read.
        const User synced = account->copyWith({ .name = changed.fullName,
            .email = changed.email,
            .phone = changed.phone,
            .updatedAt = now });
        users.saveUser(scope, synced);
    };
    co_await _unitOfWork.run(update);
    if (self)
        co_await loadTenants();
}
