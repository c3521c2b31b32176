/*
 * Drives ServiceViewModel through SQLite repositories and compares its filtered list, counters and
 * unit counts with a known catalogue of five services. Each test starts from a fresh database
 * seeded with that catalogue, then builds a model and waits for its first load before asking it
 * anything. Changes made through the model are checked on the model itself, and for deletes and
 * toggles also in the database. The repositories share one sync queue, and time comes from a fake
 * clock that a test moves by hand.
 */
#include "data/repositories/repository_fixture.h"
#include "support/test_main.h"

#include "core/errors/failure.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "features/services/service_view_model.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// The service catalogue view model on a real database file, with the fake clock.
class TestServiceViewModel : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // Declared before the repositories because each takes it in its initialiser: members are built
    // in declaration order and destroyed in reverse.
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteServiceRepository _services { _queue };

    // Constructing the model starts a load, so this waits up to five seconds for it to end. It
    // stops the run with qFatal because QVERIFY returns without a value and can't be used in a
    // function that returns one.
    std::unique_ptr<ServiceViewModel> makeModel()
    {
        auto model = std::make_unique<ServiceViewModel>(_services);
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, 5000))
            qFatal("the first load did not end");
        return model;
    }

    // The minute sets the service's age: minute 4 gives a creation time 240 seconds after stamp().
    // Distinct minutes keep the oldest-first order definite.
    void saveService(const QString &id, const QString &name, ServiceCostingInterval interval,
        bool active, std::optional<QString> description = std::nullopt, int minute = 0)
    {
        CustomService s;
        s.id = id;
        s.name = name;
        s.cost = 500;
        s.defaultInterval = interval;
        s.isActive = active;
        s.description = description;
        s.createdAt = s.updatedAt = stamp().addSecs(60 * minute);
        runSync(_services.saveService(s));
    }

    // The catalogue of the tests, oldest first.
    void seedCatalogue()
    {
        using I = ServiceCostingInterval;
        saveService(u"SVC_GYM"_s, u"Gym"_s, I::monthly, true, std::nullopt, 0);
        // Matches a search for gym through its description alone, and in capitals, so it exercises
        // both the second searched field and the case folding.
        saveService(u"SVC_POOL"_s, u"Pool"_s, I::annual, false, u"Next to the GYM"_s, 1);
        saveService(u"SVC_YOGA"_s, u"Yoga"_s, I::monthly, false, std::nullopt, 2);
        saveService(u"SVC_WIFI"_s, u"WiFi"_s, I::includedInRent, true, u"fibre"_s, 3);
        saveService(u"SVC_PARK"_s, u"Parking"_s, I::annual, true, std::nullopt, 4);
    }

private slots:
    // Qt Test runs this before every test function and again for every data row, so no row sees
    // another's changes.
    void init()
    {
        openFreshDatabase();
        seedCatalogue();
    }

    void searchAndActiveFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("active"); // -1: all, 0: inactive, 1: active
        QTest::addColumn<QStringList>("names");
        // The search alone finds Gym by name and Pool by description; the inactive filter then
        // drops Gym.
        QTest::newRow("inactive with gym in name or description")
            << "gym" << 0 << QStringList { "Pool" };
        QTest::newRow("any state, any case") << "GYM" << -1 << QStringList { "Gym", "Pool" };
        QTest::newRow("the description is searched too") << "fibre" << -1 << QStringList { "WiFi" };
        QTest::newRow("active only") << QString() << 1 << QStringList { "Gym", "WiFi", "Parking" };
        QTest::newRow("all, oldest first")
            << QString() << -1 << QStringList { "Gym", "Pool", "Yoga", "WiFi", "Parking" };
    }
    void searchAndActiveFilter()
    {
        QFETCH(QString, search);
        QFETCH(int, active);
        QFETCH(QStringList, names);
        auto model = makeModel();
        model->setSearchQuery(search);
        // Maps the column to the three-way filter: -1 becomes no filter, 0 becomes false and 1
        // becomes true.
        model->setActiveFilter(active < 0 ? std::nullopt : std::optional(active == 1));
        QStringList found;
        for (const CustomService &s : model->filteredServices())
            found << s.name;
        QCOMPARE(found, names);
    }

    void countersCoverTheWholeCatalogue()
    {
        auto model = makeModel();
        // These two filters together leave an empty list, so counters taken from the filtered list
        // would all read 0.
        model->setActiveFilter(false);
        model->setSearchQuery(u"nothing matches"_s);
        QCOMPARE(model->totalServicesCount(), 5);
        QCOMPARE(model->activeServicesCount(), 3); // included in rent counts as active
        QCOMPARE(model->monthlyServicesCount(), 1); // the inactive monthly one does not
        // Parking counts; Pool is annual too but inactive.
        QCOMPARE(model->annualServicesCount(), 1);
    }

    void unitCountsAreDistinctUnitsAndADeleteKeepsTheirCopies()
    {
        // The units below name this property, so it is saved first.
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        for (const QString &unitId : { u"UNIT_1"_s, u"UNIT_2"_s, u"UNIT_3"_s }) {
            Unit unit = makeUnit(unitId, u"PROP_1"_s, unitId);
            UnitService copy = makeUnitService(u"USVC_"_s + unitId, unitId);
            // Ties the unit's own copy to the catalogue entry; this id is what the unit count goes
            // by.
            copy.serviceId = u"SVC_GYM"_s;
            unit.services = { copy };
            runSync(_units.saveUnit(unit));
        }
        auto model = makeModel();
        QCOMPARE(model->unitCountFor(u"SVC_GYM"_s), 3);
        QCOMPARE(model->unitCountFor(u"SVC_POOL"_s), 0);

        runSync(model->deleteService(u"SVC_GYM"_s));
        QCOMPARE(model->totalServicesCount(), 4);
        QVERIFY(!model->unitCounts().contains(u"SVC_GYM"_s));
        // The three copies in the units outlive the catalogue entry they came from.
        QCOMPARE(count(u"unit_services"_s), 3);
    }

    void addingTrimsTheTextsAndToggleFlipsTheState()
    {
        auto model = makeModel();
        const CustomService added = runSync(model->addService({ .name = u"  Laundry "_s,
            .cost = 300,
            .defaultInterval = ServiceCostingInterval::monthly,
            .description = u"   "_s }));
        QCOMPARE(added.name, u"Laundry"_s);
        // A description of blanks alone is stored as no description, not as an empty text.
        QCOMPARE(added.description, std::nullopt);
        QVERIFY(added.id.startsWith(u"SVC_"_s));
        QCOMPARE(model->totalServicesCount(), 6);
        QCOMPARE(model->services().last().id, added.id);

        // Moves the clock on so that the new update time differs from the seeded one.
        _platform.clock.advanceSeconds(90);
        runSync(model->toggleActive(u"SVC_GYM"_s));
        const CustomService gym = model->services().first();
        QVERIFY(!gym.isActive);
        QCOMPARE(gym.updatedAt, _platform.clock.now());
        // Three were active at the start; Laundry makes four and switching Gym off brings it back
        // to three.
        QCOMPARE(model->activeServicesCount(), 3);
        // Read through the repository, past the model, to show that the change reached the
        // database.
        QVERIFY(!runSync(_services.getServiceById(u"SVC_GYM"_s))->isActive);

        QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runSync(model->toggleActive(u"SVC_NONE"_s)));
    }
};

TOLVEX_TEST_MAIN(TestServiceViewModel)
#include "tst_service_view_model.moc"
