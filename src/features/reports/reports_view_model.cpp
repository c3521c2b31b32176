/*
 * Keeps the reports' bills, totals and name look-ups in step with three view models and with the
 * user's filters. Two paths lead to the selected bills: a notification from a model runs
 * _onModelsChanged, which rereads just the lists that changed, while a setter edits _selection and
 * goes through _selectionChanged, which selects again and then signals. Both paths record in
 * _selectedBy and _selectedFrom what the result was made from, so the next _reselect can tell
 * whether it has work to do. Signals go out after the members are updated, so a slot reads
 * matching bills, totals and names.
 */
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
    // The range must be set before the first _onModelsChanged below, which selects the bills with
    // it.
    _selection.applyPreset(ReportSelection::last3months, now());
    for (ViewModel *model : sources())
        connect(model, &ViewModel::changed, this, &ReportsViewModel::_onModelsChanged);
    // The models may already hold data and need not notify again, so the first pass is run by
    // hand.
    _onModelsChanged();
}

QList<ViewModel *> ReportsViewModel::sources() const
{
    return { &_billing, &_properties, &_tenants };
}

void ReportsViewModel::_onModelsChanged()
{
    // On the first pass every list counts as read and as different, so the look-ups and totals are
    // built even from empty lists.
    const bool first = !_seenAny;
    _seenAny = true;
    // isSharedWith compares the data pointers, not the entries. The copy kept in _seenTenants
    // holds on to the old data, so a model that edits its own list detaches to new data and the
    // test fails, without walking either list.
    const bool tenantsRead = first || !_seenTenants.isSharedWith(_tenants.tenants());
    const bool propertiesRead = first || !_seenProperties.isSharedWith(_properties.properties())
        || !_seenUnits.isSharedWith(_properties.units());
    const bool billsRead = first || !_seenBills.isSharedWith(_billing.bills());
    // A load that brings what is shown again (the same names, the same bills, on the same day)
    // changes nothing on screen; the records are still taken, for the exports. A new day shows
    // the owed bills whose due date it passed as late.
    bool choicesDiffer = first;
    const QDate today = now().date();
    bool shownDiffers = first || today != _seenDay;
    _seenDay = today;
    if (tenantsRead) {
        _seenTenants = _tenants.tenants();
        QHash<QString, Tenant> byId;
        QList<Choice> choices;
        byId.reserve(_seenTenants.size());
        for (const Tenant &t : std::as_const(_seenTenants)) {
            byId.insert(t.id, t);
            choices.append({ t.id, t.fullName });
        }
        // Choices compare by id, name and position, so a renamed or moved tenant counts as a
        // difference, while a change to another field just refreshes the records in _tenantsById.
        if (choices != _tenantChoices) {
            choicesDiffer = shownDiffers = true;
            _tenantChoices = std::move(choices);
        }
        _tenantsById = std::move(byId);
    }
    if (propertiesRead) {
        _seenProperties = _properties.properties();
        _seenUnits = _properties.units();
        QHash<QString, Property> propertiesById;
        QList<Choice> choices;
        for (const Property &p : std::as_const(_seenProperties)) {
            // An archived property is left out of the look-up as well as of the filter, so a bill
            // that belongs to one finds no entry in _propertiesById.
            if (!p.isArchived) {
                propertiesById.insert(p.id, p);
                choices.append({ p.id, p.name });
            }
        }
        QHash<QString, Unit> unitsById;
        unitsById.reserve(_seenUnits.size());
        // Units are compared with the look-up of the previous pass, which is why _unitsById is
        // replaced only after the loop. Equal sizes are not enough: with three units before and
        // three now, one of them swapped, the sizes match and the missing id reveals the change.
        bool unitsDiffer = _unitsById.size() != _seenUnits.size();
        for (const Unit &u : std::as_const(_seenUnits)) {
            unitsById.insert(u.id, u);
            if (!unitsDiffer) {
                const auto held = _unitsById.constFind(u.id);
                unitsDiffer = held == _unitsById.cend() || held->unitNumber != u.unitNumber;
            }
        }
        if (choices != _propertyChoices) {
            choicesDiffer = shownDiffers = true;
            _propertyChoices = std::move(choices);
        }
        shownDiffers = shownDiffers || unitsDiffer;
        _propertiesById = std::move(propertiesById);
        _unitsById = std::move(unitsById);
    }
    if (billsRead) {
        _seenBills = _billing.bills();
        QList<Bill> selected = _selection.select(_seenBills);
        // The comparison needs the old selection, so it comes before the new one is moved in.
        shownDiffers = shownDiffers || !_showSame(selected, _selected);
        _selected = std::move(selected);
        // Recording the filter and the list here lets a later _reselect with the same two skip its
        // work.
        _selectedBy = _selection;
        _selectedFrom = _seenBills;
        _totals = ReportTotals::of(_selected);
    }
    if (choicesDiffer)
        emit choicesChanged();
    // Sent on each notification, even when no list changed, because loading and error states are
    // read through this model.
    emit stateChanged();
    if (shownDiffers)
        emit dataChanged();
}

bool ReportsViewModel::_showSame(const QList<Bill> &a, const QList<Bill> &b)
{
    if (a.size() != b.size())
        return false;
    // Compares position by position, so the same bills in another order count as different.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Bill &x = a.at(i);
        const Bill &y = b.at(i);
        if (x.id != y.id || x.status != y.status || x.totalAmount != y.totalAmount
            || x.paidAmount != y.paidAmount || x.remainingAmount != y.remainingAmount
            || x.billingType != y.billingType || x.billingPeriod != y.billingPeriod
            || x.dueDate != y.dueDate || x.tenantId != y.tenantId || x.propertyId != y.propertyId
            || x.unitId != y.unitId)
            return false;
    }
    return true;
}

// Selects again unless both the filter and the bill list are those of the last selection. Either
// one alone is not enough, since the same filter over a new list can give other bills.
void ReportsViewModel::_reselect()
{
    // Opening the screen starts over at the range the model was made with.
    if (_selection == _selectedBy && _selectedFrom.isSharedWith(_billing.bills()))
        return;
    _selectedFrom = _billing.bills();
    _selectedBy = _selection;
    _selected = _selection.select(_selectedFrom);
    _totals = ReportTotals::of(_selected);
}

void ReportsViewModel::_selectionChanged()
{
    // The bills and totals must be renewed before the signal, as its listeners read them. The
    // signal is sent even when _reselect found nothing to do.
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
    // A fresh selection drops the filters as well, where applyPreset alone is called on the
    // selection as it stands.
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
    // A second call during a running refresh returns at once and starts no loads.
    if (_refreshing)
        co_return;
    // This object can be destroyed while a load is awaited, so members are touched after a
    // co_await only once self has been checked.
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
    // Reached also when the requester went away. If it closes during the billing load, the
    // property and tenant loads are skipped, but the flag is still cleared, so a later refresh can
    // start.
    _refreshing = false;
    emit stateChanged();
}
