/*
 * Each record is computed from its loop index, with nothing random, so the same day and sizes give
 * the same data. write() saves the properties, then walks the units, saving each let one with its
 * tenant and agreement while bills and payments gather in memory. SeedRecords::billOf turns an
 * agreement, a month and a paid amount into a bill, and paymentOf copies its ids from that bill,
 * so the two agree. The bills are saved next, then the payments, and the sync tables are settled
 * after the last save.
 */
#pragma once

// A large owner's portfolio as the portfolio seed tool writes it, shared with the benchmarks that
// measure the screens at that size: properties of ten units or so, a tenant and an active
// agreement on most units, a year of rent and quarterly electricity bills and the payments made
// on them. Older bills are paid; this month's are open, some partly paid, and one agreement in
// nine has last month overdue. Dates follow today. The records stand for what the owner's sync
// brought: nothing of them waits to be pushed, and the file counts as pulled once.

#include "core/database/connection/database_connection.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_meta_repository.h"
#include "data/database/app_database.h"

#include "seed_records.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace PortfolioSeed {

// properties must be above zero when units is, since units are dealt out by remainder and
// division. months counts the current month, so 12 runs from eleven months back to now.
struct Sizes
{
    int properties = 200;
    int units = 2000;
    int months = 12;
};

// Must start at zero: the first three counts are incremented as records are saved, while bills and
// payments are assigned at the end.
struct Written
{
    int properties = 0;
    int units = 0;
    int agreements = 0;
    int bills = 0;
    int payments = 0;
};

// Pads with zeros so that ids sort as text in number order: idOf("PROP", 7) gives
// PROP_SEED_000007. A number above 999999 is not cut, only longer.
inline QString idOf(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + QStringLiteral("_SEED_")
        + QString::number(i).rightJustified(6, u'0');
}

inline const QStringList &cities()
{
    static const QStringList names { QStringLiteral("Pune"), QStringLiteral("Mumbai"),
        QStringLiteral("Nashik"), QStringLiteral("Nagpur"), QStringLiteral("Bengaluru"),
        QStringLiteral("Hyderabad"), QStringLiteral("Chennai"), QStringLiteral("Ahmedabad") };
    return names;
}

inline const QStringList &givenNames()
{
    static const QStringList names { QStringLiteral("Aarav"), QStringLiteral("Diya"),
        QStringLiteral("Kabir"), QStringLiteral("Meera"), QStringLiteral("Rohan"),
        QStringLiteral("Ananya"), QStringLiteral("Vikram"), QStringLiteral("Isha"),
        QStringLiteral("Arjun"), QStringLiteral("Sara"), QStringLiteral("Nikhil"),
        QStringLiteral("Pooja") };
    return names;
}

inline const QStringList &familyNames()
{
    static const QStringList names { QStringLiteral("Sharma"), QStringLiteral("Patel"),
        QStringLiteral("Iyer"), QStringLiteral("Kulkarni"), QStringLiteral("Reddy"),
        QStringLiteral("Das"), QStringLiteral("Menon"), QStringLiteral("Joshi"),
        QStringLiteral("Khan"), QStringLiteral("Bose"), QStringLiteral("Nair") };
    return names;
}

// The payment takes its bill's number, so unpaid bills leave gaps in the payment ids. The number
// also picks the method and must not be negative: 4 gives bankTransfer, 5 gives cash.
inline Payment paymentOf(const Bill &bill, int number, double amount, const QDate &day)
{
    static const PaymentMethod methods[]
        = { PaymentMethod::upi, PaymentMethod::bankTransfer, PaymentMethod::cash };
    Payment payment;
    payment.id = idOf("PAY", number);
    payment.billId = bill.id;
    payment.agreementId = bill.agreementId;
    payment.tenantId = bill.tenantId;
    payment.amount = amount;
    payment.paymentDate = QDateTime(day, QTime(11, 30));
    payment.paymentMethod = methods[number % 3];
    payment.receiptNumber
        = QStringLiteral("RCPT-SEED-") + QString::number(number).rightJustified(6, u'0');
    if (payment.paymentMethod != PaymentMethod::cash)
        payment.referenceNumber = QStringLiteral("TXN") + QString::number(900000 + number);
    payment.createdAt = payment.updatedAt = payment.paymentDate;
    return payment;
}

