/*
 * Runs two simulated installations of one account against an in-process dev server and compares
 * their databases row by row after pushes and pulls. Both share one process: a single set of
 * repositories, one ApiClient and one open database, so activate() has to select a device before
 * its records or its SyncService are used. Data goes from a repository save into the sync queue,
 * out with a push, and into the other device's tables with a pull. The two tests run in order on
 * the same server, and the second builds on the sign-ins made by the first.
 */
#include "data/repositories/repository_fixture.h"
#include "support/dev_server_support.h"
#include "support/isolated_home.h"
#include "support/test_main.h"

#include "core/database/connection/database_manager.h"
#include "core/network/api_client.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_service.h"
#include "data/database/app_user_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "data/repositories/sqlite_user_repository.h"
#include "features/auth/mock_auth_provider.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// The first difference between two snapshots of a table, for the failure message.
QString firstDifference(const QList<QVariantMap> &left, const QList<QVariantMap> &right)
{
    // Equal sizes are settled first, so that right[i] below is in range for each i.
    if (left.size() != right.size())
        return u"%1 rows against %2"_s.arg(left.size()).arg(right.size());
    for (qsizetype i = 0; i < left.size(); ++i) {
        for (auto it = left[i].cbegin(); it != left[i].cend(); ++it) {
            // Rows are paired by position, which works because snapshot() orders by id. A column
            // missing on the right reads as an invalid QVariant and so shows up as a difference.
            const QVariant other = right[i].value(it.key());
            // The type is compared as well because QVariant treats an int 1 and a double 1.0 as
            // equal.
            if (other != it.value() || other.typeId() != it.value().typeId())
                return u"%1.%2: %3 against %4"_s.arg(left[i].value(u"id"_s).toString(), it.key(),
                    it.value().toString(), other.toString());
        }
    }
    return {};
}

// Comparison loops follow this order and stop at the first mismatch, so a differing property is
// reported before the units or bills that depend on it.
const QStringList kTables { u"properties"_s, u"buildings"_s, u"custom_services"_s, u"units"_s,
    u"unit_services"_s, u"tenants"_s, u"tenancy_agreements"_s, u"bills"_s, u"payments"_s };

// One installation: its own home folder (so its own database file), its own preferences and
// the token of its own sign-in.
struct Device
{
    QString name;
    QTemporaryDir home;
    TestSupport::FakePreferences preferences;
    QString token;
    // Declared last, so it is destroyed before the preferences and the home folder above it.
    std::unique_ptr<SyncService> sync;
};

// The repositories of the running program; they reach whichever file is open.
struct Repositories
{
    // Has to stay the first member that the others depend on: members are initialised in
    // declaration order, and the repositories below are constructed from this queue.
    SqliteSyncQueueRepository queue;
    SqliteUserRepository users;
    SqlitePropertyRepository properties { queue };
    SqliteBuildingRepository buildings { queue };
    SqliteUnitRepository units { queue };
    SqliteServiceRepository services { queue };
    SqliteTenantRepository tenants { queue };
    SqliteAgreementRepository agreements { queue };
    SqliteBillRepository bills { queue };
    SqlitePaymentRepository payments { queue };
    AppUserDatabase userDatabase;
};

} // namespace

// Two installations of one account, each with its own home, meet through the dev server: what
// one pushes the other pulls, deletions travel, and an unpushed local edit is kept.
class TestSyncTwoDevices : public QObject
{
    Q_OBJECT

    TestSupport::IsolatedHome _outerHome;
    // Its preferences take over again in cleanupTestCase(), once no device is active.
    TestSupport::FakePlatform _platform;
    std::unique_ptr<DevServer::Server> _server;
    TestSupport::DevAccount _account;
    Repositories _repos;
    Device _a { u"A"_s, {}, {}, {}, {} };
    Device _b { u"B"_s, {}, {}, {}, {} };

    // The local user id whose database activate() reopens. An account with id 7 gives "API_7" on
    // both devices; the home folder is what keeps their databases apart.
    QString userId() const { return u"API_"_s + QString::number(_account.account.id); }

    // Makes one device the current one by swapping the process-wide state: open database,
    // environment, preferences and API token. A device without a token is left signed out with no
    // database open, which is the state signIn() starts from.
    void activate(Device &device)
    {
        // The previous device's database is closed before the environment points to another home.
        runSync(AppDatabase::close());
        const QByteArray root = device.home.path().toUtf8();
        // The XDG variables take precedence over the defaults derived from HOME, so they are
        // redirected too; otherwise both devices could share a folder.
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        Platform::setPreferences(&device.preferences);
        if (device.token.isEmpty()) {
            ApiClient::instance().clearToken();
            return;
        }
        ApiClient::instance().setToken(device.token);
        // Comes after the environment and token are set, so that the database opened is the one in
        // this device's home.
        runSync(AppDatabase::switchUser(userId()));
    }

