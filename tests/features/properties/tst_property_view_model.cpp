/*
 * Drives a PropertyViewModel through SQLite repositories and checks its selection, filters,
 * reloads, writes and error reporting. Initial rows are saved through the repositories before the
 * model is built, so its first load already sees them. After that the tests call the model's
 * coroutines, let runSync drive each one to its end, and read the results from the model's lists
 * or from the tables. The repositories are all built on one sync queue object, and the test of
 * refused deletes compares the queue's tables as well. Lists may be examined only once the model
 * has stopped loading, which makeModel waits for.
 */
#include "data/repositories/repository_fixture.h"
#include "support/recording_notice_presenter.h"
#include "support/test_main.h"

#include "core/database/connection/table_changes.h"
#include "core/errors/error_handler.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "features/properties/property_view_model.h"
#include "shared/actions/ui_action.h"

#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList namesOf(const QList<Property> &properties)
{
    QStringList names;
    for (const Property &p : properties)
        names << p.name;
    return names;
}

// Accepts any list whose records have a string id, here buildings and units, and keeps their order
// for the same reason as namesOf.
QStringList idsOf(const auto &records)
{
    QStringList ids;
    for (const auto &r : records)
        ids << r.id;
    return ids;
}

} // namespace

// The property view model on a real database file, with the fake clock.
class TestPropertyViewModel : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // Must stay above the repositories: members are constructed in declaration order, and each
    // repository below is handed this object.
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteBuildingRepository _buildings { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteTenantRepository _tenants { _queue };
    SqliteAgreementRepository _agreements { _queue };

    // Construction starts the first load by itself, so this runs the event loop until isLoading
    // turns false, for at most five seconds. It stops the whole run with qFatal on a timeout,
    // because QVERIFY returns without a value and cannot be used in a function that returns the
    // model.
    std::unique_ptr<PropertyViewModel> makeModel()
    {
        auto model = std::make_unique<PropertyViewModel>(_buildings, _properties, _units);
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, 5000))
            qFatal("the first load did not end");
        return model;
    }

    // Writes through the repository, past the model. The result is the record as it was handed
    // over, not one read back from the database.
    Property saveProperty(const QString &id, const QString &name, const QString &city = u"Pune"_s,
        const QString &address = u"1 Main Rd"_s, PropertyType type = PropertyType::apartment)
    {
        Property p = makeProperty(id, name);
        p.city = city;
        p.address = address;
        p.type = type;
        runSync(_properties.saveProperty(p));
        return p;
    }

    // Also bypasses the model: one that is already loaded learns of the unit only by following its
    // tables or by an explicit load.
    void saveUnit(const QString &id, const QString &propertyId, const QString &number,
        UnitStatus status = UnitStatus::available)
    {
        Unit u = makeUnit(id, propertyId, number);
        u.status = status;
        runSync(_units.saveUnit(u));
    }

