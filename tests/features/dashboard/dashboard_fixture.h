/*
 * Builds bills, units, tenants, properties and payments for tests, one plain function to each kind
 * of record. The ids a caller does not pass are fixed and agree with each other: a bill and a
 * payment both carry agreement AGR_1 and tenant TNT_1, and a unit belongs to PROP_1 unless told
 * otherwise. Nothing is saved here; each function returns a record by value and the caller puts it
 * where the test needs it.
 */
#pragma once

#include "support/memory_repositories.h"

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

// Records for the dashboard and reports tests, built one per line.
namespace DashboardFixture {

using namespace Qt::StringLiterals;

inline const QDateTime kStamp(QDate(2025, 6, 1), QTime(9, 0));

inline Bill bill(const QString &id, BillingType type, const QString &period, BillStatus status,
    double total, double paid, const QDate &due = {})
{
    Bill b;
    b.id = id;
    b.agreementId = u"AGR_1"_s;
    b.tenantId = u"TNT_1"_s;
    b.propertyId = u"PROP_1"_s;
    b.unitId = u"UNIT_1"_s;
    b.billingType = type;
    b.billingPeriod = period;
    // Without a due date the bill falls due on the 5th of its period: "2026-01" gives 2026-01-05.
    // "2026-Annual" is cut to "2026-An", which makes no date, so it falls due on 5 January 2026.
    const QDate fallback = QDate::fromString(period.left(7) + u"-05"_s, Qt::ISODate);
    b.dueDate = QDateTime(
        due.isValid() ? due : (fallback.isValid() ? fallback : QDate(2026, 1, 5)), QTime(0, 0));
    b.baseAmount = b.totalAmount = total;
    b.paidAmount = paid;
    // Worked out whatever the status: a cancelled bill of 12000 with 3000 paid still holds 9000 as
    // remaining.
    b.remainingAmount = total - paid;
    b.status = status;
    b.createdAt = b.updatedAt = kStamp;
    return b;
}

inline Unit unit(const QString &id, const QString &number, UnitStatus status,
    const QString &propertyId = u"PROP_1"_s)
{
    Unit u;
    u.id = id;
    u.propertyId = propertyId;
    u.unitNumber = number;
    u.status = status;
    u.createdAt = u.updatedAt = kStamp;
    return u;
}

inline Tenant tenant(
    const QString &id, const QString &name, TenantStatus status = TenantStatus::active)
{
    Tenant t;
    t.id = id;
    t.fullName = name;
    t.phone = u"9876543210"_s;
    t.status = status;
    t.createdAt = t.updatedAt = kStamp;
    return t;
}

inline Property propertyRecord(const QString &id, const QString &name)
{
    Property p;
    p.id = id;
    p.name = name;
    p.createdAt = p.updatedAt = kStamp;
    return p;
}

inline Payment payment(const QString &id, const QString &billId, double amount, const QDate &date,
    bool reversed = false)
{
    Payment p;
    p.id = id;
    p.billId = billId;
    p.agreementId = u"AGR_1"_s;
    p.tenantId = u"TNT_1"_s;
    p.amount = amount;
    p.paymentDate = QDateTime(date, QTime(10, 0));
    p.paymentMethod = PaymentMethod::upi;
    p.isReversed = reversed;
    p.createdAt = p.updatedAt = p.paymentDate;
    return p;
}

} // namespace DashboardFixture
