/*
 * Builds complete properties, units, tenants, services and agreements from a few arguments and
 * fixed values for the rest. Records are linked by nothing but the id strings passed in, so a
 * caller must hand the same ids to the functions whose results belong together. Dates are fixed
 * instead of taken from the clock, which lets tests compare the dates shown on screen. Results are
 * returned by value, so a test can change its copy freely.
 */
#pragma once

#include "domain/entities/custom_service.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"

#include <QDateTime>

// Small records for the agreement screens' tests; each test changes what it looks at.
namespace AgreementRecords {

inline QDateTime at(int year, int month, int day)
{
    // The start of the day in local time, so formatting it locally gives the same date back.
    return QDate(year, month, day).startOfDay();
}

inline Property property(const QString &id, const QString &name)
{
    Property p;
    p.id = id;
    p.ownerId = QStringLiteral("API_1");
    p.name = name;
    p.address = QStringLiteral("12 Lake Road");
    p.city = QStringLiteral("Pune");
    p.state = QStringLiteral("MH");
    p.pinCode = QStringLiteral("411001");
    p.createdAt = at(2025, 1, 1);
    p.updatedAt = p.createdAt;
    return p;
}

inline Unit unit(const QString &id, const QString &propertyId, const QString &number,
    double rent = 12000, double deposit = 24000)
{
    Unit u;
    u.id = id;
    u.propertyId = propertyId;
    u.buildingId = QStringLiteral("BLDG_1");
    u.unitNumber = number;
    u.unitType = UnitType::bhk2;
    u.bedrooms = 2;
    u.bathrooms = 2;
    // Not a whole number on purpose of display: the agreement sheet is expected to show 950.
    u.areaSqFt = 950.4;
    u.monthlyRent = rent;
    u.securityDeposit = deposit;
    u.furnishingStatus = FurnishingStatus::semiFurnished;
    u.status = UnitStatus::available;
    u.createdAt = at(2025, 1, 1);
    u.updatedAt = u.createdAt;
    return u;
}

inline Tenant tenant(const QString &id, const QString &name)
{
    Tenant t;
    t.id = id;
    t.fullName = name;
    t.phone = QStringLiteral("98765 43210");
    // Uses the first word of the name in lower case, so tenants with the same first name share an
    // address.
    t.email = name.section(u' ', 0, 0).toLower() + QStringLiteral("@example.com");
    t.createdAt = at(2025, 1, 1);
    t.updatedAt = t.createdAt;
    return t;
}

inline CustomService service(const QString &id, const QString &name, double cost,
    ServiceCostingInterval interval = ServiceCostingInterval::monthly, int order = 0)
{
    CustomService s;
    s.id = id;
    s.name = name;
    s.cost = cost;
    s.defaultInterval = interval;
    // The order argument is a number of seconds, giving services otherwise created at the same
    // moment a definite sequence by age.
    s.createdAt = at(2025, 1, 1).addSecs(order);
    s.updatedAt = s.createdAt;
    return s;
}

inline UnitService unitService(const QString &id, const QString &unitId, const QString &serviceId,
    const QString &name, double cost,
    ServiceCostingInterval interval = ServiceCostingInterval::monthly)
{
    UnitService s;
    s.id = id;
    s.unitId = unitId;
    s.serviceId = serviceId;
    s.serviceName = name;
    s.cost = cost;
    s.costingInterval = interval;
    s.createdAt = at(2025, 2, 1);
    s.updatedAt = s.createdAt;
    return s;
}

inline TenancyAgreement agreement(const QString &id, const QString &tenantId,
    const QString &propertyId, const QString &unitId,
    AgreementStatus status = AgreementStatus::active, QDateTime start = at(2026, 1, 1))
{
    // Fields not set below keep the defaults of the entity; the rent escalation in the detail
    // sheet's test comes from there.
    TenancyAgreement a;
    a.id = id;
    a.tenantId = tenantId;
    a.propertyId = propertyId;
    a.unitId = unitId;
    a.startDate = start;
    // Ends on the same calendar day a year later: 1 Jan 2026 gives 1 Jan 2027.
    a.endDate = start.addYears(1);
    a.monthlyRent = 18000;
    a.securityDeposit = 36000;
    a.rentDueDay = 5;
    a.gracePeriodDays = 3;
    a.lateFeeAmount = 250;
    a.status = status;
    a.createdAt = at(2025, 12, 20);
    a.updatedAt = a.createdAt;
    return a;
}

} // namespace AgreementRecords
