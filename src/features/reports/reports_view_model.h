#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/property.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/services/report_engine.h"
#include "features/reports/report_selection.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class BillingViewModel;
class PropertyViewModel;
class TenantViewModel;
class ViewModel;

// The reports' state: the bills of the billing data chosen by a due-date range and four filters,
// their totals, the look-ups the cards and exports name places and people by, and the choices of
// the property and tenant filters. It changes no data. Each opening of the reports starts over
// (startOver) at the last three months without filters.
class ReportsViewModel : public QObject
{
    Q_OBJECT

public:
    // An entry of the property or tenant filter.
    struct Choice
    {
        QString id;
        QString name;

        bool operator==(const Choice &) const = default;
    };

    ReportsViewModel(BillingViewModel &billing, PropertyViewModel &properties,
        TenantViewModel &tenants, QObject *parent = nullptr);

    // The models the reports read, for the screen's loading, error and unreadable-row states.
    QList<ViewModel *> sources() const;
    BillingViewModel &billing() const { return _billing; }
    PropertyViewModel &properties() const { return _properties; }
    TenantViewModel &tenants() const { return _tenants; }

    const ReportSelection &selection() const { return _selection; }
    const QList<Bill> &selectedBills() const { return _selected; }
    const ReportTotals &totals() const { return _totals; }
    const QHash<QString, Tenant> &tenantsById() const { return _tenantsById; }
    const QHash<QString, Property> &propertiesById() const { return _propertiesById; }
    const QHash<QString, Unit> &unitsById() const { return _unitsById; }
    // Properties that are not archived, in the property list's order; tenants likewise.
    const QList<Choice> &propertyChoices() const { return _propertyChoices; }
    const QList<Choice> &tenantChoices() const { return _tenantChoices; }
    ReportEngine::FinancialReportInput exportInput() const;

    // The billing data is loading; it is the first load while no bill is held.
    bool isLoading() const;
    bool isFirstLoad() const;
    std::optional<QString> loadError() const;
    void retry();

    void startOver();
    void applyPreset(const QString &key);
    void applyCustomRange(const QDate &start, const QDate &end);
    void setPropertyFilter(std::optional<QString> id);
    void setTenantFilter(std::optional<QString> id);
    void setBillingTypeFilter(std::optional<BillingType> type);
    void setStatusFilter(std::optional<BillStatus> status);
    void resetFilters();
    // Billing data, then properties, then tenants; stops after a step when `requester` is gone
    // (the reports were closed meanwhile).
    QCoro::Task<void> refresh(QPointer<QObject> requester);
    bool isRefreshing() const { return _refreshing; }

signals:
    // The user chose another range or filter: new bills, totals and selection.
    void selectionChanged();
    // A model brought bills or names that show differently: the cards and figures change.
    void dataChanged();
    // Other entries for the property and tenant filters.
    void choicesChanged();
    // Every notification of a model (loading, error), and a refresh starting or ending.
    void stateChanged();

private:
    void _onModelsChanged();
    // Whether two selections show the same cards and figures.
    static bool _showSame(const QList<Bill> &a, const QList<Bill> &b);
    void _reselect();
    void _selectionChanged();

    BillingViewModel &_billing;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;
    ReportSelection _selection;
    QList<Bill> _selected;
    // What `_selected` was chosen by and from: choosing the same again is skipped.
    ReportSelection _selectedBy;
    QList<Bill> _selectedFrom;
    ReportTotals _totals;
    // The lists last worked from: a notification that brings the same lists (the start of a
    // load) changes nothing, and each list is worked on only when it changed.
    QList<Bill> _seenBills;
    QList<Property> _seenProperties;
    QList<Unit> _seenUnits;
    QList<Tenant> _seenTenants;
    QDate _seenDay;
    bool _seenAny = false;
    QHash<QString, Tenant> _tenantsById;
    QHash<QString, Property> _propertiesById;
    QHash<QString, Unit> _unitsById;
    QList<Choice> _propertyChoices;
    QList<Choice> _tenantChoices;
    bool _refreshing = false;
};
