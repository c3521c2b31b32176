#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "features/dashboard/monthly_financial_data.h"
#include "shared/view_models/view_model.h"

#include <QList>
#include <optional>

class BillRepository;
class PaymentRepository;
class PropertyRepository;
class TenantRepository;
class UnitRepository;

// The owner dashboard's own copies of the portfolio, bills and payments, and the figures, trend
// and short lists worked out from them on every read. It writes nothing, and it reloads only when
// asked (the dashboard's refresh, the reload after a sign-in or a pull): what changes elsewhere
// shows here after the next reload.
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
    const QList<Bill> &bills() const { return _bills; }
    const QList<Payment> &payments() const { return _payments; }

    // Reads properties, units, tenants, bills and payments in turn. A failed read ends the reload:
    // what was read before it stays, the rest keeps its earlier contents. Never fails.
    QCoro::Task<void> refreshDashboard();
    QCoro::Task<void> load() override { return refreshDashboard(); }
    std::optional<ProviderScope::Model> reloadKey() const override
    {
        return ProviderScope::Model::dashboard;
    }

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

    QList<Bill> overdueBills() const;
    // The five latest payments that were not reversed.
    QList<Payment> recentPayments() const;
    // The first five upcoming or due bills in list order (latest due date first).
    QList<Bill> upcomingBills() const;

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
    QList<Bill> _bills;
    QList<Payment> _payments;
};
