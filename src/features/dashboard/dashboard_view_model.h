#pragma once

#include "core/database/connection/database_stamp.h"
#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/repositories/bill_overview.h"
#include "features/dashboard/monthly_financial_data.h"
#include "shared/view_models/view_model.h"

#include <QList>
#include <optional>

class BillRepository;
class PaymentRepository;
class PropertyRepository;
class TenantRepository;
class UnitRepository;

// The owner dashboard's own copies of the portfolio, a summary of the bills (sums per period, type
// and status, and the bills it lists) and the latest payments, gathered by the repositories where
// the rows are read; the figures, trend and short lists are worked out from them on every read,
// so they follow the clock. It writes nothing; it reloads on the dashboard's refresh and whenever
// a table it reads is written (ViewModel::readsTables).
class DashboardViewModel final : public ViewModel
{
    Q_OBJECT

public:
    struct Repositories
    {
        BillRepository &billRepository;
        PaymentRepository &paymentRepository;
        PropertyRepository &propertyRepository;
        TenantRepository &tenantRepository;
        UnitRepository &unitRepository;
    };

    // Starts refreshDashboard at once.
    explicit DashboardViewModel(Repositories repositories, QObject *parent = nullptr);

    const QList<Property> &properties() const { return _properties; }
    const QList<Unit> &units() const { return _units; }
    const QList<Tenant> &tenants() const { return _tenants; }
    // Sums per billing period, type and status of the bills that could be read.
    const QList<BillOverview::Sums> &billSums() const { return _billOverview.sums; }
    int billCount() const { return _billOverview.billCount(); }

    // Reads properties, units, tenants, the bills' summary and the latest payments in turn. A
    // failed read ends the reload: what was read before it stays, the rest keeps its earlier
    // contents. A summary equal to the one held is not taken, so screens can tell nothing changed.
    // When the repositories can tell that nothing was written since the last full reload (see
    // BillRepository::changeStamp), nothing is read. Never fails.
    QCoro::Task<void> refreshDashboard();
    QCoro::Task<void> load() override { return refreshDashboard(); }

    // Rent of the current month: expected leaves cancelled and waived bills out, collected
    // counts what they took in.
    double thisMonthExpectedRent() const;
    double thisMonthCollectedRent() const;
    // Remaining amounts of due, partly paid and overdue bills; of overdue bills alone.
    double totalOutstandingAmount() const;
    double totalOverdueAmount() const;
    // Occupied units per loaded unit, in percent; 0 without units.
    double occupancyRate() const;
    int totalUnits() const { return int(_units.size()); }
    int occupiedUnits() const;
    int vacantUnits() const;
    int maintenanceUnits() const;
    int activeTenants() const;
    int totalProperties() const { return int(_properties.size()); }

    // The current month and the three before it, oldest first, over bills of every type that
    // are neither cancelled nor waived.
    QList<MonthlyFinancialData> monthlyFinancialTrends() const;

    // In the order of due dates, latest first.
    const QList<Bill> &overdueBills() const { return _billOverview.overdue; }
    // The five latest payments that were not reversed.
    const QList<Payment> &recentPayments() const { return _recentPayments; }
    // The first five upcoming or due bills, latest due date first.
    const QList<Bill> &upcomingBills() const { return _billOverview.upcoming; }

    std::optional<Unit> getUnit(const QString &id) const;
    std::optional<Tenant> getTenant(const QString &id) const;

protected:
    void clearLoadedData() override;

private:
    int _unitsWith(UnitStatus status) const;

    Repositories _repositories;
    QList<Property> _properties;
    QList<Unit> _units;
    QList<Tenant> _tenants;
    BillOverview _billOverview;
    QList<Payment> _recentPayments;
    // Where the database stood when everything held was read.
    std::optional<DatabaseStamp> _readAt;
};
