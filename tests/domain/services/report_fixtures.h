/*
 * Builds ready-made domain records whose ids refer to one another, so that together they describe
 * one case: tenant TNT_1 rents UNIT_1 in PROP_1, is billed for June 2025 and pays part of that
 * bill. Every function returns a fresh value with fixed contents, so a test can change its copy
 * without affecting another test. Nothing is stored here: the caller puts a record into a
 * repository or hands it to the code under test.
 */
#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"

// Small records for document and billing tests.
namespace Fixtures {

// Midnight in local time. Comparisons against a stored date need this same zero time to come out
// equal.
inline QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

inline Property property()
{
    Property p;
    p.id = QStringLiteral("PROP_1");
    p.ownerId = QStringLiteral("API_1");
    p.name = QStringLiteral("Lakeview Residency");
    p.address = QStringLiteral("12 MG Road");
    p.city = QStringLiteral("Pune");
    p.state = QStringLiteral("Maharashtra");
    p.pinCode = QStringLiteral("411001");
    p.createdAt = p.updatedAt = at(2025, 1, 1);
    return p;
}

inline Unit unit()
{
    Unit u;
    u.id = QStringLiteral("UNIT_1");
    u.propertyId = QStringLiteral("PROP_1");
    u.unitNumber = QStringLiteral("A-101");
    u.unitType = UnitType::bhk2;
    u.bedrooms = 2;
    u.bathrooms = 2;
    u.areaSqFt = 1050.5;
    u.furnishingStatus = FurnishingStatus::semiFurnished;
    u.monthlyRent = 25000;
    u.createdAt = u.updatedAt = at(2025, 1, 1);
    return u;
}

inline Tenant tenant()
{
    Tenant t;
    t.id = QStringLiteral("TNT_1");
    t.fullName = QStringLiteral("Asha Kumar");
    t.phone = QStringLiteral("9876543210");
    t.email = QStringLiteral("asha@example.com");
    t.createdAt = t.updatedAt = at(2025, 1, 1);
    return t;
}

inline TenancyAgreement agreement()
{
    TenancyAgreement a;
    a.id = QStringLiteral("AGR_3f9a0c21b7de");
    a.tenantId = QStringLiteral("TNT_1");
    a.propertyId = QStringLiteral("PROP_1");
    a.unitId = QStringLiteral("UNIT_1");
    a.startDate = at(2025, 3, 15);
    a.endDate = at(2026, 3, 14);
    // Deliberately unlike the 25000 of unit(): a rent bill that took its amount from the unit
    // instead of the agreement would fail its comparison.
    a.monthlyRent = 125000;
    a.securityDeposit = 250000;
    a.createdAt = a.updatedAt = at(2025, 3, 1);
    return a;
}

inline Bill bill()
{
    Bill b;
    b.id = QStringLiteral("BILL_9c1e77aa0b12");
    b.agreementId = QStringLiteral("AGR_3f9a0c21b7de");
    b.tenantId = QStringLiteral("TNT_1");
    b.propertyId = QStringLiteral("PROP_1");
    b.unitId = QStringLiteral("UNIT_1");
    b.billingType = BillingType::rent;
    b.billingPeriod = QStringLiteral("2025-06");
    // Due in the month after the billed one: the period is June, the date 5 July.
    b.dueDate = at(2025, 7, 5);
    // Nothing is paid yet, so the remainder equals the total. payment() names this bill with 10000
    // but does not change it; the two records stay independent.
    b.baseAmount = b.totalAmount = b.remainingAmount = 25000;
    b.status = BillStatus::due;
    b.createdAt = b.updatedAt = at(2025, 6, 1);
    return b;
}

inline Payment payment()
{
    Payment p;
    p.id = QStringLiteral("PAY_5d2c9e0a4f11");
    p.billId = QStringLiteral("BILL_9c1e77aa0b12");
    p.agreementId = QStringLiteral("AGR_3f9a0c21b7de");
    p.tenantId = QStringLiteral("TNT_1");
    p.amount = 10000;
    p.paymentDate = at(2025, 6, 20);
    p.paymentMethod = PaymentMethod::upi;
    p.referenceNumber = QStringLiteral("UTR778899");
    p.receiptNumber = QStringLiteral("REC-2025-123456");
    p.createdAt = p.updatedAt = at(2025, 6, 20);
    return p;
}

inline UnitService service(const QString &name, double cost, ServiceCostingInterval interval)
{
    UnitService s;
    // Both ids are derived from the name: "Internet" gives USVC_Internet and SVC_Internet.
    // Services of one test therefore need different names, or they share their ids.
    s.id = QStringLiteral("USVC_") + name;
    s.unitId = QStringLiteral("UNIT_1");
    s.serviceId = QStringLiteral("SVC_") + name;
    s.serviceName = name;
    s.cost = cost;
    s.costingInterval = interval;
    s.createdAt = s.updatedAt = at(2025, 1, 1);
    return s;
}

} // namespace Fixtures
