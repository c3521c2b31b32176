/*
 * Drives the change queue on a SQLite database and checks how several changes to one record
 * collapse into one entry, and how sync_outbox mirrors sync_queue. Tests queue changes directly or
 * save and delete records through repositories that share _queue, then read both tables with plain
 * SQL. No server takes part: SQL statements set the status a push would leave, and that status
 * decides whether the next change merges into an entry or starts another. A settable clock
 * supplies the time in ids and timestamps, so expected values can be computed exactly.
 */
#include "data/repositories/repository_fixture.h"
#include "support/core_test_main.h"

#include "core/database/connection/database_manager.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// Coalescing of the change queue and its outbox mirror.
class TestSyncQueueRepository : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    SqliteSyncQueueRepository _queue;

    // Queues one change and then moves the clock on by a second, so successive entries get
    // distinct times. After the last call, the newest change therefore lies one second before
    // now().
    void enqueue(SyncOperation operation, const QVariantMap &payload,
        const QString &recordId = u"PROP_1"_s, const QString &table = u"properties"_s)
    {
        runSync(_queue.enqueue(operation, payload, recordId, table));
        _platform.clock.advanceSeconds(1);
    }

    // Text that is not a JSON object, such as an array or broken JSON, gives an empty map.
    static QVariantMap json(const QVariant &text)
    {
        return QJsonDocument::fromJson(text.toString().toUtf8()).object().toVariantMap();
    }

    // The entries still to be pushed, as "OPERATION table id", and the outbox rows that mirror
    // them: the two lists must match.
    static QStringList open()
    {
        // Both queries sort by table and id, so the lists can be compared as they are. On a
        // mismatch the result is two strings starting with "queue: " and "outbox: ", which match
        // no expected list, so the caller's comparison fails and prints both sides. Syncing and
        // synced entries are left out on the queue side while the outbox is read whole, so a
        // finished push has to remove its outbox rows, as markPushed does.
        QStringList queue, outbox;
        for (const QVariantMap &row :
            rows(u"SELECT operation, table_name, record_id FROM sync_queue WHERE status IN "
                 "('pending', 'failed') ORDER BY table_name, record_id"_s))
            queue << row.value("operation").toString() + u' ' + row.value("table_name").toString()
                    + u' ' + row.value("record_id").toString();
        for (const QVariantMap &row : rows(u"SELECT operation, table_name, row_id FROM "
                                           "sync_outbox ORDER BY table_name, row_id"_s))
            outbox << row.value("operation").toString() + u' ' + row.value("table_name").toString()
                    + u' ' + row.value("row_id").toString();
        if (queue != outbox)
            return { u"queue: "_s + queue.join(u", "_s), u"outbox: "_s + outbox.join(u", "_s) };
        return queue;
    }

    // What a push the server accepted leaves of the entries of `tables` (all when empty).
    static void markPushed(const QStringList &tables = {})
    {
        // One clause serves both statements, since both tables have a table_name column. { "units"
        // } gives WHERE table_name IN ('units'); without tables there is no clause and every row
        // is affected.
        const QString which = tables.isEmpty()
            ? QString()
            : u" WHERE table_name IN ('"_s + tables.join(u"', '"_s) + u"')"_s;
        exec(u"UPDATE sync_queue SET status = 'synced'"_s + which);
        exec(u"DELETE FROM sync_outbox"_s + which);
    }

    static void verifySound()
    {
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

private slots:
    void init() { openFreshDatabase(); }

    void coalescesScriptedSequences_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("expectedOperation"); // empty: nothing left
        QTest::addColumn<QVariantMap>("expectedPayload");
        // The first change brings name v1 and city Pune, the second name v2 and state MH. Merging
        // into a create keeps the city and takes the newer name; a third save repeats the second
        // and alters nothing.
        const QVariantMap merged { { "id", "PROP_1" }, { "name", "v2" }, { "city", "Pune" },
            { "state", "MH" } };
        QTest::newRow("create then update stays one merged create")
            << QStringList { "create", "update" } << "CREATE" << merged;
        QTest::newRow("three saves of a new record")
            << QStringList { "create", "update", "update" } << "CREATE" << merged;
        // The server has never heard of the record, so there is nothing to create and nothing to
        // delete.
        QTest::newRow("create then delete leaves nothing")
            << QStringList { "create", "delete" } << "" << QVariantMap {};
        QTest::newRow("update then delete is one delete")
            << QStringList { "update", "delete" } << "DELETE" << QVariantMap { { "id", "PROP_1" } };
        // Unlike an update on top of a create, the second payload replaces the first as a whole,
        // so the city is gone.
        QTest::newRow("update twice keeps the last payload")
            << QStringList { "update", "update" } << "UPDATE"
            << QVariantMap { { "id", "PROP_1" }, { "name", "v2" }, { "state", "MH" } };
        // The create is the second change here, so it carries v2 and the state, and no city was
        // ever given.
        QTest::newRow("delete then create takes the create")
            << QStringList { "delete", "create" } << "CREATE"
            << QVariantMap { { "id", "PROP_1" }, { "name", "v2" }, { "state", "MH" } };
    }

    // The first change carries a city; later ones rename and add a state; a delete carries the id.
    void coalescesScriptedSequences()
    {
        QFETCH(QStringList, operations);
        QFETCH(QString, expectedOperation);
        QFETCH(QVariantMap, expectedPayload);
        for (int i = 0; i < operations.size(); ++i) {
            const auto op = Enums::parse<SyncOperation>(operations.at(i)).value();
            QVariantMap payload { { "id", "PROP_1" } };
            if (op != SyncOperation::delete_) {
                payload.insert("name", i == 0 ? "v1" : "v2");
                payload.insert(i == 0 ? "city" : "state", i == 0 ? "Pune" : "MH");
            }
            enqueue(op, payload);
        }
        const auto queueRows = rows(u"SELECT * FROM sync_queue"_s);
        const auto outboxRows = rows(u"SELECT * FROM sync_outbox"_s);
        if (expectedOperation.isEmpty()) {
            QVERIFY(queueRows.isEmpty());
            QVERIFY(outboxRows.isEmpty());
            return;
        }
        QCOMPARE(queueRows.size(), 1);
        QCOMPARE(outboxRows.size(), 1);
        const QVariantMap q = queueRows.first();
        const QVariantMap o = outboxRows.first();
        QCOMPARE(q.value("operation").toString(), expectedOperation);
        QCOMPARE(q.value("status").toString(), u"pending"_s);
        QCOMPARE(q.value("retry_count").toInt(), 0);
        QVERIFY(q.value("error_message").isNull());
        QVERIFY(q.value("synced_at").isNull());
        QCOMPARE(json(q.value("payload")), expectedPayload);
        // The last change's time, in both tables.
        const QDateTime last = _platform.clock.now().addSecs(-1);
        // A merged entry takes the time of its latest change. With two operations at t and t+1 s
        // the clock ends at t+2 s, and the entry reads t+1 s.
        QCOMPARE(q.value("created_at").toString(), last.toString(Qt::ISODateWithMs));
        QVERIFY(q.value("id").toString().startsWith(u"SYNC_"_s));
        QVERIFY(q.value("id").toString().endsWith(u"_PROP_1"_s));

        // The shared id ties an outbox row to its queue entry, so it must stay equal through every
        // merge.
        QCOMPARE(o.value("id"), q.value("id"));
        QCOMPARE(o.value("operation").toString(), expectedOperation);
        QCOMPARE(o.value("payload").toString(), q.value("payload").toString());
        // The outbox writes its status in capitals and the queue in lower case, so the two cannot
        // be compared directly.
        QCOMPARE(o.value("status").toString(), u"PENDING"_s);
        QCOMPARE(o.value("table_name").toString(), u"properties"_s);
        QCOMPARE(o.value("row_id").toString(), u"PROP_1"_s);
        // The outbox holds whole seconds as an integer, where the queue holds ISO text with
        // milliseconds. The type is checked too, because toLongLong() would also accept digits
        // stored as text.
        QCOMPARE(o.value("created_at").typeId(), int(QMetaType::LongLong));
        QCOMPARE(o.value("created_at").toLongLong(), last.toSecsSinceEpoch());
        QCOMPARE(o.value("attempt_count").toInt(), 0);
        QVERIFY(o.value("business_id").isNull());
    }

    // A property's delete removes its buildings, units and their services through the schema's
    // delete rules; their changes still waiting go with them as the property's own does.
    void aDeleteSettlesTheChangesOfWhatItsCascadeRemoves_data()
    {
        QTest::addColumn<QStringList>("pushedFirst"); // tables pushed before the edits
        QTest::addColumn<bool>("editChildren"); // the children are saved again after that push
        QTest::addColumn<QStringList>("left");
        const QStringList children { u"buildings"_s, u"units"_s, u"unit_services"_s };
        // The waiting creates of P1, B1, U1, U2, US1 and US2 all cancel out against the delete.
        QTest::newRow("never pushed: nothing reaches the server")
            << QStringList() << false << QStringList();
        // The server knows P1 and must be told of its removal. The children's creates were never
        // sent and simply vanish.
        QTest::newRow("the property pushed, its children not")
            << QStringList { u"properties"_s } << false
            << QStringList { u"DELETE properties P1"_s };
        // The children have updates waiting for records that are now gone. The property's delete
        // stands for them all, so the updates are dropped and not turned into deletes of their
        // own.
        QTest::newRow("everything pushed, the children edited since")
            << QStringList { u"properties"_s, u"buildings"_s, u"units"_s, u"unit_services"_s }
            << true << QStringList { u"DELETE properties P1"_s };
        // The server holds the children but never heard of the parent: it is told to remove them.
        QTest::newRow("only the children pushed, then edited")
            << children << true
            << QStringList { u"DELETE buildings B1"_s, u"DELETE unit_services US1"_s,
                   u"DELETE unit_services US2"_s, u"DELETE units U1"_s, u"DELETE units U2"_s };
    }

    void aDeleteSettlesTheChangesOfWhatItsCascadeRemoves()
    {
        QFETCH(QStringList, pushedFirst);
        QFETCH(bool, editChildren);
        QFETCH(QStringList, left);
        SqlitePropertyRepository properties(_queue);
        SqliteBuildingRepository buildings(_queue);
        SqliteUnitRepository units(_queue);
        runSync(properties.saveProperty(makeProperty(u"P1"_s)));
        runSync(buildings.saveBuilding(makeBuilding(u"B1"_s, u"P1"_s)));
        Unit inBlock = makeUnit(u"U1"_s, u"P1"_s);
        inBlock.buildingId = u"B1"_s;
        inBlock.services
            = { makeUnitService(u"US1"_s, u"U1"_s), makeUnitService(u"US2"_s, u"U1"_s, 1) };
        runSync(units.saveUnit(inBlock));
        runSync(units.saveUnit(makeUnit(u"U2"_s, u"P1"_s, u"102"_s)));
        // Another property's changes are none of the delete's business.
        runSync(properties.saveProperty(makeProperty(u"P2"_s)));
        runSync(units.saveUnit(makeUnit(u"U9"_s, u"P2"_s)));
        // This marks whole tables, so P2 and U9 count as pushed along with P1 and its children;
        // the expected list below allows for that.
        if (!pushedFirst.isEmpty())
            markPushed(pushedFirst);
        // The creates of these records are synced by now, so saving them again queues fresh
        // updates for the delete to settle.
        if (editChildren) {
            runSync(buildings.saveBuilding(makeBuilding(u"B1"_s, u"P1"_s)));
            runSync(units.saveUnit(inBlock));
            runSync(units.saveUnit(makeUnit(u"U2"_s, u"P1"_s, u"202"_s)));
        }

        runSync(properties.deleteProperty(u"P1"_s));
        QStringList expected = left;
        for (const QString &other : { u"properties P2"_s, u"units U9"_s }) {
            // section() takes the table name out of "units U9". An entry of a pushed table no
            // longer waits; any other must still be there as a CREATE. With just properties
            // pushed, the list is DELETE properties P1 and CREATE units U9.
            if (!pushedFirst.contains(other.section(u' ', 0, 0)))
                expected << u"CREATE "_s + other;
        }
        // open() orders by table and id, while these strings begin with the operation, so both
        // lists are sorted as text before they are compared.
        expected.sort();
        QStringList actual = open();
        actual.sort();
        QCOMPARE(actual, expected);
        // U1 and U2 went with P1, which leaves U9 of the other property.
        QCOMPARE(count(u"units"_s), 1);
        verifySound();
    }

    // Entries an earlier version left behind for records a delete removed are settled once the
    // file opens: never-sent creations dropped, edits turned into deletions.
    void aFileWithOrphanEntriesIsCleanedWhenItOpens()
    {
        SqlitePropertyRepository properties(_queue);
        SqliteUnitRepository units(_queue);
        runSync(properties.saveProperty(makeProperty(u"P1"_s)));
        runSync(units.saveUnit(makeUnit(u"U1"_s, u"P1"_s)));
        runSync(units.saveUnit(makeUnit(u"U2"_s, u"P1"_s, u"102"_s)));
        // U1 and U2 now count as known to the server. U1 has no waiting entry from here on, while
        // U2 gets an update from the next save.
        markPushed({ u"units"_s });
        runSync(units.saveUnit(makeUnit(u"U2"_s, u"P1"_s, u"202"_s)));
        runSync(properties.saveProperty(makeProperty(u"P2"_s)));
        // As the delete of an earlier version left it: the rows gone, their entries queued.
        exec(u"DELETE FROM properties WHERE id = 'P1'"_s);
        // Plain SQL goes around the repository: the cascade empties units, but nothing settles the
        // queue, which still speaks of P1 and U2.
        QCOMPARE(count(u"units"_s), 0);
        QCOMPARE(open(),
            QStringList(
                { u"CREATE properties P1"_s, u"CREATE properties P2"_s, u"UPDATE units U2"_s }));

        // Taken before the close, so that switchUser can open the same user's file again.
        const QString user = *DatabaseManager::activeUserId();
        runSync(AppDatabase::close());
        runSync(AppDatabase::switchUser(user));
        // P1's create was never sent and is dropped. U2 had been pushed, so its update becomes a
        // delete. P2 still has its row, so its entry stays.
        QCOMPARE(open(), QStringList({ u"CREATE properties P2"_s, u"DELETE units U2"_s }));
        // Once settled, a second open finds nothing to do.
        runSync(AppDatabase::close());
        runSync(AppDatabase::switchUser(user));
        QCOMPARE(open(), QStringList({ u"CREATE properties P2"_s, u"DELETE units U2"_s }));
        verifySound();
    }

    // Every queued change tells the screens which table changed, on the event loop: inside a
    // record's own write (a property) and as a change of its own (a bill status).
    void outboxDropsTheFractionOfASecond()
    {
        // 10900 ms is 10.9 s: the outbox stores 10, cut and not rounded to 11, while the queue id
        // keeps the milliseconds as SYNC_10900_X.
        _platform.clock.set(QDateTime::fromMSecsSinceEpoch(10900));
        runSync(_queue.enqueue(SyncOperation::create, { { "id", "X" } }, "X", "tenants"));
        QCOMPARE(
            rows(u"SELECT created_at FROM sync_outbox"_s).first().value("created_at").toLongLong(),
            10);
        QCOMPARE(
            rows(u"SELECT id FROM sync_queue"_s).first().value("id").toString(), u"SYNC_10900_X"_s);
    }

    void failedEntryReturnsToPendingAndKeepsItsRetries()
    {
        enqueue(SyncOperation::create, { { "id", "PROP_1" }, { "name", "a" } });
        exec(u"UPDATE sync_queue SET status = 'failed', error_message = 'boom', retry_count = 2"_s);
        exec(u"UPDATE sync_outbox SET attempt_count = 3, last_error = 'boom'"_s);
        // A failed entry still counts as waiting, so this change merges into it and makes it ready
        // to send again, with the error cleared. It stays a CREATE because the server never
        // accepted it. The counts, 2 in the queue and 3 in the outbox, survive, so an edit does
        // not wipe the history of attempts.
        enqueue(SyncOperation::update, { { "id", "PROP_1" }, { "name", "b" } });
        const QVariantMap q = rows(u"SELECT * FROM sync_queue"_s).first();
        QCOMPARE(q.value("status").toString(), u"pending"_s);
        QVERIFY(q.value("error_message").isNull());
        QCOMPARE(q.value("retry_count").toInt(), 2);
        QCOMPARE(q.value("operation").toString(), u"CREATE"_s);
        QCOMPARE(json(q.value("payload")).value("name").toString(), u"b"_s);
        const QVariantMap o = rows(u"SELECT * FROM sync_outbox"_s).first();
        QCOMPARE(o.value("attempt_count").toInt(), 3);
        // Unlike the queue entry, the outbox row keeps its last error.
        QCOMPARE(o.value("last_error").toString(), u"boom"_s);
    }

    void changeDuringPushStartsASecondEntry()
    {
        enqueue(SyncOperation::update, { { "id", "PROP_1" } });
        // An entry being sent must stay as it is: its old payload may already be on its way, and a
        // name merged into it now could be lost once the push is marked done. The change gets a
        // pending entry of its own, listed first because it is newer.
        exec(u"UPDATE sync_queue SET status = 'syncing'"_s);
        enqueue(SyncOperation::update, { { "id", "PROP_1" }, { "name", "c" } });
        const auto all = runSync(_queue.getAllItems(std::nullopt));
        QCOMPARE(all.size(), 2);
        QVERIFY(all.at(0).id != all.at(1).id);
        QCOMPARE(all.at(0).status, SyncStatus::pending);
        QCOMPARE(all.at(1).status, SyncStatus::syncing);
    }

    void entriesOfTheSameMillisecondKeepApart()
    {
        // Calling the repository without the helper keeps the clock still, so time and record id
        // alone would give both entries the same id. The second moves on by a millisecond: at 1000
        // the ids are SYNC_1000_B and SYNC_1001_B. The first is marked synced in between, as a
        // pending one would absorb the second.
        runSync(_queue.enqueue(SyncOperation::update, { { "id", "B" } }, "B", "bills"));
        exec(u"UPDATE sync_queue SET status = 'synced'"_s);
        runSync(_queue.enqueue(SyncOperation::update, { { "id", "B" }, { "n", 2 } }, "B", "bills"));
        const auto all = rows(u"SELECT id, status FROM sync_queue ORDER BY id"_s);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).value("status").toString(), u"synced"_s);
        const qint64 ms = _platform.clock.now().toMSecsSinceEpoch();
        QCOMPARE(all.at(1).value("id").toString(), u"SYNC_%1_B"_s.arg(ms + 1));
        // Marking the first entry synced touched the queue alone, so its outbox row is still there
        // beside the new one.
        QCOMPARE(count(u"sync_outbox"_s), 2);
    }

    void coalescingRecreatesAMissingOutboxRow()
    {
        enqueue(SyncOperation::update, { { "id", "PROP_1" } });
        // With the mirror row gone, the next merge finds nothing to update in the outbox and has
        // to insert the row again, under the queue entry's id and with the latest payload.
        exec(u"DELETE FROM sync_outbox"_s);
        enqueue(SyncOperation::update, { { "id", "PROP_1" }, { "name", "d" } });
        const auto outbox = rows(u"SELECT * FROM sync_outbox"_s);
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(
            outbox.first().value("id"), rows(u"SELECT id FROM sync_queue"_s).first().value("id"));
        QCOMPARE(json(outbox.first().value("payload")).value("name").toString(), u"d"_s);
    }

    void outboxFailureDoesNotFailTheChange()
    {
        exec(u"CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_outbox BEGIN "
             "SELECT RAISE(ABORT, 'outbox refused'); END"_s);
        // An exception would come out of runSync and fail the test, so enqueue has to absorb the
        // refused outbox insert and still keep the queue entry.
        enqueue(SyncOperation::create, { { "id", "PROP_1" } });
        QCOMPARE(count(u"sync_queue"_s), 1);
        QCOMPARE(count(u"sync_outbox"_s), 0);
    }

    void listsAndCounts()
    {
        QCOMPARE(runSync(_queue.getSyncStats()).pendingCount, 0);
        QCOMPARE(runSync(_queue.getSyncStats()).failedCount, 0);
        const QStringList statuses { "pending", "failed", "syncing", "synced", "pending" };
        // Every entry has its own record id, so none merge. They are all queued as pending, which
        // is why the statuses are set afterwards.
        for (int i = 0; i < statuses.size(); ++i)
            enqueue(SyncOperation::update, { { "id", QString::number(i) } }, QString::number(i));
        for (int i = 0; i < statuses.size(); ++i)
            exec(u"UPDATE sync_queue SET status = ? WHERE record_id = ?"_s,
                { statuses.at(i), QString::number(i) });
        const SyncStats stats = runSync(_queue.getSyncStats());
        // Records 0 and 4 are pending and record 1 has failed; syncing and synced entries add to
        // neither count.
        QCOMPARE(stats.pendingCount, 2);
        QCOMPARE(stats.failedCount, 1);

        // "all" and no filter give the same list. For i = 0 the record id is 4, the last one
        // queued, and for i = 4 it is 0.
        const auto all = runSync(_queue.getAllItems(u"all"_s));
        const auto none = runSync(_queue.getAllItems(std::nullopt));
        QCOMPARE(all.size(), 5);
        QCOMPARE(none.size(), 5);
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all.at(i).id, none.at(i).id);
            QCOMPARE(all.at(i).recordId, QString::number(4 - i)); // newest first
        }
        const auto failed = runSync(_queue.getAllItems(u"failed"_s));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().recordId, u"1"_s);
    }

    void readsQueueRowsLeniently()
    {
        TestSupport::FakePlatform platform;
        const SyncQueueItem item = SyncQueueItem::fromMap(
            { { "id", "S" }, { "table_name", "bills" }, { "record_id", "B" },
                { "operation", "Delete" }, { "payload", "[1,2]" }, { "status", "SYNCED" },
                { "retry_count", 2.7 }, { "created_at", "bad" }, { "synced_at", "bad" } });
        // Case does not matter in "Delete" and "SYNCED". The payload is an array and not an
        // object, so it reads as empty, and 2.7 is cut to 2. An unreadable created_at falls back
        // to the clock, whereas an unreadable synced_at stays unset, since a made-up time would
        // claim that the entry had been sent.
        QCOMPARE(item.operation, SyncOperation::delete_);
        QCOMPARE(item.status, SyncStatus::synced);
        QVERIFY(item.payload.isEmpty());
        QCOMPARE(item.retryCount, 2);
        QCOMPARE(item.createdAt, platform.clock.now());
        QVERIFY(!item.syncedAt.has_value());
        const SyncQueueItem defaults = SyncQueueItem::fromMap({ { "id", "S" },
            { "table_name", "bills" }, { "record_id", "B" }, { "operation", "x" } });
        // An unknown operation falls back to create and a missing status to pending.
        QCOMPARE(defaults.operation, SyncOperation::create);
        QCOMPARE(defaults.status, SyncStatus::pending);
        QCOMPARE(defaults.toMap().value("operation").toString(), u"CREATE"_s);
        // toMap() writes all ten keys, although this item was read from four.
        QCOMPARE(defaults.toMap().size(), 10);
    }
};

TOLVEX_CORE_TEST_MAIN(TestSyncQueueRepository)
#include "tst_sync_queue_repository.moc"
