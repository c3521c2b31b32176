// tolvex-portal-seed --renter API_41:"Mira Sen" --renter API_42:"Ravi Kumar"
//
// Writes one owner's portfolio into the database file of every renter named: a property with a
// unit per renter, each renter's tenant record (linked to the renter's user), an active
// agreement with rental terms, this year's rent and electricity bills and the payments made on
// them. Every renter's file therefore holds all renters' records, as an owner's synced data
// would; the portal must show each renter only their own. Dates follow today, so dues are
// current. Running it again rewrites the same records in place.
#include "app/app_startup.h"
#include "core/constants/enum_meta.h"
#include "core/database/connection/database_connection.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"

#include "../seed-records/seed_records.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

struct Renter
{
    QString userId;
    QString name;
    QString key; // the identifiers' suffix: "R1", "R2", ...
};

using SeedRecords::midnight;
using SeedRecords::Repositories;

Bill billOf(const TenancyAgreement &lease, const QDate &month, BillingType type, double total,
    double paid, const QDate &today)
{
    const QString id = u"BILL_%1_%2_%3"_s.arg(
        lease.tenantId, Enums::name(type).toUpper(), month.toString(u"yyyyMM"_s));
    return SeedRecords::billOf(lease, id, month, type, total, paid, today);
}

Payment paymentOf(const Bill &bill, double amount, const QDate &day, PaymentMethod method)
{
    Payment payment;
    payment.id = u"PAY_"_s + bill.id.mid(5);
    payment.billId = bill.id;
    payment.agreementId = bill.agreementId;
    payment.tenantId = bill.tenantId;
    payment.amount = amount;
    payment.paymentDate = QDateTime(day, QTime(11, 30));
    payment.paymentMethod = method;
    payment.receiptNumber = u"RCPT-"_s + bill.id.mid(5);
    payment.referenceNumber
        = method == PaymentMethod::cash ? std::nullopt : std::optional(u"TXN"_s + bill.id.right(6));
    payment.createdAt = payment.updatedAt = payment.paymentDate;
    return payment;
}

// The lease's clauses as rows of rental_terms: id, agreement, title, description.
QList<QVariantList> rentalTermRows(const QString &key, const QString &agreementId)
{
    return {
        { u"TERM_%1_1"_s.arg(key), agreementId, u"Quiet hours"_s,
            u"No loud music or gatherings between 10 PM and 7 AM."_s },
        { u"TERM_%1_2"_s.arg(key), agreementId, u"Pets"_s,
            u"Pets need the owner's written consent."_s },
    };
}

