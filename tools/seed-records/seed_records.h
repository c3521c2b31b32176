#pragma once

// What the seed tools write with: the application's own repositories over the open user's file,
// and an agreement's bill for a month as the billing engine would leave it.

#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QDateTime>

namespace SeedRecords {

struct Repositories
{
    SqliteSyncQueueRepository queue;
    SqlitePropertyRepository properties { queue };
    SqliteUnitRepository units { queue };
    SqliteTenantRepository tenants { queue };
    SqliteAgreementRepository agreements { queue };
    SqliteBillRepository bills { queue };
    SqlitePaymentRepository payments { queue };
};

inline QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// The agreement's bill of that type for the month, due on the agreement's due day, with `paid`
// of `total` settled and the status that gives today. A metered bill read 1200 before.
inline Bill billOf(const TenancyAgreement &agreement, const QString &id, const QDate &month,
    BillingType type, double total, double paid, const QDate &today)
{
    Bill bill;
    bill.id = id;
    bill.agreementId = agreement.id;
    bill.tenantId = agreement.tenantId;
    bill.propertyId = agreement.propertyId;
    bill.unitId = agreement.unitId;
    bill.billingType = type;
    bill.billingPeriod = month.toString(QStringLiteral("yyyy-MM"));
    bill.dueDate = midnight(QDate(month.year(), month.month(), agreement.rentDueDay));
    bill.baseAmount = bill.totalAmount = total;
    bill.paidAmount = paid;
    bill.remainingAmount = total - paid;
    if (paid >= total)
        bill.status = BillStatus::paid;
    else if (paid > 0)
        bill.status = BillStatus::partiallyPaid;
    else if (month > QDate(today.year(), today.month(), 1))
        bill.status = BillStatus::upcoming;
    else if (today > bill.dueDate.date())
        bill.status = BillStatus::overdue;
    else
        bill.status = BillStatus::due;
    if (type == BillingType::electricity) {
        bill.meterPreviousReading = 1200;
        bill.meterCurrentReading = 1200 + total / 8;
        bill.meterUnitsConsumed = total / 8;
        bill.meterRatePerUnit = 8;
    }
    bill.createdAt = bill.updatedAt = midnight(month.addDays(-5));
    return bill;
}

} // namespace SeedRecords
