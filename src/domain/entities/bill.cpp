/*
 * Converts bills between stored rows and Bill values, and makes changed copies of them. Reading
 * accepts several spellings of a status and falls back to a default for a billing type or status
 * it does not know, setting the original text aside in keptTexts. Writing builds the full column
 * map and then lets keptTexts work on it, so such texts are not simply forgotten between a read
 * and a later save. Billing types of services carry a prefix that both directions share.
 */
#include "domain/entities/bill.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

namespace {

// Used for reading and writing alike; changing it would stop stored service bills from being
// recognised.
const QString servicePrefix = u"svc_"_s;

// The prefix is tested first, because a text such as "svc_42" holds an identifier and is no fixed
// enum name. A missing or empty text counts as rent and nothing is kept.
BillingType readBillingType(const RecordRow &map, KeptTexts &kept)
{
    const QString column = u"billing_type"_s;
    const QString text = optionalText(map, column).value_or(QString());
    if (text.startsWith(servicePrefix))
        return BillingType::service;
    if (const std::optional<BillingType> known = Enums::parse<BillingType>(text))
        return *known;
    // An unknown text is kept along with the stored form of rent, the value that stands in for it.
    if (!text.isEmpty())
        kept.keep(column, text, Enums::stored(BillingType::rent));
    return BillingType::rent;
}

// Expects text already trimmed and in lower case. Apart from "partial", which may stand anywhere
// in the text, the match is exact, so "unpaid" is not taken for paid. No match gives an empty
// result instead of a default, which lets fromRow tell an unknown status from a real "due".
std::optional<BillStatus> knownBillStatus(const QString &text)
{
    if (text == u"canceled"_s || text == u"cancelled"_s)
        return BillStatus::cancelled;
    if (text == u"partially_paid"_s || text == u"partiallypaid"_s || text.contains(u"partial"_s))
        return BillStatus::partiallyPaid;
    if (text == u"paid"_s)
        return BillStatus::paid;
    if (text == u"overdue"_s)
        return BillStatus::overdue;
    if (text == u"waived"_s)
        return BillStatus::waived;
    if (text == u"upcoming"_s)
        return BillStatus::upcoming;
    if (text == u"due"_s)
        return BillStatus::due;
    return std::nullopt;
}

} // namespace

Bill Bill::fromMap(const QVariantMap &map)
{
    // The map converts to a RecordRow, so both entry points share one set of reading rules.
    return fromRow(map);
}

Bill Bill::fromRow(const RecordRow &map)
{
    Bill b;
    b.id = requiredText(map, u"id"_s);
    b.agreementId = requiredText(map, u"agreement_id"_s);
    b.tenantId = requiredText(map, u"tenant_id"_s);
    b.propertyId = requiredText(map, u"property_id"_s);
    b.unitId = requiredText(map, u"unit_id"_s);
    b.billingType = readBillingType(map, b.keptTexts);
    // The identifier is read from its own column; the part after "svc_" in the billing type is not
    // used for it.
    b.serviceId = optionalText(map, u"service_id"_s);
    b.serviceName = optionalText(map, u"service_name"_s);
    b.billingPeriod = requiredText(map, u"billing_period"_s);
    b.dueDate = requiredDateTime(map, u"due_date"_s);
    b.baseAmount = real(map, u"base_amount"_s, 0.0);
    b.adjustments = real(map, u"adjustments"_s, 0.0);
    b.totalAmount = real(map, u"total_amount"_s, 0.0);
    b.paidAmount = real(map, u"paid_amount"_s, 0.0);
    b.remainingAmount = real(map, u"remaining_amount"_s, 0.0);
    // A null or absent status leaves the field at its initial value. " PAID " is trimmed and
    // lowered and reads as paid. An unknown text such as "On Hold" is kept in its original
    // spelling, paired with the stored form of due.
    if (const QVariant status = map.value(u"status"_s); !status.isNull()) {
        const QString text = status.toString();
        if (const std::optional<BillStatus> known = knownBillStatus(text.trimmed().toLower()))
            b.status = *known;
        else if (isText(status))
            b.keptTexts.keep(u"status"_s, text, Enums::stored(BillStatus::due));
    }
    // Optional, so that a bill without a meter stays distinct from a reading of zero.
    b.meterPreviousReading = optionalReal(map, u"prev_reading"_s);
    b.meterCurrentReading = optionalReal(map, u"curr_reading"_s);
    b.meterUnitsConsumed = optionalReal(map, u"units_consumed"_s);
    b.meterRatePerUnit = optionalReal(map, u"rate_per_unit"_s);
    b.notes = optionalText(map, u"notes"_s);
    b.createdAt = requiredDateTime(map, u"created_at"_s);
    b.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return b;
}