    // Performs a device's first sign-in and returns when the pull it triggers has finished. The
    // provider is local to this call; what the device keeps is its SyncService and a copy of the
    // token, enough for activate() to restore the session later.
    void signIn(Device &device)
    {
        activate(device);
        // The device's one sync service exists before anyone signs in, as in the application.
        device.sync = std::make_unique<SyncService>(_repos.queue);
        MockAuthProvider auth(_repos.tenants, _repos.users, _repos.userDatabase);
        QTRY_VERIFY_WITH_TIMEOUT(!auth.isCheckingAuth(), 5000);
        QVERIFY(runSync(auth.loginWithApi(_account.account.email, _account.password)));
        // A missing token becomes an empty string, which the next check rejects; activate() would
        // take an empty token to mean signed out.
        device.token = ApiClient::instance().token().value_or(QString());
        QVERIFY(!device.token.isEmpty());
        // The first sign-in on the device's file pulls at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            device.sync->lastResult().has_value() && !device.sync->isSyncing(), 10000);
        // Brings stats() up to date with the database that sign-in opened, before a test reads
        // pendingCount.
        runSync(device.sync->refreshStats());
    }

    // Every synchronised table of the open file, rows by id.
    QMap<QString, QList<QVariantMap>> snapshot()
    {
        QMap<QString, QList<QVariantMap>> tables;
        // SELECT * brings in each column, timestamps included, so two devices match only if whole
        // rows agree. The fixed order by id makes the lists comparable by position.
        for (const QString &table : kTables)
            tables.insert(table, rows(u"SELECT * FROM "_s + table + u" ORDER BY id"_s));
        return tables;
    }

    // Reads one column of one row. A missing row gives a null QVariant, so asking for the "id"
    // column serves as an existence check.
    QVariant value(const QString &table, const QString &id, const QString &column)
    {
        const auto found = rows(u"SELECT * FROM "_s + table + u" WHERE id = ?"_s, { id });
        return found.isEmpty() ? QVariant() : found.first().value(column);
    }

