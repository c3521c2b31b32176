/*
 * Builds the wording that describes agreements, from short labels such as lease periods and due
 * days to the full set of party details. The functions keep no state and work only on the records
 * passed in. Dates, money, enum labels and lease arithmetic are left to shared helpers. Where a
 * tenant, property or unit was not found, the text falls back to the agreement's identifier or a
 * fixed placeholder, so a caller can show it before everything is loaded.
 */
#include "features/agreements/agreement_texts.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/lease_calendar.h"

#include <QLocale>
#include <cmath>

namespace AgreementTexts {

namespace {

// An optional that is set but holds an empty string counts as missing.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

int leaseMonths(const QDateTime &start, const QDateTime &end)
{
    // Only the calendar dates count; the time of day in either value is dropped.
    return LeaseCalendar::months(start.date(), end.date());
}

QString agreementNumber(const QString &agreementId)
{
    // An identifier starting "ab12cd34-" gives "Agreement #AB12CD34"; one shorter than eight
    // characters is used whole.
    return QStringLiteral("Agreement #") + agreementId.left(8).toUpper();
}

QString percent(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Whole numbers get one decimal, so 5 reads "5.0", while 7.25 already has its point and stays
    // as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString escalation(double percentValue, int intervalMonths)
{
    // A value of 5 and an interval of 12 give "5.0% every 12 mos".
    return percent(percentValue) + QStringLiteral("% every ") + QString::number(intervalMonths)
        + QStringLiteral(" mos");
}

QString ordinal(int day)
{
    return LeaseCalendar::dayOrdinal(day);
}

QString dueDay(int day)
{
    return ordinal(day) + QStringLiteral(" of month");
}

QString leasePeriod(const QDateTime &start, const QDateTime &end)
{
    return AppDateUtils::formatDate(start) + QStringLiteral(" - ") + AppDateUtils::formatDate(end);
}

double totalAddOns(const QList<UnitService> &services)
{
    // Costs are added as stored, with no conversion between costing intervals; an empty list gives
    // 0.
    double total = 0;
    for (const UnitService &service : services)
        total += service.cost;
    return total;
}

QString serviceChip(const UnitService &service)
{
    return service.serviceName + QStringLiteral(": ") + CurrencyFormatter::format(service.cost)
        + QStringLiteral(" (") + Enums::suffix(service.costingInterval) + QLatin1Char(')');
}

QString cardTitle(const TenancyAgreement &agreement, const std::optional<Tenant> &tenant)
{
    if (tenant)
        return tenant->fullName;
    return QStringLiteral("Tenant ID: ") + agreement.tenantId;
}

QString cardSubtitle(const TenancyAgreement &agreement, const std::optional<Property> &property,
    const std::optional<Unit> &unit)
{
    // Unit and property fall back separately, so a found unit number can stand beside a bare
    // property identifier.
    const QString unitPart = unit ? unit->unitNumber : agreement.unitId;
    const QString propertyPart = property ? property->name : agreement.propertyId;
    return unitPart + QStringLiteral(" \u2022 ") + propertyPart;
}

QString tenantChoice(const Tenant &tenant)
{
    return tenant.fullName + QStringLiteral(" (") + tenant.phone + QLatin1Char(')');
}

QString unitChoice(const Unit &unit, int activeAgreements)
{
    // With no active agreement the unit's status label fills the brackets. Otherwise the count
    // does, so unit 101 with two reads "101 (2 Active Tenants)".
    if (activeAgreements <= 0)
        return unit.unitNumber + QStringLiteral(" (") + Enums::label(unit.status)
            + QLatin1Char(')');
    const QString tenants = activeAgreements == 1 ? QStringLiteral("Active Tenant")
                                                  : QStringLiteral("Active Tenants");
    return unit.unitNumber + QStringLiteral(" (") + QString::number(activeAgreements)
        + QLatin1Char(' ') + tenants + QLatin1Char(')');
}

QString sharedUnitNotice(int activeAgreements)
{
    return QStringLiteral("Shared Unit / PG: This unit currently has %1 active tenant(s). A "
                          "concurrent agreement will be created.")
        .arg(activeAgreements);
}

PartiesSheet partiesSheet(const TenancyAgreement &agreement, const std::optional<Tenant> &tenant,
    const std::optional<Property> &property, const std::optional<Unit> &unit)
{
    PartiesSheet sheet;
    sheet.tenantName = tenant ? tenant->fullName : agreement.tenantId;
    sheet.phone = tenant ? tenant->phone : QStringLiteral("-");
    // An empty address gets the same dash as a missing tenant, whereas the phone above is shown as
    // stored.
    sheet.email = tenant && !tenant->email.isEmpty() ? tenant->email : QStringLiteral("-");
    if (tenant && tenant->dateOfBirth)
        sheet.dateOfBirth = AppDateUtils::formatDate(*tenant->dateOfBirth);
    // Caption and number are filled together or not at all, so an identity type without a number
    // leaves both at their defaults.
    if (tenant && hasText(tenant->idNumber)) {
        sheet.idCaption = Enums::label(tenant->idType);
        sheet.idNumber = *tenant->idNumber;
    }
    sheet.propertyName = property ? property->name : agreement.propertyId;
    sheet.unitNumber = QStringLiteral("Unit ") + (unit ? unit->unitNumber : agreement.unitId)
        + QStringLiteral(" (") + (unit ? Enums::label(unit->unitType) : QString())
        + QLatin1Char(')');
    sheet.address = property ? property->fullAddress() : QStringLiteral("-");
    const int bedrooms = unit ? unit->bedrooms : 1;
    const int bathrooms = unit ? unit->bathrooms : 1;
    // Rounded to the nearest whole number with halves going away from zero, so 849.5 shows as 850.
    const QString area
        = unit ? QString::number(qint64(std::llround(unit->areaSqFt))) : QStringLiteral("0");
    sheet.specs
        = QStringLiteral("%1 Bed, %2 Bath \u2022 %3 sqft").arg(bedrooms).arg(bathrooms).arg(area);
    sheet.furnishing = unit ? Enums::label(unit->furnishingStatus) : QStringLiteral("Unfurnished");
    return sheet;
}

} // namespace AgreementTexts
