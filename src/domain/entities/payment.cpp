/*
 * Converts a payment between its stored row and the struct. fromRow needs the identifiers and
 * date-times and throws RecordFormatError without them, while reference, receipt, notes and
 * reversal reason may be null. A payment method text that names no value is kept aside on reading
 * and put back by toMap.
 */
#include "domain/entities/payment.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

Payment Payment::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

Payment Payment::fromRow(const RecordRow &map)
{
    Payment p;
    p.id = requiredText(map, u"id"_s);
    p.billId = requiredText(map, u"bill_id"_s);
    p.agreementId = requiredText(map, u"agreement_id"_s);
    p.tenantId = requiredText(map, u"tenant_id"_s);
    // A null amount reads as 0.0, but an entry that is not a number throws.
    p.amount = real(map, u"amount"_s, 0.0);
    p.paymentDate = requiredDateTime(map, u"payment_date"_s);
    p.paymentMethod = p.keptTexts.read<PaymentMethod>(map, u"payment_method"_s);
    p.referenceNumber = optionalText(map, u"reference_number"_s);
    p.receiptNumber = optionalText(map, u"receipt_number"_s);
    p.notes = optionalText(map, u"notes"_s);
    // Only the number 1 marks a reversal; null, 0 or 2 read as not reversed.
    p.isReversed = flagTrueOnlyForOne(map, u"is_reversed"_s);
    p.reversalReason = optionalText(map, u"reversal_reason"_s);
    p.createdAt = requiredDateTime(map, u"created_at"_s);
    p.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return p;
}

QVariantMap Payment::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"bill_id"_s, billId },
        { u"agreement_id"_s, agreementId },
        { u"tenant_id"_s, tenantId },
        { u"amount"_s, amount },
        { u"payment_date"_s, formatDateTime(paymentDate) },
        { u"payment_method"_s, Enums::stored(paymentMethod) },
        { u"reference_number"_s, textOrNull(referenceNumber) },
        { u"receipt_number"_s, textOrNull(receiptNumber) },
        { u"notes"_s, textOrNull(notes) },
        { u"is_reversed"_s, flagValue(isReversed) },
        { u"reversal_reason"_s, textOrNull(reversalReason) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Runs last because it looks for the fallback text that the map above has just been given.
    keptTexts.restore(map);
    return map;
}

// The list is built on the first call and shared by later ones; its names must match the keys of
// fromRow and toMap.
const QStringList &Payment::columns()
{
    static const QStringList list {
        u"id"_s,
        u"bill_id"_s,
        u"agreement_id"_s,
        u"tenant_id"_s,
        u"amount"_s,
        u"payment_date"_s,
        u"payment_method"_s,
        u"reference_number"_s,
        u"receipt_number"_s,
        u"notes"_s,
        u"is_reversed"_s,
        u"reversal_reason"_s,
        u"created_at"_s,
        u"updated_at"_s,
    };
    return list;
}
