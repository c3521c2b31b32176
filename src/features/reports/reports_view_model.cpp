#include "features/reports/reports_view_model.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/load_error_state.h"

namespace {

QDateTime now()
{
    return Platform::clock().now();
}

} // namespace

ReportsViewModel::ReportsViewModel(BillingViewModel &billing, PropertyViewModel &properties,
    TenantViewModel &tenants, QObject *parent)
    : QObject(parent)
    , _billing(billing)
    , _properties(properties)
    , _tenants(tenants)
{
    _selection.applyPreset(ReportSelection::last3months, now());
    for (ViewModel *model : sources())
        connect(model, &ViewModel::changed, this, &ReportsViewModel::_onModelsChanged);
    _onModelsChanged();
}

QList<ViewModel *> ReportsViewModel::sources() const
{
    return { &_billing, &_properties, &_tenants };
}

void ReportsViewModel::_onModelsChanged()
{
    const bool first = !_seenAny;
    _seenAny = true;
    const bool tenantsChanged = first || !_seenTenants.isSharedWith(_tenants.tenants());
    const bool propertiesChanged = first || !_seenProperties.isSharedWith(_properties.properties())
        || !_seenUnits.isSharedWith(_properties.units());
    const bool billsChanged = first || !_seenBills.isSharedWith(_billing.bills());
    if (tenantsChanged) {
        _seenTenants = _tenants.tenants();
        _tenantsById.clear();
        _tenantChoices.clear();
        for (const Tenant &t : std::as_const(_seenTenants)) {
            _tenantsById.insert(t.id, t);
            _tenantChoices.append({ t.id, t.fullName });
        }
    }
    if (propertiesChanged) {
        _seenProperties = _properties.properties();
        _seenUnits = _properties.units();
        _propertiesById.clear();
        _propertyChoices.clear();
        for (const Property &p : std::as_const(_seenProperties)) {
            if (!p.isArchived) {
                _propertiesById.insert(p.id, p);
                _propertyChoices.append({ p.id, p.name });
            }
        }
        _unitsById.clear();
        for (const Unit &u : std::as_const(_seenUnits))
            _unitsById.insert(u.id, u);
    }
    if (billsChanged) {
        _seenBills = _billing.bills();
        _reselect();
    }
    if (tenantsChanged || propertiesChanged)
        emit choicesChanged();
    if (billsChanged || tenantsChanged || propertiesChanged)
        emit dataChanged();
    emit stateChanged();
}

void ReportsViewModel::_reselect()
{
    _selected = _selection.select(_billing.bills());
    _totals = ReportTotals::of(_selected);
}

void ReportsViewModel::_selectionChanged()
{
    _reselect();
    emit selectionChanged();
}

bool ReportsViewModel::isLoading() const
{
    return _billing.isLoading();
}

bool ReportsViewModel::isFirstLoad() const
{
    return _billing.isLoading() && _billing.bills().isEmpty();
}

std::optional<QString> ReportsViewModel::loadError() const
{
    return LoadErrorState::errorOf(sources());
}

void ReportsViewModel::retry()
{
    LoadErrorState::retry(sources());
}

void ReportsViewModel::startOver()
{
    _selection = ReportSelection();
    _selection.applyPreset(ReportSelection::last3months, now());
    _selectionChanged();
}

void ReportsViewModel::applyPreset(const QString &key)
{
    _selection.applyPreset(key, now());
    _selectionChanged();
}

void ReportsViewModel::applyCustomRange(const QDate &start, const QDate &end)
{
    _selection.applyCustomRange(start, end);
    _selectionChanged();
}

void ReportsViewModel::setPropertyFilter(std::optional<QString> id)
{
    _selection.propertyId = std::move(id);
    _selectionChanged();
}

void ReportsViewModel::setTenantFilter(std::optional<QString> id)
{
    _selection.tenantId = std::move(id);
    _selectionChanged();
}

void ReportsViewModel::setBillingTypeFilter(std::optional<BillingType> type)
{
    _selection.billingType = type;
    _selectionChanged();
}

void ReportsViewModel::setStatusFilter(std::optional<BillStatus> status)
{
    _selection.status = status;
    _selectionChanged();
}

void ReportsViewModel::resetFilters()
{
    _selection.reset(now());
    _selectionChanged();
}

ReportEngine::FinancialReportInput ReportsViewModel::exportInput() const
{
    return { _selected, _tenantsById, _propertiesById, _unitsById };
}

QCoro::Task<void> ReportsViewModel::refresh(QPointer<QObject> requester)
{
    if (_refreshing)
        co_return;
    QPointer<ReportsViewModel> self(this);
    BillingViewModel &billing = _billing;
    PropertyViewModel &properties = _properties;
    TenantViewModel &tenants = _tenants;
    _refreshing = true;
    emit stateChanged();
    co_await billing.loadBillingData();
    if (self && requester)
        co_await properties.loadAllData();
    if (self && requester)
        co_await tenants.loadTenants();
    if (!self)
        co_return;
    _refreshing = false;
    emit stateChanged();
}
