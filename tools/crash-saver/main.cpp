// Saves records of every kind through the repositories, round after round, and reports each
// completed save on stdout as soon as it has completed:
//
//     database <path of the file>
//     saved <table> <id>        the record's row is written (and, by design, queued)
//     dropping <table> <id>     what follows may remove the record
//     deleted <table> <id>      the record's row is gone
//
// Meant to be killed at any moment: whatever it reported must be in the file afterwards.
//
// With --action it repeats one user action that writes several records instead, as the app
// does it (the payment service, the tenant and agreement view models), and reports
//
//     begun <action> <key>      the action may be in the file from here on, whole
//     done <action> <key>       the action is in the file, whole
//
// payment: a payment with its bill update and audit record (reference number = key);
// tenant: a tenant with its renter account (full name = key); agreement: an agreement (notes
// = key) with two services on a unit of its own (services "<key>_S1", "<key>_S2"), which it
// lets; terminate: such an agreement ended, and its unit free again.

#include "core/database/connection/database_worker.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_audit_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "data/repositories/sqlite_user_repository.h"
#include "domain/services/payment_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/tenants/tenant_view_model.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// The queue must stay the first member: members are initialised in order of declaration, and the
// repositories after it are constructed with a reference to it. They are destroyed in reverse, so
// the queue also goes last.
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
    SqliteUserRepository users;
    SqliteAuditRepository audit;
    SqliteUnitOfWork work;
};

// Flushes after each line. Output to a pipe is buffered, and a killed process would take the
// unflushed lines with it, although their saves had completed.
void report(const char *what, const QString &table, const QString &id)
{
    std::printf("%s %s %s\n", what, qPrintable(table), qPrintable(id));
    std::fflush(stdout);
}

// A fixed time, so that records of different runs differ in their identifiers and not in their
// stamps.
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

// The name and cost are the same whatever serviceId says, so two services of a unit are told apart
// by id alone.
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

// Builds an unpaid bill. The month counts from January 2026, and an empty serviceId leaves the
// billing type at its default, without a service.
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
    // Month 0 is due on 2026-01-05 with the period "2026-01"; month 1 on 2026-02-05 with
    // "2026-02".
    const QDate due = QDate(2026, 1, 5).addMonths(month);
    b.billingPeriod = due.toString(u"yyyy-MM"_s);
    b.dueDate = QDateTime(due, QTime(0, 0));
    // The remaining amount equals the total because nothing has been paid yet.
    b.baseAmount = b.totalAmount = b.remainingAmount = 20000.0;
    b.createdAt = b.updatedAt = kStamp;
    return b;
}

// One round: a portfolio with a unit holding services, a tenant on an agreement, bills (a
// batch and a single one), a payment, changes of status and a delete.
QCoro::Task<void> round(Repositories &r, QString prefix)
{
    // The identifiers of a round share its prefix: "R0_3" gives "R0_3_PROP", "R0_3_UNIT" and so
    // on. Each record is saved after the ones whose ids it carries.
    const QString p = prefix;
    const Property property = makeProperty(p + u"_PROP"_s, u"Lake View"_s);
    co_await r.properties.saveProperty(property);
    // Comes after the co_await, here and below: a line printed before the save had completed could
    // claim a row that a kill kept out of the file.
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
    // Both point at the same custom service but have ids of their own. The second is the one
    // dropped near the end of the round.
    unit.services = { makeUnitService(p + u"_USVC1"_s, unit.id, service.id),
        makeUnitService(p + u"_USVC2"_s, unit.id, service.id) };
    // The services travel inside the unit, so one save covers three rows, and their lines follow
    // once it has completed.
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

    // One plain bill and one for the service, both due in the same month. The payment below goes
    // to the first.
    const QList<Bill> batch { makeBill(p + u"_BILL1"_s, agreement, 0, QString()),
        makeBill(p + u"_BILL2"_s, agreement, 0, service.id) };
    // The batch is a single call, so no bill of it is reported until the call has returned.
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
    // Goes straight to the repository, unlike the payment action, which goes through
    // PaymentService.
    co_await r.payments.savePayment(payment);
    report("saved", u"payments"_s, payment.id);

    // Changes of records already saved, and a delete.
    const Property renamed = property.copyWith({ .name = u"Sea View"_s });
    // Same id with a new name, so this is a second save of a known record, and "saved" is reported
    // for that id again.
    co_await r.properties.saveProperty(renamed);
    report("saved", u"properties"_s, property.id);
    co_await r.bills.updateBillStatus(single.id, BillStatus::overdue);
    report("saved", u"bills"_s, single.id);
    co_await r.units.updateUnitStatus(unit.id, UnitStatus::occupied);
    report("saved", u"units"_s, unit.id);
    co_await r.agreements.updateAgreementStatus(agreement.id, AgreementStatus::active);
    report("saved", u"tenancy_agreements"_s, agreement.id);
    // Copied from the local unit, which still has the status it was built with: updateUnitStatus()
    // above was given only the id.
    Unit fewer = unit;
    // The service is removed by leaving it out of the list, not by a delete call of its own.
    fewer.services = { unit.services.first() };
    // Announced first: from here on the service may be gone before its delete is reported.
    report("dropping", u"unit_services"_s, unit.services.last().id);
    // This one save produces two reports: the service left out is gone, and the unit itself is
    // written again.
    co_await r.units.saveUnit(fewer);
    report("deleted", u"unit_services"_s, unit.services.last().id);
    report("saved", u"units"_s, unit.id);

    // The save of the spare is deliberately silent. Without a "saved" line nobody expects the row,
    // so the delete needs no "dropping" line ahead of it.
    CustomService spare = service;
    spare.id = p + u"_SVC_SPARE"_s;
    co_await r.services.saveService(spare);
    co_await r.services.deleteService(spare.id);
    report("deleted", u"custom_services"_s, spare.id);
}

