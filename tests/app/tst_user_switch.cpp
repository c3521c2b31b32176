/*
 * Signs two owners in by turns against a local development server and checks that the portfolio
 * view models hold only the records of the one signed in. Server, services and context are built
 * anew for each case and taken down in a fixed order. The helpers work through the view models:
 * signIn() logs in and waits for the loads, addPortfolio() creates linked records, and shownIds()
 * gathers the lists into one set of ids. During the switch the test also listens to each model's
 * changed signal, so a record that shows only briefly is caught as well.
 */
#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/database/connection/database_manager.h"
#include "core/network/api_client.h"
#include "core/services/user_database_events.h"
#include "core/utils/id_generator.h"
#include "data/database/app_database.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/properties/property_view_model.h"
#include "features/services/service_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QSet>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Works for any list whose records have an `id`. All kinds go into one set, so ids must differ
// between kinds too; two equal ones would make the expected count of six fall short.
template<typename List> void collectIds(const List &records, QSet<QString> &ids)
{
    for (const auto &record : records)
        ids.insert(record.id);
}

} // namespace

// Two owners sign in one after the other on one machine: the portfolio view models never show
// the first owner's records once the second has signed in.
class TestUserSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::IsolatedHome> _home;
    // Held by pointer so that init() can build these for each case and cleanup() can drop them in
    // an order of its own choosing.
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppContext> _context;
    QWidget _loginScreen;

    // Each call asks the current context for the model, so no helper keeps a reference from a
    // context that cleanup() has already destroyed.
    PropertyViewModel &properties() { return _context->model<PropertyViewModel>(); }
    TenantViewModel &tenants() { return _context->model<TenantViewModel>(); }
    AgreementViewModel &agreements() { return _context->model<AgreementViewModel>(); }
    ServiceViewModel &services() { return _context->model<ServiceViewModel>(); }
    // Serves both settled() and the leak watch, so a model added here is waited for and watched.
    // Its records must be added to shownIds() as well.
    QList<ViewModel *> models()
    {
        return { &properties(), &tenants(), &agreements(), &services() };
    }

    // Every record any of the four models holds.
    QSet<QString> shownIds()
    {
        QSet<QString> ids;
        collectIds(properties().properties(), ids);
        collectIds(properties().buildings(), ids);
        collectIds(properties().units(), ids);
        collectIds(tenants().tenants(), ids);
        collectIds(agreements().agreements(), ids);
        collectIds(services().services(), ids);
        return ids;
    }

    // Every model has finished its loads. An action's own reload can be overtaken by the reload
    // the sign-in's pull starts; the lists hold the action's record once that one ends.
    bool settled()
    {
        // qWaitFor runs the event loop between checks, which lets replies and queued reloads
        // arrive. All four models must be idle in the same check; after 5000 ms the result is
        // false.
        return QTest::qWaitFor(
            [this] {
                for (ViewModel *model : models()) {
                    if (model->isLoading())
                        return false;
                }
                return true;
            },
            5000);
    }

    // A failed QVERIFY returns from this helper only. The test is then marked as failed, while the
    // caller's next lines still run.
    void signIn(const TestSupport::DevAccount &account)
    {
        MockAuthProvider &auth = _context->authProvider();
        QVERIFY(runSync(auth.loginWithApi(account.account.email, account.password)));
        QVERIFY(settled());
    }

    // A property with a building and a unit, a tenant letting it, and a catalogue service.
    QSet<QString> addPortfolio(const QString &name)
    {
        runSync(properties().addProperty({ .name = name, .city = u"Pune"_s, .ownerId = name }));
        // The remaining records need the new property's id, and first() must not be called on an
        // empty list. Both owners start without properties, so the first entry is the one just
        // added.
        if (!settled() || properties().properties().isEmpty())
            return {};
        const QString propertyId = properties().properties().first().id;
        runSync(properties().addBuilding({ .propertyId = propertyId, .name = name + u" Tower"_s }));
        const Unit unit = runSync(properties().addUnit(
            { .id = IdGenerator::unit(), .propertyId = propertyId, .unitNumber = u"101"_s }));
        const Tenant tenant = runSync(tenants().addTenant({ .fullName = name + u" Tenant"_s }));
        // The agreement refers to the tenant, property and unit by id, so all three have to be
        // created before it.
        runSync(agreements().createAgreement({ .tenantId = tenant.id,
            .propertyId = propertyId,
            .unitId = unit.id,
            .startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
            .endDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0)) }));
        runSync(services().addService({ .name = name + u" Gym"_s }));
        // Waits for the last reloads before the ids are read. One property, building, unit,
        // tenant, agreement and service give six ids.
        settled();
        return shownIds();
    }

