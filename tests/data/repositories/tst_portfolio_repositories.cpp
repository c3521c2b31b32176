/*
 * Runs the property, building, unit, service, tenant, agreement and user repositories against a
 * SQLite database and checks both the rows a change leaves in the tables and the entries it leaves
 * in sync_queue. The record repositories share one queue repository, so their entries land in one
 * list, which queue() gives as "OPERATION table id" strings; the user repository has no queue. A
 * typical test seeds parents before children, empties the queue, makes one change and compares.
 * Emptying matters because a change to a record whose creation still waits is merged into that
 * CREATE. Triggers that raise an error play failing writes and show what is rolled back.
 */
#include "data/repositories/repository_fixture.h"
#include "support/core_test_main.h"

#include "core/database/connection/database_error.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "data/repositories/sqlite_user_repository.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// Properties, buildings, units with their services, the catalogue, tenants, agreements, users.
class TestPortfolioRepositories : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // _queue stands before the repositories that take it, because members are constructed in
    // declaration order. All of them are built once with the test object, before init() opens the
    // first database, and then serve one database after another.
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteBuildingRepository _buildings { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteServiceRepository _services { _queue };
    SqliteTenantRepository _tenants { _queue };
    SqliteAgreementRepository _agreements { _queue };
    SqliteUserRepository _users;

    // Empties the queue and its outbox mirror together, so that the two stay in step. Called after
    // seeding, it makes edits of seeded records queue as UPDATE instead of merging into their
    // waiting CREATE.
    void clearQueue() { exec(u"DELETE FROM sync_queue"_s), exec(u"DELETE FROM sync_outbox"_s); }

    // Reads back the JSON queued for one record. An empty map means no entry, or a payload that is
    // not a JSON object, so a test for an absent key should also check a present one. The query
    // sets no order, so use it where the record has a single entry.
    static QVariantMap payloadOf(const QString &table, const QString &recordId)
    {
        const auto found = rows(u"SELECT payload FROM sync_queue WHERE table_name = ? AND "
                                "record_id = ?"_s,
            { table, recordId });
        if (found.isEmpty())
            return {};
        return QJsonDocument::fromJson(found.first().value("payload").toString().toUtf8())
            .object()
            .toVariantMap();
    }

    // A property with a building and one unit holding one service.
    void seedPortfolio()
    {
        // Parents go first: the foreign keys demand an existing property for the building, and
        // both for the unit. The service needs no save of its own, because saveUnit writes the
        // unit's services too.
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        runSync(_buildings.saveBuilding(makeBuilding(u"BLDG_1"_s, u"PROP_1"_s)));
        Unit u = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        u.buildingId = u"BLDG_1"_s;
        u.services = { makeUnitService(u"USVC_1"_s, u"UNIT_1"_s) };
        runSync(_units.saveUnit(u));
    }

private slots:
    // Qt Test calls init() before every test function and every data row, so triggers and rows
    // made by one test do not reach the next.
    void init() { openFreshDatabase(); }

    // The second save of PROP_1 must end in an update of its row. SQLite's INSERT OR REPLACE would
    // delete the old row first and so fire the cascade, and the counts below would drop from 1 to
    // 0.
    void savingAnExistingPropertyUpdatesItInPlace()
    {
        seedPortfolio();
        clearQueue();
        const Property renamed = makeProperty(u"PROP_1"_s).copyWith({ .name = u"Sea View"_s });
        runSync(_properties.saveProperty(renamed));
        QCOMPARE(queue(), QStringList { u"UPDATE properties PROP_1"_s });
        QCOMPARE(runSync(_properties.getPropertyById(u"PROP_1"_s))->name, u"Sea View"_s);
        // No delete rule fired: the building, the unit, its building reference and its service
        // stay.
        QCOMPARE(count(u"buildings"_s), 1);
        const auto unitRow = rows(u"SELECT building_id FROM units"_s);
        QCOMPARE(unitRow.size(), 1);
        QCOMPARE(unitRow.first().value("building_id").toString(), u"BLDG_1"_s);
        QCOMPARE(count(u"unit_services"_s), 1);

        // The same check one level down: the unit refers to BLDG_1, so the building too has to be
        // updated in place for that reference to survive.
        runSync(_buildings.saveBuilding(makeBuilding(u"BLDG_1"_s, u"PROP_1"_s)));
        QCOMPARE(rows(u"SELECT building_id FROM units"_s).first().value("building_id").toString(),
            u"BLDG_1"_s);
        // The property's update is already in the queue, hence last() and not a comparison of the
        // whole list.
        QCOMPARE(queue().last(), u"UPDATE buildings BLDG_1"_s);
    }

    // Saved as Beta, Alpha, Able and listed as Able, Beta: the list is sorted by name, not by
    // write order, and the archived Alpha, which would sit between the two, is missing. Fetching
    // by id ignores the flag, so an archived property or building can still be looked up.
    void archivedRowsAreLeftOutOfListsOnly()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_B"_s, u"Beta"_s)));
        Property archived = makeProperty(u"PROP_A"_s, u"Alpha"_s);
        archived.isArchived = true;
        runSync(_properties.saveProperty(archived));
        runSync(_properties.saveProperty(makeProperty(u"PROP_C"_s, u"Able"_s)));
        const auto listed = runSync(_properties.getAllProperties());
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).name, u"Able"_s);
        QCOMPARE(listed.at(1).name, u"Beta"_s);
        QVERIFY(runSync(_properties.getPropertyById(u"PROP_A"_s)).has_value());

        Building hidden = makeBuilding(u"BLDG_H"_s, u"PROP_B"_s);
        hidden.isArchived = true;
        runSync(_buildings.saveBuilding(hidden));
        runSync(_buildings.saveBuilding(makeBuilding(u"BLDG_V"_s, u"PROP_B"_s)));
        const auto buildings = runSync(_buildings.getBuildingsForProperty(u"PROP_B"_s));
        QCOMPARE(buildings.size(), 1);
        QCOMPARE(buildings.first().id, u"BLDG_V"_s);
        QVERIFY(runSync(_buildings.getBuildingById(u"BLDG_H"_s)).has_value());
    }

    // The schema's cascade removes the building, the unit and the service, yet the queue gets one
    // entry, for the property itself.
    void deletingAPropertyCascadesWithoutQueueingTheCascade()
    {
        seedPortfolio();
        clearQueue();
        runSync(_properties.deleteProperty(u"PROP_1"_s));
        QCOMPARE(queue(), QStringList { u"DELETE properties PROP_1"_s });
        // A delete's payload holds the property as it was, name included, so the row has to be
        // read before it goes.
        QCOMPARE(payloadOf(u"properties"_s, u"PROP_1"_s).value("name").toString(), u"Lake View"_s);
        QCOMPARE(count(u"buildings"_s), 0);
        QCOMPARE(count(u"units"_s), 0);
        QCOMPARE(count(u"unit_services"_s), 0);

        // Deleting an id that has no row raises no error and still queues a DELETE. With no row to
        // read, the payload shrinks to the id.
        runSync(_properties.deleteProperty(u"PROP_GONE"_s));
        QCOMPARE(
            payloadOf(u"properties"_s, u"PROP_GONE"_s), (QVariantMap { { "id", "PROP_GONE" } }));
    }

    // The agreement refers to the property and the unit, so the engine rejects the delete. The
    // whole change is undone: the unit, which the cascade would have removed, is still there, and
    // no DELETE waits for a property that still exists.
    void deletingAReferencedPropertyIsRefused()
    {
        seedPortfolio();
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        runSync(_agreements.saveAgreement(
            makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s)));
        clearQueue();
        try {
            runSync(_properties.deleteProperty(u"PROP_1"_s));
            QFAIL("the delete went through");
        } catch (const DatabaseError &error) {
            // The kind of error is checked as well as its type, since DatabaseError also reports
            // other failures, such as the trigger refusals further down.
            QVERIFY(error.isForeignKeyViolation());
        }
        QVERIFY(queue().isEmpty());
        QCOMPARE(count(u"properties"_s), 1);
        QCOMPARE(count(u"units"_s), 1);
    }

    // Services are queued ahead of their unit, in the order of the unit's list, and the unit's own
    // entry closes the change.
    void newUnitQueuesItsServicesThenItself()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        clearQueue();
        Unit u = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        // A building id made of blanks counts as no building. It has to become NULL, because three
        // spaces would match no building row and break the foreign key.
        u.buildingId = u"   "_s;
        u.services = { makeUnitService(u"USVC_A"_s, u"UNIT_1"_s, 1),
            makeUnitService(u"USVC_B"_s, u"OTHER"_s, 2) };
        runSync(_units.saveUnit(u));
        QCOMPARE(queue(),
            (QStringList { u"CREATE unit_services USVC_A"_s, u"CREATE unit_services USVC_B"_s,
                u"CREATE units UNIT_1"_s }));
        QVERIFY(rows(u"SELECT building_id FROM units"_s).first().value("building_id").isNull());
        const QVariantMap payload = payloadOf(u"units"_s, u"UNIT_1"_s);
        // The key must be present with a null value. contains() is needed for this, because
        // value() returns an invalid QVariant, which is null too, for a missing key.
        QVERIFY(payload.contains("building_id"));
        QVERIFY(payload.value("building_id").isNull());
        // Services travel as entries of their own, so the unit's payload leaves them out.
        QVERIFY(!payload.contains("services"));
        // A service naming another unit is stored under the unit being saved.
        const auto stored = runSync(_units.getServicesForUnit(u"UNIT_1"_s));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1).id, u"USVC_B"_s);
        QCOMPARE(stored.at(1).unitId, u"UNIT_1"_s);
    }

    // Services are matched by id against the stored ones. Removed ones are queued first, then the
    // given list in its own order, then the unit: stored 1, 2, 3 and given 4, 2, 5 yield DELETE 1,
    // DELETE 3, CREATE 4, UPDATE 2, CREATE 5 and the unit's UPDATE.
    void savedUnitQueuesRemovedKeptAndNewServicesInOrder()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        Unit u = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        u.services = { makeUnitService(u"USVC_1"_s, u"UNIT_1"_s, 1),
            makeUnitService(u"USVC_2"_s, u"UNIT_1"_s, 2),
            makeUnitService(u"USVC_3"_s, u"UNIT_1"_s, 3) };
        runSync(_units.saveUnit(u));
        // Pushed: later changes start entries of their own.
        exec(u"UPDATE sync_queue SET status = 'synced'"_s);
        exec(u"DELETE FROM sync_outbox"_s);

        // Two removed (1 and 3), one kept (2), two new (4 and 5).
        const Unit edited = u.copyWith(
            { .services = QList<UnitService> { makeUnitService(u"USVC_4"_s, u"UNIT_1"_s, 4),
                  makeUnitService(u"USVC_2"_s, u"UNIT_1"_s, 2),
                  makeUnitService(u"USVC_5"_s, u"UNIT_1"_s, 5) } });
        runSync(_units.saveUnit(edited));
        // Entries of the first saves are still in the table as synced, so the status filter is
        // needed. Ordering by rowid gives the order in which the new entries were inserted.
        const auto pending
            = rows(u"SELECT operation, table_name, record_id, payload FROM sync_queue "
                   "WHERE status = 'pending' ORDER BY rowid"_s);
        QStringList order;
        for (const auto &row : pending)
            order << row.value("operation").toString() + u' ' + row.value("record_id").toString();
        QCOMPARE(order,
            (QStringList { u"DELETE USVC_1"_s, u"DELETE USVC_3"_s, u"CREATE USVC_4"_s,
                u"UPDATE USVC_2"_s, u"CREATE USVC_5"_s, u"UPDATE UNIT_1"_s }));
        const QVariantMap deletePayload
            = QJsonDocument::fromJson(pending.first().value("payload").toString().toUtf8())
                  .object()
                  .toVariantMap();
        // A removed service is named twice, as id and as client_id, and none of its other fields
        // is sent.
        QCOMPARE(deletePayload, (QVariantMap { { "id", "USVC_1" }, { "client_id", "USVC_1" } }));
        QStringList stored;
        for (const UnitService &s : runSync(_units.getServicesForUnit(u"UNIT_1"_s)))
            stored << s.id;
        // Reading sorts by creation time and not by the saved list, so 4, 2, 5 comes back as 2, 4,
        // 5.
        QCOMPARE(stored, (QStringList { u"USVC_2"_s, u"USVC_4"_s, u"USVC_5"_s }));
    }

    // saveUnitServices replaces the whole list in one transaction. Whatever it did before the
    // refusal is undone with it, so USVC_1 is still stored and USVC_2, which was acceptable by
    // itself, is not.
    void failedServiceInsertKeepsTheEarlierServicesAndQueuesNothing()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        Unit u = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        u.services = { makeUnitService(u"USVC_1"_s, u"UNIT_1"_s, 1) };
        runSync(_units.saveUnit(u));
        clearQueue();
        // The trigger refuses a single id, so USVC_2 can go in and there is work to roll back.
        // RAISE(ABORT) undoes just the statement that hit it; the earlier statements depend on the
        // transaction being rolled back.
        exec(u"CREATE TRIGGER refuse_bad BEFORE INSERT ON unit_services WHEN NEW.id = 'USVC_BAD' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);

        const QList<UnitService> replacement { makeUnitService(u"USVC_2"_s, u"UNIT_1"_s, 2),
            makeUnitService(u"USVC_BAD"_s, u"UNIT_1"_s, 3) };
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runSync(_units.saveUnitServices(u"UNIT_1"_s, replacement)));
        QStringList stored;
        for (const UnitService &s : runSync(_units.getServicesForUnit(u"UNIT_1"_s)))
            stored << s.id;
        QCOMPARE(stored, QStringList { u"USVC_1"_s });
        QVERIFY(queue().isEmpty());
    }

    // Unit numbers are text, so "10" sorts before "9" because '1' precedes '9'; a numeric sort
    // would reverse them. The list also has to hand services to the right unit: UNIT_10 gets none
    // and UNIT_9 gets both.
    void unitsListByNumberAsTextWithTheirServices()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        Unit nine = makeUnit(u"UNIT_9"_s, u"PROP_1"_s, u"9"_s);
        nine.services = { makeUnitService(u"USVC_9B"_s, u"UNIT_9"_s, 5),
            makeUnitService(u"USVC_9A"_s, u"UNIT_9"_s, 1) };
        runSync(_units.saveUnit(nine));
        runSync(_units.saveUnit(makeUnit(u"UNIT_10"_s, u"PROP_1"_s, u"10"_s)));
        const auto units = runSync(_units.getAllUnits());
        QCOMPARE(units.size(), 2);
        QCOMPARE(units.at(0).unitNumber, u"10"_s);
        QVERIFY(units.at(0).services.isEmpty());
        QCOMPARE(units.at(1).services.size(), 2);
        QCOMPARE(units.at(1).services.at(0).id, u"USVC_9A"_s); // oldest first
        QCOMPARE(runSync(_units.getUnitById(u"UNIT_9"_s))->services.size(), 2);
        QVERIFY(!runSync(_units.getUnitById(u"UNIT_NONE"_s)).has_value());
    }

    void unitStatusUpdateIsQueuedOnlyWhenTheUnitExists()
    {
        seedPortfolio();
        clearQueue();
        // The clock is moved first, so updatedAt can equal now() below just when the status update
        // itself set it.
        _platform.clock.set(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
        runSync(_units.updateUnitStatus(u"UNIT_1"_s, UnitStatus::occupied));
        const auto u = runSync(_units.getUnitById(u"UNIT_1"_s));
        QCOMPARE(u->status, UnitStatus::occupied);
        QCOMPARE(u->updatedAt, _platform.clock.now());
        QCOMPARE(queue(), QStringList { u"UPDATE units UNIT_1"_s });
        // A status change that finds no row must not be queued, or an entry would speak of a unit
        // that is not stored. deleteProperty differs: it queues even for an unknown id.
        runSync(_units.updateUnitStatus(u"UNIT_NONE"_s, UnitStatus::occupied));
        QCOMPARE(queue().size(), 1);
    }

    void catalogueServicesAndTheirUnitCount()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        clearQueue();
        CustomService gym { .id = u"SVC_GYM"_s,
            .name = u"Gym"_s,
            .cost = 500.0,
            .createdAt = stamp(),
            .updatedAt = stamp() };
        runSync(_services.saveService(gym));
        // The create is still waiting, so this save merges into it: the row holds 600.0 and the
        // queue still shows one CREATE.
        runSync(_services.saveService(gym.copyWith({ .cost = 600.0 })));
        QCOMPARE(runSync(_services.getServiceById(u"SVC_GYM"_s))->cost, 600.0);
        QCOMPARE(queue(), QStringList { u"CREATE custom_services SVC_GYM"_s });

        // UNIT_A holds the service twice and UNIT_B once. The count is of distinct units, 2, and
        // not of service rows, 3.
        Unit a = makeUnit(u"UNIT_A"_s, u"PROP_1"_s, u"A"_s);
        a.services = { makeUnitService(u"USVC_1"_s, u"UNIT_A"_s),
            makeUnitService(u"USVC_2"_s, u"UNIT_A"_s) };
        runSync(_units.saveUnit(a));
        Unit b = makeUnit(u"UNIT_B"_s, u"PROP_1"_s, u"B"_s);
        b.services = { makeUnitService(u"USVC_3"_s, u"UNIT_B"_s) };
        runSync(_units.saveUnit(b));
        QCOMPARE(runSync(_services.getUnitCountForService(u"SVC_GYM"_s)), 2);
        QCOMPARE(runSync(_services.getUnitCountForService(u"SVC_NONE"_s)), 0);

        // With the create marked as sent, the delete has to be queued. Left pending, the two would
        // cancel out and no DELETE entry would remain to check.
        exec(u"UPDATE sync_queue SET status = 'synced'"_s);
        runSync(_services.deleteService(u"SVC_GYM"_s));
        QVERIFY(runSync(_services.getAllServices()).isEmpty());
        // Units keep their own rows of a service deleted from the catalogue, and the count is
        // taken from those rows, so it stays at 2.
        QCOMPARE(count(u"unit_services"_s), 3);
        QCOMPARE(runSync(_services.getUnitCountForService(u"SVC_GYM"_s)), 2);
        const auto deleted = rows(u"SELECT payload FROM sync_queue WHERE operation = 'DELETE'"_s);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().value("payload").toString(), u"{\"id\":\"SVC_GYM\"}"_s);
    }

    void tenantsAndAgreements()
    {
        seedPortfolio();
        Tenant zoe = makeTenant(u"TNT_Z"_s, u"Zoe"_s);
        zoe.userId = u"USR_Z"_s;
        // Zoe is saved before Anil, yet Anil comes first below, because tenants are listed by
        // name.
        runSync(_tenants.saveTenant(zoe));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_A"_s, u"Anil"_s)));
        const auto tenants = runSync(_tenants.getAllTenants());
        QCOMPARE(tenants.first().fullName, u"Anil"_s);
        QCOMPARE(runSync(_tenants.getTenantByUserId(u"USR_Z"_s))->id, u"TNT_Z"_s);
        QVERIFY(!runSync(_tenants.getTenantByUserId(u"USR_NONE"_s)).has_value());

        // Agreements are listed by start date, latest first: 2027, 2026, 2025. The draft starts
        // last of all, so it would win for TNT_Z if drafts counted; as they do not, the active
        // agreement is AGR_NEW.
        runSync(_agreements.saveAgreement(
            makeAgreement(u"AGR_OLD"_s, u"TNT_A"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2025, 1, 1))));
        runSync(_agreements.saveAgreement(
            makeAgreement(u"AGR_NEW"_s, u"TNT_Z"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2026, 1, 1))));
        TenancyAgreement draft = makeAgreement(
            u"AGR_DRAFT"_s, u"TNT_Z"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2027, 1, 1));
        draft.status = AgreementStatus::draft;
        runSync(_agreements.saveAgreement(draft));

        QStringList all;
        for (const auto &a : runSync(_agreements.getAllAgreements(std::nullopt)))
            all << a.id;
        QCOMPARE(all, (QStringList { u"AGR_DRAFT"_s, u"AGR_NEW"_s, u"AGR_OLD"_s }));
        QStringList active;
        for (const auto &a : runSync(_agreements.getAllAgreements(AgreementStatus::active)))
            active << a.id;
        QCOMPARE(active, (QStringList { u"AGR_NEW"_s, u"AGR_OLD"_s }));
        QCOMPARE(runSync(_agreements.getActiveAgreementsForUnit(u"UNIT_1"_s)).size(), 2);
        QCOMPARE(runSync(_agreements.getActiveAgreementForTenant(u"TNT_Z"_s))->id, u"AGR_NEW"_s);

        // is_active is 0 here to show that inactive terms are returned too, so a caller has to
        // look at isActive itself.
        exec(
            u"INSERT INTO rental_terms (id, agreement_id, title, description, category, is_active) "
            "VALUES ('T1', 'AGR_NEW', 'Pets', 'None', 'custom', 0)"_s);
        const auto terms = runSync(_agreements.getTermsForAgreement(u"AGR_NEW"_s));
        QCOMPARE(terms.size(), 1);
        QVERIFY(!terms.first().isActive);

        clearQueue();
        runSync(_agreements.updateAgreementStatus(u"AGR_NEW"_s, AgreementStatus::terminated));
        QCOMPARE(runSync(_agreements.getAgreementById(u"AGR_NEW"_s))->status,
            AgreementStatus::terminated);
        QCOMPARE(queue(), QStringList { u"UPDATE tenancy_agreements AGR_NEW"_s });
        // As with units, a status change for an unknown id queues nothing.
        runSync(_agreements.updateAgreementStatus(u"AGR_NONE"_s, AgreementStatus::terminated));
        QCOMPARE(queue().size(), 1);
        // Saving an agreement in place keeps its rental terms.
        runSync(_agreements.saveAgreement(
            makeAgreement(u"AGR_NEW"_s, u"TNT_Z"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2026, 1, 1))));
        QCOMPARE(count(u"rental_terms"_s), 1);
    }

    // The queue entries belong to the change and the outbox rows do not: a refused queue insert
    // undoes the unit and its services, while a refused outbox insert costs just the mirror rows.
    // With nothing refused, two services and one unit give 3 entries and 3 outbox rows.
    void aChangeCommitsWithItsEntries_data()
    {
        QTest::addColumn<QString>("refused"); // the table whose inserts a trigger refuses
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("outboxRows");
        QTest::newRow("queue refused: nothing of the change stays") << "sync_queue" << false << 0;
        QTest::newRow("outbox refused: the change and its entries stay")
            << "sync_outbox" << true << 0;
        QTest::newRow("nothing refused") << "" << true << 3;
    }

    // A unit with two services: three rows and three entries, written as one change.
    void aChangeCommitsWithItsEntries()
    {
        QFETCH(QString, refused);
        QFETCH(bool, saved);
        QFETCH(int, outboxRows);
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        clearQueue();
        // Created after the property is saved, since with sync_queue refused that save would fail
        // as well. The table name is joined into the text because SQL cannot bind it as a
        // parameter.
        if (!refused.isEmpty())
            exec(u"CREATE TRIGGER refuse BEFORE INSERT ON "_s + refused
                + u" BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        Unit u = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        u.services = { makeUnitService(u"USVC_A"_s, u"UNIT_1"_s, 1),
            makeUnitService(u"USVC_B"_s, u"UNIT_1"_s, 2) };
        if (saved) {
            runSync(_units.saveUnit(u));
        } else {
            try {
                runSync(_units.saveUnit(u));
                QFAIL("the save went through");
            } catch (const DatabaseError &error) {
                // The message is the text given to RAISE, which proves that the trigger caused the
                // failure.
                QCOMPARE(error.message(), u"refused"_s);
            }
        }
        QCOMPARE(count(u"units"_s), saved ? 1 : 0);
        QCOMPARE(count(u"unit_services"_s), saved ? 2 : 0);
        QCOMPARE(queue().size(), saved ? 3 : 0);
        QCOMPARE(count(u"sync_outbox"_s), outboxRows);
    }

    // Here the delete itself is allowed but its queue entry is not. A deletion without an entry
    // would never reach the server, so both are undone, along with the cascade.
    void aFailedDeleteKeepsTheRowAndItsEntry()
    {
        seedPortfolio();
        clearQueue();
        exec(u"CREATE TRIGGER refuse BEFORE INSERT ON sync_queue BEGIN "
             "SELECT RAISE(ABORT, 'refused'); END"_s);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runSync(_properties.deleteProperty(u"PROP_1"_s)));
        QCOMPARE(count(u"properties"_s), 1);
        QCOMPARE(count(u"units"_s), 1);
        QVERIFY(queue().isEmpty());
    }

    // Several active rows of one tenant (a sync can leave them): always the latest start, then
    // the latest created, whatever order the rows were written in.
    void activeAgreementOfATenantIsTheLatest_data()
    {
        QTest::addColumn<QStringList>("written"); // id:start day:created minute, in write order
        QTest::addColumn<QString>("expected");
        QTest::newRow("later start written last")
            << QStringList { u"AGR_A:1:0"_s, u"AGR_B:20:0"_s } << u"AGR_B"_s;
        QTest::newRow("later start written first")
            << QStringList { u"AGR_B:20:0"_s, u"AGR_A:1:0"_s } << u"AGR_B"_s;
        QTest::newRow("same start, later created written last")
            << QStringList { u"AGR_A:1:0"_s, u"AGR_B:1:5"_s } << u"AGR_B"_s;
        QTest::newRow("same start, later created written first")
            << QStringList { u"AGR_B:1:5"_s, u"AGR_A:1:0"_s } << u"AGR_B"_s;
    }
    void activeAgreementOfATenantIsTheLatest()
    {
        QFETCH(QStringList, written);
        QFETCH(QString, expected);
        seedPortfolio();
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        // A later, terminated agreement never counts.
        TenancyAgreement ended
            = makeAgreement(u"AGR_END"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2026, 6, 1));
        // It starts on 1 June, later than any agreement written below, so it would be returned if
        // the status were not checked.
        ended.status = AgreementStatus::terminated;
        runSync(_agreements.saveAgreement(ended));
        for (const QString &entry : written) {
            // "AGR_B:20:0" starts on 20 January 2026 and is created at stamp(); "AGR_B:1:5" starts
            // on 1 January and is created 300 seconds after stamp(). Each pair runs in both write
            // orders, so a result that followed row order would fail one of them.
            const QStringList parts = entry.split(u':');
            TenancyAgreement a = makeAgreement(
                parts[0], u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2026, 1, parts[1].toInt()));
            a.createdAt = stamp().addSecs(60 * parts[2].toInt());
            runSync(_agreements.saveAgreement(a));
        }
        QCOMPARE(runSync(_agreements.getActiveAgreementForTenant(u"TNT_1"_s))->id, expected);
    }

    // Users are matched by id: the second save changes the name and leaves one row. The roles text
    // "owner,renter" becomes a list in that order and survives storage.
    void usersAreUpsertedAndNeverQueued()
    {
        User user
            = User::fromMap({ { "id", "API_1" }, { "name", "Old" }, { "roles", "owner,renter" } });
        runSync(_users.saveUser(user));
        runSync(_users.saveUser(user.copyWith({ .name = u"New"_s })));
        QCOMPARE(count(u"users"_s), 1);
        const auto stored = runSync(_users.getUserById(u"API_1"_s));
        QCOMPARE(stored->name, u"New"_s);
        QCOMPARE(stored->roles, (QList<UserRole> { UserRole::owner, UserRole::renter }));
        QCOMPARE(runSync(_users.getAllUsers()).size(), 1);
        QVERIFY(queue().isEmpty());
    }
};

TOLVEX_CORE_TEST_MAIN(TestPortfolioRepositories)
#include "tst_portfolio_repositories.moc"