// Sets the status to available explicitly, where round() leaves it at the default, and gives the
// unit no services.
Unit makeUnit(const QString &id, const QString &propertyId, const QString &number)
{
    Unit unit;
    unit.id = id;
    unit.propertyId = propertyId;
    unit.unitNumber = number;
    unit.monthlyRent = 20000.0;
    unit.status = UnitStatus::available;
    unit.createdAt = unit.updatedAt = kStamp;
    return unit;
}

// The records every action stands on: a property, a unit, a tenant on an agreement and a bill
// large enough for any number of payments.
struct Ground
{
    // The unit has no member here; its id remains reachable as agreement.unitId.
    Property property;
    Tenant tenant;
    TenancyAgreement agreement;
    Bill bill;
};

// Reports nothing, so a kill during the preparation leaves records that no line mentions. The ids
// carry no counter: a second run with the same tag uses the same ones again.
QCoro::Task<Ground> layGround(Repositories &r, QString prefix)
{
    const QString p = prefix;
    Ground g;
    g.property = makeProperty(p + u"_PROP"_s, u"Lake View"_s);
    co_await r.properties.saveProperty(g.property);
    // Saved before the agreement, which refers to it by id.
    const Unit unit = makeUnit(p + u"_UNIT"_s, g.property.id, u"100"_s);
    co_await r.units.saveUnit(unit);
    g.tenant.id = p + u"_TNT"_s;
    g.tenant.fullName = u"Asha Rao"_s;
    g.tenant.phone = u"9876543210"_s;
    g.tenant.createdAt = g.tenant.updatedAt = kStamp;
    co_await r.tenants.saveTenant(g.tenant);
    g.agreement.id = p + u"_AGR"_s;
    g.agreement.tenantId = g.tenant.id;
    g.agreement.propertyId = g.property.id;
    g.agreement.unitId = unit.id;
    g.agreement.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    g.agreement.endDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
    g.agreement.monthlyRent = 20000.0;
    g.agreement.createdAt = g.agreement.updatedAt = kStamp;
    co_await r.agreements.saveAgreement(g.agreement);
    g.bill = makeBill(p + u"_BILL"_s, g.agreement, 0, QString());
    // Replaces the 20000 set by makeBill(). Payments here are at most 106 each, so the bill lasts
    // for more than nine million of them.
    g.bill.baseAmount = g.bill.totalAmount = g.bill.remainingAmount = 1.0e9;
    co_await r.bills.saveBill(g.bill);
    co_return g;
}

// Builds the request only and saves nothing. The key goes into the notes and the service ids,
// which is how the agreement can be found in the file later; the lease is given no id of its own.
AgreementViewModel::NewAgreement leaseOf(const Ground &g, const QString &key, const Unit &unit)
{
    AgreementViewModel::NewAgreement lease;
    lease.tenantId = g.tenant.id;
    lease.propertyId = g.property.id;
    lease.unitId = unit.id;
    lease.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    lease.endDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
    lease.monthlyRent = 18000.0;
    lease.notes = key;
    lease.services = { makeUnitService(key + u"_S1"_s, unit.id, u"SVC_GYM"_s),
        makeUnitService(key + u"_S2"_s, unit.id, u"SVC_NET"_s) };
    return lease;
}

