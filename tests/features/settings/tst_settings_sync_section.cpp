/*
 * Checks the sync card of the settings page through its visible widgets, found by object name, and
 * the texts its static helpers build. Some tests put the card on a fake service whose state they
 * set by hand. The others run a real SyncService against a dev server that init() starts anew for
 * each test, together with a fresh database and a signed-in account. Clicks only start the work,
 * so those tests wait for the recorded notice, or for the service to go idle, before they look at
 * the card. The last test leaves the card out and follows one real service through the header chip
 * and the sidebar badge.
 */
#include "data/repositories/repository_fixture.h"
#include "support/dev_server_support.h"
#include "support/fake_sync_service.h"
#include "support/isolated_home.h"
#include "support/recording_notice_presenter.h"
#include "support/test_main.h"

#include "app/sync_chip.h"
#include "core/database/connection/database_manager.h"
#include "core/errors/error_handler.h"
#include "core/network/api_client.h"
#include "core/services/sync/sync_service.h"
#include "data/repositories/sqlite_property_repository.h"
#include "features/settings/widgets/settings_sync_section.h"
#include "navigation/app_sidebar.h"
#include "navigation/sidebar_nav_item.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;
using DevServer::Fault;

namespace {

// The texts come in the order findChildren() meets the labels, so comparing with a list checks the
// order of the chips too. Hidden chips count as well; visibility has to be checked on the box
// itself.
QStringList chipsOf(const QWidget *box)
{
    QStringList texts;
    for (const QLabel *chip : box->findChildren<QLabel *>(u"summaryChip"_s))
        texts << chip->text();
    return texts;
}

} // namespace

// The settings card of the cloud sync, on a stand-in service and on the real one against the
// dev server; and the header chip and sidebar badge following the real service.
class TestSettingsSyncSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::IsolatedHome> _home;
    // Supplies the preferences, where tests put a last sync time, and the clock that the shown
    // sync time is compared with.
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    // Shared by the real service and by the property repository of the last test, which is how a
    // saved property turns up in the service's counts. Each init() replaces it once the fresh
    // database is open.
    std::unique_ptr<SqliteSyncQueueRepository> _queue;
    // ErrorHandler holds a plain pointer to this between init() and cleanup(), so it has to
    // outlive each test; as a member it also keeps its notices until it is cleared.
    TestSupport::RecordingNoticePresenter _notices;
    // The account the token in ApiClient belongs to. Records put straight into the server's store
    // must go under this id, or the pull would not find them.
    qint64 _account = 0;

    // A shown card with lookups by object name. findChild() gives null for an unknown name and the
    // helpers use the result unchecked, so renaming a widget's object in the card breaks these
    // tests with a crash, not a failed comparison.
    struct Card
    {
        explicit Card(SyncService *sync)
            : section(sync)
        {
            section.resize(640, 700);
            // A child's isVisible() stays false until its window is shown. Without this the checks
            // for visible boxes would fail and those for hidden boxes would pass whatever the card
            // did.
            section.show();
        }
        SettingsSyncSection section;
        QString lastSynced() const
        {
            return section.findChild<QLabel *>(u"lastSyncedValue"_s)->text();
        }
        QWidget *box(const char *name) const { return section.findChild<QWidget *>(name); }
        AppButton *button(const char *name) const { return section.findChild<AppButton *>(name); }
        QString message() const
        {
            return section.findChild<QLabel *>(u"syncResultMessage"_s)->text();
        }
    };

    // Makes the service a child of the test object, which is how cleanup() finds it again. The
    // counts are refreshed to the end before it is returned, so a card or chip built on it starts
    // from the state of the database.
    SyncService *realService()
    {
        auto *sync = new SyncService(*_queue, this);
        runSync(sync->refreshStats());
        return sync;
    }

