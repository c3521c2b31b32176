/*
 * Maps lease records to and from table rows and makes changed copies of them. Both readers end in
 * fromRow(), which throws on a bad required field and fills absent numbers with defaults. An
 * enumeration text that names no value is held in the record's kept texts, and toMap() puts it
 * back, so loading and saving a row does not lose it. The column names appear in the reader, in
 * toMap() and in columns(), and the three must agree.
 */
#include "domain/entities/tenancy_agreement.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

TenancyAgreement TenancyAgreement::fromMap(const QVariantMap &map)
{
    // The implicit RecordRow only points at the map, which is enough here because it is used up
    // before this call returns.
    return fromRow(map);
}

TenancyAgreement TenancyAgreement::fromRow(const RecordRow &map)
{
    TenancyAgreement a;
    a.id = requiredText(map, u"id"_s);
    a.tenantId = requiredText(map, u"tenant_id"_s);
    a.propertyId = requiredText(map, u"property_id"_s);
    a.buildingId = optionalText(map, u"building_id"_s);
    a.unitId = requiredText(map, u"unit_id"_s);
    a.startDate = requiredDateTime(map, u"start_date"_s);
    a.endDate = requiredDateTime(map, u"end_date"_s);
    // The number defaults from here down repeat the member initialisers of the struct, so a row
    // without these entries reads like a default agreement: rent due on day 5, a late fee of 500,
    // a 5 percent increase every 12 months. Change both places together.
    a.monthlyRent = real(map, u"monthly_rent"_s, 0.0);
    a.securityDeposit = real(map, u"security_deposit"_s, 0.0);
    a.rentDueDay = integer(map, u"rent_due_day"_s, 5);
    a.gracePeriodDays = integer(map, u"grace_period_days"_s, 5);
    // Read through the new record's own kept texts, so an unknown text travels with this agreement
    // and its copies.
    a.lateFeeType = a.keptTexts.read<LateFeeType>(map, u"late_fee_type"_s);
    a.lateFeeAmount = real(map, u"late_fee_amount"_s, 500.0);
    a.rentIncreasePercent = real(map, u"rent_increase_pct"_s, 5.0);
    a.rentIncreaseInterval = integer(map, u"rent_increase_interval"_s, 12);
    a.paymentFrequency = a.keptTexts.read<PaymentFrequency>(map, u"payment_frequency"_s);
    a.depositStatus = a.keptTexts.read<DepositStatus>(map, u"deposit_status"_s);
    a.status = a.keptTexts.read<AgreementStatus>(map, u"status"_s);
    a.termsText = optionalText(map, u"terms_text"_s);
    a.notes = optionalText(map, u"notes"_s);
    a.createdAt = requiredDateTime(map, u"created_at"_s);
    a.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return a;
}

QVariantMap TenancyAgreement::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"tenant_id"_s, tenantId },
        { u"property_id"_s, propertyId },
        { u"building_id"_s, textOrNull(buildingId) },
        { u"unit_id"_s, unitId },
        { u"start_date"_s, formatDateTime(startDate) },
        { u"end_date"_s, formatDateTime(endDate) },
        { u"monthly_rent"_s, monthlyRent },
        { u"security_deposit"_s, securityDeposit },
        { u"rent_due_day"_s, integerValue(rentDueDay) },
        { u"grace_period_days"_s, integerValue(gracePeriodDays) },
        { u"late_fee_type"_s, Enums::stored(lateFeeType) },
        { u"late_fee_amount"_s, lateFeeAmount },
        { u"rent_increase_pct"_s, rentIncreasePercent },
        { u"rent_increase_interval"_s, integerValue(rentIncreaseInterval) },
        { u"payment_frequency"_s, Enums::stored(paymentFrequency) },
        { u"deposit_status"_s, Enums::stored(depositStatus) },
        { u"status"_s, Enums::stored(status) },
        { u"terms_text"_s, textOrNull(termsText) },
        { u"notes"_s, textOrNull(notes) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Has to come after the map is filled: the enumerations' stored texts are in place by then,
    // and the kept ones can replace them.
    keptTexts.restore(map);
    return map;
}

TenancyAgreement TenancyAgreement::copyWith(const Changes &changes) const
{
    // Starting from a full copy carries over what Changes cannot express, such as the ids, the
    // status, the late fee type and the kept texts.
    TenancyAgreement a = *this;
    a.startDate = changes.startDate.value_or(startDate);
    a.endDate = changes.endDate.value_or(endDate);
    a.monthlyRent = changes.monthlyRent.value_or(monthlyRent);
    a.securityDeposit = changes.securityDeposit.value_or(securityDeposit);
    a.rentDueDay = changes.rentDueDay.value_or(rentDueDay);
    a.gracePeriodDays = changes.gracePeriodDays.value_or(gracePeriodDays);
    a.lateFeeAmount = changes.lateFeeAmount.value_or(lateFeeAmount);
    // An empty optional means "leave as is", so a copy can replace the terms or set them to an
    // empty text but cannot turn them back to null. The notes follow the same rule.
    if (changes.termsText)
        a.termsText = changes.termsText;
    if (changes.notes)
        a.notes = changes.notes;
    // The time is not advanced here; a caller that wants a new update time passes it in the
    // changes.
    a.updatedAt = changes.updatedAt.value_or(updatedAt);
    return a;
}

const QStringList &TenancyAgreement::columns()
{
    // Built once, on the first call, and returned by reference. Its 22 names are the keys that
    // toMap() writes.
    static const QStringList list {
        u"id"_s,
        u"tenant_id"_s,
        u"property_id"_s,
        u"building_id"_s,
        u"unit_id"_s,
        u"start_date"_s,
        u"end_date"_s,
        u"monthly_rent"_s,
        u"security_deposit"_s,
        u"rent_due_day"_s,
        u"grace_period_days"_s,
        u"late_fee_type"_s,
        u"late_fee_amount"_s,
        u"rent_increase_pct"_s,
        u"rent_increase_interval"_s,
        u"payment_frequency"_s,
        u"deposit_status"_s,
        u"status"_s,
        u"terms_text"_s,
        u"notes"_s,
        u"created_at"_s,
        u"updated_at"_s,
    };
    return list;
}
