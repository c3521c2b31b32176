// tolvex-portfolio-seed [--owner API_7] [--properties 200] [--units 2000] [--months 12]
//
// Writes a large owner's portfolio into the owner's database file: properties of ten units or so,
// a tenant and an active agreement on most units, a year of rent and quarterly electricity bills
// and the payments made on them. Older bills are paid; this month's are open, some partly paid,
// and one agreement in nine has last month overdue. Dates follow today. The records stand for what
// the owner's sync brought: nothing of them waits to be pushed, and the file counts as pulled
// once, so signing in does not send the whole file to the server as a first copy. Without
// --owner, the one owner's file in the application's data folder is used. Running it again
// rewrites the same records in place.
#include "app/app_startup.h"
#include "core/database/connection/database_connection.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_meta_repository.h"
#include "data/database/app_database.h"

#include "../seed-records/seed_records.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTextStream>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

struct Sizes
{
    int properties = 200;
    int units = 2000;
    int months = 12;
};

using SeedRecords::midnight;
using SeedRecords::Repositories;

QString idOf(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + u"_SEED_"_s + QString::number(i).rightJustified(6, u'0');
}

const QStringList &cities()
{
    static const QStringList names { u"Pune"_s, u"Mumbai"_s, u"Nashik"_s, u"Nagpur"_s,
        u"Bengaluru"_s, u"Hyderabad"_s, u"Chennai"_s, u"Ahmedabad"_s };
    return names;
}

const QStringList &givenNames()
{
    static const QStringList names { u"Aarav"_s, u"Diya"_s, u"Kabir"_s, u"Meera"_s, u"Rohan"_s,
        u"Ananya"_s, u"Vikram"_s, u"Isha"_s, u"Arjun"_s, u"Sara"_s, u"Nikhil"_s, u"Pooja"_s };
    return names;
}

const QStringList &familyNames()
{
    static const QStringList names { u"Sharma"_s, u"Patel"_s, u"Iyer"_s, u"Kulkarni"_s, u"Reddy"_s,
        u"Das"_s, u"Menon"_s, u"Joshi"_s, u"Khan"_s, u"Bose"_s, u"Nair"_s };
    return names;
}

Payment paymentOf(const Bill &bill, int number, double amount, const QDate &day)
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
    payment.receiptNumber = u"RCPT-SEED-"_s + QString::number(number).rightJustified(6, u'0');
    if (payment.paymentMethod != PaymentMethod::cash)
        payment.referenceNumber = u"TXN"_s + QString::number(900000 + number);
    payment.createdAt = payment.updatedAt = payment.paymentDate;
    return payment;
}

struct Written
{
    int properties = 0;
    int units = 0;
    int agreements = 0;
    int bills = 0;
    int payments = 0;
};

