#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"

#include <QList>
#include <QString>
#include <optional>

// The texts the agreement screens show, worked out from the records without any widget, with
// the stand-ins for a tenant, property or unit that is not loaded.
namespace AgreementTexts {

// Whole months of the lease (LeaseCalendar::months).
int leaseMonths(const QDateTime &start, const QDateTime &end);
// "Agreement #" and the first eight characters of the identifier in capitals.
QString agreementNumber(const QString &agreementId);
// "5.0% every 12 mos".
QString escalation(double percent, int intervalMonths);
// A percentage in its shortest form with at least one decimal: 5 -> "5.0", 7.25 -> "7.25".
QString percent(double value);
// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "23rd", "31st".
QString ordinal(int day);
// "21st of month".
QString dueDay(int day);
// "02 Jan 2026 - 01 Jan 2027".
QString leasePeriod(const QDateTime &start, const QDateTime &end);
// The sum of the costs of every service, whatever its interval.
double totalAddOns(const QList<UnitService> &services);
// "Wi-Fi: ₹500 (/month)".
QString serviceChip(const UnitService &service);

// The tenant's full name, or "Tenant ID: " and the identifier.
QString cardTitle(const TenancyAgreement &agreement, const std::optional<Tenant> &tenant);
// "<unit number> • <property name>", each part falling back to its identifier.
QString cardSubtitle(const TenancyAgreement &agreement, const std::optional<Property> &property,
    const std::optional<Unit> &unit);

// "<full name> (<phone>)", an entry of the tenant choice.
QString tenantChoice(const Tenant &tenant);
// "<unit number> (<status label>)", or with n active agreements "<unit number> (1 Active Tenant)"
// and "<unit number> (n Active Tenants)".
QString unitChoice(const Unit &unit, int activeAgreements);
// The notice under the unit choice when the unit is already let.
QString sharedUnitNotice(int activeAgreements);

// The captioned values of the detail sheet's first section.
struct PartiesSheet
{
    QString tenantName;
    QString phone;
    QString email;
    std::optional<QString> dateOfBirth;
    std::optional<QString> idCaption; // the label of the identity document type
    std::optional<QString> idNumber;
    QString propertyName;
    QString unitNumber;
    QString address;
    QString specs;
    QString furnishing;
};
PartiesSheet partiesSheet(const TenancyAgreement &agreement, const std::optional<Tenant> &tenant,
    const std::optional<Property> &property, const std::optional<Unit> &unit);

} // namespace AgreementTexts
