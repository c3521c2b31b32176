/*
 * Pushes small sets of JSON records into a SyncStore and checks what comes back through pull,
 * cursor, record and liveCount. A push gives one account number and lists of records by table, and
 * each logged change moves that account's cursor on by one. A pull takes a cursor and a limit on
 * log entries, and returns the records changed after that cursor, grouped by table. Since init
 * makes a new store, the cursors expected in a test can be counted by hand from its own pushes.
 */
#include "support/core_test_main.h"

#include "devserver/dev_sync_store.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using DevServer::SyncStore;

namespace {

// The id goes in last, so it wins over an id that is already among the fields.
QJsonObject record(const QString &id, const QJsonObject &fields = {})
{
    QJsonObject made = fields;
    made.insert("id", id);
    return made;
}

// Holds nothing but the id and the time, because the cascade test compares a pulled deletion with
// this whole object.
QJsonObject deletion(const QString &id)
{
    return { { "id", id }, { "deleted_at", "2026-03-14T10:00:00.000" } };
}

// Keeps the order of the array, so a comparison checks the order of the records as well as which
// ones came.
QStringList idsOf(const QJsonArray &records)
{
    QStringList ids;
    for (const QJsonValue &value : records)
        ids << value.toObject().value("id").toString();
    return ids;
}

} // namespace

// The dev server's sync records: per-account logs, deletions and their cascades, pages.
class TestDevSyncStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<SyncStore> _store;

private slots:
    // Runs before every test function and every data row, so each starts from an empty log.
    void init()
    {
        _store = std::make_unique<SyncStore>();
        _store->open();
    }

    void accountsNeverSeeEachOthersRecords()
    {
        _store->push(1, { { "properties", QJsonArray { record("P1", { { "name", "Mine" } }) } } });
        _store->push(
            2, { { "properties", QJsonArray { record("P1", { { "name", "Theirs" } }) } } });
        // Both accounts use the id P1. A store that told records apart by table and id alone would
        // return Theirs here, and one log for both would put the cursors at 2.
        const SyncStore::PullPage first = _store->pull(1, 0, 500);
        QCOMPARE(first.updates.value("properties").toArray().first().toObject().value("name"),
            QJsonValue("Mine"));
        QCOMPARE(_store->cursor(1), 1);
        QCOMPARE(_store->cursor(2), 1);
        QCOMPARE(_store->record(2, "properties", "P1")->value("name"), QJsonValue("Theirs"));
    }

    void pagesFollowTheLogAndCollapseRepeats()
    {
        // The log becomes P1, P2, U1 at cursors 1 to 3, so with a limit of 2 the first page ends
        // at 2 and the second holds U1 alone.
        _store->push(1,
            { { "units", QJsonArray { record("U1", { { "property_id", "P1" } }) } },
                { "properties", QJsonArray { record("P1"), record("P2") } } });
        // Parents were logged first whatever order the push named them in.
        SyncStore::PullPage page = _store->pull(1, 0, 2);
        QCOMPARE(page.toCursor, 2);
        QVERIFY(page.hasMore);
        QCOMPARE(idsOf(page.updates.value("properties").toArray()), QStringList({ "P1", "P2" }));
        page = _store->pull(1, 2, 2);
        QCOMPARE(page.toCursor, 3);
        QVERIFY(!page.hasMore);
        QCOMPARE(page.serverCursor, 3);

        // A record changed twice comes once per page, in its latest state; a partial push keeps
        // the fields it leaves out.
        _store->push(1, { { "properties", QJsonArray { record("P1", { { "name", "A" } }) } } });
        _store->push(1, { { "properties", QJsonArray { record("P1", { { "city", "Pune" } }) } } });
        // The two pushes took cursors 4 and 5. The limit and entryCount count log entries, so this
        // page has two entries but one record.
        page = _store->pull(1, 3, 500);
        const QJsonArray properties = page.updates.value("properties").toArray();
        QCOMPARE(properties.size(), 1);
        QCOMPARE(properties.first().toObject().value("name"), QJsonValue("A"));
        QCOMPARE(properties.first().toObject().value("city"), QJsonValue("Pune"));
        QCOMPARE(page.entryCount, 2);

        // Nothing after the newest cursor: the page stays where it was asked from.
        page = _store->pull(1, 5, 500);
        QCOMPARE(page.toCursor, 5);
        QVERIFY(page.updates.isEmpty());
    }

    void deletionsTravelAsDeletionsWithTheSchemasCascades()
    {
        // U1 and U2 share building B1 but belong to properties P1 and P9, so only U1 may go with
        // P1. US1 names just its unit, so it can be reached only through U1.
        _store->push(1,
            { { "properties", QJsonArray { record("P1") } },
                { "buildings", QJsonArray { record("B1", { { "property_id", "P1" } }) } },
                { "units",
                    QJsonArray { record("U1", { { "property_id", "P1" }, { "building_id", "B1" } }),
                        record("U2", { { "property_id", "P9" }, { "building_id", "B1" } }) } },
                { "unit_services", QJsonArray { record("US1", { { "unit_id", "U1" } }) } } });
        const qint64 before = _store->cursor(1);
        // The unlinked field must stay in the record as a JSON null: a missing key would read as
        // undefined, which does not equal QJsonValue().
        _store->push(1, { { "buildings", QJsonArray { deletion("B1") } } });
        // The other property's unit is unlinked from the building, not removed.
        QCOMPARE(_store->record(1, "units", "U2")->value("building_id"), QJsonValue());
        QCOMPARE(_store->liveCount(1, "units"), 2);

        _store->push(1, { { "properties", QJsonArray { deletion("P1") } } });
        QCOMPARE(_store->liveCount(1, "properties"), 0);
        QCOMPARE(_store->liveCount(1, "units"), 1);
        QCOMPARE(_store->liveCount(1, "unit_services"), 0);
        const SyncStore::PullPage page = _store->pull(1, before, 500);
        QCOMPARE(page.updates.value("properties").toArray().first().toObject(), deletion("P1"));
        QCOMPARE(idsOf(page.updates.value("unit_services").toArray()), QStringList({ "US1" }));
        // Order follows each record's latest entry: U2 last changed when the building went, U1
        // when its property went after that.
        QCOMPARE(idsOf(page.updates.value("units").toArray()), QStringList({ "U2", "U1" }));

        // Deleting what the server never had logs nothing.
        const qint64 now = _store->cursor(1);
        _store->push(1, { { "tenants", QJsonArray { deletion("T404") } } });
        QCOMPARE(_store->cursor(1), now);
    }

    void aPushThatCannotBeAppliedStoresNothing_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        // A valid P1 stands beside the bad part here and in the next row, so a store that applied
        // records until it met the error would leave the cursor at 1.
        QTest::newRow("unknown table")
            << QJsonObject { { "properties", QJsonArray { record("P1") } },
                   { "users", QJsonArray { record("U1") } } };
        QTest::newRow("record without id") << QJsonObject { { "properties",
            QJsonArray { record("P1"), QJsonObject { { "name", "x" } } } } };
        QTest::newRow("not a list") << QJsonObject { { "properties", record("P1") } };
    }

    void aPushThatCannotBeAppliedStoresNothing()
    {
        QFETCH(QJsonObject, changes);
        QVERIFY_THROWS_EXCEPTION(SyncStore::InvalidPush, _store->push(1, changes));
        QCOMPARE(_store->cursor(1), 0);
    }
};

TOLVEX_CORE_TEST_MAIN(TestDevSyncStore)
#include "tst_dev_sync_store.moc"
