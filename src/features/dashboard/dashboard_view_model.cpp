#include "features/dashboard/dashboard_view_model.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/release_off_thread.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/repositories/property_repository.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/unit_repository.h"
#include "domain/services/money_math.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kShortListSize = 5;

bool isVoided(BillStatus status)
{
    return status == BillStatus::cancelled || status == BillStatus::waived;
}

QString currentPeriod()
{
    return AppDateUtils::toIsoPeriod(Platform::clock().now());
}

// Stores a freshly read list unless it holds the same records (see takeIfChanged); the old one
// is freed off the event loop.
template<typename T> void replace(QList<T> &list, const QList<T> &read)
{
    if (!list.isSharedWith(read) && list != read)
        releaseOffThread(std::exchange(list, read));
}

} // namespace

DashboardViewModel::DashboardViewModel(Repositories repositories, QObject *parent)
    : ViewModel(QStringLiteral("DashboardViewModel"), parent)
    , _repositories(repositories)
{
    readsTables({ u"properties"_s, u"units"_s, u"unit_services"_s, u"tenants"_s, u"bills"_s,
        u"payments"_s });
    startLoad();
}

void DashboardViewModel::clearLoadedData()
{
    _properties.clear();
    _units.clear();
    _tenants.clear();
    _billOverview = {};
    _recentPayments.clear();
    _readAt.reset();
}

QCoro::Task<void> DashboardViewModel::refreshDashboard()
{
    LoadRun run = beginLoad();
    const Repositories repositories = _repositories;
    try {
        // Nothing was written since everything held was read: it all stays as it is.
        const std::optional<DatabaseStamp> stamp
            = co_await repositories.billRepository.changeStamp();
        if (!run.isCurrent())
            co_return;
        if (stamp && _readAt == stamp)
            co_return;
        _readAt.reset();
        const RecordList<Property> properties
            = co_await repositories.propertyRepository.getAllProperties();
        if (!run.isCurrent())
            co_return;
        replace(_properties, properties);
        setUnreadable(u"properties"_s, properties.unreadable);
        const RecordList<Unit> units = co_await repositories.unitRepository.getAllUnits();
        if (!run.isCurrent())
            co_return;
        replace(_units, units);
        setUnreadable(u"units"_s, units.unreadable);
        const RecordList<Tenant> tenants = co_await repositories.tenantRepository.getAllTenants();
        if (!run.isCurrent())
            co_return;
        replace(_tenants, tenants);
        setUnreadable(u"tenants"_s, tenants.unreadable);
        const BillOverview overview = co_await repositories.billRepository.getBillOverview();
        if (!run.isCurrent())
            co_return;
        if (!overview.sameAs(_billOverview)) {
            // A list that reads the same stays the very list held, so the screen keeps what it
            // shows of it.
            BillOverview taken = overview;
            if (taken.overdueDigest == _billOverview.overdueDigest)
                taken.overdue = _billOverview.overdue;
            if (taken.upcomingDigest == _billOverview.upcomingDigest)
                taken.upcoming = _billOverview.upcoming;
            _billOverview = taken;
        }
        setUnreadable(u"bills"_s, overview.unreadable);
        const RecordList<Payment> payments
            = co_await repositories.paymentRepository.getRecentPayments(kShortListSize);
        if (!run.isCurrent())
            co_return;
        takeIfChanged(_recentPayments, payments);
        setUnreadable(u"payments"_s, payments.unreadable);
        // Everything was read after the stamp was taken: a write in between reads again.
        _readAt = stamp;
    } catch (const std::exception &error) {
        // The dashboard shows what it has; the reload just ends early.
        run.fail(error);
    }
}

double DashboardViewModel::thisMonthExpectedRent() const
{
    const QString period = currentPeriod();
    double total = 0;
    for (const BillOverview::Sums &group : _billOverview.sums) {
        if (group.billingType == BillingType::rent && group.billingPeriod == period
            && !isVoided(group.status))
            total += group.totalAmount;
    }
    return MoneyMath::roundCents(total);
}

double DashboardViewModel::thisMonthCollectedRent() const
{
    const QString period = currentPeriod();
    double total = 0;
    for (const BillOverview::Sums &group : _billOverview.sums) {
        if (group.billingType == BillingType::rent && group.billingPeriod == period)
            total += group.paidAmount;
    }
    return MoneyMath::roundCents(total);
}

double DashboardViewModel::totalOutstandingAmount() const
{
    double total = 0;
    for (const BillOverview::Sums &group : _billOverview.sums) {
        if (group.status == BillStatus::due || group.status == BillStatus::partiallyPaid
            || group.status == BillStatus::overdue)
            total += group.remainingAmount;
    }
    return MoneyMath::roundCents(total);
}

double DashboardViewModel::totalOverdueAmount() const
{
    double total = 0;
    for (const BillOverview::Sums &group : _billOverview.sums) {
        if (group.status == BillStatus::overdue)
            total += group.remainingAmount;
    }
    return MoneyMath::roundCents(total);
}

int DashboardViewModel::_unitsWith(UnitStatus status) const
{
    return int(std::count_if(
        _units.cbegin(), _units.cend(), [status](const Unit &u) { return u.status == status; }));
}

double DashboardViewModel::occupancyRate() const
{
    if (_units.isEmpty())
        return 0;
    return occupiedUnits() * 100.0 / double(_units.size());
}

int DashboardViewModel::occupiedUnits() const
{
    return _unitsWith(UnitStatus::occupied);
}

int DashboardViewModel::vacantUnits() const
{
    return _unitsWith(UnitStatus::available);
}

int DashboardViewModel::maintenanceUnits() const
{
    return _unitsWith(UnitStatus::maintenance);
}

int DashboardViewModel::activeTenants() const
{
    return int(std::count_if(_tenants.cbegin(), _tenants.cend(),
        [](const Tenant &t) { return t.status == TenantStatus::active; }));
}

QList<MonthlyFinancialData> DashboardViewModel::monthlyFinancialTrends() const
{
    const QDate today = Platform::clock().now().date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    QList<QString> periods;
    QList<MonthlyFinancialData> months;
    for (int n = 3; n >= 0; --n) {
        periods << AppDateUtils::toIsoPeriod(firstOfMonth.addMonths(-n));
        months << MonthlyFinancialData { AppDateUtils::formatPeriod(periods.last()), 0, 0 };
    }
    for (const BillOverview::Sums &group : _billOverview.sums) {
        if (isVoided(group.status))
            continue;
        const qsizetype index = periods.indexOf(group.billingPeriod);
        if (index < 0)
            continue;
        months[index].expectedAmount += group.totalAmount;
        months[index].collectedAmount += group.paidAmount;
    }
    for (MonthlyFinancialData &month : months) {
        month.expectedAmount = MoneyMath::roundCents(month.expectedAmount);
        month.collectedAmount = MoneyMath::roundCents(month.collectedAmount);
    }
    return months;
}

std::optional<Unit> DashboardViewModel::getUnit(const QString &id) const
{
    for (const Unit &unit : _units) {
        if (unit.id == id)
            return unit;
    }
    return std::nullopt;
}

std::optional<Tenant> DashboardViewModel::getTenant(const QString &id) const
{
    for (const Tenant &tenant : _tenants) {
        if (tenant.id == id)
            return tenant;
    }
    return std::nullopt;
}
