/*
 * Runs the agreement view model against SQLite repositories and reads the outcome back from the
 * database, so a test passes on what was stored and not just on what the model reports. Each test
 * starts from a fresh, seeded database, builds a model whose first load has ended, and drives its
 * coroutine calls to completion with runSync. Creating, editing and terminating touch the
 * agreement, the unit's status and the unit's services together, which is why most checks look at
 * more than one table. The data-driven tests pair an allowed case with a refused one and expect a
 * refusal to leave the stored rows alone.
 */
#include "data/repositories/repository_fixture.h"
#include "support/test_main.h"

#include "core/errors/failure.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "features/agreements/agreement_view_model.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// The agreement view model on a real database file, with the fake clock.
class TestAgreementViewModel : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // The repositories below are built from this queue and members are initialised in declaration
    // order, so it has to stay above them. Destruction runs in reverse, which keeps the queue
    // alive until the repositories are gone.
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteTenantRepository _tenants { _queue };
    SqliteAgreementRepository _agreements { _queue };
    SqliteUnitOfWork _work;

    // Waits up to 5 seconds for the load that the constructor sets going, so no test acts on a
    // half-filled list. A timeout ends the run with qFatal because QVERIFY expands to a plain
    // return and cannot be used in a function that returns a value.
    std::unique_ptr<AgreementViewModel> makeModel()
    {
        auto model = std::make_unique<AgreementViewModel>(_agreements, _units, _work);
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, 5000))
            qFatal("the first load did not end");
        return model;
    }

    // One property, unit UNIT_1 with the gym service, tenants TNT_1 and TNT_2.
    void seed()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        // USVC_GYM is the mark later tests look for: finding it means the unit's services were
        // left alone, while USVC_NEW or an empty list means they were replaced or cleared.
        unit.services = { makeUnitService(u"USVC_GYM"_s, u"UNIT_1"_s) };
        runSync(_units.saveUnit(unit));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s, u"Asha"_s)));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_2"_s, u"Ravi"_s)));
    }

    // A valid request that tests vary in one respect at a time. Status, late fee type, rent
    // increase, payment frequency and deposit status are not part of it, so whatever the stored
    // agreement holds for those was decided by the view model. An empty service list is the
    // default and has its own meaning on a create: the unit keeps what it has.
    static AgreementViewModel::NewAgreement lease(
        const QString &tenantId, QList<UnitService> services = {})
    {
        return { .tenantId = tenantId,
            .propertyId = u"PROP_1"_s,
            .unitId = u"UNIT_1"_s,
            .startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
            .endDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
            .monthlyRent = 18000,
            .securityDeposit = 36000,
            .rentDueDay = 7,
            .gracePeriodDays = 3,
            .lateFeeAmount = 250,
            .termsText = u"11-month lease"_s,
            .services = std::move(services) };
    }

    // Reads the stored unit afresh on each call. The result is dereferenced without a check, so
    // UNIT_1 must exist, which seed() sees to.
    UnitStatus unitStatus() { return runSync(_units.getUnitById(u"UNIT_1"_s))->status; }
    QStringList unitServiceIds()
    {
        QStringList ids;
        for (const UnitService &s : runSync(_units.getServicesForUnit(u"UNIT_1"_s)))
            ids << s.id;
        return ids;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows cannot
    // see one another's agreements. The database has to be open before seed() writes to it.
    void init()
    {
        openFreshDatabase();
        seed();
    }

    void aNewAgreementStartsActiveWithTheFixedTermsAndLetsTheUnit()
    {
        auto model = makeModel();
        const TenancyAgreement made = runSync(model->createAgreement(lease(u"TNT_1"_s)));
        QVERIFY(made.id.startsWith(u"AGR_"_s));
        QCOMPARE(made.status, AgreementStatus::active);
        QCOMPARE(made.lateFeeType, LateFeeType::fixed);
        // Amounts are compared with == inside QVERIFY because QCOMPARE treats nearly equal doubles
        // as equal.
        QVERIFY(made.rentIncreasePercent == 5.0);
        QCOMPARE(made.rentIncreaseInterval, 12);
        QCOMPARE(made.paymentFrequency, PaymentFrequency::monthly);
        QCOMPARE(made.depositStatus, DepositStatus::received);
        QVERIFY(made.lateFeeAmount == 250.0);
        // Exact equality works because the fake clock stands still until a test moves it.
        QCOMPARE(made.createdAt, _platform.clock.now());
        QCOMPARE(unitStatus(), UnitStatus::occupied);
        QCOMPARE(model->agreements().size(), 1);
        QCOMPARE(model->agreements().first().id, made.id);
    }

    void aTenantHoldsOneActiveAgreementPerUnit_data()
    {
        // Enum values travel through the table as int and are cast back in the test. Only the
        // first row has both the same tenant and a still active agreement, and it is the only one
        // refused.
        QTest::addColumn<QString>("secondTenant");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same tenant, first active: refused")
            << "TNT_1" << int(AgreementStatus::active) << true;
        QTest::newRow("same tenant, first terminated")
            << "TNT_1" << int(AgreementStatus::terminated) << false;
        QTest::newRow("same tenant, first a draft")
            << "TNT_1" << int(AgreementStatus::draft) << false;
        QTest::newRow("another tenant shares the unit")
            << "TNT_2" << int(AgreementStatus::active) << false;
    }
    void aTenantHoldsOneActiveAgreementPerUnit()
    {
        QFETCH(QString, secondTenant);
        QFETCH(int, firstStatus);
        QFETCH(bool, refused);
        auto model = makeModel();
        const TenancyAgreement first = runSync(model->createAgreement(lease(u"TNT_1"_s)));
        // The first agreement is created normally and then moved to the row's status directly
        // through the repository. For the active row this changes nothing; for the other two it
        // takes away the condition that would block the second agreement.
        runSync(_agreements.updateAgreementStatus(first.id, AgreementStatus(firstStatus)));
        // Creating the first agreement left the unit occupied. Setting it back to available makes
        // the second attempt visible: a success turns it to occupied again, a refusal leaves it
        // available.
        runSync(_units.updateUnitStatus(u"UNIT_1"_s, UnitStatus::available));

        const QList<UnitService> other { makeUnitService(u"USVC_NEW"_s, u"UNIT_1"_s) };
        // Both paths check the expectation, so a missing refusal fails as surely as an unwanted
        // one. Only ConflictFailure is caught; another kind of exception is not taken for the
        // expected refusal.
        try {
            runSync(model->createAgreement(lease(secondTenant, other)));
            QVERIFY(!refused);
        } catch (const ConflictFailure &failure) {
            QVERIFY(refused);
            QCOMPARE(failure.message(),
                u"This tenant already has an active tenancy agreement in this unit."_s);
        }
        QCOMPARE(count(u"tenancy_agreements"_s), refused ? 1 : 2);
        // A refusal writes nothing: the unit keeps its services and status.
        QCOMPARE(
            unitServiceIds(), refused ? QStringList { "USVC_GYM" } : QStringList { "USVC_NEW" });
        QCOMPARE(unitStatus(), refused ? UnitStatus::available : UnitStatus::occupied);
    }

    void aLeaseEndsAfterItStarts_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("refused");
        // The start is midnight on 1 December 2026, so adding 3600 seconds gives 01:00 on the same
        // date. That row is refused although its end is the later moment: the rule compares
        // calendar days, and the earliest accepted end is 2 December.
        const QDateTime start(QDate(2026, 12, 1), QTime(0, 0));
        QTest::newRow("a year") << start << QDateTime(QDate(2027, 11, 30), QTime(0, 0)) << false;
        QTest::newRow("the next day") << start << start.addDays(1) << false;
        QTest::newRow("the same day") << start << start << true;
        QTest::newRow("later that day") << start << start.addSecs(3600) << true;
        QTest::newRow("the day before") << start << start.addDays(-1) << true;
        QTest::newRow("years before") << start << QDateTime(QDate(2020, 1, 1), QTime(0, 0)) << true;
    }
    void aLeaseEndsAfterItStarts()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, refused);
        auto model = makeModel();
        const QString sentence = u"The end date must be after the start date."_s;
        AgreementViewModel::NewAgreement request = lease(u"TNT_1"_s);
        request.startDate = start;
        request.endDate = end;
        try {
            runSync(model->createAgreement(std::move(request)));
            QVERIFY(!refused);
        } catch (const ValidationFailure &failure) {
            QVERIFY(refused);
            QCOMPARE(failure.message(), sentence);
        }
        QCOMPARE(count(u"tenancy_agreements"_s), refused ? 0 : 1);
        QCOMPARE(unitStatus(), refused ? UnitStatus::available : UnitStatus::occupied);

        // An edit is held to the same rule, and a refused one changes nothing.
        const TenancyAgreement stored = runSync(model->createAgreement(lease(u"TNT_2"_s)));
        const TenancyAgreement edited = stored.copyWith({ .startDate = start, .endDate = end });
        try {
            // The empty list is a probe as well as an argument: an edit that goes through clears
            // the unit's services, so the gym service survives exactly when the edit was refused.
            runSync(model->updateAgreement(edited, {}));
            QVERIFY(!refused);
        } catch (const ValidationFailure &failure) {
            QVERIFY(refused);
            QCOMPARE(failure.message(), sentence);
        }
        const TenancyAgreement after = runSync(_agreements.getAgreementById(stored.id)).value();
        // For a refused row the stored end stays 1 January 2027 from lease(); for the next-day row
        // it becomes 2 December 2026.
        QCOMPARE(after.endDate, refused ? stored.endDate : end);
        QCOMPARE(unitServiceIds().isEmpty(), !refused);
    }

    void anEmptyServiceListKeepsTheUnitsOnCreateAndClearsThemOnEdit()
    {
        auto model = makeModel();
        const TenancyAgreement made = runSync(model->createAgreement(lease(u"TNT_1"_s)));
        QCOMPARE(unitServiceIds(), QStringList { "USVC_GYM" });

        // Moving the clock by ten minutes separates the two timestamps, so the checks can tell
        // that the edit renewed updatedAt and left createdAt as it was.
        _platform.clock.advanceSeconds(600);
        const TenancyAgreement edited = made.copyWith({ .monthlyRent = 19000 });
        const TenancyAgreement saved = runSync(model->updateAgreement(edited, {}));
        QVERIFY(unitServiceIds().isEmpty());
        QCOMPARE(saved.updatedAt, _platform.clock.now());
        QCOMPARE(saved.createdAt, made.createdAt);
        // The model's own list must show the new rent once the call has ended, without a reload
        // asked for by the test.
        QVERIFY(model->agreements().first().monthlyRent == 19000.0);

        // Services given on an edit belong to the agreement's unit.
        runSync(model->updateAgreement(saved, { makeUnitService(u"USVC_X"_s, u"UNIT_OTHER"_s) }));
        QCOMPARE(unitServiceIds(), QStringList { "USVC_X" });
    }

    void terminatingFreesTheUnitOnlyWhenNoOtherAgreementLetsIt_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("unitAfter");
        QTest::newRow("sole agreement: available") << false << int(UnitStatus::available);
        QTest::newRow("shared unit: stays occupied") << true << int(UnitStatus::occupied);
    }
    // Terminates the first of one or two agreements on UNIT_1. With two, the remaining active one
    // must keep the unit occupied; with one, the unit becomes available. The terminated agreement
    // stays in the model's list in both cases.
    void terminatingFreesTheUnitOnlyWhenNoOtherAgreementLetsIt()
    {
        QFETCH(bool, shared);
        QFETCH(int, unitAfter);
        auto model = makeModel();
        const TenancyAgreement first = runSync(model->createAgreement(lease(u"TNT_1"_s)));
        if (shared)
            runSync(model->createAgreement(lease(u"TNT_2"_s)));
        runSync(model->terminateAgreement(first.id, u"UNIT_1"_s));
        QCOMPARE(unitStatus(), UnitStatus(unitAfter));
        QCOMPARE(
            runSync(_agreements.getAgreementById(first.id))->status, AgreementStatus::terminated);
        QCOMPARE(model->agreements().size(), shared ? 2 : 1);

        // The filter narrows filteredAgreements() while agreements() keeps its full size, and
        // nullopt lifts it again.
        model->setStatusFilter(AgreementStatus::terminated);
        QCOMPARE(model->filteredAgreements().size(), 1);
        QCOMPARE(model->filteredAgreements().first().id, first.id);
        model->setStatusFilter(std::nullopt);
        QCOMPARE(model->filteredAgreements().size(), shared ? 2 : 1);
    }

    // Creating, editing and terminating are each one unit: whichever write the database
    // refuses, the agreements, the unit, its services, the queue and the outbox are as they
    // were, and the refusal reaches the caller unchanged.
    void eachChangeIsWholeOrAbsent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<WriteFault>("fault");
        // Refuses the removal of the unit's old services. The gym service from seed() gives a
        // create with new services something to delete, so this step is really reached.
        const WriteFault removedService { u"unit_services"_s, { u"DELETE"_s }, {} };
        QTest::newRow("create: the agreement")
            << "create" << WriteFault::insertInto(u"tenancy_agreements"_s);
        QTest::newRow("create: its entry")
            << "create" << WriteFault::queueOf(u"tenancy_agreements"_s);
        QTest::newRow("create: the unit's old services") << "create" << removedService;
        QTest::newRow("create: the new services")
            << "create" << WriteFault::insertInto(u"unit_services"_s);
        QTest::newRow("create: the services' entries")
            << "create" << WriteFault::queueOf(u"unit_services"_s);
        QTest::newRow("create: the unit's status") << "create" << WriteFault::updateOf(u"units"_s);
        QTest::newRow("create: the unit's entry") << "create" << WriteFault::queueOf(u"units"_s);
        QTest::newRow("edit: the agreement")
            << "edit" << WriteFault::updateOf(u"tenancy_agreements"_s);
        QTest::newRow("edit: its entry") << "edit" << WriteFault::queueOf(u"tenancy_agreements"_s);
        QTest::newRow("edit: the new services")
            << "edit" << WriteFault::insertInto(u"unit_services"_s);
        QTest::newRow("edit: the services' entries")
            << "edit" << WriteFault::queueOf(u"unit_services"_s);
        QTest::newRow("terminate: the agreement")
            << "terminate" << WriteFault::updateOf(u"tenancy_agreements"_s);
        QTest::newRow("terminate: its entry")
            << "terminate" << WriteFault::queueOf(u"tenancy_agreements"_s);
        QTest::newRow("terminate: the unit's status")
            << "terminate" << WriteFault::updateOf(u"units"_s);
        QTest::newRow("terminate: the unit's entry")
            << "terminate" << WriteFault::queueOf(u"units"_s);
    }

    void eachChangeIsWholeOrAbsent()
    {
        QFETCH(QString, action);
        QFETCH(WriteFault, fault);
        auto model = makeModel();
        std::optional<TenancyAgreement> existing;
        // An edit or a termination needs an agreement to work on. It is made before the fault is
        // installed and before the first snapshot, or the setup itself would be refused or counted
        // as a change.
        if (action != u"create"_s)
            existing = runSync(model->createAgreement(lease(u"TNT_1"_s)));
        // The list is not empty, so creates and edits do write service rows and the faults on
        // those rows have something to stop.
        const QList<UnitService> services { makeUnitService(u"USVC_NEW"_s, u"UNIT_1"_s) };
        const QStringList before = snapshot();
        {
            // The installed fault is held until this block closes, so the second snapshot is taken
            // after it has been released.
            const auto refused = fault.install();
            QString error;
            if (action == u"create"_s) {
                error = errorOf(model->createAgreement(lease(u"TNT_1"_s, services)));
            } else if (action == u"edit"_s) {
                const TenancyAgreement edited = existing->copyWith({ .monthlyRent = 19000 });
                error = errorOf(model->updateAgreement(edited, services));
            } else {
                error = errorOf(model->terminateAgreement(existing->id, u"UNIT_1"_s));
            }
            QCOMPARE(error, RefusedWrite::reported());
        }
        QCOMPARE(snapshot(), before);
    }

    void servicesOfAnAgreementAreItsUnits()
    {
        auto model = makeModel();
        // The argument is a unit id, not an agreement id: services are kept per unit, so no
        // agreement has to exist for this call.
        const QList<UnitService> services = runSync(model->getServicesForAgreement(u"UNIT_1"_s));
        QCOMPARE(services.size(), 1);
        QCOMPARE(services.first().serviceName, u"Gym"_s);
    }
};

// The class has Q_OBJECT and is defined in this source file, so its moc output must be included
// here, below the full definition.
TOLVEX_TEST_MAIN(TestAgreementViewModel)
#include "tst_agreement_view_model.moc"