// Into the open user's file (the caller switches to the owner first). Counts what it wrote into
// `written`, which outlives the task. Running it again rewrites the same records in place.
inline QCoro::Task<void> write(QString owner, Sizes sizes, Written *written)
{
    using SeedRecords::midnight;
    SeedRecords::Repositories repos;
    // Read once, so that every date and status agrees even if the run passes midnight.
    const QDate today = Platform::clock().now().date();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDateTime created = midnight(thisMonth.addMonths(-sizes.months - 1));

    for (int p = 0; p < sizes.properties; ++p) {
        Property property;
        property.id = idOf("PROP", p);
        property.ownerId = owner;
        property.name = QStringLiteral("%1 Residency %2")
                            .arg(familyNames().at(p % familyNames().size()))
                            .arg(p + 1);
        property.address = QStringLiteral("%1 Station Road").arg(10 + p);
        property.city = cities().at(p % cities().size());
        property.pinCode = QString::number(411001 + p);
        property.createdAt = property.updatedAt = created;
        co_await repos.properties.saveProperty(property);
        ++written->properties;
    }

    QList<Bill> bills;
    QList<Payment> payments;
    int billNumber = 0;
    for (int u = 0; u < sizes.units; ++u) {
        Unit unit;
        unit.id = idOf("UNIT", u);
        // Units go round the properties in turn: with 200 properties, unit 405 lands in property 5
        // as number 103 on floor 3.
        unit.propertyId = idOf("PROP", u % sizes.properties);
        unit.unitNumber = QString::number(101 + u / sizes.properties);
        unit.floor = 1 + u / sizes.properties;
        unit.monthlyRent = 12000 + (u % 40) * 500;
        unit.securityDeposit = unit.monthlyRent * 2;
        // One unit in twenty stands empty, one in fifty is under repair.
        const bool vacant = u % 20 == 7;
        // Never true together with vacant: one needs an index ending in 3, the other in 7.
        const bool repair = u % 50 == 13;
        unit.status = vacant ? UnitStatus::available
            : repair         ? UnitStatus::maintenance
                             : UnitStatus::occupied;
        unit.createdAt = unit.updatedAt = created;
        co_await repos.units.saveUnit(unit);
        ++written->units;
        if (vacant || repair)
            continue;

        Tenant tenant;
        tenant.id = idOf("TNT", u);
        // The family name moves on only after all twelve given names are used, so 13 gives Diya
        // Patel and full names repeat after 132 units.
        tenant.fullName = givenNames().at(u % givenNames().size()) + u' '
            + familyNames().at((u / givenNames().size()) % familyNames().size());
        tenant.phone = QString::number(9000000000LL + u);
        tenant.email = QStringLiteral("tenant%1@example.com").arg(u);
        tenant.createdAt = tenant.updatedAt = created;
        co_await repos.tenants.saveTenant(tenant);

        TenancyAgreement agreement;
        agreement.id = idOf("AGR", u);
        agreement.tenantId = tenant.id;
        agreement.propertyId = unit.propertyId;
        agreement.unitId = unit.id;
        agreement.startDate = midnight(thisMonth.addMonths(-sizes.months));
        // Ends 12 to 23 months ahead, which keeps every agreement running today.
        agreement.endDate = midnight(thisMonth.addMonths(12 + u % 12));
        agreement.monthlyRent = unit.monthlyRent;
        agreement.securityDeposit = unit.securityDeposit;
        // Stays within 1 to 28 because billOf puts this day into every month, and February may
        // have no later one.
        agreement.rentDueDay = 1 + u % 28;
        agreement.createdAt = agreement.updatedAt = created;
        co_await repos.agreements.saveAgreement(agreement);
        ++written->agreements;

        const bool behind = u % 9 == 4;
        for (int back = sizes.months - 1; back >= 0; --back) {
            const QDate month = thisMonth.addMonths(-back);
            const auto add = [&](BillingType type, double total) {
                const int number = billNumber++;
                double paid = total;
                // The paid amount decides the status in billOf. Unit 3 has a rent of 13500 and has
                // paid 6750 this month, so partiallyPaid; unit 4 has paid nothing and is due until
                // the 5th, overdue after it.
                if (back == 0)
                    paid = u % 3 == 0 ? total / 2 : 0;
                else if (back == 1 && behind)
                    paid = type == BillingType::rent ? total / 4 : 0;
                const Bill bill = SeedRecords::billOf(
                    agreement, idOf("BILL", number), month, type, total, paid, today);
                bills << bill;
                if (paid > 0)
                    payments << paymentOf(bill, number, paid, bill.dueDate.date().addDays(2));
            };
            add(BillingType::rent, agreement.monthlyRent);
            // Falls on months 0, 3, 6 and 9 back, so a year holds four such bills beside twelve
            // for rent.
            if (back % 3 == 0)
                add(BillingType::electricity, 1200 + (u % 25) * 80);
        }
    }
    co_await repos.bills.saveBills(bills);
    written->bills = int(bills.size());
    for (const Payment &payment : std::as_const(payments))
        co_await repos.payments.savePayment(payment);
    written->payments = int(payments.size());

    const DatabaseConnection db = co_await AppDatabase::database();
    // Both deletes empty the whole table, including entries that were there before this run, and
    // must stay after the last save.
    co_await db.execute(QStringLiteral("DELETE FROM sync_queue"));
    co_await db.execute(QStringLiteral("DELETE FROM sync_outbox"));
    const qint64 cursor = co_await SyncMetaRepository::instance().getLastPullCursor();
    // Only a cursor still at zero is moved, so a file that has already pulled keeps its place.
    if (cursor == 0)
        co_await SyncMetaRepository::instance().setLastPullCursor(1);
}

} // namespace PortfolioSeed
