/*
 * Resolves the identifiers in an agreement by scanning the lists the view models hold, and
 * triggers no load itself. The single-record lookups share one search helper, and parties combines
 * three of them for the cards.
 */
#include "features/agreements/agreement_lookup.h"

#include "features/agreements/agreement_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"

#include <algorithm>

namespace AgreementLookup {

namespace {

// Scans from the front and returns a copy, so the result stays valid when a reload replaces the
// list.
template<typename T> std::optional<T> firstWithId(const QList<T> &records, const QString &id)
{
    const auto found = std::find_if(
        records.cbegin(), records.cend(), [&id](const T &record) { return record.id == id; });
    if (found == records.cend())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<Tenant> tenant(const TenantViewModel &tenants, const QString &tenantId)
{
    return firstWithId(tenants.tenants(), tenantId);
}

std::optional<Property> property(const PropertyViewModel &properties, const QString &propertyId)
{
    return firstWithId(properties.properties(), propertyId);
}

std::optional<Unit> unit(const PropertyViewModel &properties, const QString &unitId)
{
    return firstWithId(properties.units(), unitId);
}

TenancyAgreement current(const AgreementViewModel &agreements, const TenancyAgreement &agreement)
{
    // The model's copy wins over the caller's, which may predate the last reload.
    return firstWithId(agreements.agreements(), agreement.id).value_or(agreement);
}

int activeOnUnit(const AgreementViewModel &agreements, const QString &unitId)
{
    const QList<TenancyAgreement> &all = agreements.agreements();
    return int(std::count_if(all.cbegin(), all.cend(), [&unitId](const TenancyAgreement &a) {
        return a.unitId == unitId && a.status == AgreementStatus::active;
    }));
}

Parties parties(const TenancyAgreement &agreement, const TenantViewModel &tenants,
    const PropertyViewModel &properties)
{
    // The three lookups are independent: a missing tenant still leaves the property and unit
    // filled in.
    return { tenant(tenants, agreement.tenantId), property(properties, agreement.propertyId),
        unit(properties, agreement.unitId) };
}

} // namespace AgreementLookup
