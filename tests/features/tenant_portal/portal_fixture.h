/*
 * Builds the linked records that tests of the tenant portal start from, and the view model over
 * them. The factory functions fill one record each with fixed dates; a bill takes its ids from an
 * agreement and a payment from a bill, so the links cannot drift apart. Portal puts the records
 * into its repositories when it is built and makes the model only at the first vm() call, which
 * leaves a test time to change records or sign somebody in.
 */
#pragma once

#include "features/tenant_portal/tenant_portal_view_model.h"
#include "shared/shell/preset_shell_session.h"
#include "support/memory_repositories.h"

#include <memory>

// Two renters' records in one database, as an owner's synced portfolio holds them: Mira
// (API_1, tenant TNT_A in unit A-101) and Ravi (API_2, tenant TNT_B in unit B-202), both in
// Lake View, each with an active agreement, bills and payments. Today is 20 March 2026.
namespace PortalFixture {

using namespace Qt::StringLiterals;

inline QDate today()
{
    return QDate(2026, 3, 20);
}

inline QDateTime at(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// The id has to match the userId of TNT_A in Portal(), since that is the field linking a tenant
// record to a signed-in user.
inline ShellSession::User mira()
{
    return { u"API_1"_s, u"Mira Sen"_s, u"mira@example.com"_s, { u"renter"_s } };
}

inline ShellSession::User ravi()
{
    return { u"API_2"_s, u"Ravi Kumar"_s, u"ravi@example.com"_s, { u"renter"_s } };
}

inline Tenant tenant(const QString &id, const QString &userId, const QString &name)
{
    Tenant t;
    t.id = id;
    t.userId = userId;
    t.fullName = name;
    t.phone = u"9876543210"_s;
    t.createdAt = t.updatedAt = at(QDate(2025, 12, 1));
    return t;
}

inline Unit unit(const QString &id, const QString &number)
{
    Unit u;
    u.id = id;
    u.propertyId = u"PROP_1"_s;
    u.unitNumber = number;
    u.createdAt = u.updatedAt = at(QDate(2025, 12, 1));
    return u;
}

// The deposit is two months' rent, so 18000 gives 36000. The term runs from January to December
// 2026 and so contains today(). The due day 5 goes with the "-05" that bill() adds to its period.
inline TenancyAgreement agreement(
    const QString &id, const QString &tenantId, const QString &unitId, double rent)
{
    TenancyAgreement a;
    a.id = id;
    a.tenantId = tenantId;
    a.propertyId = u"PROP_1"_s;
    a.unitId = unitId;
    a.startDate = at(QDate(2026, 1, 1));
    a.endDate = at(QDate(2026, 12, 1));
    a.monthlyRent = rent;
    a.securityDeposit = rent * 2;
    a.rentDueDay = 5;
    a.createdAt = a.updatedAt = at(QDate(2025, 12, 1));
    return a;
}

// The period must be written as yyyy-MM: "2026-03" becomes "2026-03-05" and so a due date of 5
// March, while another form would give an invalid date. The remaining amount is worked out, 2400 -
// 1000 = 1400, but the status is taken as given, so the caller has to pass one that fits the
// amounts.
inline Bill bill(const QString &id, const TenancyAgreement &a, const QString &period,
    BillingType type, BillStatus status, double total, double paid)
{
    Bill b;
    b.id = id;
    b.agreementId = a.id;
    b.tenantId = a.tenantId;
    b.propertyId = a.propertyId;
    b.unitId = a.unitId;
    b.billingType = type;
    b.billingPeriod = period;
    b.dueDate = at(QDate::fromString(period + u"-05"_s, Qt::ISODate));
    b.baseAmount = b.totalAmount = total;
    b.paidAmount = paid;
    b.remainingAmount = total - paid;
    b.status = status;
    b.createdAt = b.updatedAt = at(QDate(2025, 12, 1));
    return b;
}

// Leaves the bill as it is. Its paid amount is set when the bill is made, so the two have to be
// kept in step by hand. Pass std::nullopt for a payment without a receipt number.
inline Payment payment(const QString &id, const Bill &b, double amount, const QDate &day,
    std::optional<QString> receipt)
{
    Payment p;
    p.id = id;
    p.billId = b.id;
    p.agreementId = b.agreementId;
    p.tenantId = b.tenantId;
    p.amount = amount;
    p.paymentDate = QDateTime(day, QTime(11, 0));
    p.paymentMethod = PaymentMethod::upi;
    p.receiptNumber = std::move(receipt);
    p.createdAt = p.updatedAt = p.paymentDate;
    return p;
}

// The repositories, filled with both renters' records, and a session nobody is signed in to.
struct Portal
{
    TestSupport::MemoryRepositories repos;
    PresetShellSession session;
    // Declared last and therefore destroyed first, while the repositories and the session it was
    // built on still exist.
    std::unique_ptr<TenantPortalViewModel> model;

    Portal()
    {
        Property lakeView;
        lakeView.id = u"PROP_1"_s;
        lakeView.name = u"Lake View"_s;
        lakeView.city = u"Pune"_s;
        lakeView.createdAt = lakeView.updatedAt = at(QDate(2025, 12, 1));
        repos.properties.properties = { lakeView };
        repos.units.add(unit(u"UNIT_A"_s, u"A-101"_s));
        repos.units.add(unit(u"UNIT_B"_s, u"B-202"_s));
        repos.tenants.tenants = { tenant(u"TNT_A"_s, u"API_1"_s, u"Mira Sen"_s),
            tenant(u"TNT_B"_s, u"API_2"_s, u"Ravi Kumar"_s) };

        const TenancyAgreement a = agreement(u"AGR_A"_s, u"TNT_A"_s, u"UNIT_A"_s, 18000);
        const TenancyAgreement b = agreement(u"AGR_B"_s, u"TNT_B"_s, u"UNIT_B"_s, 25000);
        repos.agreements.agreements = { a, b };
        RentalTerm pets;
        pets.id = u"TERM_A1"_s;
        pets.agreementId = u"AGR_A"_s;
        pets.title = u"No pets"_s;
        pets.description = u"Pets need the owner's written consent."_s;
        repos.agreements.terms = { pets };

        // Due on 5 March with nothing paid, which is overdue on 20 March; the April rent below
        // falls due after that day and is upcoming.
        const Bill rentMarch = bill(
            u"BILL_A_RENT_03"_s, a, u"2026-03"_s, BillingType::rent, BillStatus::overdue, 18000, 0);
        const Bill power = bill(u"BILL_A_POWER_02"_s, a, u"2026-02"_s, BillingType::electricity,
            BillStatus::partiallyPaid, 2400, 1000);
        const Bill rentApril = bill(u"BILL_A_RENT_04"_s, a, u"2026-04"_s, BillingType::rent,
            BillStatus::upcoming, 18000, 0);
        const Bill rentFeb = bill(u"BILL_A_RENT_02"_s, a, u"2026-02"_s, BillingType::rent,
            BillStatus::paid, 18000, 18000);
        const Bill raviRent = bill(
            u"BILL_B_RENT_03"_s, b, u"2026-03"_s, BillingType::rent, BillStatus::due, 25000, 5000);
        // Not in order of date: March, February, April, February. A view that shows them sorted
        // has to sort them itself.
        repos.bills.bills = { rentMarch, power, rentApril, rentFeb, raviRent };
        // The amounts repeat the paid amounts of the bills: 18000 for February's rent, 1000 for
        // the electricity and 5000 for Ravi's rent. PAY_A2 is the one without a receipt.
        repos.payments.payments = {
            payment(u"PAY_A1"_s, rentFeb, 18000, QDate(2026, 2, 4), u"RCPT-A-1"_s),
            payment(u"PAY_A2"_s, power, 1000, QDate(2026, 3, 2), std::nullopt),
            payment(u"PAY_B1"_s, raviRent, 5000, QDate(2026, 3, 3), u"RCPT-B-1"_s),
        };
    }

    // Later calls return the same model. A test that wants a user signed in, or other records in
    // place, when the model is built has to set that up before the first call.
    TenantPortalViewModel &vm()
    {
        if (!model)
            model = std::make_unique<TenantPortalViewModel>(repos.agreements, repos.bills,
                repos.payments, repos.properties, repos.tenants, repos.units, session);
        return *model;
    }
};

} // namespace PortalFixture