// One action after another, each reported when it begins and when it is done.
QCoro::Task<void> repeatAction(Repositories &r, QString action, QString prefix, int rounds)
{
    // Laid once, before the loop: payments go to its bill, and leases use its tenant and property.
    const Ground g = co_await layGround(r, prefix);
    // The payment service and both view models work on the same repositories and the same unit of
    // work, r.work.
    PaymentService paymentService(r.payments, r.bills, r.audit, r.work);
    TenantViewModel tenants(r.tenants, r.users, r.work);
    AgreementViewModel agreements(r.agreements, r.units, r.work);
    // With rounds at 0 the loop has no end of its own and runs until the process is stopped or a
    // save throws.
    for (int i = 0; rounds == 0 || i < rounds; ++i) {
        // Run tag 0 gives "R0_K0", "R0_K1" and so on. The K keeps keys apart from ids of the
        // ground such as "R0_UNIT".
        const QString key = prefix + u"_K"_s + QString::number(i);
        if (action == u"payment"_s) {
            PaymentService::Request request;
            request.billId = g.bill.id;
            // The amounts run from 100 to 106 and start over: i = 6 gives 106, i = 7 gives 100
            // again.
            request.amount = 100.0 + i % 7;
            request.paymentDate = kStamp;
            request.paymentMethod = PaymentMethod::upi;
            request.referenceNumber = key;
            request.recordedBy = u"API_1"_s;
            // Must come before the call: the action can reach the file before the coroutine
            // resumes, and a kill in between would leave it there unannounced.
            report("begun", action, key);
            co_await paymentService.recordPayment(request);
        } else if (action == u"tenant"_s) {
            TenantViewModel::NewTenant tenant;
            tenant.fullName = key;
            tenant.phone = u"9876543210"_s;
            report("begun", action, key);
            co_await tenants.addTenant(tenant);
        } else {
            // Each lease gets a fresh unit, since the previous one is let. The numbers start at
            // 200, clear of the ground's unit 100.
            const Unit unit = makeUnit(key + u"_UNIT"_s, g.property.id, QString::number(200 + i));
            // Saved before "begun", so a kill here can leave a unit without an agreement; the unit
            // is not part of the reported action.
            co_await r.units.saveUnit(unit);
            const AgreementViewModel::NewAgreement lease = leaseOf(g, key, unit);
            if (action == u"agreement"_s) {
                report("begun", action, key);
                co_await agreements.createAgreement(lease);
            } else {
                // Here the creation is only preparation and is not reported. A kill before "begun"
                // can therefore leave a running agreement under this key. The returned record
                // supplies the id needed to end it.
                const TenancyAgreement made = co_await agreements.createAgreement(lease);
                report("begun", action, key);
                co_await agreements.terminateAgreement(made.id, unit.id);
            }
        }
        // Shared by all branches and reached only if the calls above returned. An exception leaves
        // the loop, so the last "begun" stays without its "done".
        report("done", action, key);
    }
}

// The strings are taken by value because the coroutine outlives the lambda in main() that starts
// it: that lambda returns at the first suspension, and its local strings go with it.
QCoro::Task<int> repeatActions(QString user, QString action, QString run, int rounds)
{
    Repositories repositories;
    // The user is chosen before the path is asked for or anything is saved, so the "database" line
    // names the file that the later lines are about.
    co_await AppDatabase::switchUser(user);
    const QString path = co_await AppDatabase::getDatabasePath();
    std::printf("database %s\n", qPrintable(path));
    std::fflush(stdout);
    co_await repeatAction(repositories, action, u"R"_s + run, rounds);
    // Reached only when a limited number of rounds has finished; after an exception only the
    // worker's shutdown in main() remains.
    co_await AppDatabase::close();
    co_return 0;
}

// Like repeatActions(), but the round number is part of the prefix, so each round writes new
// records: run 0 goes through "R0_0", "R0_1" and so on.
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

// Exits with 0 when all rounds are saved, 1 when saving failed and 2 when the arguments are wrong.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Qt builds its per-application folders from these two names, so they are set before any path
    // is looked up.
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
    parser.addOption({ u"action"_s,
        u"Repeat one action that writes several records: payment, tenant, agreement or "
        "terminate."_s,
        u"name"_s });
    // Prints the help or an error and ends the process itself for --help and unknown options.
    parser.process(app);
    const QString action = parser.value(u"action"_s);
    // No action means plain rounds. The list must match the branches of repeatAction(), whose last
    // branch takes any other name as terminate: a name added only here would end agreements.
    if (!action.isEmpty()
        && !QStringList { u"payment"_s, u"tenant"_s, u"agreement"_s, u"terminate"_s }.contains(
            action)) {
        std::fprintf(stderr, "--action needs payment, tenant, agreement or terminate\n");
        return 2;
    }
    bool ok = false;
    const int rounds = parser.value(u"rounds"_s).toInt(&ok);
    // Text, an empty value or a number too large for an int clears ok; "-1" does parse and is
    // turned away by the second test.
    if (!ok || rounds < 0) {
        std::fprintf(stderr, "--rounds needs a number of 0 or more\n");
        return 2;
    }

    // Starts as a failure, so only the callback for a finished run can turn it into 0.
    int code = 1;
    // Runs once the event loop has started. Before that, quit() would have no effect, and a
    // failure straight away would leave exec() waiting for good. The captured references are to
    // locals of main(), which outlive the loop.
    QTimer::singleShot(0, &app, [&] {
        const QString user = parser.value(u"user"_s);
        const QString run = parser.value(u"run"_s);
        QCoro::Task<int> work = action.isEmpty() ? saveRounds(user, run, rounds)
                                                 : repeatActions(user, action, run, rounds);
        // Both outcomes end the event loop; an error leaves code at 1.
        std::move(work).then(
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
    // Runs after success and failure alike, once the event loop has ended.
    DatabaseWorker::instance().shutdown();
    return code;
}
