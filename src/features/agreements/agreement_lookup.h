#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

#include <QList>
#include <optional>

class AgreementViewModel;
class PropertyViewModel;
class TenantViewModel;

// The records an agreement names, looked up by identifier in the lists the view models hold
// (the first match); none when a record is not loaded.
namespace AgreementLookup {

std::optional<Tenant> tenant(const TenantViewModel &tenants, const QString &tenantId);
std::optional<Property> property(const PropertyViewModel &properties, const QString &propertyId);
std::optional<Unit> unit(const PropertyViewModel &properties, const QString &unitId);
// The loaded agreement with this identifier, else the one given (not yet loaded, say).
TenancyAgreement current(const AgreementViewModel &agreements, const TenancyAgreement &agreement);
// How many loaded agreements of the unit are active.
int activeOnUnit(const AgreementViewModel &agreements, const QString &unitId);

struct Parties
{
    std::optional<Tenant> tenant;
    std::optional<Property> property;
    std::optional<Unit> unit;

    bool complete() const { return tenant && property && unit; }
};
Parties parties(const TenancyAgreement &agreement, const TenantViewModel &tenants,
    const PropertyViewModel &properties);

} // namespace AgreementLookup