    // Saves parents before the records that refer to them: property, building, unit with two
    // services, then tenant, agreement, bills and payment. PROP_2 has just BLDG_2 below it, so it
    // can be deleted later without touching the agreement or its bills.
    void buildPortfolio()
    {
        const Property property = makeProperty(u"PROP_1"_s);
        runSync(_repos.properties.saveProperty(property));
        runSync(_repos.properties.saveProperty(makeProperty(u"PROP_2"_s, u"Old Mill"_s)));
        runSync(_repos.buildings.saveBuilding(makeBuilding(u"BLDG_1"_s, u"PROP_1"_s)));
        runSync(_repos.buildings.saveBuilding(makeBuilding(u"BLDG_2"_s, u"PROP_2"_s)));
        CustomService gym;
        gym.id = u"SVC_GYM"_s;
        gym.name = u"Gym"_s;
        gym.cost = 500.0;
        gym.createdAt = gym.updatedAt = stamp();
        runSync(_repos.services.saveService(gym));
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        unit.buildingId = u"BLDG_1"_s;
        unit.services = { makeUnitService(u"USVC_1"_s, u"UNIT_1"_s),
            makeUnitService(u"USVC_2"_s, u"UNIT_1"_s, 1) };
        runSync(_repos.units.saveUnit(unit));
        runSync(_repos.tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        const TenancyAgreement agreement
            = makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        runSync(_repos.agreements.saveAgreement(agreement));
        const Bill january = makeBill(u"BILL_1"_s, agreement, u"2026-01"_s);
        runSync(_repos.bills.saveBill(january));
        runSync(_repos.bills.saveBill(makeBill(u"BILL_2"_s, agreement, u"2026-02"_s)));
        runSync(_repos.payments.savePayment(makePayment(u"PAY_1"_s, january, QDate(2026, 1, 8))));
    }

private slots:
    void initTestCase()
    {
        // The server comes first because the account and the base URL are taken from it. Both
        // tests share it, so records of the first are still there during the second.
        _server = TestSupport::startDevServer();
        _account = TestSupport::createDevAccount(*_server);
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().setRequestTimeout(std::chrono::seconds(30));
    }

    void cleanupTestCase()
    {
        // The services are released before the database connection they work through is reset.
        _a.sync.reset();
        _b.sync.reset();
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        // Members are destroyed in reverse order, so the devices go before _platform; Platform
        // must not be left pointing to a device's preferences.
        Platform::setPreferences(&_platform.preferences);
        ApiClient::instance().clearToken();
    }

    void recordsTravelBetweenTwoDevicesOfOneAccount()
    {
        // A builds a small portfolio and pushes it.
        signIn(_a);
        buildPortfolio();
        QVERIFY(runSync(_a.sync->pushToCloud()));
        QCOMPARE(_a.sync->stats().pendingCount, 0);
        const auto onA = snapshot();

        // B signs in on its own home: its first sign-in pulls the same records by itself.
        signIn(_b);
        QVERIFY2(_b.sync->lastResult()->success, qPrintable(_b.sync->lastResult()->message));
        const auto onB = snapshot();
        for (const QString &table : kTables)
            QVERIFY2(onB.value(table) == onA.value(table),
                qPrintable(table + u": "_s + firstDifference(onA.value(table), onB.value(table))));
        // Equality alone would also hold for two empty tables; this count and the next show that
        // USVC_1, USVC_2 and both bills really arrived.
        QCOMPARE(onB.value(u"unit_services"_s).size(), 2);
        QCOMPARE(_b.sync->lastResult()->pulledSummary->value(u"bills"_s).inserted, 2);

        // B edits a bill and removes a service from the unit, then pushes.
        const Bill february = *runSync(_repos.bills.getBillById(u"BILL_2"_s));
        runSync(_repos.bills.saveBill(february.copyWith({ .status = BillStatus::waived,
            .remainingAmount = 0.0,
            .updatedAt = stamp().addDays(2),
            .notes = u"Waived by B"_s })));
        // The list stands for the unit's whole set of services, so leaving out USVC_2 is what
        // removes it.
        runSync(_repos.units.saveUnitServices(
            u"UNIT_1"_s, { makeUnitService(u"USVC_1"_s, u"UNIT_1"_s) }));
        QVERIFY(runSync(_b.sync->pushToCloud()));

        // Meanwhile A renamed the tenant and has not pushed it.
        activate(_a);
        const Tenant tenant = *runSync(_repos.tenants.getTenantById(u"TNT_1"_s));
        runSync(_repos.tenants.saveTenant(
            tenant.copyWith({ .fullName = u"Asha Rao"_s, .updatedAt = stamp().addDays(3) })));
        QVERIFY(runSync(_a.sync->pullFromCloud()));
        QCOMPARE(value(u"bills"_s, u"BILL_2"_s, u"status"_s).toString(), u"waived"_s);
        QCOMPARE(value(u"bills"_s, u"BILL_2"_s, u"notes"_s).toString(), u"Waived by B"_s);
        QVERIFY(value(u"unit_services"_s, u"USVC_2"_s, u"id"_s).isNull());
        QVERIFY(!value(u"unit_services"_s, u"USVC_1"_s, u"id"_s).isNull());
        // The server still holds the old name at this point, so the pull must not overwrite a row
        // with an unpushed edit.
        QCOMPARE(value(u"tenants"_s, u"TNT_1"_s, u"full_name"_s).toString(), u"Asha Rao"_s);
        // The one pending entry is the rename. The bill and the service removal just pulled must
        // not be queued again as local changes.
        QCOMPARE(_a.sync->stats().pendingCount, 1);

        // A deletes the second property and pushes with its tenant edit.
        runSync(_repos.properties.deleteProperty(u"PROP_2"_s));
        QVERIFY(runSync(_a.sync->pushToCloud()));

        // B sees the property (and its building) go, and gets A's edit now that it is pushed.
        activate(_b);
        QVERIFY(runSync(_b.sync->pullFromCloud()));
        QVERIFY(value(u"properties"_s, u"PROP_2"_s, u"id"_s).isNull());
        // A deleted only the property by name; its building has to disappear on B along with it.
        QVERIFY(value(u"buildings"_s, u"BLDG_2"_s, u"id"_s).isNull());
        QVERIFY(!value(u"properties"_s, u"PROP_1"_s, u"id"_s).isNull());
        QCOMPARE(value(u"tenants"_s, u"TNT_1"_s, u"full_name"_s).toString(), u"Asha Rao"_s);

        // Both files hold the same records in the end.
        const auto finalB = snapshot();
        activate(_a);
        QVERIFY(runSync(_a.sync->pullFromCloud()));
        const auto finalA = snapshot();
        for (const QString &table : kTables)
            QVERIFY2(finalA.value(table) == finalB.value(table),
                qPrintable(
                    table + u": "_s + firstDifference(finalA.value(table), finalB.value(table))));
    }

    // A property removed with its buildings, units and services before they went out: the
    // server never hears of the children, and the other device skips nothing.
    void aPropertyDeletedBeforeItsChildrenWentOutLeavesNothingBehind()
    {
        // Gives an already saved property five descendants: for PROP_X these are PROP_X_BLDG,
        // PROP_X_UNIT_1 with PROP_X_USVC_1 and PROP_X_USVC_2, and PROP_X_UNIT_2.
        const auto children = [this](const QString &property) {
            const QString building = property + u"_BLDG"_s;
            runSync(_repos.buildings.saveBuilding(makeBuilding(building, property)));
            Unit unit = makeUnit(property + u"_UNIT_1"_s, property);
            unit.buildingId = building;
            unit.services = { makeUnitService(property + u"_USVC_1"_s, unit.id),
                makeUnitService(property + u"_USVC_2"_s, unit.id, 1) };
            runSync(_repos.units.saveUnit(unit));
            runSync(_repos.units.saveUnit(makeUnit(property + u"_UNIT_2"_s, property, u"102"_s)));
        };
        // Looks a record up in the server's own store. Deleted records are still found there,
        // marked with deleted_at, so an empty result means more than "deleted".
        const auto onServer = [this](const QString &table, const QString &id) {
            return _server->sync().store().record(_account.account.id, table, id);
        };
        const auto childrenOnServer = [&](const QString &property) {
            QStringList found;
            // These suffixes must match the ids made by children(), or a record that did arrive
            // would go unnoticed. The name hides the fixture's rows() inside this lambda.
            const QList<std::pair<QString, QString>> rows { { u"buildings"_s, u"_BLDG"_s },
                { u"units"_s, u"_UNIT_1"_s }, { u"units"_s, u"_UNIT_2"_s },
                { u"unit_services"_s, u"_USVC_1"_s }, { u"unit_services"_s, u"_USVC_2"_s } };
            for (const auto &[table, suffix] : rows) {
                if (onServer(table, property + suffix))
                    found << property + suffix;
            }
            return found;
        };

        // Uses the token and SyncService the previous test left in each device; Qt Test runs slots
        // in declaration order.
        activate(_a);
        // Created and deleted before any push.
        runSync(_repos.properties.saveProperty(makeProperty(u"PROP_X"_s)));
        children(u"PROP_X"_s);
        runSync(_repos.properties.deleteProperty(u"PROP_X"_s));
        // Pushed, then its children made and the whole deleted before they went out.
        runSync(_repos.properties.saveProperty(makeProperty(u"PROP_Y"_s)));
        // Makes PROP_Y known to the server while its children do not exist yet, so its later
        // deletion has to be sent but theirs does not.
        QVERIFY(runSync(_a.sync->pushToCloud()));
        children(u"PROP_Y"_s);
        runSync(_repos.properties.deleteProperty(u"PROP_Y"_s));
        QVERIFY(runSync(_a.sync->pushToCloud()));
        // Nothing may stay queued for children whose property is gone.
        QCOMPARE(_a.sync->stats().pendingCount, 0);

        // PROP_X was created and deleted between pushes, so not even a deletion mark is expected.
        QVERIFY(!onServer(u"properties"_s, u"PROP_X"_s));
        QCOMPARE(childrenOnServer(u"PROP_X"_s), QStringList());
        QVERIFY(onServer(u"properties"_s, u"PROP_Y"_s)->contains(u"deleted_at"_s));
        QCOMPARE(childrenOnServer(u"PROP_Y"_s), QStringList());

        activate(_b);
        // This variant returns the full SyncResult, needed for the skipped and waiting counts
        // below.
        const SyncResult pulled = runSync(_b.sync->executePullFromCloud());
        QVERIFY2(pulled.success, qPrintable(pulled.message));
        QVERIFY(pulled.skippedRecords.isEmpty());
        QCOMPARE(pulled.waitingForParent, 0);
        // B never stored PROP_Y, so it receives a deletion for an unknown id and has to accept it
        // without creating a row.
        QVERIFY(value(u"properties"_s, u"PROP_Y"_s, u"id"_s).isNull());
        QCOMPARE(
            rows(u"SELECT COUNT(*) AS n FROM units WHERE property_id IN ('PROP_X', 'PROP_Y')"_s)
                .first()
                .value("n")
                .toInt(),
            0);
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        // Lists one row per broken reference, so empty means no orphans. It is needed besides
        // integrity_check, which does not look at foreign keys.
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }
};

TOLVEX_TEST_MAIN(TestSyncTwoDevices)
#include "tst_sync_two_devices.moc"
