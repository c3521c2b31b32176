/*
 * Runs the real SyncService with a real database file against a development server on loopback,
 * and checks what is sent, stored and reported. In most tests local changes go in through
 * repositories that fill an outbox, server data goes in through the store or scripted replies, and
 * one push, pull or full cycle is then run to its end. Results are read from three places: the
 * returned SyncResult, the database with its pull cursor, and the preferences that hold the sync
 * times. Faults and scripted replies must be set up before the operation that meets them, and init
 * rebuilds server, database and service for each test.
 */
#include "data/repositories/repository_fixture.h"
#include "support/dev_server_support.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/request_capture.h"
#include "support/core_test_main.h"

#include "domain/entities/record_map.h"

#include "core/database/connection/database_manager.h"
#include "core/network/api_client.h"
#include "core/database/connection/table_changes.h"
#include "core/services/sync/sync_merge_engine.h"
#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "core/services/sync/sync_service.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;
using DevServer::Fault;
using DevServer::HttpResponse;

namespace {

// Takes the app's own entity map as the server's record, so a record passes the merge checks
// unless a test spoils one of its fields.
QJsonObject serverProperty(const QString &id, const QString &name = u"Lake View"_s)
{
    return QJsonObject::fromVariantMap(makeProperty(id, name).toMap());
}

// A page reply as a scripted server would send it.
HttpResponse pageReply(qint64 from, qint64 to, bool hasMore, const QJsonObject &updates = {})
{
    // The reply claims to cover the cursors after from up to to. With has_more set, server_cursor
    // lies one past to_cursor, so the server appears to hold at least one more change.
    return HttpResponse::envelope(200, true, u"ok"_s,
        QJsonObject { { "server_timestamp", 1900000000 },
            { "sync",
                QJsonObject { { "from_cursor", from }, { "to_cursor", to },
                    { "server_cursor", to + (hasMore ? 1 : 0) }, { "has_more", hasMore } } },
            { "cloud_updates", updates } });
}

} // namespace

// Push, pull and the busy flag of the sync service against the dev server on loopback.
class TestSyncService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    std::unique_ptr<TestSupport::RequestCapture> _sent;
    std::unique_ptr<SqliteSyncQueueRepository> _queue;
    std::unique_ptr<SqlitePropertyRepository> _properties;
    std::unique_ptr<SyncService> _sync;
    // The account created on the server by init; the store keeps records per account, so seeding
    // and counting both need it.
    qint64 _account = 0;

    // Direct access to the server's records, past HTTP: seeding through it leaves no entry in the
    // request list that tests count.
    DevServer::SyncStore &store() { return _server->sync().store(); }

    // Saves through the repository, which also queues the change for the next push. The fake clock
    // then moves on one second, so successive saves carry different times.
    void saveProperty(const QString &id, const QString &name = u"Lake View"_s)
    {
        runSync(_properties->saveProperty(makeProperty(id, name)));
        _platform->clock.advanceSeconds(1);
    }

    // The cursor kept in the database, from which the next pull starts. It is 0 as long as nothing
    // has been pulled.
    qint64 cursor() { return runSync(SyncMetaRepository::instance().getLastPullCursor()); }
    // A key that was never written gives an invalid QVariant, which converts to 0.
    QVariant pref(const QString &key) { return _platform->preferences.values.value(key); }

    // Requests to one path, in the order of the server's list. The path is compared without its
    // query, so all pages of a pull are found under /sync/pull.
    QList<DevServer::RecordedRequest> requestsTo(const QString &path)
    {
        QList<DevServer::RecordedRequest> found;
        for (const DevServer::RecordedRequest &request : _server->requests()) {
            if (request.path == path)
                found << request;
        }
        return found;
    }

    // Stores records SP_00000, SP_00001 and so on in one push. Each record takes one step of the
    // server's cursor, so 1200 records on an empty account end at cursor 1200.
    void seedServerProperties(int count)
    {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(serverProperty(u"SP_%1"_s.arg(i, 5, 10, QChar(u'0'))));
        store().push(_account, { { "properties", records } });
    }

    // Builds a service as at app start. A new service may be busy at first, so the helper waits
    // until it is idle; otherwise a test's first operation could be refused as already running.
    // The statistics are then read from the current database.
    void makeService()
    {
        _sync = std::make_unique<SyncService>(*_queue);
        QTRY_VERIFY_WITH_TIMEOUT(!_sync->isSyncing(), 5000);
        runSync(_sync->refreshStats());
    }

