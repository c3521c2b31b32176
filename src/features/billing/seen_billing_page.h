#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "features/billing/seen_lists.h"

#include <QDate>
#include <QtGlobal>
#include <optional>

class AgreementViewModel;
class BillingViewModel;
class PropertyViewModel;
class QObject;
class TenantViewModel;

// What a billing page was last worked out from: the agreements and the lists that name their
// parties, the billing model's revision, the day (a bill falls overdue with the clock) and the
// theme. A notification that brings the same of all of them (a reload over unchanged rows, the
// start of a load) need change no widget.
class SeenBillingPage
{
public:
    // Follows the theme for `page`, as long as it lives.
    SeenBillingPage(QObject *page, const AgreementViewModel &agreements,
        const TenantViewModel &tenants, const PropertyViewModel &properties,
        const BillingViewModel &billing);

    struct Changes
    {
        bool lists = false; // agreements, tenants, properties or units
        bool billing = false; // bills, payments or the rows they left out
        bool day = false; // the date of the clock
        bool theme = false;
        bool any() const { return lists || billing || day || theme; }
    };
    // What changed since the last call (all of it, the first time); it is what was seen from now
    // on.
    Changes take();
    // The day of the last call, which what was worked out then holds for.
    QDate day() const { return _day.value_or(QDate()); }

private:
    const AgreementViewModel &_agreements;
    const TenantViewModel &_tenants;
    const PropertyViewModel &_properties;
    const BillingViewModel &_billing;
    SeenLists<TenancyAgreement, Tenant, Property, Unit> _lists;
    std::optional<quint64> _billingRevision;
    std::optional<QDate> _day;
    bool _themeChanged = false;
};
