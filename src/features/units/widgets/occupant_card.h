#pragma once

#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"

#include <functional>
#include <optional>

class QWidget;

// One occupant of a unit on its detail page: the tenant with phone and e-mail, the agreement's
// status with its edit and terminate buttons, and the lease terms.
namespace OccupantCard {

struct Params
{
    TenancyAgreement agreement {};
    std::optional<Tenant> tenant {}; // none: the tenant is not among the loaded tenants
    std::function<void()> onEdit {};
    std::function<void()> onTerminate {};
};

QWidget *build(const Params &params, QWidget *parent);
// "yyyy-MM-dd to yyyy-MM-dd".
QString leasePeriod(const TenancyAgreement &agreement);

} // namespace OccupantCard