private slots:
    // The order matters: the server must run before its address and account can be used, and the
    // database must be open before repositories and service work on it.
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        _sent = std::make_unique<TestSupport::RequestCapture>(*_server);
        const TestSupport::DevAccount account = TestSupport::createDevAccount(*_server);
        _account = account.account.id;
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().setToken(account.token);
        // ApiClient outlives a test, so the timeout is set again here in case an earlier test
        // shortened it and stopped before restoring it.
        ApiClient::instance().setRequestTimeout(std::chrono::seconds(30));
        openFreshDatabase();
        _queue = std::make_unique<SqliteSyncQueueRepository>();
        _properties = std::make_unique<SqlitePropertyRepository>(*_queue);
        makeService();
    }

    void cleanup()
    {
        // The service goes before the database it works on, the token is cleared before the server
        // stops, and the isolated home is released last.
        _sync.reset();
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        ApiClient::instance().clearToken();
        _sent.reset();
        _server.reset();
        _platform.reset();
        _home.reset();
    }

    // Follows one batch from the outbox to the server and back: request body, result, local
    // bookkeeping and the stored times.
    void pushSendsTheBatchAndSettlesIt()
    {
        saveProperty(u"P1"_s);
        saveProperty(u"P2"_s);
        const SyncResult result = runSync(_sync->executePushToCloud());
        QVERIFY2(result.success, qPrintable(result.message));
        QCOMPARE(result.message, u"Successfully pushed 2 records."_s);
        // The server gave the two records cursors 1 and 2, and the result reports the last one.
        QCOMPARE(result.serverCursor, std::optional<qint64>(2));
        QCOMPARE(result.pushedSummary->value("properties").toInt(), 2);
        QVERIFY(result.serverTimestamp && *result.serverTimestamp > 1700000000);

        const QJsonObject body
            = QJsonDocument::fromJson(_sent->lastTo(u"/sync/push"_s)->body).object();
        QCOMPARE(body.value("device_id").toString(), QStringLiteral(TOLVEX_SYNC_DEVICE_ID));
        // The id of a push is twelve lower-case hex digits; the value itself differs and is not
        // compared.
        QVERIFY(QRegularExpression(u"^[0-9a-f]{12}$"_s)
                    .match(body.value("client_sync_id").toString())
                    .hasMatch());
        const QJsonArray sent = body.value("changes").toObject().value("properties").toArray();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).toObject().value("id").toString(), u"P1"_s);
        // The records travel as plain rows: the kind of operation stays in the outbox and is not
        // part of the body.
        QVERIFY(!sent.at(0).toObject().contains("operation"));

        // A settled push removes its outbox rows but keeps the sync_queue rows, marked as synced.
        QCOMPARE(count(u"sync_outbox"_s), 0);
        QCOMPARE(rows(u"SELECT DISTINCT status FROM sync_queue"_s).first().value("status"),
            QVariant(u"synced"_s));
        // The server's time, not the device's, is stored both as the last push and as the last
        // sync.
        QCOMPARE(pref(SyncService::kLastPushTimestampKey).toLongLong(), *result.serverTimestamp);
        QCOMPARE(pref(SyncService::kLastSyncTimestampKey).toLongLong(), *result.serverTimestamp);
        QCOMPARE(store().liveCount(_account, u"properties"_s), 2);
        // Only a merged page moves the pull cursor.
        QCOMPARE(cursor(), 0);
    }

    void aQueuedDeletionTravelsAsADeletion()
    {
        saveProperty(u"P1"_s);
        QVERIFY(runSync(_sync->executePushToCloud()).success);
        // Read just before the deletion; the fake clock stands still in between, so the time on
        // the server can be compared exactly.
        const QDateTime deletedAt = _platform->clock.now();
        runSync(_properties->deleteProperty(u"P1"_s));
        QVERIFY(runSync(_sync->executePushToCloud()).success);
        // The server keeps the deleted record with its deleted_at, which is why record() still
        // finds it while the count of live records is 0.
        const QJsonObject kept = *store().record(_account, u"properties"_s, u"P1"_s);
        QCOMPARE(kept.value("deleted_at").toString(), RecordMap::formatDateTime(deletedAt));
        QCOMPARE(store().liveCount(_account, u"properties"_s), 0);
    }

    // Each row pairs one way for a push to fail, chosen by kind in the switch of the test, with
    // the exact message the user gets. A server message is passed on when there is one; the other
    // rows show the service's or the client's own texts.
    void refusedPushesKeepTheirRowsForTheNextPush_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("401 after a failed renewal") << 0 << SyncService::kSessionExpiredMessage;
        QTest::newRow("403") << 1 << SyncService::kSyncDisabledMessage;
        QTest::newRow("success false with a message") << 2 << u"Quota exceeded."_s;
        QTest::newRow("success false without one") << 3 << u"Push failed with server error."_s;
        QTest::newRow("success without data") << 4 << u"Push failed with server error."_s;
        QTest::newRow("an HTML page with status 200") << 5 << ApiClient::unreadableReplyMessage();
        QTest::newRow("refused by the server") << 6 << u"Push refused."_s;
        QTest::newRow("no answer in time") << 7 << ApiClient::stoppedAnsweringMessage();
        QTest::newRow("invalid UTF-8 with status 200") << 8 << ApiClient::unreadableReplyMessage();
        QTest::newRow("data is a list")
            << 9
            << u"Push error: the server's reply is not in the expected form (its \"data\" is a "
               "list, not an object)."_s;
    }

    // Whatever the refusal, the change must stay queued, carry the reason, and go up with the next
    // push once the server answers normally.
    void refusedPushesKeepTheirRowsForTheNextPush()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString push = u"/sync/push"_s;
        switch (kind) {
        case 0:
            _server->injectFault(Fault::unauthorized, push);
            // The renewal of the token has to fail as well, since a renewed token could let the
            // push be tried again and succeed.
            _server->injectFault(Fault::unauthorized, u"/auth/refresh"_s);
            break;
        case 1:
            _server->respondNext(push, HttpResponse::envelope(403, false, u"Forbidden."_s));
            break;
        case 2:
            _server->respondNext(push, HttpResponse::envelope(200, false, u"Quota exceeded."_s));
            break;
        case 3:
            _server->respondNext(push, HttpResponse::envelope(500, false, QString()));
            break;
        case 4:
            // Success is claimed but no data comes with it, so the service has no proof of what
            // was stored and treats the push as failed.
            _server->respondNext(push, HttpResponse::envelope(200, true, QString()));
            break;
        case 5:
            _server->injectFault(Fault::htmlOk, push);
            break;
        case 6:
            _server->sync().refuseNextPush();
            break;
        case 7:
            _server->injectFault(Fault::stall, push);
            // Shortened so the stalled request gives up after 300 ms; put back to 30 s before the
            // second push.
            ApiClient::instance().setRequestTimeout(std::chrono::milliseconds(300));
            break;
        case 8: {
            HttpResponse response;
            // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue one, so the body is
            // invalid although its JSON structure looks complete.
            response.body = "{\"success\":true,\"message\":\"\xC3\x28\",\"data\":{}}";
            _server->respondNext(push, response);
            break;
        }
        case 9:
            _server->respondNext(push, HttpResponse::envelope(200, true, QString(), QJsonArray()));
            break;
        }
        saveProperty(u"P1"_s);
        const SyncResult result = runSync(_sync->executePushToCloud());
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
        ApiClient::instance().setRequestTimeout(std::chrono::seconds(30));
        const QVariantMap row = rows(u"SELECT * FROM sync_outbox"_s).first();
        // The row returns to PENDING instead of staying in flight, with one attempt counted and
        // the same text the user saw. The sync_queue row shows the failure as its own status.
        QCOMPARE(row.value("status").toString(), u"PENDING"_s);
        QCOMPARE(row.value("attempt_count").toLongLong(), 1);
        QCOMPARE(row.value("last_error").toString(), result.message);
        QCOMPARE(rows(u"SELECT status FROM sync_queue"_s).first().value("status").toString(),
            u"failed"_s);
        QCOMPARE(store().liveCount(_account, u"properties"_s), 0);

        // The fault or scripted reply applied to one request, so this push reaches the normal
        // handler and takes the same row up.
        QVERIFY(runSync(_sync->executePushToCloud()).success);
        QCOMPARE(store().liveCount(_account, u"properties"_s), 1);
        QCOMPARE(count(u"sync_outbox"_s), 0);
    }

    // Covers when an empty outbox leads to a full copy of the local tables: no pull cursor yet and
    // no copy sent before. Either a copy already sent or a stored cursor ends that.
    void aFileThatNeverPulledSendsAFullCopy()
    {
        saveProperty(u"P1"_s);
        runSync(SqliteUnitRepository(*_queue).saveUnit(makeUnit(u"U1"_s, u"P1"_s)));
        // As if those changes had been pushed before: nothing queued, still no pull cursor.
        exec(u"DELETE FROM sync_outbox"_s);
        const SyncResult full = runSync(_sync->executePushToCloud());
        QCOMPARE(full.message, u"Successfully pushed 2 records."_s);
        const QJsonObject changes = QJsonDocument::fromJson(_sent->lastTo(u"/sync/push"_s)->body)
                                        .object()
                                        .value("changes")
                                        .toObject();
        // QJsonObject sorts its keys, so this shows which tables were sent and not in what order;
        // pushBodyWritesTablesInOrder reads the raw bytes for that.
        QCOMPARE(changes.keys(), QStringList({ u"properties"_s, u"units"_s }));
        QCOMPARE(changes.value("units").toArray().first().toObject().value("unit_number"),
            QJsonValue(u"101"_s));

        // With a pending change only the batch goes, never the copy.
        saveProperty(u"P2"_s);
        // One record and not three: P1 and U1 are still in the file, but a waiting change limits
        // the push to the outbox.
        QCOMPARE(runSync(_sync->executePushToCloud()).message, u"Successfully pushed 1 records."_s);

        // The copy went up once: before any pull, an empty outbox still means nothing to push.
        QCOMPARE(cursor(), 0);
        QCOMPARE(
            runSync(_sync->executePushToCloud()).message, u"No local records found to push."_s);
        // Still the copy and the P2 batch; the push with nothing to send made no request.
        QCOMPARE(requestsTo(u"/sync/push"_s).size(), 2);

        // Once a pull stored a cursor an empty outbox means nothing to push.
        runSync(SyncMetaRepository::instance().setLastPullCursor(5));
        QCOMPARE(
            runSync(_sync->executePushToCloud()).message, u"No local records found to push."_s);
        QCOMPARE(requestsTo(u"/sync/push"_s).size(), 2);
    }

    // A refused full copy is sent again by the next push.
    void aRefusedFullCopyIsSentAgain()
    {
        saveProperty(u"P1"_s);
        // Emptying the outbox by hand leaves the saved row in its table, which is the state that
        // calls for a full copy.
        exec(u"DELETE FROM sync_outbox"_s);
        _server->respondNext(u"/sync/push"_s, HttpResponse::envelope(500, false, u"Busy."_s));
        QCOMPARE(runSync(_sync->executePushToCloud()).message, u"Busy."_s);
        QCOMPARE(runSync(_sync->executePushToCloud()).message, u"Successfully pushed 1 records."_s);
        // Two requests show that the refused copy was not remembered as sent; otherwise the second
        // push would have found nothing to do.
        QCOMPARE(requestsTo(u"/sync/push"_s).size(), 2);
    }

    // A full copy larger than the server takes in one request: the server reads it to its end
    // before it answers, so the refusal is told as such, in the server's words too, on every try
    // and before a first pull; nothing is marked sent and the server goes on serving.
    void aFullCopyTooLargeForTheServerIsToldSo()
    {
        // Replaces the server from init with one that takes at most 65536 bytes in a body. The new
        // server has its own address and accounts, so the client needs a new base URL and token.
        _server.reset();
        DevServer::ServerOptions options;
        options.maxBodyBytes = 64 * 1024;
        _server = TestSupport::startDevServer(options);
        const TestSupport::DevAccount account = TestSupport::createDevAccount(*_server);
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().setToken(account.token);
        // The limit allows about 218 bytes for each of 300 records, and a full property record
        // with a long name takes more. The repository is called directly because the save times
        // play no part here.
        for (int i = 0; i < 300; ++i)
            runSync(_properties->saveProperty(makeProperty(u"P%1"_s.arg(i, 3, 10, QChar(u'0')),
                u"Lake View Residency, Tower %1, Phase II"_s.arg(i))));
        exec(u"DELETE FROM sync_outbox"_s);
        const QString tooLarge = u"The data is too large for the server to take in one request. "
                                 "The server said: Body too large."_s;
        QCOMPARE(runSync(_sync->executePushToCloud()).message, tooLarge);
        QCOMPARE(runSync(_sync->executePushToCloud()).message, tooLarge);
        // The pull pushes local data first, so it meets the same refusal, adds its own prefix and
        // asks for no page.
        QCOMPARE(runSync(_sync->executePullFromCloud()).message,
            u"Failed to push pre-existing local data before pull: "_s + tooLarge);
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 0);
        // The mark of a sent copy stays at 0 after three refusals, so the next push tries the
        // whole copy again.
        QCOMPARE(runSync(SyncMetaRepository::instance().getInt(u"full_copy_pushed"_s)), 0);
        QCOMPARE(store().liveCount(account.account.id, u"properties"_s), 0);

        // A copy the server can take goes up on the next try.
        exec(u"DELETE FROM properties WHERE id <> 'P000'"_s);
        // The rows were removed with plain SQL, which queues no deletions; the outbox is still
        // empty and the push is again a full copy, now of one record.
        QCOMPARE(runSync(_sync->executePushToCloud()).message, u"Successfully pushed 1 records."_s);
        // Counted under the account made in this test; _account still names the one on the first
        // server.
        QCOMPARE(store().liveCount(account.account.id, u"properties"_s), 1);
    }

    // The body's tables, as bytes: a full copy parents first, a batch in the order it first names
    // them; never the alphabetical order of a JSON object.
    void pushBodyWritesTablesInOrder_data()
    {
        // Both rows save the same three records. The batch expects tenants first because the
        // tenant is saved first, while the full copy puts properties before the units that refer
        // to them.
        QTest::addColumn<bool>("fullCopy");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("full copy") << true << QStringList { "properties", "units", "tenants" };
        QTest::newRow("batch") << false << QStringList { "tenants", "properties", "units" };
    }
    void pushBodyWritesTablesInOrder()
    {
        QFETCH(bool, fullCopy);
        QFETCH(QStringList, tables);
        runSync(SqliteTenantRepository(*_queue).saveTenant(makeTenant(u"T1"_s)));
        // Gives the tenant an earlier time than the property; saveProperty then moves the clock on
        // before the unit is saved.
        _platform->clock.advanceSeconds(1);
        saveProperty(u"P1"_s);
        runSync(SqliteUnitRepository(*_queue).saveUnit(makeUnit(u"U1"_s, u"P1"_s)));
        if (fullCopy)
            exec(u"DELETE FROM sync_outbox"_s);
        QVERIFY(runSync(_sync->executePushToCloud()).success);
        // The raw bytes are searched, since parsing them into a QJsonObject would sort the tables
        // and hide their order.
        const QByteArray body = _sent->lastTo(u"/sync/push"_s)->body;
        const qsizetype changes = body.indexOf("\"changes\":{");
        QVERIFY(changes > body.indexOf("\"client_sync_id\":"));
        qsizetype last = changes;
        for (const QString &table : tables) {
            const qsizetype at = body.indexOf("\"" + table.toUtf8() + "\":[", changes);
            // A missing table gives -1 and fails as well, because last begins at the position of
            // the changes object.
            QVERIFY2(at > last, qPrintable(table));
            last = at;
        }
    }

    // The chips of a push summary follow the server's order, which a JSON object would lose.
    void thePushSummaryKeepsTheServersOrder()
    {
        saveProperty(u"P1"_s);
        // Written as text because a QJsonObject would sort the keys. The order units, properties,
        // bills is not alphabetical, so an order lost on the way would show.
        const QByteArray reply = R"({"success":true,"message":"ok","data":{"server_timestamp":5,)"
                                 R"("pushed_summary":{"units":0,"properties":1,"bills":0}}})";
        HttpResponse scripted;
        scripted.body = reply;
        _server->respondNext(u"/sync/push"_s, scripted);
        const SyncResult result = runSync(_sync->executePushToCloud());
        QVERIFY2(result.success, qPrintable(result.message));
        QCOMPARE(result.pushedSummaryOrder, QStringList({ "units", "properties", "bills" }));
    }

    void rowsOnlyOfTablesThatAreNotLocalDataSendNothing()
    {
        // Inserted by SQL, so nothing is queued and the push looks for a full copy. A row in this
        // table alone does not make one.
        exec(u"INSERT INTO utility_configs (id, property_id, utility_type, calculation_mode) "
             "VALUES ('UC1', 'P9', 'water', 'metered')"_s);
        const SyncResult result = runSync(_sync->executePushToCloud());
        QVERIFY(result.success);
        QCOMPARE(result.message, u"No local records found to push."_s);
        // Success without a request: there is no server reply, hence no server time in the result.
        QVERIFY(!result.serverTimestamp);
        QCOMPARE(requestsTo(u"/sync/push"_s).size(), 0);
    }

    // A full copy is all or nothing: if one table cannot be read the push stops with an error
    // naming it, rather than sending a copy that lacks that table.
    void aTableThatCannotBeReadFailsTheFullCopy()
    {
        saveProperty(u"P1"_s);
        exec(u"DELETE FROM sync_outbox"_s);
        exec(u"DROP TABLE payments"_s);
        const SyncResult result = runSync(_sync->executePushToCloud());
        QVERIFY(!result.success);
        QVERIFY2(
            result.message.startsWith(u"Push error: "_s) && result.message.contains(u"payments"_s),
            qPrintable(result.message));
        QCOMPARE(requestsTo(u"/sync/push"_s).size(), 0);
    }

    void rowsWithoutTableOrPayloadAreMarkedButNotSent()
    {
        // An outbox row that names no table, so no record can be built from it for the request
        // body.
        exec(u"INSERT INTO sync_outbox (id, table_name, row_id, operation, payload, created_at) "
             "VALUES ('E1', '', 'X', 'UPDATE', '{}', 1)"_s);
        const SyncResult nothing = runSync(_sync->executePushToCloud());
        QCOMPARE(nothing.message, u"No local records found to push."_s);
        // With nothing else to send the push ends early and leaves the row as it was, PENDING.
        QCOMPARE(rows(u"SELECT status FROM sync_outbox"_s).first().value("status").toString(),
            u"PENDING"_s);

        saveProperty(u"P1"_s);
        QCOMPARE(runSync(_sync->executePushToCloud()).message, u"Successfully pushed 1 records."_s);
        // Once a real change goes along, the unusable row is settled with the same batch. The
        // message counts just the one record that was sent.
        QCOMPARE(count(u"sync_outbox"_s), 0);
    }

    // Sets both tables to the state of a run that ended between sending a push and hearing the
    // answer, then builds a new service, as a restart would.
    void changesLeftInFlightByAnEarlierRunAreSentAgain()
    {
        saveProperty(u"P1"_s);
        saveProperty(u"P2"_s);
        exec(u"UPDATE sync_outbox SET status = 'IN_FLIGHT', attempt_count = 1"_s);
        exec(u"UPDATE sync_queue SET status = 'syncing'"_s);
        _sync.reset();
        makeService();
        // The interrupted changes count as failed after the restart, but their outbox rows are
        // PENDING again, so the next push takes them up without any action by the user.
        QCOMPARE(_sync->stats().failedCount, 2);
        QCOMPARE(rows(u"SELECT COUNT(*) AS n FROM sync_outbox WHERE status = 'PENDING'"_s)
                     .first()
                     .value("n")
                     .toLongLong(),
            2);
        QCOMPARE(runSync(_sync->executePushToCloud()).message, u"Successfully pushed 2 records."_s);
    }

    void pullMergesPagesAndStoresTheCursor()
    {
        // A pull asks for 500 records a page, so 1200 arrive as 500, 500 and 200: three requests.
        seedServerProperties(1200);
        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY2(result.success, qPrintable(result.message));
        QCOMPARE(result.message, u"Successfully pulled and merged 1200 records from cloud."_s);
        // The first number counts records new to this file; here all 1200 are new.
        QCOMPARE(result.pulledSummary->value(u"properties"_s), (SyncCounts { 1200, 0, 0 }));
        QCOMPARE(result.serverCursor, std::optional<qint64>(1200));
        const QList<DevServer::RecordedRequest> pulls = requestsTo(u"/sync/pull"_s);
        QCOMPARE(pulls.size(), 3);
        QCOMPARE(count(u"properties"_s), 1200);
        QCOMPARE(cursor(), 1200);
        // The cursor is kept in the preferences as well as in the database, and both must agree
        // after a pull.
        QCOMPARE(pref(SyncService::kLastServerCursorKey).toLongLong(), 1200);
        QCOMPARE(
            pref(SyncService::kLastPullTimestampKey), pref(SyncService::kLastSyncTimestampKey));

        const SyncResult again = runSync(_sync->executePullFromCloud());
        QCOMPARE(again.message, u"Local database is already synchronized with cloud."_s);
        // One more request: a single page without records is enough to learn that nothing is new.
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 4);
    }

    void aFailingPageKeepsTheEarlierOnes()
    {
        seedServerProperties(1200);
        // Pages one and two bring 1000 records; the third request fails. Each page is stored
        // together with its cursor, so the failure costs no earlier page.
        _server->sync().failPullPage(3);
        const SyncResult failed = runSync(_sync->executePullFromCloud());
        QVERIFY(!failed.success);
        QCOMPARE(failed.message, u"Server error."_s);
        QCOMPARE(cursor(), 1000);
        QCOMPARE(count(u"properties"_s), 1000);

        _server->clearRequests();
        QVERIFY(runSync(_sync->executePullFromCloud()).success);
        QCOMPARE(count(u"properties"_s), 1200);
        // The retry starts at cursor 1000 and needs one page for the remaining 200 records,
        // instead of three from the beginning.
        QVERIFY(requestsTo(u"/sync/pull"_s).size() == 1);
    }

    // One bad record among 500: the other 499 are stored, the bad one is named, the cursor
    // moves past it and the next pull carries on from there.
    void oneBadRecordAmongAPageIsSkippedAndThePullMovesOn()
    {
        QJsonArray records;
        for (int i = 0; i < 500; ++i) {
            QJsonObject record = serverProperty(u"SP_%1"_s.arg(i, 5, 10, QChar(u'0')));
            if (i == 250)
                record.insert("created_at", "not a date");
            // The spoiled record is number 250, named SP_00250 by the zero-padded pattern; the
            // result must name exactly this id.
            records.append(record);
        }
        store().push(_account, { { "properties", records } });
        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY2(result.success, qPrintable(result.message));
        QCOMPARE(result.message,
            u"Successfully pulled and merged 499 records from cloud. 1 record skipped."_s);
        QCOMPARE(result.skippedRecords,
            QList<SkippedRecord>(
                { { u"properties"_s, u"SP_00250"_s, u"\"created_at\" is not a date"_s } }));
        QCOMPARE(count(u"properties"_s), 499);
        // 500 and not 499: the cursor counts what the server sent, so the bad record is not
        // fetched again by the next pull.
        QCOMPARE(cursor(), 500);

        store().push(_account,
            { { "properties",
                QJsonArray { serverProperty(u"NEXT_1"_s), serverProperty(u"NEXT_2"_s) } } });
        // Asks from cursor 500 and receives the two new records, giving 499 + 2 = 501 rows and
        // cursor 502.
        const SyncResult next = runSync(_sync->executePullFromCloud());
        QCOMPARE(next.message, u"Successfully pulled and merged 2 records from cloud."_s);
        QVERIFY(next.skippedRecords.isEmpty());
        QCOMPARE(count(u"properties"_s), 501);
        QCOMPARE(cursor(), 502);
        // Confirms that skipping one record in the middle of a page left the file and its
        // references consistent.
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

    // A scripted server sends one hostile record of each kind among good ones.
    void hostileRecordsAreSkippedEachWithItsReason()
    {
        // A stored sync time makes this file look synced before, so the scripted pull is not
        // treated as a first one.
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        const QJsonObject good = serverProperty(u"P_GOOD"_s);
        // Copies the good record under a new id and replaces the given fields, so each bad record
        // has one fault and one expected reason.
        const auto bad = [&good](const QString &id, const QJsonObject &changes) {
            QJsonObject record = good;
            record.insert("id", id);
            for (auto it = changes.begin(); it != changes.end(); ++it)
                record.insert(it.key(), it.value());
            return record;
        };
        QJsonObject noOwner = bad(u"P_OWNER"_s, {});
        // Removed by hand because the helper can set fields but not take them away.
        noOwner.remove(u"owner_id"_s);
        const QJsonObject orphan
            = QJsonObject::fromVariantMap(makeUnit(u"U_ORPHAN"_s, u"P404"_s).toMap());
        // Its parent is the good property of the same page, so the rent is the one thing wrong
        // with it.
        QJsonObject wordRent
            = QJsonObject::fromVariantMap(makeUnit(u"U_RENT"_s, u"P_GOOD"_s).toMap());
        wordRent.insert("monthly_rent", "lots");
        const QJsonObject updates {
            { "properties",
                QJsonArray { good, bad(u"P_DATE"_s, { { "updated_at", "soon" } }), noOwner,
                    bad(u"P_FLAG"_s, { { "is_archived", "yes" } }),
                    bad(u"P_TYPE"_s, { { "type", 42 } }),
                    bad(u"P_OBJECT"_s, { { "city", QJsonObject { { "name", "Pune" } } } }),
                    // A deletion of a row this file never had: nothing to do, nothing skipped.
                    QJsonObject { { "id", "P_NEVER_STORED" }, { "deleted_at", "2026-01-01" } } } },
            { "units", QJsonArray { orphan, wordRent } },
        };
        // Scripted replies are used in the order they were added: the first page ends at cursor 9
        // and announces more, the second ends at 10.
        _server->respondNext(u"/sync/pull"_s, pageReply(0, 9, true, updates));
        _server->respondNext(u"/sync/pull"_s,
            pageReply(
                9, 10, false, { { "properties", QJsonArray { serverProperty(u"P_LAST"_s) } } }));

        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY2(result.success, qPrintable(result.message));
        // P_GOOD from the first page and P_LAST from the second; bad records on one page do not
        // stop the next from being fetched.
        QCOMPARE(result.pulledSummary->value(u"properties"_s), (SyncCounts { 2, 0, 0 }));
        // Keyed by table and id, so the comparison does not depend on the order in which records
        // were skipped.
        QMap<QString, QString> reasons;
        for (const SkippedRecord &skipped : result.skippedRecords)
            reasons.insert(skipped.table + u'/' + skipped.id, skipped.reason);
        const QMap<QString, QString> expected {
            { u"properties/P_DATE"_s, u"\"updated_at\" is not a date"_s },
            { u"properties/P_OWNER"_s, u"the required \"owner_id\" is missing"_s },
            { u"properties/P_FLAG"_s, u"\"is_archived\" is not true, false, 0 or 1"_s },
            { u"properties/P_TYPE"_s, u"\"type\" is not one of its known values"_s },
            { u"properties/P_OBJECT"_s, u"\"city\" holds an object"_s },
            { u"units/U_RENT"_s, u"\"monthly_rent\" is not a number"_s },
        };
        QCOMPARE(reasons, expected);
        // The unit of a property not stored is not bad: it waits for its parent.
        QCOMPARE(result.waitingForParent, 1);
        QCOMPARE(result.message,
            u"Successfully pulled and merged 2 records from cloud. 6 records skipped. 1 record "
            "waits for its parent."_s);
        QCOMPARE(count(u"properties"_s), 2);
        QCOMPARE(count(u"units"_s), 0);
        QCOMPARE(cursor(), 10);
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 2);
    }

    // A child sent on an earlier page than its parent arrives with the parent's page.
    void aChildWaitsForItsParentOnALaterPage()
    {
        // The unit takes cursor 1, the 500 properties 2 to 501 and the parent 502. The first page
        // of 500 therefore holds the unit and 499 properties, and the parent comes on the second
        // page.
        store().push(_account,
            { { "units",
                QJsonArray { QJsonObject::fromVariantMap(makeUnit(u"U1"_s, u"P1"_s).toMap()) } } });
        seedServerProperties(500);
        store().push(_account, { { "properties", QJsonArray { serverProperty(u"P1"_s) } } });

        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY2(result.success, qPrintable(result.message));
        QVERIFY(result.skippedRecords.isEmpty());
        // The unit is counted once, when it is stored with its parent; waiting in between is not
        // reported as skipped.
        QCOMPARE(result.pulledSummary->value(u"units"_s), (SyncCounts { 1, 0, 0 }));
        QCOMPARE(result.pulledSummary->value(u"properties"_s), (SyncCounts { 501, 0, 0 }));
        QCOMPARE(
            rows(u"SELECT property_id FROM units WHERE id = 'U1'"_s).first().value("property_id"),
            QVariant(u"P1"_s));
        QCOMPARE(cursor(), 502);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

    // A failure the database reports for the whole page reads as a sentence; its own words stay
    // in the log.
    void aPageTheDatabaseCannotStoreFailsTheSyncInASentence()
    {
        seedServerProperties(3);
        // The trigger fails the first insert and rolls back the open transaction, so the page is
        // lost as a whole and not just one record. Its text imitates a constraint error, which
        // must not reach the user.
        exec(u"CREATE TRIGGER break_page BEFORE INSERT ON properties BEGIN "
             "SELECT RAISE(ROLLBACK, 'NOT NULL constraint failed: properties.owner_id'); END"_s);
        TestSupport::LogCapture log;
        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY(!result.success);
        QCOMPARE(result.message,
            u"Pull error: the pulled records could not be stored in the local database. Please "
            "pull again."_s);
        QVERIFY(!log.linesStartingWith(u"Pull error: NOT NULL constraint failed"_s).isEmpty());
        // The cursor did not move past the lost page, so pulling again asks for the same records.
        QCOMPARE(cursor(), 0);
        QCOMPARE(count(u"properties"_s), 0);
    }

    // Two rules that end a pull even though the server announces more: a cap of 20 pages, and a
    // page that does not advance the cursor.
    void pagesEndAsTheReplySays_data()
    {
        QTest::addColumn<int>("scripted"); // replies with to_cursor 1, 2, ... and has_more
        QTest::addColumn<bool>("stall"); // the second reply does not move the cursor
        QTest::addColumn<int>("requests");
        QTest::addColumn<qint64>("cursor");
        // 25 replies are scripted, but the pull stops after 20 and stores cursor 20; a later pull
        // can go on from there.
        QTest::newRow("at most 20 pages") << 25 << false << 20 << qint64(20);
        // The second reply ends at cursor 1 like the first, so asking again would fetch the same
        // page. The pull stops after two requests and still succeeds.
        QTest::newRow("has_more without progress") << 3 << true << 2 << qint64(1);
    }

    void pagesEndAsTheReplySays()
    {
        QFETCH(int, scripted);
        QFETCH(bool, stall);
        QFETCH(int, requests);
        QFETCH(qint64, cursor);
        for (int i = 1; i <= scripted; ++i) {
            // In the stalling row reply 1 ends at 1 and replies 2 and 3 do too; otherwise reply i
            // ends at cursor i.
            const qint64 to = stall && i >= 2 ? 1 : i;
            _server->respondNext(u"/sync/pull"_s, pageReply(to - 1, to, true));
        }
        QVERIFY(runSync(_sync->executePullFromCloud()).success);
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), requests);
        // The qualified call is needed because the fetched column of the same name hides the
        // method.
        QCOMPARE(this->cursor(), cursor);
        QVERIFY(requestsTo(u"/sync/pull"_s).last().path == u"/sync/pull"_s);
    }

    void aReplyWithoutSyncKeepsTheCursor()
    {
        // Cursor 7 was stored earlier. The reply brings a record but no sync object, so there is
        // no new cursor to take.
        runSync(SyncMetaRepository::instance().setLastPullCursor(7));
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        _server->respondNext(u"/sync/pull"_s,
            HttpResponse::envelope(200, true, u"ok"_s,
                QJsonObject { { "cloud_updates",
                    QJsonObject { { "properties", QJsonArray { serverProperty(u"P5"_s) } } } } }));
        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY(result.success);
        QCOMPARE(cursor(), 7);
        // The record is merged all the same, and with no has_more to follow the pull ends after
        // this page.
        QCOMPARE(count(u"properties"_s), 1);
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 1);
    }

    void pagesAskFromTheirCursorWithOneTimestamp()
    {
        runSync(SyncMetaRepository::instance().setLastPullCursor(42));
        _platform->preferences.setInt(SyncService::kLastPullTimestampKey, 1700000123);
        QList<QUrlQuery> queries;
        // This route answers pulls in place of the normal handler and keeps each query. Every page
        // moves the cursor by one: 42 to 43 with more announced, then 43 to 44 as the last.
        _server->addRoute(
            "GET", u"/sync/pull"_s, [&queries](const DevServer::HttpRequest &request) {
                queries << request.query;
                const qint64 from = request.query.queryItemValue(u"from_cursor"_s).toLongLong();
                return pageReply(from, from + 1, queries.size() < 2);
            });
        QVERIFY(runSync(_sync->executePullFromCloud()).success);
        QCOMPARE(queries.size(), 2);
        // Whole query strings are compared, so parameter names, order and the page limit are fixed
        // too. The second page repeats the first one's timestamp, which must not change while a
        // pull is under way.
        QCOMPARE(
            queries[0].toString(), u"from_cursor=42&limit=500&last_sync_timestamp=1700000123"_s);
        QCOMPARE(
            queries[1].toString(), u"from_cursor=43&limit=500&last_sync_timestamp=1700000123"_s);
        QCOMPARE(cursor(), 44);
    }

    // Local data that has not met the server goes up before the first page is fetched, and a
    // refusal of that push ends the pull.
    void aFirstPullPushesLocalDataFirst()
    {
        saveProperty(u"P1"_s);
        seedServerProperties(3);
        QVERIFY(runSync(_sync->executePullFromCloud()).success);
        const QList<DevServer::RecordedRequest> all = _server->requests();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).path, u"/sync/push"_s);
        QCOMPARE(all.at(1).path, u"/sync/pull"_s);
        // Three seeded records and the local P1, which comes back from the server without creating
        // a second row.
        QCOMPARE(count(u"properties"_s), 4);

        // A failed first push fetches no page.
        openFreshDatabase();
        // A fresh database is not enough to look like a first pull, because the sync times are
        // kept in the preferences.
        _platform->preferences.values.clear();
        saveProperty(u"P9"_s);
        _server->clearRequests();
        _server->sync().refuseNextPush(422, u"Not today."_s);
        const SyncResult refused = runSync(_sync->executePullFromCloud());
        QCOMPARE(
            refused.message, u"Failed to push pre-existing local data before pull: Not today."_s);
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 0);
    }

    // For 401 and 403 the service uses its own text whatever the server said. For other errors the
    // server's message wins, and without one the status number is shown.
    void pullRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << 401 << u"Unauthenticated."_s << SyncService::kSessionExpiredMessage;
        QTest::newRow("403") << 403 << u"No."_s << SyncService::kSyncDisabledMessage;
        QTest::newRow("500 with a message")
            << 500 << u"Down for upkeep."_s << u"Down for upkeep."_s;
        QTest::newRow("500 without one")
            << 500 << QString() << u"Failed to pull cloud updates (500)."_s;
    }

    void pullRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, serverMessage);
        QFETCH(QString, message);
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        _server->respondNext(u"/sync/pull"_s, HttpResponse::envelope(status, false, serverMessage));
        // The renewal must fail too, otherwise the client could get a new token and repeat the
        // request.
        if (status == 401)
            _server->injectFault(Fault::unauthorized, u"/auth/refresh"_s);
        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
    }

    // These replies all carry a success status or claim, but no usable page. Two cannot be read as
    // JSON text at all, and two are valid JSON whose data has the wrong type, which the message
    // names.
    void unreadablePagesStopThePull_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString unreadable = ApiClient::unreadableReplyMessage();
        QTest::newRow("an HTML page")
            << QByteArray("text/html") << QByteArray("<!DOCTYPE html><html>Sign in</html>")
            << unreadable;
        // The byte 0xFF does not occur in UTF-8, so the body cannot be decoded even though the
        // rest of it is plain JSON.
        QTest::newRow("invalid UTF-8")
            << QByteArray("application/json") << QByteArray("{\"success\":true,\"data\":\"\xFF\"}")
            << unreadable;
        QTest::newRow("data is a list")
            << QByteArray("application/json") << QByteArray(R"({"success":true,"data":[]})")
            << u"Pull error: the server's reply is not in the expected form (its \"data\" is a "
               "list, not an object)."_s;
        QTest::newRow("data is a text")
            << QByteArray("application/json") << QByteArray(R"({"success":true,"data":"ok"})")
            << u"Pull error: the server's reply is not in the expected form (its \"data\" is a "
               "text, not an object)."_s;
    }

    void unreadablePagesStopThePull()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        HttpResponse response;
        response.contentType = contentType;
        response.body = body;
        _server->respondNext(u"/sync/pull"_s, response);
        const SyncResult result = runSync(_sync->executePullFromCloud());
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
        // Neither the cursor nor the earlier sync time of 5 has moved, so the next pull asks for
        // the same page.
        QCOMPARE(runSync(_sync->getLastServerCursor()), 0);
        QCOMPARE(_platform->preferences.getInt(SyncService::kLastSyncTimestampKey).value_or(-1), 5);
    }

    // Holds one push open at the server and checks that push, pull and full cycle are each refused
    // meanwhile, then lets the push finish.
    void operationsRefuseWhileOneRuns()
    {
        saveProperty(u"P1"_s);
        _server->injectFault(Fault::stall, u"/sync/push"_s);
        QSignalSpy changed(_sync.get(), &SyncService::changed);
        auto first = _sync->pushToCloud();
        // Waits until the request has reached the server; from then on the push is certainly under
        // way.
        QTRY_COMPARE(_server->stalledCount(), 1);
        QVERIFY(_sync->isSyncing());
        QVERIFY(changed.count() >= 1);

        QVERIFY(!runSync(_sync->pushToCloud()));
        QVERIFY(!runSync(_sync->pullFromCloud()));
        const SyncResult cycle = runSync(_sync->syncBidirectional());
        QCOMPARE(cycle.message, SyncService::kAlreadyRunningMessage);
        // A refusal is told to its caller but not recorded as the last result, which belongs to an
        // operation that really ran.
        QVERIFY(!_sync->lastResult());

        _server->releaseStalled();
        QVERIFY(runSync(std::move(first)));
        // The busy flag falls with the end of the push, and only now is there a last result, with
        // its server time as the last sync.
        QVERIFY(!_sync->isSyncing());
        QCOMPARE(_sync->lastResult()->message, u"Successfully pushed 1 records."_s);
        QCOMPARE(_sync->lastSyncedAt(), *_sync->lastResult()->serverTimestamp);
    }

    void withoutATokenNothingIsSent()
    {
        saveProperty(u"P1"_s);
        ApiClient::instance().clearToken();
        const SyncResult cycle = runSync(_sync->syncBidirectional());
        QCOMPARE(cycle.message, SyncService::kNotSignedInMessage);
        // The cycle returns its message without recording it, unlike the separate push and pull
        // below, which do leave a last result.
        QVERIFY(!_sync->lastResult());
        QVERIFY(!runSync(_sync->pushToCloud()));
        QCOMPARE(_sync->lastResult()->message, u"You must be logged in to push data to cloud."_s);
        QVERIFY(!runSync(_sync->pullFromCloud()));
        QCOMPARE(_sync->lastResult()->message, u"You must be logged in to pull data from cloud."_s);
        // The token is checked before anything is sent, so the server sees no request, not even an
        // attempt to renew the token.
        QVERIFY(_server->requests().isEmpty());
        QCOMPARE(_sync->lastSyncedAt(), 0);
        QVERIFY(!_sync->isConnected());
    }

    void aCycleWhosePushFailsNeverPulls()
    {
        saveProperty(u"P1"_s);
        // Both the push and the token renewal answer 401, so the push fails for good as an expired
        // session.
        _server->injectFault(Fault::unauthorized, u"/sync/push"_s);
        _server->injectFault(Fault::unauthorized, u"/auth/refresh"_s);
        const SyncResult result = runSync(_sync->syncBidirectional());
        QCOMPARE(result.message, SyncService::kSessionExpiredMessage);
        QCOMPARE(_sync->lastResult()->message, SyncService::kSessionExpiredMessage);
        // No page is fetched after a failed push. The unsent change shows up in the statistics as
        // failed and the busy flag is cleared again.
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 0);
        QCOMPARE(_sync->stats().failedCount, 1);
        QVERIFY(!_sync->isSyncing());
    }

    void aSuccessfulCycleCarriesBothSummaries()
    {
        saveProperty(u"P1"_s);
        // The seeded records hold cursors 1 and 2, so the pushed P1 gets 3 and the following pull
        // sees all three.
        seedServerProperties(2);
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        const SyncResult result = runSync(_sync->syncBidirectional());
        QVERIFY2(result.success, qPrintable(result.message));
        QCOMPARE(result.message, u"Sync completed successfully."_s);
        QCOMPARE(result.pushedSummary->value("properties").toInt(), 1);
        // The two seeded records and the echo of our own.
        QCOMPARE(result.pulledSummary->value(u"properties"_s), (SyncCounts { 2, 1, 0 }));
        QCOMPARE(result.serverCursor, std::optional<qint64>(3));
        // Sync times are whole seconds while the clock gives milliseconds, hence the division.
        QCOMPARE(_sync->lastSyncedAt(), _platform->clock.now().toMSecsSinceEpoch() / 1000);
        QCOMPARE(_sync->stats().pendingCount, 0);
        QCOMPARE(_sync->lastResult()->message, result.message);
    }

    // With no server reply to take a time from, the service uses the device's clock, so the last
    // sync still moves forward.
    void nothingToPushSucceedsNow()
    {
        QVERIFY(runSync(_sync->pushToCloud()));
        QCOMPARE(_sync->lastResult()->message, u"No local records found to push."_s);
        QCOMPARE(_sync->lastSyncedAt(), _platform->clock.now().toMSecsSinceEpoch() / 1000);
    }

    // What the view models reload by: the tables a merged page wrote, told once they are in
    // the file; a pull that brings nothing tells of none.
    void aPullTellsWhichTablesItMergedInto()
    {
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        seedServerProperties(2);
        QSignalSpy written(&TableChanges::instance(), &TableChanges::changed);
        // Collects the table names of all deliveries so far, because one pull may be told in
        // several signals.
        const auto writtenTables = [&written] {
            QSet<QString> tables;
            for (const QList<QVariant> &delivery : std::as_const(written)) {
                for (const QString &table : delivery.at(0).value<QHash<QString, quint64>>().keys())
                    tables.insert(table);
            }
            return tables;
        };
        QVERIFY(runSync(_sync->pullFromCloud()));
        // Polled, since the signal can arrive after the pull has returned; by then the rows must
        // be readable, which the next line checks.
        QTRY_VERIFY(writtenTables().contains(u"properties"_s));
        QCOMPARE(runSync(_properties->getAllProperties()).size(), 2);

        written.clear();
        QVERIFY(runSync(_sync->pullFromCloud()));
        QCOMPARE(
            _sync->lastResult()->message, u"Local database is already synchronized with cloud."_s);
        // Delivered after whatever the pull wrote.
        TableChanges::record({ u"marker"_s });
        // Waiting for a later marker makes the check below meaningful: once it has arrived, a
        // change told by the pull would have arrived before it.
        QTRY_VERIFY(writtenTables().contains(u"marker"_s));
        QVERIFY(!writtenTables().contains(u"properties"_s));
    }

    // A page whose cursor goes back, or is no whole number, is refused: nothing of it is stored
    // and the cursor and the sync times stay where they were.
    void theCursorOnlyMovesForward_data()
    {
        // Held as a JSON value and not as an integer, so that fractions, huge numbers and texts
        // can be sent as they are.
        QTest::addColumn<QJsonValue>("toCursor");
        QTest::addColumn<QString>("message"); // empty: the page is taken
        const QString notWhole = u"The server sent a page whose cursor is not a whole number, so "
                                 "the page was not stored. Please try again later."_s;
        QTest::newRow("backwards") << QJsonValue(3)
                                   << u"The server sent a page that goes back to cursor 3 from "
                                      "2000, so the page was not stored. Please try again later."_s;
        QTest::newRow("negative") << QJsonValue(-1)
                                  << u"The server sent a page that goes back to cursor -1 from "
                                     "2000, so the page was not stored. Please try again later."_s;
        // Standing still is allowed: a page ending at the same cursor is stored like one that
        // moves forward.
        QTest::newRow("equal") << QJsonValue(2000) << QString();
        QTest::newRow("forward") << QJsonValue(2001) << QString();
        QTest::newRow("fractional") << QJsonValue(2000.5) << notWhole;
        QTest::newRow("huge") << QJsonValue(1e300) << notWhole;
        // This is 2 to the power 53 plus 2. Above 2 to the power 53 a JSON number read as a double
        // no longer tells neighbouring whole numbers apart, so such a cursor is refused although
        // this value is whole.
        QTest::newRow("past what a number holds exactly")
            << QJsonValue(9007199254740994.0) << notWhole;
        // A number written as text is not converted; it counts as no whole number.
        QTest::newRow("a text") << QJsonValue(u"2001"_s) << notWhole;
    }

    void theCursorOnlyMovesForward()
    {
        QFETCH(QJsonValue, toCursor);
        QFETCH(QString, message);
        // The cursor and the times get known values first, so the refused rows can show that each
        // of them is unchanged.
        runSync(SyncMetaRepository::instance().setLastPullCursor(2000));
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        _platform->preferences.setInt(SyncService::kLastPullTimestampKey, 5);
        _platform->preferences.setInt(SyncService::kLastServerCursorKey, 2000);
        _server->respondNext(u"/sync/pull"_s,
            HttpResponse::envelope(200, true, u"ok"_s,
                QJsonObject { { "server_timestamp", 1900000000 },
                    { "sync",
                        QJsonObject { { "from_cursor", 2000 }, { "to_cursor", toCursor },
                            { "has_more", false } } },
                    { "cloud_updates",
                        QJsonObject {
                            { "properties", QJsonArray { serverProperty(u"P5"_s) } } } } }));
        const SyncResult result = runSync(_sync->executePullFromCloud());
        if (message.isEmpty()) {
            QVERIFY2(result.success, qPrintable(result.message));
            QCOMPARE(cursor(), qint64(toCursor.toDouble()));
            QCOMPARE(count(u"properties"_s), 1);
            QCOMPARE(pref(SyncService::kLastSyncTimestampKey).toLongLong(), 1900000000);
        } else {
            QVERIFY(!result.success);
            QCOMPARE(result.message, message);
            QCOMPARE(cursor(), 2000);
            // The record in the page is good, so its absence shows that the cursor is checked
            // before anything is stored.
            QCOMPARE(count(u"properties"_s), 0);
            QCOMPARE(pref(SyncService::kLastSyncTimestampKey).toLongLong(), 5);
            QCOMPARE(pref(SyncService::kLastPullTimestampKey).toLongLong(), 5);
            QCOMPARE(pref(SyncService::kLastServerCursorKey).toLongLong(), 2000);
        }
        // Holds for both outcomes: a refused page is not asked for again within the same pull.
        QCOMPARE(requestsTo(u"/sync/pull"_s).size(), 1);
    }

    // Children whose parent comes pages, caps or pulls later are kept in the file until it comes,
    // through restarts and another user's sign-in; a parent deleted instead gives them up.
    void childrenWaitAcrossThePageCapForTheirParent_data()
    {
        QTest::addColumn<int>("parentPage"); // 0: never sent
        // The parent's deletion arrives in place of the parent, so its children can no longer be
        // stored.
        QTest::addColumn<bool>("deleted"); // the page brings the parent's deletion instead
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<int>("skipped");
        // One pull takes 20 pages, so page 21 is the first page of the second pull and page 61 the
        // first of the fourth.
        QTest::newRow("one page past the cap") << 21 << false << 3 << 0 << 0;
        QTest::newRow("three caps later") << 61 << false << 3 << 0 << 0;
        QTest::newRow("never") << 0 << false << 0 << 3 << 0;
        QTest::newRow("deleted instead") << 21 << true << 0 << 0 << 3;
    }

    // Pulls up to four times from a server with 65 one-step pages, with a restart after each pull,
    // and then checks where the three units ended up.
    void childrenWaitAcrossThePageCapForTheirParent()
    {
        QFETCH(int, parentPage);
        QFETCH(bool, deleted);
        QFETCH(int, stored);
        QFETCH(int, waiting);
        QFETCH(int, skipped);
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        // Page n reaches cursor n, up to 65: the units come on the first page.
        constexpr int lastPage = 65;
        // The route computes each page from the cursor it is asked for and keeps no state, so it
        // answers alike after a restart. The row's values are captured by copy.
        _server->addRoute("GET", u"/sync/pull"_s, [=](const DevServer::HttpRequest &request) {
            const qint64 from = request.query.queryItemValue(u"from_cursor"_s).toLongLong();
            // At cursor 65 the reply ends where it began, so no request leads past the last page.
            const qint64 to = std::min<qint64>(from + 1, lastPage);
            QJsonObject updates;
            if (to == 1 && from == 0) {
                QJsonArray units;
                for (const char *id : { "U1", "U2", "U3" })
                    units.append(QJsonObject::fromVariantMap(
                        makeUnit(QString::fromLatin1(id), u"P1"_s).toMap()));
                updates.insert("units", units);
            }
            // The second condition keeps a repeated request at the end from counting as a new
            // page. A parentPage of 0 never matches, since to is at least 1.
            if (to == parentPage && from + 1 == to) {
                const QJsonObject parent = deleted
                    ? QJsonObject { { "id", "P1" }, { "deleted_at", "2026-03-14T09:00:00.000" } }
                    : serverProperty(u"P1"_s);
                updates.insert("properties", QJsonArray { parent });
            }
            return pageReply(from, to, to < lastPage, updates);
        });
        // Remembered so the test can come back to the same database file after the visit to
        // another user and after each restart.
        const QString user = *DatabaseManager::activeUserId();
        QList<SkippedRecord> given;
        QStringList messages;
        // Pulls end at cursors 20, 40, 60 and 65, so four are enough to reach the last page.
        for (int pull = 0; pull < 4; ++pull) {
            const SyncResult result = runSync(_sync->executePullFromCloud());
            QVERIFY2(result.success, qPrintable(result.message));
            given += result.skippedRecords;
            messages << result.message;
            if (pull == 0) {
                QCOMPARE(count(u"units"_s), 0);
                // The units count as waiting and not as skipped, and none of them is in the units
                // table yet.
                QCOMPARE(result.waitingForParent, 3);
                QVERIFY2(result.message.endsWith(u" 3 records wait for their parent."_s),
                    qPrintable(result.message));
                // Another user's file holds none of them, and theirs stay through the visit.
                runSync(AppDatabase::switchUser(u"another_user"_s));
                // Waiting records belong to the file of the user who pulled them, so the other
                // user's file counts none.
                QCOMPARE(
                    runSync(SyncMergeEngine::waitingCount(runSync(AppDatabase::database()))), 0);
                runSync(AppDatabase::switchUser(user));
            }
            // A restart between pulls: a new run finds them in the file.
            _sync.reset();
            runSync(AppDatabase::close());
            // Opens the same file again after closing it; the new service has nothing in memory
            // and depends on what was stored.
            runSync(AppDatabase::switchUser(user));
            makeService();
            if (cursor() == lastPage)
                break;
        }
        QCOMPARE(cursor(), lastPage);
        QCOMPARE(count(u"units"_s), stored);
        // Asked of the service built after the last restart, so the number comes from the file. It
        // is 3 when the parent never came and 0 once the units were stored or given up.
        QCOMPARE(_sync->waitingCount(), waiting);
        // Totalled over all pulls, which also shows that a child given up is reported once and not
        // again by each later pull.
        QCOMPARE(given.size(), skipped);
        for (const SkippedRecord &record : given)
            QCOMPARE(record.reason, u"the properties record \"P1\" it waited for was deleted"_s);
        if (stored > 0)
            QCOMPARE(rows(u"SELECT DISTINCT property_id FROM units"_s).first().value("property_id"),
                QVariant(u"P1"_s));
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

    // Checks how the two stored times and the cursor follow each other through the static
    // accessors, and that a new service reads them back.
    void syncTimesLiveInThePreferences()
    {
        QCOMPARE(_sync->lastSyncedAt(), 0);
        QCOMPARE(SyncService::getLastSyncTimestamp(), 0);
        _platform->preferences.setInt(SyncService::kLastPullTimestampKey, 111);
        // With no last sync stored, the time of the last pull is returned instead: 111.
        QCOMPARE(SyncService::getLastSyncTimestamp(), 111);
        SyncService::setLastSyncTimestamp(222);
        // Each setter writes both keys: 222 set as the sync time is also the pull time, and 333
        // set as the pull time is also the sync time.
        QCOMPARE(pref(SyncService::kLastPullTimestampKey).toLongLong(), 222);
        SyncService::setLastPullTimestamp(333);
        QCOMPARE(pref(SyncService::kLastSyncTimestampKey).toLongLong(), 333);
        runSync(SyncService::setLastServerCursor(44));
        // The cursor goes to two places, the database and the preferences.
        QCOMPARE(cursor(), 44);
        QCOMPARE(pref(SyncService::kLastServerCursorKey).toLongLong(), 44);

        _sync.reset();
        makeService();
        // The value 333 was written while the old service was alive; the new one reads it from the
        // preferences when it is built.
        QCOMPARE(_sync->lastSyncedAt(), 333);
    }
};

TOLVEX_CORE_TEST_MAIN(TestSyncService)
#include "tst_sync_service.moc"
