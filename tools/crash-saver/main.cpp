// Saves records of every kind through the repositories, round after round, and reports each
// completed save on stdout as soon as it has completed:
//
//     database <path of the file>
//     saved <table> <id>        the record's row is written (and, by design, queued)
//     dropping <table> <id>     what follows may remove the record
//     deleted <table> <id>      the record's row is gone
//
// Meant to be killed at any moment: whatever it reported must be in the file afterwards.

#include "core/database/connection/database_worker.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

struct Repositories
{
    SqliteSyncQueueRepository queue;
    SqlitePropertyRepository properties { queue };
    SqliteBuildingRepository buildings { queue };
    SqliteServiceRepository services { queue };
    SqliteUnitRepository units { queue };
    SqliteTenantRepository tenants { queue };
    SqliteAgreementRepository agreements { queue };
    SqliteBillRepository bills { queue };
    SqlitePaymentRepository payments { queue };
};

void report(const char *what, const QString &table, const QString &id)
{
    std::printf("%s %s %s\n", what, qPrintable(table), qPrintable(id));
    std::fflush(stdout);
}

const QDateTime kStamp(QDate(2026, 1, 1), QTime(9, 0));

Property makeProperty(const QString &id, const QString &name)
{
    Property p;
    p.id = id;
    p.ownerId = u"API_1"_s;
    p.name = name;
    p.address = u"12 Hill Road"_s;
    p.city = u"Pune"_s;
    p.state = u"MH"_s;
    p.pinCode = u"411001"_s;
    p.createdAt = p.updatedAt = kStamp;
    return p;
}

UnitService makeUnitService(const QString &id, const QString &unitId, const QString &serviceId)
{
    UnitService s;
    s.id = id;
    s.unitId = unitId;
    s.serviceId = serviceId;
    s.serviceName = u"Gym"_s;
    s.cost = 500.0;
    s.createdAt = s.updatedAt = kStamp;
    return s;
}

Bill makeBill(const QString &id, const TenancyAgreement &a, int month, const QString &serviceId)
{
    Bill b;
    b.id = id;
    b.agreementId = a.id;
    b.tenantId = a.tenantId;
    b.propertyId = a.propertyId;
    b.unitId = a.unitId;
    if (!serviceId.isEmpty()) {
        b.billingType = BillingType::service;
        b.serviceId = serviceId;
        b.serviceName = u"Gym"_s;
    }
    const QDate due = QDate(2026, 1, 5).addMonths(month);
    b.billingPeriod = due.toString(u"yyyy-MM"_s);
    b.dueDate = QDateTime(due, QTime(0, 0));
    b.baseAmount = b.totalAmount = b.remainingAmount = 20000.0;
    b.createdAt = b.updatedAt = kStamp;
    return b;
}