private slots:
    // Qt Test calls this before each test function and each of its data rows, so no case inherits
    // records from the one before.
    void init() { openFreshDatabase(); }

    // The name columns hold the part of the id after "PROP_", and an empty string stands for no
    // selection. Beta comes before Alpha so that the first property by name is not the first one
    // saved.
    void firstLoadSelectsTheFirstPropertyUnlessTheSelectionIsLoaded_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("no property: none") << QStringList {} << QString() << QString();
        QTest::newRow("none selected: the first by name")
            << QStringList { "Beta", "Alpha" } << QString() << "Alpha";
        QTest::newRow("a loaded selection stays") << QStringList { "Beta", "Alpha" } << "Beta"
                                                  << "Beta";
        QTest::newRow("a selection no property has: the first")
            << QStringList { "Beta", "Alpha" } << "Gone"
            << "Alpha";
        QTest::newRow("a stale selection with nothing left: none")
            << QStringList {} << "Gone" << QString();
    }
    void firstLoadSelectsTheFirstPropertyUnlessTheSelectionIsLoaded()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, selectedBefore);
        QFETCH(QString, selectedAfter);
        for (const QString &name : names)
            saveProperty(u"PROP_"_s + name, name);
        auto model = makeModel();
        // With an empty selectedBefore the first load alone decides the result. Otherwise an id is
        // chosen and a reload judges it: "Beta" gives PROP_Beta, which is loaded and stays, while
        // "Gone" gives PROP_Gone, which no record has, so the selection moves to PROP_Alpha.
        if (!selectedBefore.isEmpty()) {
            model->setSelectedProperty(u"PROP_"_s + selectedBefore);
            runSync(model->loadAllData());
        }
        // The data column is a plain string, so empty has to be turned into nullopt before it can
        // equal an absent selection.
        QCOMPARE(model->selectedPropertyId(),
            selectedAfter.isEmpty() ? std::nullopt : std::optional(u"PROP_"_s + selectedAfter));
        if (names.isEmpty())
            QVERIFY(model->buildings().isEmpty());
    }

    // Clearing the selection holds only until the next load. Here that load is the one addUnit
    // runs after its write: it finds nothing selected and takes Alpha, which sorts first although
    // it was saved second.
    void allPropertiesChosenThenAReloadSelectsTheFirstAgain()
    {
        saveProperty(u"PROP_B"_s, u"Beta"_s);
        saveProperty(u"PROP_A"_s, u"Alpha"_s);
        auto model = makeModel();
        model->setSelectedProperty(std::nullopt);
        QCOMPARE(model->selectedPropertyId(), std::nullopt);
        // The property id and the number carry blanks that must be trimmed, and a building id of
        // nothing but blanks must become no building at all.
        const Unit added = runSync(model->addUnit({ .id = u"UNIT_1"_s,
            .propertyId = u" PROP_B "_s,
            .buildingId = u"   "_s,
            .unitNumber = u" 101 "_s }));
        QCOMPARE(model->selectedPropertyId(), std::optional(u"PROP_A"_s));
        QCOMPARE(added.propertyId, u"PROP_B"_s);
        QCOMPARE(added.unitNumber, u"101"_s);
        QCOMPARE(added.buildingId, std::nullopt);
        // Read back through the repository, so the blank building is known to be absent from the
        // stored row and not just from the returned unit.
        QCOMPARE(runSync(_units.getUnitById(u"UNIT_1"_s))->buildingId, std::nullopt);
    }

    void searchAndFiltersOfTheTwoLists_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("type"); // -1: none
        QTest::addColumn<QString>("selected"); // empty: "All Properties"
        QTest::addColumn<int>("status"); // -1: none
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("upper-case search finds the city")
            << "PUNE" << -1 << QString() << -1 << QStringList { "Lotus" } << QStringList {};
        // Lotus is in "Pune", but no searched text has a blank before that word, so the leading
        // blank makes the search miss.
        QTest::newRow("the search is not trimmed")
            << " Pune" << -1 << QString() << -1 << QStringList {} << QStringList {};
        // "lake" also matches Lake View, which is an apartment, and Pine Villa is a villa without
        // the word. Only Willow Villa passes both tests, through its address "12 Lakeshore".
        QTest::newRow("type filter AND search")
            << "lake" << int(PropertyType::villa) << QString() << -1
            << QStringList { "Willow Villa" } << QStringList {};
        // The lower-case "a-1" occurs in A-101 but not in B-101, C-7 or D-1, so case is ignored
        // for units too.
        QTest::newRow("unit number substring")
            << "a-1" << -1 << QString() << -1 << QStringList {} << QStringList { "A-101" };
        // D-1 is occupied but belongs to Lake View, and A-101 belongs to Lotus but is available,
        // which leaves B-101. The selection and the status narrow the units alone: all four
        // properties are still listed, by name.
        QTest::newRow("property selection AND status")
            << QString() << -1 << "PROP_LOTUS" << int(UnitStatus::occupied)
            << QStringList { "Lake View", "Lotus", "Pine Villa", "Willow Villa" }
            << QStringList { "B-101" };
    }
    void searchAndFiltersOfTheTwoLists()
    {
        QFETCH(QString, search);
        QFETCH(int, type);
        QFETCH(QString, selected);
        QFETCH(int, status);
        QFETCH(QStringList, properties);
        QFETCH(QStringList, units);
        saveProperty(u"PROP_LOTUS"_s, u"Lotus"_s, u"Pune"_s, u"MG Road"_s);
        saveProperty(u"PROP_LAKE"_s, u"Lake View"_s, u"Mumbai"_s, u"Marine Drive"_s);
        saveProperty(u"PROP_PINE"_s, u"Pine Villa"_s, u"Goa"_s, u"Beach Rd"_s, PropertyType::villa);
        saveProperty(u"PROP_WILLOW"_s, u"Willow Villa"_s, u"Nashik"_s, u"12 Lakeshore"_s,
            PropertyType::villa);
        saveUnit(u"UNIT_A"_s, u"PROP_LOTUS"_s, u"A-101"_s);
        saveUnit(u"UNIT_B"_s, u"PROP_LOTUS"_s, u"B-101"_s, UnitStatus::occupied);
        saveUnit(u"UNIT_C"_s, u"PROP_LOTUS"_s, u"C-7"_s);
        saveUnit(u"UNIT_D"_s, u"PROP_LAKE"_s, u"D-1"_s, UnitStatus::occupied);
        auto model = makeModel();

        // Attached after the first load, so the count below holds only what the setters emit.
        QSignalSpy changed(model.get(), &ViewModel::changed);
        model->setSearchQuery(search);
        model->setPropertyTypeFilter(type < 0 ? std::nullopt : std::optional(PropertyType(type)));
        model->setSelectedProperty(selected.isEmpty() ? std::nullopt : std::optional(selected));
        model->setUnitStatusFilter(status < 0 ? std::nullopt : std::optional(UnitStatus(status)));
        // One signal for each of the four setters, including those that are passed nullopt. A
        // setter that kept silent would leave a screen showing the old lists.
        QCOMPARE(changed.size(), 4);
        QVERIFY(!model->isLoading());

        QCOMPARE(namesOf(model->filteredProperties()), properties);
        QStringList numbers;
        for (const Unit &u : model->filteredUnits())
            numbers << u.unitNumber;
        QCOMPARE(numbers, units);
    }

    void buildingsOfEveryPropertyAreLoaded()
    {
        saveProperty(u"PROP_B"_s, u"Beta"_s);
        saveProperty(u"PROP_A"_s, u"Alpha"_s);
        Building b2 = makeBuilding(u"BLDG_2"_s, u"PROP_B"_s);
        b2.name = u"Tower"_s;
        Building b1 = makeBuilding(u"BLDG_1"_s, u"PROP_A"_s);
        b1.name = u"Wing Z"_s;
        Building b3 = makeBuilding(u"BLDG_3"_s, u"PROP_A"_s);
        b3.name = u"Wing A"_s;
        // Saved in an order that matches neither ids nor names. Sorting by building name alone
        // would put Tower first, and sorting by id BLDG_1, so only property name and then building
        // name gives the order expected below.
        for (const Building &b : { b1, b2, b3 })
            runSync(_buildings.saveBuilding(b));
        auto model = makeModel();
        // The properties by name, each property's buildings by name.
        QCOMPARE(idsOf(model->buildings()), (QStringList { "BLDG_3", "BLDG_1", "BLDG_2" }));
        QCOMPARE(
            idsOf(runSync(model->getBuildingsForProperty(u"PROP_B"_s))), QStringList { "BLDG_2" });
        // An empty property id gives an empty list, neither an error nor the buildings of all
        // properties.
        QVERIFY(runSync(model->getBuildingsForProperty(QString())).isEmpty());
    }

    // The load reads properties, then buildings, then units, so the unreadable table decides which
    // lists are already new. Units come last and are never new after a failure, so they need no
    // column.
    void aFailedReadEndsTheLoadAndKeepsTheListsNotYetRead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("propertiesNew");
        QTest::addColumn<bool>("buildingsNew");
        QTest::newRow("properties unreadable") << "properties" << false << false;
        QTest::newRow("buildings unreadable") << "buildings" << true << false;
        QTest::newRow("units unreadable") << "units" << true << true;
    }
    void aFailedReadEndsTheLoadAndKeepsTheListsNotYetRead()
    {
        QFETCH(QString, table);
        QFETCH(bool, propertiesNew);
        QFETCH(bool, buildingsNew);
        saveProperty(u"PROP_A"_s, u"Alpha"_s);
        runSync(_buildings.saveBuilding(makeBuilding(u"BLDG_1"_s, u"PROP_A"_s)));
        saveUnit(u"UNIT_1"_s, u"PROP_A"_s, u"101"_s);
        auto model = makeModel();

        // Rows the model has not read, in the tables still there: the reload these writes start
        // (the model follows its tables) ends as the one below does.
        QSignalSpy delivered(&TableChanges::instance(), &TableChanges::changed);
        // Renaming makes queries on the table fail while its rows survive under the other name,
        // ready to be renamed back.
        exec(u"ALTER TABLE %1 RENAME TO %1_away"_s.arg(table));
        // False writes to the two tables still in place, true to the one that was away. With
        // "units", the first call saves PROP_B and BLDG_2, and the later call saves UNIT_2.
        const auto addNewRows = [&](bool intoTheTable) {
            if ((table == u"properties"_s) == intoTheTable)
                saveProperty(u"PROP_B"_s, u"Beta"_s);
            if ((table == u"buildings"_s) == intoTheTable)
                runSync(_buildings.saveBuilding(makeBuilding(u"BLDG_2"_s, u"PROP_A"_s)));
            if ((table == u"units"_s) == intoTheTable)
                saveUnit(u"UNIT_2"_s, u"PROP_A"_s, u"102"_s);
        };
        addNewRows(false);
        // Waits until the change notice has arrived and the reload it starts has ended. Otherwise
        // signals of that background load could be counted by the spy created next.
        QTRY_VERIFY(!delivered.isEmpty() && !model->isLoading());
        QSignalSpy changed(model.get(), &ViewModel::changed);
        // The failed read does not throw out of loadAllData, so runSync returns normally and the
        // error is found in lastError.
        runSync(model->loadAllData());
        exec(u"ALTER TABLE %1_away RENAME TO %1"_s.arg(table));

        QCOMPARE(model->properties().size(), propertiesNew ? 2 : 1);
        QCOMPARE(model->buildings().size(), buildingsNew ? 2 : 1);
        // Stays at one in each case: either the units table itself was unreadable, or an earlier
        // failure ended the load before units were read.
        QCOMPARE(model->units().size(), 1);
        QVERIFY(!model->isLoading());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(model->lastError(), u"An unexpected error occurred. Please try again."_s);
        // The missing rows go in now that the table is back. The load that follows must bring in
        // the second unit and clear the error left by the failed one.
        addNewRows(true);
        runSync(model->loadAllData());
        QCOMPARE(model->units().size(), 2);
        QVERIFY(!model->lastError());
    }

    // Follows one property through its building, its unit and later edits. The lists are read
    // straight after each write with no explicit load between, so a write must not return before
    // its reload has ended.
    void writesStampTheClockAndReload()
    {
        auto model = makeModel();
        // The fake clock stands still until it is moved, so stamps can be compared with now()
        // exactly.
        _platform.clock.set(QDateTime(QDate(2026, 3, 4), QTime(8, 15)));
        runSync(model->addProperty({ .name = u"Lotus"_s,
            .type = PropertyType::commercial,
            .address = u"MG Road"_s,
            .city = u"Pune"_s,
            .state = u"MH"_s,
            .pinCode = u"411001"_s,
            .ownerId = u"API_7"_s }));
        QCOMPARE(model->properties().size(), 1);
        const Property saved = model->properties().first();
        // The input gave no id, so the model has to supply one with the prefix for its kind, as it
        // does for the building further down.
        QVERIFY(saved.id.startsWith(u"PROP_"_s));
        QCOMPARE(saved.createdAt, _platform.clock.now());
        QCOMPARE(saved.updatedAt, _platform.clock.now());
        QCOMPARE(saved.ownerId, u"API_7"_s);
        // Nothing was selected while the database was empty, so the reload after the first
        // property selects it.
        QCOMPARE(model->selectedPropertyId(), std::optional(saved.id));

        runSync(
            model->addBuilding({ .propertyId = saved.id, .name = u"Tower"_s, .totalFloors = 4 }));
        QCOMPARE(model->buildings().size(), 1);
        const QString buildingId = model->buildings().first().id;
        QVERIFY(buildingId.startsWith(u"BLDG_"_s));

        // A unit's services are stamped with the unit; a blank building on an edit removes it.
        UnitService gym = makeUnitService(u"USVC_1"_s, u"UNIT_OTHER"_s);
        runSync(model->addUnit({ .id = u"UNIT_1"_s,
            .propertyId = saved.id,
            .buildingId = buildingId,
            .unitNumber = u"101"_s,
            .services = { gym } }));
        Unit unit = model->units().first();
        QCOMPARE(unit.buildingId, std::optional(buildingId));
        QCOMPARE(unit.services.size(), 1);
        QCOMPARE(unit.services.first().id, u"USVC_1"_s);
        // The service arrived naming UNIT_OTHER. It keeps its own id, but its unit id is rewritten
        // to the unit that holds it.
        QCOMPARE(unit.services.first().unitId, u"UNIT_1"_s);

        // Moves the time from 08:15 to 08:16, so that a stamp left over from the creation would
        // differ from now() and fail the checks below.
        _platform.clock.advanceSeconds(60);
        unit.buildingId = u" "_s;
        runSync(model->updateUnit(unit));
        QCOMPARE(model->units().first().buildingId, std::nullopt);
        QCOMPARE(model->units().first().updatedAt, _platform.clock.now());
        QCOMPARE(model->units().first().services.size(), 1);

        runSync(model->updateProperty(saved.copyWith({ .name = u"Lotus Court"_s })));
        QCOMPARE(model->properties().first().name, u"Lotus Court"_s);
        QCOMPARE(model->properties().first().updatedAt, _platform.clock.now());
        // Replacing the property row by a delete and an insert could take its unit along, and this
        // count would show it.
        QCOMPARE(model->units().size(), 1);
    }

    void deletingTheSelectedPropertySelectsTheFirstRemaining()
    {
        saveProperty(u"PROP_A"_s, u"Alpha"_s);
        saveProperty(u"PROP_B"_s, u"Beta"_s);
        saveUnit(u"UNIT_1"_s, u"PROP_A"_s, u"101"_s);
        auto model = makeModel();
        QCOMPARE(model->selectedPropertyId(), std::optional(u"PROP_A"_s));
        // The selected id no longer belongs to a loaded property, so the reload falls back to the
        // first one left, just as it does for a stale selection.
        runSync(model->deleteProperty(u"PROP_A"_s));
        QCOMPARE(model->selectedPropertyId(), std::optional(u"PROP_B"_s));
        QCOMPARE(namesOf(model->properties()), QStringList { "Beta" });
        QVERIFY(model->units().isEmpty());
        runSync(model->deleteProperty(u"PROP_B"_s));
        QCOMPARE(model->selectedPropertyId(), std::nullopt);
    }

    // Deleting a property takes its buildings, units and their services with it in one
    // transaction with the property's queue entry: whichever of those writes the database
    // refuses, every table, the queue and the outbox are as they were, and the refusal reaches
    // the caller unchanged.
    void aRefusedDeleteLeavesThePropertyWhole_data()
    {
        // True means the queue is emptied before the delete, as if the earlier creates had been
        // sent already.
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<WriteFault>("fault");
        // Refuses deletes on the given table. The last field is a further condition, left empty
        // here so that it sets no limit.
        const auto removed = [](const QString &table) {
            return WriteFault { table, { u"DELETE"_s }, {} };
        };
        QTest::newRow("the property") << true << removed(u"properties"_s);
        QTest::newRow("its buildings") << true << removed(u"buildings"_s);
        QTest::newRow("its units") << true << removed(u"units"_s);
        QTest::newRow("its units' services") << true << removed(u"unit_services"_s);
        QTest::newRow("its delete entry") << true << WriteFault::queueOf(u"properties"_s);
        // Never pushed: the delete drops the property's pending create instead.
        QTest::newRow("its dropped create entry")
            << false
            << WriteFault { u"sync_queue"_s, { u"DELETE"_s }, u"OLD.table_name = 'properties'"_s };
    }

    void aRefusedDeleteLeavesThePropertyWhole()
    {
        QFETCH(bool, pushed);
        QFETCH(WriteFault, fault);
        saveProperty(u"PROP_A"_s, u"Alpha"_s);
        saveProperty(u"PROP_B"_s, u"Beta"_s);
        runSync(_buildings.saveBuilding(makeBuilding(u"BLDG_1"_s, u"PROP_A"_s)));
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_A"_s);
        unit.buildingId = u"BLDG_1"_s;
        unit.services = { makeUnitService(u"USVC_1"_s, unit.id) };
        runSync(_units.saveUnit(unit));
        // A unit under the other property, which must survive when PROP_A is finally deleted.
        saveUnit(u"UNIT_B"_s, u"PROP_B"_s, u"201"_s);
        // With no pending create left, the delete has to queue an entry of its own. If the create
        // were still waiting, the delete would remove that instead and the "delete entry" fault
        // would not be reached.
        if (pushed) {
            exec(u"DELETE FROM sync_queue"_s);
            exec(u"DELETE FROM sync_outbox"_s);
        }
        auto model = makeModel();
        const QStringList before = snapshot();
        {
            // The named object keeps the fault in place up to the closing brace. Without a name it
            // would be destroyed at the end of this statement, before the delete runs.
            const auto refused = fault.install();
            QCOMPARE(errorOf(model->deleteProperty(u"PROP_A"_s)), RefusedWrite::reported());
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(model->selectedPropertyId(), std::optional(u"PROP_A"_s));

        // The same call succeeds once the fault is gone, so the refusal has left neither the model
        // nor the database stuck.
        runSync(model->deleteProperty(u"PROP_A"_s));
        QCOMPARE(namesOf(model->properties()), QStringList { "Beta" });
        QCOMPARE(idsOf(model->units()), QStringList { "UNIT_B" });
        // Zero is right for the whole table, because only PROP_A had a building and a unit
        // service.
        QCOMPARE(count(u"buildings"_s), 0);
        QCOMPARE(count(u"unit_services"_s), 0);
    }

    void aFailedWriteReachesTheCallerAndReloadsNothing()
    {
        auto model = makeModel();
        QSignalSpy changed(model.get(), &ViewModel::changed);
        // No such property: the database refuses the building.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            runSync(model->addBuilding({ .propertyId = u"PROP_NONE"_s, .name = u"Tower"_s })));
        // A reload would have emitted the signal, so a count of zero shows that the call ended at
        // the refused write.
        QCOMPARE(changed.size(), 0);
        QVERIFY(model->buildings().isEmpty());
    }

    void deleteRefusedByTheDatabaseBecomesANoticeAndTheAppGoesOn()
    {
        saveProperty(u"PROP_A"_s, u"Alpha"_s);
        saveUnit(u"UNIT_1"_s, u"PROP_A"_s, u"101"_s);
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        // The agreement refers to the property and its unit, and that makes the database refuse
        // the delete. Without it the delete would go through, as it does in the tests above.
        runSync(_agreements.saveAgreement(
            makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_A"_s, u"UNIT_1"_s)));
        auto model = makeModel();
        TestSupport::RecordingNoticePresenter notices;
        // The handler now points at an object on this stack. A failed check returns from the test
        // at once, so the checks wait until the presenter has been unset.
        ErrorHandler::setPresenter(&notices);
        QObject page;
        PropertyViewModel &properties = *model;
        // The coroutine reads its capture from the closure, which lives until this full expression
        // ends. That is long enough because runSync does not return before the task is done.
        const bool done
            = runSync(UiAction::perform(&page, [&properties](UiAction::Guard) -> QCoro::Task<void> {
                  co_await properties.deleteProperty(u"PROP_A"_s);
              }));
        ErrorHandler::setPresenter(nullptr);
        // perform turns the exception into a notice and the value false, so nothing is thrown
        // here.
        QVERIFY(!done);
        QCOMPARE(notices.lastMessage(),
            u"Operation failed: referenced record was not found or dependent records exist."_s);
        QVERIFY(notices.lastIsError());
        QCOMPARE(model->properties().size(), 1);
        runSync(model->loadAllData());
        QCOMPARE(model->units().size(), 1);
    }
};

// The Q_OBJECT class is declared in a source file, so its generated meta-object code has to be
// included after it, as the next line does.
TOLVEX_TEST_MAIN(TestPropertyViewModel)
#include "tst_property_view_model.moc"