QCoro::Task<void> seedInto(QString databaseUser, QList<Renter> renters)
{
    co_await AppDatabase::switchUser(databaseUser);
    Repositories repos;
    const QDate today = Platform::clock().now().date();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDateTime created = midnight(thisMonth.addMonths(-4));

    Property property;
    property.id = u"PROP_SEED_1"_s;
    property.ownerId = u"API_OWNER"_s;
    property.name = u"Lake View Residency"_s;
    property.address = u"14 Lake Road"_s;
    property.city = u"Pune"_s;
    property.state = u"Maharashtra"_s;
    property.pinCode = u"411001"_s;
    property.createdAt = property.updatedAt = created;
    co_await repos.properties.saveProperty(property);

    for (int i = 0; i < renters.size(); ++i) {
        const Renter &renter = renters.at(i);
        Unit unit;
        unit.id = u"UNIT_"_s + renter.key;
        unit.propertyId = property.id;
        unit.unitNumber = u"%1-%2"_s.arg(QChar(u'A' + i)).arg(101 + i * 100);
        unit.floor = i + 1;
        unit.monthlyRent = 18000 + i * 7000;
        unit.securityDeposit = unit.monthlyRent * 2;
        unit.status = UnitStatus::occupied;
        unit.createdAt = unit.updatedAt = created;
        co_await repos.units.saveUnit(unit);

        Tenant tenant;
        tenant.id = u"TNT_"_s + renter.key;
        tenant.userId = renter.userId;
        tenant.fullName = renter.name;
        tenant.phone = u"98765%1"_s.arg(43210 + i);
        tenant.email = renter.name.toLower().replace(u' ', u'.') + u"@example.com"_s;
        tenant.createdAt = tenant.updatedAt = created;
        co_await repos.tenants.saveTenant(tenant);

        TenancyAgreement lease;
        lease.id = u"AGR_"_s + renter.key;
        lease.tenantId = tenant.id;
        lease.propertyId = property.id;
        lease.unitId = unit.id;
        lease.startDate = midnight(thisMonth.addMonths(-3));
        lease.endDate = midnight(thisMonth.addMonths(8));
        lease.monthlyRent = unit.monthlyRent;
        lease.securityDeposit = unit.securityDeposit;
        lease.rentDueDay = 5;
        lease.termsText = u"11-month lease agreement. Rent due on 5th of each month. 1-month "
                          "notice period for termination."_s;
        lease.createdAt = lease.updatedAt = created;
        co_await repos.agreements.saveAgreement(lease);

        // Rental terms only ever arrive from the owner's sync; written here as a pull would.
        const DatabaseConnection db = co_await AppDatabase::database();
        const QString insertTerm = u"INSERT OR REPLACE INTO rental_terms (id, agreement_id, "
                                   "title, description, category, is_active) VALUES (?, ?, ?, ?, "
                                   "'custom', 1)"_s;
        const QList<QVariantList> termRows = rentalTermRows(renter.key, lease.id);
        for (const QVariantList &values : termRows)
            co_await db.execute(insertTerm, values);

        // Three months paid, the current month open (partly paid for the second renter), the
        // next month upcoming, and last month's electricity partly paid.
        for (int back = 3; back >= 1; --back) {
            const QDate month = thisMonth.addMonths(-back);
            const Bill rent = billOf(
                lease, month, BillingType::rent, lease.monthlyRent, lease.monthlyRent, today);
            co_await repos.bills.saveBill(rent);
            const PaymentMethod method
                = back % 2 ? PaymentMethod::upi : PaymentMethod::bankTransfer;
            const Payment paid = paymentOf(rent, rent.totalAmount, month.addDays(2), method);
            co_await repos.payments.savePayment(paid);
        }
        const double paidNow = i % 2 ? 5000 : 0;
        const Bill current
            = billOf(lease, thisMonth, BillingType::rent, lease.monthlyRent, paidNow, today);
        co_await repos.bills.saveBill(current);
        if (paidNow > 0) {
            const Payment part
                = paymentOf(current, paidNow, today.addDays(-1), PaymentMethod::cash);
            co_await repos.payments.savePayment(part);
        }
        const Bill next
            = billOf(lease, thisMonth.addMonths(1), BillingType::rent, lease.monthlyRent, 0, today);
        co_await repos.bills.saveBill(next);
        const Bill power = billOf(
            lease, thisMonth.addMonths(-1), BillingType::electricity, 2400 + i * 600, 1000, today);
        co_await repos.bills.saveBill(power);
        const Payment powerPart = paymentOf(power, 1000, thisMonth.addDays(1), PaymentMethod::upi);
        co_await repos.payments.savePayment(powerPart);
    }
    // The records stand for what the owner's sync brought: nothing of them waits to be pushed.
    const DatabaseConnection db = co_await AppDatabase::database();
    co_await db.execute(u"DELETE FROM sync_queue"_s);
    co_await db.execute(u"DELETE FROM sync_outbox"_s);
    co_await AppDatabase::close();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The application's own names: its data folder is where the files are written.
    QCoreApplication::setApplicationName(u"TolvexIvrel"_s);
    QCoreApplication::setOrganizationName(u"TolvexIvrel"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Writes a portfolio with a tenant per renter into each renter's database file."_s);
    parser.addHelpOption();
    const QCommandLineOption renterOption(u"renter"_s,
        u"A renter: the user id the application knows (API_<number>) and the full name."_s,
        u"USER_ID:NAME"_s);
    parser.addOption(renterOption);
    parser.process(app);

    QList<Renter> renters;
    for (const QString &text : parser.values(renterOption)) {
        const qsizetype colon = text.indexOf(u':');
        const Renter renter { text.left(colon).trimmed(), text.mid(colon + 1).trimmed(),
            u"R"_s + QString::number(renters.size() + 1) };
        if (colon <= 0 || renter.userId.isEmpty() || renter.name.isEmpty()) {
            QTextStream(stderr) << "tolvex-portal-seed: expected --renter USER_ID:NAME, got "
                                << text << '\n';
            return 2;
        }
        renters << renter;
    }
    if (renters.isEmpty()) {
        parser.showHelp(2);
    }
    try {
        for (const Renter &renter : std::as_const(renters)) {
            AppStartup::waitFor(seedInto(renter.userId, renters));
            QTextStream(stdout) << "tolvex-portal-seed: wrote " << renters.size()
                                << " tenants into the database of " << renter.userId << '\n';
        }
    } catch (const std::exception &error) {
        QTextStream(stderr) << "tolvex-portal-seed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