// One round: a portfolio with a unit holding services, a tenant on an agreement, bills (a
// batch and a single one), a payment, changes of status and a delete.
QCoro::Task<void> round(Repositories &r, QString prefix)
{
    const QString p = prefix;
    const Property property = makeProperty(p + u"_PROP"_s, u"Lake View"_s);
    co_await r.properties.saveProperty(property);
    report("saved", u"properties"_s, property.id);

    Building building;
    building.id = p + u"_BLDG"_s;
    building.propertyId = property.id;
    building.name = u"Block A"_s;
    building.createdAt = building.updatedAt = kStamp;
    co_await r.buildings.saveBuilding(building);
    report("saved", u"buildings"_s, building.id);

    CustomService service;
    service.id = p + u"_SVC"_s;
    service.name = u"Gym"_s;
    service.cost = 500.0;
    service.createdAt = service.updatedAt = kStamp;
    co_await r.services.saveService(service);
    report("saved", u"custom_services"_s, service.id);

    Unit unit;
    unit.id = p + u"_UNIT"_s;
    unit.propertyId = property.id;
    unit.buildingId = building.id;
    unit.unitNumber = u"101"_s;
    unit.monthlyRent = 20000.0;
    unit.createdAt = unit.updatedAt = kStamp;
    unit.services = { makeUnitService(p + u"_USVC1"_s, unit.id, service.id),
        makeUnitService(p + u"_USVC2"_s, unit.id, service.id) };
    co_await r.units.saveUnit(unit);
    report("saved", u"units"_s, unit.id);
    for (const UnitService &s : unit.services)
        report("saved", u"unit_services"_s, s.id);

    Tenant tenant;
    tenant.id = p + u"_TNT"_s;
    tenant.fullName = u"Asha Rao"_s;
    tenant.phone = u"9876543210"_s;
    tenant.email = u"asha@example.com"_s;
    tenant.createdAt = tenant.updatedAt = kStamp;
    co_await r.tenants.saveTenant(tenant);
    report("saved", u"tenants"_s, tenant.id);

    TenancyAgreement agreement;
    agreement.id = p + u"_AGR"_s;
    agreement.tenantId = tenant.id;
    agreement.propertyId = property.id;
    agreement.unitId = unit.id;
    agreement.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    agreement.endDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
    agreement.monthlyRent = 20000.0;
    agreement.createdAt = agreement.updatedAt = kStamp;
    co_await r.agreements.saveAgreement(agreement);
    report("saved", u"tenancy_agreements"_s, agreement.id);

    const QList<Bill> batch { makeBill(p + u"_BILL1"_s, agreement, 0, QString()),
        makeBill(p + u"_BILL2"_s, agreement, 0, service.id) };
    co_await r.bills.saveBills(batch);
    for (const Bill &b : batch)
        report("saved", u"bills"_s, b.id);
    const Bill single = makeBill(p + u"_BILL3"_s, agreement, 1, QString());
    co_await r.bills.saveBill(single);
    report("saved", u"bills"_s, single.id);

    Payment payment;
    payment.id = p + u"_PAY"_s;
    payment.billId = batch.first().id;
    payment.agreementId = agreement.id;
    payment.tenantId = tenant.id;
    payment.amount = 5000.0;
    payment.paymentDate = QDateTime(QDate(2026, 1, 4), QTime(12, 0));
    payment.createdAt = payment.updatedAt = kStamp;
    co_await r.payments.savePayment(payment);
    report("saved", u"payments"_s, payment.id);

    // Changes of records already saved, and a delete.
    const Property renamed = property.copyWith({ .name = u"Sea View"_s });
    co_await r.properties.saveProperty(renamed);
    report("saved", u"properties"_s, property.id);
    co_await r.bills.updateBillStatus(single.id, BillStatus::overdue);
    report("saved", u"bills"_s, single.id);
    co_await r.units.updateUnitStatus(unit.id, UnitStatus::occupied);
    report("saved", u"units"_s, unit.id);
    co_await r.agreements.updateAgreementStatus(agreement.id, AgreementStatus::active);
    report("saved", u"tenancy_agreements"_s, agreement.id);
    Unit fewer = unit;
    fewer.services = { unit.services.first() };
    // Announced first: from here on the service may be gone before its delete is reported.
    report("dropping", u"unit_services"_s, unit.services.last().id);
    co_await r.units.saveUnit(fewer);
    report("deleted", u"unit_services"_s, unit.services.last().id);
    report("saved", u"units"_s, unit.id);

    CustomService spare = service;
    spare.id = p + u"_SVC_SPARE"_s;
    co_await r.services.saveService(spare);
    co_await r.services.deleteService(spare.id);
    report("deleted", u"custom_services"_s, spare.id);
}

QCoro::Task<int> saveRounds(QString user, QString run, int rounds)
{
    Repositories repositories;
    co_await AppDatabase::switchUser(user);
    const QString path = co_await AppDatabase::getDatabasePath();
    std::printf("database %s\n", qPrintable(path));
    std::fflush(stdout);
    for (int i = 0; rounds == 0 || i < rounds; ++i)
        co_await round(repositories, u"R"_s + run + u"_"_s + QString::number(i));
    co_await AppDatabase::close();
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TolvexIvrelCrashSaver"_s);
    QCoreApplication::setOrganizationName(u"TolvexIvrel"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Saves records in a loop until it is stopped."_s);
    parser.addHelpOption();
    parser.addOption(
        { u"user"_s, u"User whose database file is written."_s, u"name"_s, u"crash_saver"_s });
    parser.addOption(
        { u"run"_s, u"Tag that keeps this run's identifiers apart."_s, u"tag"_s, u"0"_s });
    parser.addOption({ u"rounds"_s, u"Rounds to save; 0 saves until stopped."_s, u"n"_s, u"0"_s });
    parser.process(app);
    bool ok = false;
    const int rounds = parser.value(u"rounds"_s).toInt(&ok);
    if (!ok || rounds < 0) {
        std::fprintf(stderr, "--rounds needs a number of 0 or more\n");
        return 2;
    }

    int code = 1;
    QTimer::singleShot(0, &app, [&] {
        saveRounds(parser.value(u"user"_s), parser.value(u"run"_s), rounds)
            .then(
                [&](int result) {
                    code = result;
                    QCoreApplication::quit();
                },
                [&](const std::exception &error) {
                    std::fprintf(stderr, "saving failed: %s\n", error.what());
                    QCoreApplication::quit();
                });
    });
    app.exec();
    DatabaseWorker::instance().shutdown();
    return code;
}
