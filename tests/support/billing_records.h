#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/tenancy_agreement.h"

#include <QDate>
#include <QDateTime>

// Agreements and bills of the small billing portfolio that the dialog tests and the gallery
// seed: one property "PROP_1", a lease of a year from its start, amounts as given.
namespace BillingRecords {

using namespace Qt::StringLiterals;

inline const QDateTime kStamp(QDate(2026, 1, 2), QTime(9, 0));

inline TenancyAgreement agreement(const QString &id, const QString &tenantId, const QString &unitId,
    double rent, int dueDay, const QDate &start)
{
    TenancyAgreement a;
    a.id = id;
    a.tenantId = tenantId;
    a.propertyId = u"PROP_1"_s;
    a.unitId = unitId;
    a.startDate = QDateTime(start, QTime(0, 0));
    a.endDate = QDateTime(start.addYears(1), QTime(0, 0));
    a.monthlyRent = rent;
    a.rentDueDay = dueDay;
    a.createdAt = a.updatedAt = kStamp;
    return a;
}

// Due on the 20th of its period; partly paid when something was paid.
inline Bill bill(const QString &id, const TenancyAgreement &a, const QString &period,
    BillingType type, double total, double paid = 0)
{
    Bill b;
    b.id = id;
    b.agreementId = a.id;
    b.tenantId = a.tenantId;
    b.propertyId = a.propertyId;
    b.unitId = a.unitId;
    b.billingType = type;
    b.billingPeriod = period;
    b.dueDate = QDateTime(QDate::fromString(period + u"-20"_s, Qt::ISODate), QTime(0, 0));
    b.baseAmount = b.totalAmount = total;
    b.paidAmount = paid;
    b.remainingAmount = total - paid;
    b.status = paid > 0 ? BillStatus::partiallyPaid : BillStatus::due;
    b.createdAt = b.updatedAt = kStamp;
    return b;
}

} // namespace BillingRecords