private slots:
    // QTest runs this before each test and each data row. The order matters: the account needs the
    // running server, the client needs the account's token, and the queue is made only after the
    // fresh database is open.
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        const TestSupport::DevAccount account = TestSupport::createDevAccount(*_server);
        _account = account.account.id;
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().setToken(account.token);
        openFreshDatabase();
        _queue = std::make_unique<SqliteSyncQueueRepository>();
        ErrorHandler::setPresenter(&_notices);
        // The presenter lives as long as the test object, so notices of the test before would
        // otherwise count in the checks on size() and first().
        _notices.clear();
    }

    // Runs after a failed test too. Services go first, while the queue, database and server they
    // work with still exist; the server, platform and home then go in the reverse of the order
    // they were made.
    void cleanup()
    {
        qDeleteAll(findChildren<SyncService *>());
        ErrorHandler::setPresenter(nullptr);
        // Waited for to its end, so the database is done with before the home directory is taken
        // away below.
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        ApiClient::instance().clearToken();
        _server.reset();
        _platform.reset();
        _home.reset();
    }

    void chipTexts()
    {
        // The three numbers are inserted, updated and deleted. A table with three zeros gets no
        // chip, so payments is missing from the result. Zero inserts and updates are written out,
        // but zero deletes are left off: { 0, 2, 4 } gives "+0 ins, ~2 upd, -4 del" and { 3, 1, 0
        // } ends after "~1 upd".
        const PulledSummary pulled { { u"bills"_s, { 3, 1, 0 } }, { u"payments"_s, { 0, 0, 0 } },
            { u"units"_s, { 0, 2, 4 } } };
        QCOMPARE(SettingsSyncSection::pulledChips(pulled),
            QStringList({ u"bills: +3 ins, ~1 upd"_s, u"units: +0 ins, ~2 upd, -4 del"_s }));
        // No order is passed here. QJsonObject keeps its keys sorted, so bills stands before
        // tenants.
        const QJsonObject pushed { { "bills", 3 }, { "tenants", 2 } };
        QCOMPARE(SettingsSyncSection::pushedChips(pushed),
            QStringList({ u"bills: 3 records"_s, u"tenants: 2 records"_s }));
        // The server's order first; a key it did not name follows.
        const QJsonObject three { { "bills", 3 }, { "tenants", 2 }, { "units", 1 } };
        // "gone" is in the order but has no count in the object, so it makes no chip. The word
        // "records" is used for a count of 1 as well.
        QCOMPARE(SettingsSyncSection::pushedChips(three, { u"units"_s, u"bills"_s, u"gone"_s }),
            QStringList({ u"units: 1 records"_s, u"bills: 3 records"_s, u"tenants: 2 records"_s }));
        // The limit of 2 keeps the first two lines and sums up the rest: 3 - 2 gives "and 1 more".
        // A record with an empty id is named by its table alone, without a pair of empty quotes.
        const QList<SkippedRecord> skipped { { u"bills"_s, u"B7"_s,
                                                 u"\"due_date\" is not a date"_s },
            { u"tenants"_s, QString(), u"it has no identifier"_s },
            { u"units"_s, u"U1"_s, u"\"floor\" is not a number"_s } };
        QCOMPARE(SettingsSyncSection::skippedLines(skipped, 2),
            QStringList({ u"bills \"B7\": \"due_date\" is not a date"_s,
                u"tenants: it has no identifier"_s, u"and 1 more"_s }));
        QCOMPARE(SettingsSyncSection::skippedLines(skipped).size(), 3);
        // Zero stands for no sync so far, not for the start of 1970.
        QCOMPARE(SettingsSyncSection::lastSyncedText(0), u"Never Synced"_s);
        // The time is made as local time and has to be written as local time again, so the
        // expected text holds in whatever time zone the test runs.
        QCOMPARE(SettingsSyncSection::lastSyncedText(
                     QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)).toSecsSinceEpoch()),
            u"2026-03-04 07:05:09"_s);
    }

    // Takes one card through never synced, success, busy and failed. The checks follow each setter
    // directly, with no event loop between them, so the card has to update within the service's
    // signal.
    void showsWhatTheServiceHolds()
    {
        TestSupport::FakeSyncService sync;
        sync.connected = true;
        Card card(&sync);
        // Never synced: no box at all, both buttons ready.
        QCOMPARE(card.lastSynced(), u"Never Synced"_s);
        QCOMPARE(
            card.section.findChild<ThemedLabel *>(u"lastSyncedValue"_s)->role(), TextRole::warning);
        QVERIFY(!card.box("syncResultBox")->isVisible());
        QVERIFY(!card.box("pulledSummaryBox")->isVisible());
        QVERIFY(!card.box("pushedSummaryBox")->isVisible());
        QVERIFY(card.button("pullFromCloudButton")->isEnabled());
        QVERIFY(card.button("pushToCloudButton")->isEnabled());

        SyncResult cycle = SyncResult::succeeded(u"Sync completed successfully."_s);
        cycle.pulledSummary = PulledSummary { { u"tenants"_s, { 2, 0, 0 } } };
        cycle.pushedSummary = QJsonObject { { "bills", 1 }, { "properties", 2 } };
        // The JSON object alone would give bills before properties. This list turns them round, so
        // the check on the pushed chips can tell the server's order from the sorted one.
        cycle.pushedSummaryOrder = { u"properties"_s, u"bills"_s };
        sync.setOutcome(cycle, QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)).toSecsSinceEpoch());
        QCOMPARE(card.lastSynced(), u"2026-03-04 07:05:09"_s);
        QVERIFY(card.box("syncResultBox")->isVisible());
        QCOMPARE(card.message(), u"Sync completed successfully."_s);
        QCOMPARE(
            chipsOf(card.box("pulledSummaryBox")), QStringList({ u"tenants: +2 ins, ~0 upd"_s }));
        // In the server's order.
        QCOMPARE(chipsOf(card.box("pushedSummaryBox")),
            QStringList({ u"properties: 2 records"_s, u"bills: 1 records"_s }));

        // Busy: both buttons wait.
        sync.setState(true, 0, 0, true);
        QVERIFY(!card.button("pullFromCloudButton")->isEnabled());
        QVERIFY(!card.button("pushToCloudButton")->isEnabled());
        QVERIFY(card.button("pushToCloudButton")->iconName().isEmpty());

        // A failure: its message, and the summaries of the earlier result are gone.
        sync.setState(false, 0, 0, true);
        sync.setOutcome(SyncResult::failure(SyncService::kSessionExpiredMessage), 1);
        QCOMPARE(card.message(), SyncService::kSessionExpiredMessage);
        QVERIFY(!card.box("pulledSummaryBox")->isVisible());
        QVERIFY(!card.box("pushedSummaryBox")->isVisible());
        QVERIFY(card.button("pushToCloudButton")->isEnabled());
    }

    // "Already synchronized" only while nothing waits, as the header counts it; records waiting
    // for their parent are counted apart from skipped ones.
    void aPullWithNothingNewSaysWhatStillWaits_data()
    {
        // Each row holds three counts and the whole message expected from them. The sentences come
        // in the order pending, failed, waiting, and a count of zero adds none. A count of 1
        // changes noun and verb: "27 changes wait" but "1 change waits".
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("message");
        const QString none = u"No new records from cloud. "_s;
        // With all three counts at zero the service's own message stands, without the "No new
        // records" opening that the other rows share.
        QTest::newRow("nothing waits") << 0 << 0 << 0 << SyncService::kUpToDateMessage;
        QTest::newRow("changes to send")
            << 27 << 0 << 0 << none + u"27 changes wait to be sent to the cloud."_s;
        QTest::newRow("one change to send")
            << 1 << 0 << 0 << none + u"1 change waits to be sent to the cloud."_s;
        QTest::newRow("changes that failed")
            << 0 << 2 << 0 << none + u"2 changes could not be sent."_s;
        QTest::newRow("records waiting for their parent")
            << 0 << 0 << 3 << none + u"3 records wait for their parent."_s;
        QTest::newRow("all of it") << 4 << 1 << 1
                                   << none
                + u"4 changes wait to be sent to the cloud. 1 change could not be sent. 1 "
                  "record waits for its parent."_s;
    }

    // The result arrives before the counts, so the card has to work out its message again when
    // setState() and setWaiting() change them.
    void aPullWithNothingNewSaysWhatStillWaits()
    {
        QFETCH(int, pending);
        QFETCH(int, failed);
        QFETCH(int, waiting);
        QFETCH(QString, message);
        TestSupport::FakeSyncService sync;
        Card card(&sync);
        SyncResult upToDate = SyncResult::succeeded(SyncService::kUpToDateMessage);
        // This flag, not the text, lets the card replace the message. The result set at the end of
        // the test lacks it and keeps its own words, though the same counts are still in force.
        upToDate.upToDate = true;
        sync.setOutcome(upToDate, 100);
        sync.setState(false, pending, failed, true);
        sync.setWaiting(waiting);
        QCOMPARE(card.message(), message);
        QCOMPARE(card.box("waitingRecordsBox")->isVisible(), waiting > 0);
        if (waiting > 0)
            QCOMPARE(card.section.findChild<ThemedLabel *>(u"waitingRecordsText"_s)->text(),
                SyncService::waitingText(waiting));
        QVERIFY(!card.box("skippedRecordsBox")->isVisible());

        // A result that claims nothing is shown as it is.
        sync.setOutcome(SyncResult::succeeded(u"Successfully pushed 3 records."_s), 100);
        QCOMPARE(card.message(), u"Successfully pushed 3 records."_s);
    }

    // The database is fresh, so the queue is empty. That counts as a success that moves the last
    // sync time, but the notice is of kind info. Message and time are read right after the notice,
    // so the card must have both by then.
    void pushWithNothingToSendSucceedsNow()
    {
        Card card(realService());
        card.button("pushToCloudButton")->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QCOMPARE(_notices.notices.first().kind, NoticeKind::info);
        QCOMPARE(_notices.lastMessage(), u"No local records found to push."_s);
        QCOMPARE(card.message(), u"No local records found to push."_s);
        QCOMPARE(card.lastSynced(), _platform->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    }

    void aPullShowsItsSummary()
    {
        QJsonArray tenants;
        for (const char *id : { "TNT_1", "TNT_2" })
            tenants.append(
                QJsonObject::fromVariantMap(makeTenant(QString::fromLatin1(id)).toMap()));
        // Goes into the server's store without passing through the client, so the local database
        // has neither tenant and the pull counts both as inserts.
        _server->sync().store().push(_account, { { "tenants", tenants } });
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        Card card(realService());
        card.button("pullFromCloudButton")->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QCOMPARE(_notices.notices.first().kind, NoticeKind::success);
        QCOMPARE(_notices.lastMessage(), u"Successfully pulled and merged 2 records from cloud."_s);
        QCOMPARE(
            chipsOf(card.box("pulledSummaryBox")), QStringList({ u"tenants: +2 ins, ~0 upd"_s }));
    }

    // Two spoiled records out of three do not fail the pull: the good one is merged, the notice is
    // still a success, and its text gives both counts, 1 merged and 2 skipped.
    void aPullNamesTheRecordsItSkipped()
    {
        QJsonArray tenants;
        for (const char *id : { "TNT_1", "TNT_2", "TNT_3" })
            tenants.append(
                QJsonObject::fromVariantMap(makeTenant(QString::fromLatin1(id)).toMap()));
        // toObject() gives a copy, so changing it leaves the tenants array alone. The pushed array
        // is put together from the good record and the two changed copies.
        QJsonObject badDate = tenants.at(1).toObject();
        badDate.insert("created_at", "yesterday");
        QJsonObject badStatus = tenants.at(2).toObject();
        badStatus.insert("status", 42);
        _server->sync().store().push(
            _account, { { "tenants", QJsonArray { tenants.at(0), badDate, badStatus } } });
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        Card card(realService());
        QVERIFY(!card.box("skippedRecordsBox")->isVisible());
        card.button("pullFromCloudButton")->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QCOMPARE(_notices.notices.first().kind, NoticeKind::success);
        QCOMPARE(_notices.lastMessage(),
            u"Successfully pulled and merged 1 records from cloud. 2 records skipped."_s);
        QVERIFY(card.box("skippedRecordsBox")->isVisible());
        QCOMPARE(card.section.findChild<ThemedLabel *>(u"skippedRecordsTitle"_s)->text(),
            u"2 records skipped"_s);
        // One line for each skipped record, in the order they were pushed, with table, id and the
        // field at fault.
        QCOMPARE(card.section.findChild<ThemedLabel *>(u"skippedRecordsList"_s)->text(),
            u"tenants \"TNT_2\": \"created_at\" is not a date\n"
            "tenants \"TNT_3\": \"status\" is not one of its known values"_s);
    }

    void aFailedPullShowsItsMessage()
    {
        _server->injectFault(Fault::unauthorized, u"/sync/pull"_s);
        // The token refresh is refused as well. With only the pull refused, a renewed token could
        // let it go through and the session would not count as expired.
        _server->injectFault(Fault::unauthorized, u"/auth/refresh"_s);
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        Card card(realService());
        card.button("pullFromCloudButton")->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), SyncService::kSessionExpiredMessage);
        QCOMPARE(card.message(), SyncService::kSessionExpiredMessage);
        QVERIFY(!card.box("pulledSummaryBox")->isVisible());
    }

    // The stalled reply holds the pull open while the card is destroyed. The service belongs to
    // the test, not to the card, so it carries on and ends with a success that raises no notice.
    void aCardClosedDuringThePullShowsNoNotice()
    {
        _server->injectFault(Fault::stall, u"/sync/pull"_s);
        _platform->preferences.setInt(SyncService::kLastSyncTimestampKey, 5);
        SyncService *sync = realService();
        auto card = std::make_unique<Card>(sync);
        card->button("pullFromCloudButton")->click();
        // Waits until the request has reached the server, so the pull is certain to be running
        // when the card goes.
        QTRY_COMPARE(_server->stalledCount(), 1);
        QVERIFY(!card->button("pushToCloudButton")->isEnabled());
        card.reset();
        _server->releaseStalled();
        // There is no notice to wait for here, so the service itself tells when the pull has
        // ended. Checking for notices any earlier would prove nothing.
        QTRY_VERIFY(!sync->isSyncing());
        QVERIFY(_notices.notices.isEmpty());
        QVERIFY(sync->lastResult()->success);
    }

    void headerChipAndSidebarFollowTheService()
    {
        SyncService *sync = realService();
        // Writes through the same queue the service counts, so saving a property raises the number
        // of pending changes.
        SqlitePropertyRepository properties(*_queue);
        SyncChip chip(sync);
        AppSidebar::Params params;
        params.currentRoute = u"/dashboard"_s;
        AppSidebar sidebar(params, nullptr, sync);
        // Looks the item up and reads its badge anew at each call, so the checks see the present
        // state and not a copy taken at the start.
        const auto badge
            = [&] { return sidebar.findChild<SidebarNavItem *>(u"nav_settings"_s)->badge(); };
        QCOMPARE(chip.look().label, u"Not synced yet"_s);

        // Saved records are counted as they are saved, nobody asking.
        runSync(properties.saveProperty(makeProperty(u"P1"_s)));
        runSync(properties.saveProperty(makeProperty(u"P2"_s)));
        QTRY_COMPARE(chip.look().label, u"2 changes to sync"_s);
        QCOMPARE(badge().text, u"2"_s);

        // A stalled reply keeps the chip on "Syncing...".
        _server->injectFault(Fault::stall, u"/sync/push"_s);
        // A QCoro task starts running when it is called, so the request goes out while the test
        // only holds the task. Its result is collected below, after the stalled reply is let go.
        auto push = sync->pushToCloud();
        QTRY_COMPARE(_server->stalledCount(), 1);
        QCOMPARE(chip.look().label, u"Syncing..."_s);
        QCOMPARE(chip.toolTip(), u"Syncing in progress..."_s);
        _server->releaseStalled();
        QVERIFY(runSync(std::move(push)));
        // Nothing of the server's is in this file yet.
        QCOMPARE(chip.look().label, u"Not synced yet"_s);
        // The push emptied the queue, so the sidebar has nothing to count, even though the chip
        // waits for a first pull before it says "Cloud Synced".
        QCOMPARE(badge().kind, SidebarNavItem::Badge::Kind::none);
        QVERIFY(runSync(sync->pullFromCloud()));
        QCOMPARE(chip.look().label, u"Cloud Synced"_s);

        // A refused push shows the errors.
        runSync(properties.saveProperty(makeProperty(u"P3"_s)));
        _server->sync().refuseNextPush();
        // The refused record P3 counts as failed, not as pending: the chip gives the number of
        // errors and the badge turns from a number into "!".
        QVERIFY(!runSync(sync->pushToCloud()));
        QCOMPARE(chip.look().label, u"Errors (1)"_s);
        QCOMPARE(badge().text, u"!"_s);
    }
};

TOLVEX_TEST_MAIN(TestSettingsSyncSection)
#include "tst_settings_sync_section.moc"