// Counts what it wrote into `written`, which outlives the task.
QCoro::Task<void> seedInto(QString owner, Sizes sizes, Written *written)
{
    co_await AppDatabase::switchUser(owner);
    Repositories repos;
    const QDate today = Platform::clock().now().date();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDateTime created = midnight(thisMonth.addMonths(-sizes.months - 1));

    for (int p = 0; p < sizes.properties; ++p) {
        Property property;
        property.id = idOf("PROP", p);
        property.ownerId = owner;
        property.name
            = u"%1 Residency %2"_s.arg(familyNames().at(p % familyNames().size())).arg(p + 1);
        property.address = u"%1 Station Road"_s.arg(10 + p);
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
        unit.propertyId = idOf("PROP", u % sizes.properties);
        unit.unitNumber = QString::number(101 + u / sizes.properties);
        unit.floor = 1 + u / sizes.properties;
        unit.monthlyRent = 12000 + (u % 40) * 500;
        unit.securityDeposit = unit.monthlyRent * 2;
        // One unit in twenty stands empty, one in fifty is under repair.
        const bool vacant = u % 20 == 7;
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
        tenant.fullName = givenNames().at(u % givenNames().size()) + u' '
            + familyNames().at((u / givenNames().size()) % familyNames().size());
        tenant.phone = QString::number(9000000000LL + u);
        tenant.email = u"tenant%1@example.com"_s.arg(u);
        tenant.createdAt = tenant.updatedAt = created;
        co_await repos.tenants.saveTenant(tenant);

        TenancyAgreement agreement;
        agreement.id = idOf("AGR", u);
        agreement.tenantId = tenant.id;
        agreement.propertyId = unit.propertyId;
        agreement.unitId = unit.id;
        agreement.startDate = midnight(thisMonth.addMonths(-sizes.months));
        agreement.endDate = midnight(thisMonth.addMonths(12 + u % 12));
        agreement.monthlyRent = unit.monthlyRent;
        agreement.securityDeposit = unit.securityDeposit;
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
    co_await db.execute(u"DELETE FROM sync_queue"_s);
    co_await db.execute(u"DELETE FROM sync_outbox"_s);
    const qint64 cursor = co_await SyncMetaRepository::instance().getLastPullCursor();
    if (cursor == 0)
        co_await SyncMetaRepository::instance().setLastPullCursor(1);
    co_await AppDatabase::close();
}

// The owner of the one user file in the data folder, when there is exactly one.
QString onlyOwner(QTextStream &err)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString prefix = u"real_estate_user_"_s;
    const QString suffix = u".db"_s;
    const QStringList files
        = QDir(folder).entryList({ prefix + u'*' + suffix }, QDir::Files, QDir::Name);
    if (files.size() == 1)
        return files.first().mid(prefix.size()).chopped(suffix.size());
    if (files.isEmpty())
        err << "no user's database in " << folder
            << ": sign in to the application once, or give --owner\n";
    else
        err << "several users' databases in " << folder << " (" << files.join(u", "_s)
            << "): give --owner API_<number>\n";
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The application's own names: its data folder is where the file is written.
    QCoreApplication::setApplicationName(u"TolvexIvrel"_s);
    QCoreApplication::setOrganizationName(u"TolvexIvrel"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Writes a large owner's portfolio into the owner's "
                                     "database file."_s);
    parser.addHelpOption();
    const QCommandLineOption ownerOption(
        u"owner"_s, u"The owner's user id as the application knows it (API_<number>)."_s, u"id"_s);
    Sizes sizes;
    const QList<std::pair<QString, int *>> counts { { u"properties"_s, &sizes.properties },
        { u"units"_s, &sizes.units }, { u"months"_s, &sizes.months } };
    parser.addOption(ownerOption);
    for (const auto &[name, value] : counts)
        parser.addOption(
            { name, u"Number of "_s + name + u"."_s, u"n"_s, QString::number(*value) });
    parser.process(app);
    QTextStream err(stderr);
    for (const auto &[name, value] : counts) {
        bool ok = false;
        const int n = parser.value(name).toInt(&ok);
        if (!ok || n < 1 || n > 100000) {
            err << "tolvex-portfolio-seed: --" << name << " needs a number from 1 to 100000\n";
            return 2;
        }
        *value = n;
    }
    const QString owner
        = parser.isSet(ownerOption) ? parser.value(ownerOption).trimmed() : onlyOwner(err);
    if (owner.isEmpty())
        return 2;
    try {
        QElapsedTimer timer;
        timer.start();
        Written written;
        AppStartup::waitFor(seedInto(owner, sizes, &written));
        QTextStream(stdout) << "tolvex-portfolio-seed: wrote " << written.properties
                            << " properties, " << written.units << " units, " << written.agreements
                            << " tenants and agreements, " << written.bills << " bills and "
                            << written.payments << " payments for " << owner << " in "
                            << timer.elapsed() / 1000.0 << " s\n";
    } catch (const std::exception &error) {
        err << "tolvex-portfolio-seed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