// The service identifier decides before billingType does: with "42" the result is "svc_42" even if
// billingType says rent. With no identifier, or an empty one, the enum's own stored name is used.
QString Bill::storedBillingType() const
{
    // An empty service identifier names no service; writing "svc_" alone would make every such
    // bill of an agreement and period collide on the unique key.
    if (serviceId && !serviceId->isEmpty())
        return servicePrefix + *serviceId;
    return Enums::stored(billingType);
}

QVariantMap Bill::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"agreement_id"_s, agreementId },
        { u"tenant_id"_s, tenantId },
        { u"property_id"_s, propertyId },
        { u"unit_id"_s, unitId },
        { u"billing_type"_s, storedBillingType() },
        { u"service_id"_s, textOrNull(serviceId) },
        { u"service_name"_s, textOrNull(serviceName) },
        { u"billing_period"_s, billingPeriod },
        { u"due_date"_s, formatDateTime(dueDate) },
        { u"base_amount"_s, baseAmount },
        { u"adjustments"_s, adjustments },
        { u"total_amount"_s, totalAmount },
        { u"paid_amount"_s, paidAmount },
        { u"remaining_amount"_s, remainingAmount },
        { u"status"_s, Enums::stored(status) },
        { u"prev_reading"_s, realOrNull(meterPreviousReading) },
        { u"curr_reading"_s, realOrNull(meterCurrentReading) },
        { u"units_consumed"_s, realOrNull(meterUnitsConsumed) },
        { u"rate_per_unit"_s, realOrNull(meterRatePerUnit) },
        { u"notes"_s, textOrNull(notes) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Has to come last, since it works on the map once the billing type and status columns are
    // filled.
    keptTexts.restore(map);
    return map;
}

Bill Bill::copyWith(const Changes &changes) const
{
    // The full copy carries the identifiers, the billing period and the kept texts, which are not
    // changed below. Amounts are taken one by one and not recalculated: a new baseAmount alone
    // leaves totalAmount and remainingAmount as they were, so the caller passes all that change
    // together.
    Bill b = *this;
    b.status = changes.status.value_or(status);
    b.remainingAmount = changes.remainingAmount.value_or(remainingAmount);
    b.updatedAt = changes.updatedAt.value_or(updatedAt);
    b.baseAmount = changes.baseAmount.value_or(baseAmount);
    b.adjustments = changes.adjustments.value_or(adjustments);
    b.totalAmount = changes.totalAmount.value_or(totalAmount);
    b.paidAmount = changes.paidAmount.value_or(paidAmount);
    b.dueDate = changes.dueDate.value_or(dueDate);
    // For the readings and the notes, unset also means "keep", so a copy can replace such a value
    // but not clear it.
    if (changes.meterPreviousReading)
        b.meterPreviousReading = changes.meterPreviousReading;
    if (changes.meterCurrentReading)
        b.meterCurrentReading = changes.meterCurrentReading;
    if (changes.meterUnitsConsumed)
        b.meterUnitsConsumed = changes.meterUnitsConsumed;
    if (changes.meterRatePerUnit)
        b.meterRatePerUnit = changes.meterRatePerUnit;
    if (changes.notes)
        b.notes = changes.notes;
    return b;
}

// Follows the same spellings as fromRow, but null and unknown values both become due, and the
// unknown text is not kept.
BillStatus Bill::parseBillStatus(const QVariant &value)
{
    if (value.isNull())
        return BillStatus::due;
    return knownBillStatus(value.toString().trimmed().toLower()).value_or(BillStatus::due);
}

const QStringList &Bill::columns()
{
    // These names have to match the keys written by toMap; a new column needs its entry in both,
    // and in fromRow to be read back.
    static const QStringList list {
        u"id"_s,
        u"agreement_id"_s,
        u"tenant_id"_s,
        u"property_id"_s,
        u"unit_id"_s,
        u"billing_type"_s,
        u"service_id"_s,
        u"service_name"_s,
        u"billing_period"_s,
        u"due_date"_s,
        u"base_amount"_s,
        u"adjustments"_s,
        u"total_amount"_s,
        u"paid_amount"_s,
        u"remaining_amount"_s,
        u"status"_s,
        u"prev_reading"_s,
        u"curr_reading"_s,
        u"units_consumed"_s,
        u"rate_per_unit"_s,
        u"notes"_s,
        u"created_at"_s,
        u"updated_at"_s,
    };
    return list;
}