private slots:
    // The server must be running before its address can go to the API client, and the services
    // must exist before the context that takes a reference to them.
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        // The client is a singleton that outlives a case, so a token from an earlier sign-in is
        // removed here.
        ApiClient::instance().clearToken();
        _services = std::make_unique<AppServices>(AppServices::build());
        _context = std::make_unique<AppServicesContext>(*_services);
        _loginScreen.show();
        MockAuthProvider &auth = _context->authProvider();
        // The case starts only when the provider has finished its own check, so that the test's
        // login does not overlap with it.
        QVERIFY(QTest::qWaitFor([&auth] { return !auth.isCheckingAuth(); }, 5000));
    }

    void cleanup()
    {
        // The context refers to the services and goes first. Both are gone before the database is
        // reset, and the server and home are dropped after that.
        _context.reset();
        _services.reset();
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        _server.reset();
        _platform.reset();
        _home.reset();
    }

    void noRecordOfTheFirstOwnerIsShownAfterTheSecondSignsIn()
    {
        const auto ownerA = TestSupport::createDevAccount(*_server, u"a@example.com"_s);
        const auto ownerB = TestSupport::createDevAccount(*_server, u"b@example.com"_s);
        signIn(ownerA);
        const QSet<QString> recordsOfA = addPortfolio(u"Alpha"_s);
        QCOMPARE(recordsOfA.size(), 6);

        // From the moment B's file is open, every notification of every model is checked.
        const QString userB = u"API_%1"_s.arg(ownerB.account.id);
        // Turns true when the announced user id is "API_" followed by B's account id. Until then
        // the models may rightly still show A's records, so the watchers ignore those signals.
        bool bIsSignedIn = false;
        QStringList leaks;
        const auto watchSwitch
            = connect(&UserDatabaseEvents::instance(), &UserDatabaseEvents::switched, this,
                [&](const QString &userId) { bIsSignedIn = userId == userB; });
        QList<QMetaObject::Connection> watches;
        for (ViewModel *model : models()) {
            // Each signal scans all four models and not just its sender, so a stale record in one
            // is noticed when another reports a change.
            watches << connect(model, &ViewModel::changed, this, [&] {
                if (!bIsSignedIn)
                    return;
                for (const QString &id : shownIds()) {
                    if (recordsOfA.contains(id))
                        leaks << id;
                }
            });
        }

        signIn(ownerB);
        QVERIFY(bIsSignedIn);
        // B has created nothing yet, so the lists must be empty and not merely free of A's
        // records.
        QVERIFY(shownIds().isEmpty());
        const QSet<QString> recordsOfB = addPortfolio(u"Beta"_s);
        QVERIFY(leaks.isEmpty());
        QVERIFY(!recordsOfB.intersects(recordsOfA));

        // The handlers refer to local variables, while the test object they are tied to lives on.
        // They are cut off before this function returns and those variables are gone.
        disconnect(watchSwitch);
        for (const auto &watch : watches)
            disconnect(watch);
        signIn(ownerA);
        // The same six ids come back, so the switch hid A's records without losing them or giving
        // them new ids.
        QCOMPARE(shownIds(), recordsOfA);
        QCOMPARE(
            properties().selectedPropertyId(), std::optional(properties().properties().first().id));
    }
};

TOLVEX_TEST_MAIN(TestUserSwitch)
#include "tst_user_switch.moc"
