/*
 * Runs MockAuthProvider against a local development server and checks sign-in, registration,
 * password reset, start-up restore, role view and sign-out by what they leave behind: return
 * values, error text, stored preference keys, the ApiClient token and the open database. init()
 * builds a new home, platform and server before each test or data row and cleanup() takes them
 * down, because ApiClient, DatabaseManager and AppDatabase are process-wide and would carry state
 * over. A test usually builds a session, scripts or breaks the server, then drives the provider
 * through runSync(), which returns once the coroutine is done. Stored keys and database files
 * outlive a session object, so building a second one plays the part of an app restart.
 */
#include "../../data/repositories/repository_fixture.h"
#include "app/sync_chip.h"
#include "core/database/connection/database_manager.h"
#include "core/errors/error_handler.h"
#include "core/network/api_client.h"
#include "core/network/token_store.h"
#include "core/platform/platform.h"
#include "core/database/connection/table_changes.h"
#include "core/services/sync/first_pull.h"
#include "core/services/sync/sync_service.h"
#include "data/database/app_database.h"
#include "data/database/app_user_database.h"
#include "data/repositories/sqlite_settings_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_user_repository.h"
#include "domain/repositories/tenant_repository.h"
#include "features/auth/mock_auth_provider.h"
#include "features/settings/settings_view_model.h"
#include "support/dev_server_support.h"
#include "support/empty_tenant_repository.h"
#include "support/fake_platform.h"
#include "support/isolated_home.h"
#include "support/recording_notice_presenter.h"
#include "support/request_capture.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <algorithm>
#include <stdexcept>

using DevServer::Fault;
using DevServer::HttpResponse;

using namespace Qt::StringLiterals;

namespace {

using NoTenants = TestSupport::EmptyTenantRepository;

// The real users table, with a save that can be made to fail.
class Users final : public UserRepository
{
public:
    // Reads ignore failSave and go straight to the real table.
    QCoro::Task<RecordList<User>> getAllUsers() override { return _real.getAllUsers(); }
    QCoro::Task<std::optional<User>> getUserById(QString id) override
    {
        return _real.getUserById(id);
    }
    QCoro::Task<void> saveUser(User user) override
    {
        // The body is a coroutine, so the exception is kept in the task and is raised where the
        // caller awaits it, not at the call itself.
        if (failSave)
            throw std::runtime_error("disk full");
        co_await _real.saveUser(user);
    }
    std::optional<User> getUserById(WriteScope &scope, const QString &id) override
    {
        return _real.getUserById(scope, id);
    }
    void saveUser(WriteScope &scope, const User &user) override
    {
        // No coroutine here: the exception leaves the call directly, while the caller still holds
        // its WriteScope. Both overloads look at the same flag, so the failure shows whichever way
        // the provider saves.
        if (failSave)
            throw std::runtime_error("disk full");
        _real.saveUser(scope, user);
    }
    // Set by a test once its session is built. init() puts it back to false, because the
    // repository object lives on from one test to the next.
    bool failSave = false;

private:
    // Not tied to one user: the same object returns other rows once another user's file is open,
    // which eachUserKeepsTheirOwnFile() relies on.
    SqliteUserRepository _real;
};

HttpResponse json(int status, const QJsonObject &object)
{
    return HttpResponse::json(status, object);
}

} // namespace

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which surround each
// run, and the slots ending in _data, which supply the rows for the slot of the same name.
class TestMockAuthProvider : public QObject
{
    Q_OBJECT

private:
    // The three pointers are rebuilt by init() for each test or data row. The three plain members
    // after them live as long as the test object, so whatever state they hold is carried over
    // unless it is reset by hand.
    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    NoTenants _tenants;
    Users _users;
    AppUserDatabase _userDatabase;

    // The live map behind the fake preferences: a test can read what the provider stored, or plant
    // values before a session is built. It sees nothing while Platform::setPreferences() points at
    // another object, as in tokenNeverReachesThePreferencesFileInClearText().
    QMap<QString, QVariant> &prefs() { return _platform->preferences.values; }

    // Builds a provider on the shared repositories and waits for its start-up check, which may
    // still be going on when the constructor returns. Stored keys, scripted replies and faults
    // meant for that check must therefore be in place before this call. The result of the wait is
    // dropped: after 5000 ms the session is handed back even if it is still checking, and
    // restoreAtStartUp() looks at that itself.
    std::unique_ptr<MockAuthProvider> makeSession()
    {
        auto session = std::make_unique<MockAuthProvider>(_tenants, _users, _userDatabase);
        // qWaitFor() runs the event loop, which the start-up work needs in order to get on; a
        // plain sleep would hold it up.
        if (session->isCheckingAuth())
            (void)QTest::qWaitFor([&] { return !session->isCheckingAuth(); }, 5000);
        return session;
    }

    // Plants the keys that an earlier run would have left. An empty token or activeUser is
    // skipped, but cache is skipped only when it is null: QString() leaves the key out, while an
    // empty, non-null text would be stored. The token goes through TokenStore::save(), so that it
    // has the form TokenStore::load() expects.
    void seedSessionKeys(const QString &token, const QString &cache, const QString &activeUser)
    {
        if (!token.isEmpty())
            TokenStore::save(token);
        if (!cache.isNull())
            prefs().insert(MockAuthProvider::userCacheKey(), cache);
        if (!activeUser.isEmpty())
            prefs().insert(MockAuthProvider::activeUserIdKey(), activeUser);
    }

    // The state that a refused sign-in and a logout have to share: no user, no token in the client
    // and none of the three keys. A failing QVERIFY returns from this helper only; the test is
    // marked as failed, but the calling method normally goes on.
    void verifySignedOutWithoutKeys(const MockAuthProvider &session)
    {
        QVERIFY(!session.currentUser());
        QVERIFY(!ApiClient::instance().hasToken());
        QVERIFY(!prefs().contains(MockAuthProvider::tokenKey()));
        QVERIFY(!prefs().contains(MockAuthProvider::userCacheKey()));
        QVERIFY(!prefs().contains(MockAuthProvider::activeUserIdKey()));
    }

    // Wraps a user in the envelope of a successful sign-in: success, message, and data with token
    // and user. The token is a QJsonValue, not a text, so that a row can send a number such as 42
    // in its place.
    static QJsonObject loginReply(const QJsonObject &user, const QJsonValue &token = "tok-1")
    {
        return QJsonObject { { "success", true }, { "message", "ok" },
            { "data", QJsonObject { { "token", token }, { "user", user } } } };
    }

private slots:
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        // The client is one shared instance, so its address, token and timeout are set anew each
        // time. The address has to follow the new server, and signOutSaysWhatWentWrong() can leave
        // a dead one behind.
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().clearToken();
        ApiClient::instance().setRequestTimeout(std::chrono::seconds(30));
        _users.failSave = false;
    }

    // Qt Test calls this after a failed test too, so a test that returned early still has its
    // state cleared. The database is reset while the platform and the home still exist; then
    // server, platform and home go in the reverse of the order in which init() made them.
    void cleanup()
    {
        // A callback left on the shared client would outlive the session a test has built, and a
        // later reply could then call into an object that is gone.
        ApiClient::instance().onUnauthorized = nullptr;
        ApiClient::instance().onTokenRefreshed = nullptr;
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        _server.reset();
        _platform.reset();
        _home.reset();
    }

    // Follows one good sign-in through each place it has to reach: the session's own state, the
    // open database, the preferences, the token store and the users table.
    void loginOpensTheUsersDatabaseAndStoresTheSession()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        verifySignedOutWithoutKeys(*session);
        QSignalSpy spy(session.get(), &MockAuthProvider::changed);

        QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
        // The local id is the server's id with API_ in front, so 5 becomes API_5. The same text
        // names the open database, the active user key, the cached user and the users row, which
        // is why the checks below share it.
        const QString id = QStringLiteral("API_%1").arg(account.account.id);
        QCOMPARE(session->currentUser()->id, id);
        QCOMPARE(session->currentUser()->name, "Asha Rao");
        QCOMPARE(session->currentUser()->businessName, std::optional<QString>("Rao Estates"));
        QCOMPARE(session->activeRole(), UserRole::owner);
        QVERIFY(session->isOwner() && !session->isRenter() && !session->hasMultipleRoles());
        QVERIFY(!session->isLoading());
        QVERIFY(!session->errorMessage());
        // A lower bound, so extra notifications along the way do not fail the test.
        QVERIFY(spy.count() >= 2);

        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(id));
        QCOMPARE(prefs().value(MockAuthProvider::activeUserIdKey()).toString(), id);
        const QString token = *ApiClient::instance().token();
        QVERIFY(_server->accounts().accountForToken(token));
        // The stored value must not contain the token as it is, and yet load() has to give back
        // the very same token. Together the two checks show that the value is protected in a way
        // the store can undo.
        QVERIFY(!prefs().value(MockAuthProvider::tokenKey()).toString().contains(token));
        QCOMPARE(TokenStore::load(), std::optional<QString>(token));
        // Compared as text, so the order of the keys and the lack of spaces count as well: a
        // change in how the cache is written fails here even if the JSON means the same. The eight
        // keys are the number that serverUserObjects() and restoreAtStartUp() expect.
        QCOMPARE(prefs().value(MockAuthProvider::userCacheKey()).toString(),
            QStringLiteral(R"({"id":"%1","name":"Asha Rao","email":"owner@example.com",)"
                           R"("phone":"9876543210","role":"owner","roles":["owner"],)"
                           R"("business_name":"Rao Estates","currency":"INR"})")
                .arg(id));
        const auto saved = runSync(_users.getUserById(id));
        QVERIFY(saved);
        QCOMPARE(saved->email, account.account.email);
    }

    // Replaces the in-memory preferences with an INI file and a key file on disk, so that the
    // bytes really written can be searched for the token and the password.
    void tokenNeverReachesThePreferencesFileInClearText()
    {
        const QString iniPath = _home->filePath("prefs/TolvexIvrel.ini");
        IniPreferences preferences(iniPath);
        SystemSecretProtector protector(_home->filePath("keys/secret.key"));
        // Both objects are locals handed over by address, so the platform has to be pointed back
        // to the fake ones before this method ends.
        Platform::setPreferences(&preferences);
        Platform::setSecretProtector(&protector);
        const auto account = TestSupport::createDevAccount(*_server);
        {
            // The inner block ends both sessions while the file-backed preferences and protector
            // are still installed.
            auto session = makeSession();
            QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
            const QString token = *ApiClient::instance().token();
            QFile file(iniPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray contents = file.readAll();
            // Finding the key's name shows that the sign-in has reached the file. Without this
            // check the two negative ones would also pass on an empty file.
            QVERIFY(contents.contains("auth_jwt_token"));
            QVERIFY(!contents.contains(token.toUtf8()));
            QVERIFY(!contents.contains(account.password.toUtf8()));
            // A new run reads it back through the protector.
            ApiClient::instance().clearToken();
            auto restored = makeSession();
            // The client was emptied before this session was built, so the token can only have
            // come back from the file.
            QCOMPARE(ApiClient::instance().token(), std::optional<QString>(token));
        }
        Platform::setPreferences(&_platform->preferences);
        Platform::setSecretProtector(&_platform->secretProtector);
    }

    // kind selects the case in the switch of loginRefusals(). message is compared with the start
    // of the error only, so the row with the bare "Failed to connect to API: " accepts any detail
    // after it.
    void loginRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << 0 << "Invalid login credentials.";
        QTest::newRow("success without user") << 1 << MockAuthProvider::noUserMessage();
        // This reply lacks the token and the user alike, and the missing token is the one to be
        // reported. The row before it has a token, so there the missing user is named.
        QTest::newRow("success with only a message") << 2 << MockAuthProvider::noTokenMessage();
        QTest::newRow("HTML page with status 200") << 3 << ApiClient::unreadableReplyMessage();
        QTest::newRow("server unreachable") << 4 << ApiClient::cannotConnectMessage();
        QTest::newRow("token not a text") << 5 << "Failed to connect to API: ";
        QTest::newRow("token cannot be protected for storage")
            << 6 << "Failed to connect to API: the session token could not be protected";
        QTest::newRow("user without id") << 7 << MockAuthProvider::noUserIdMessage();
        QTest::newRow("user with an empty id") << 8 << MockAuthProvider::noUserIdMessage();
        QTest::newRow("empty token") << 9 << MockAuthProvider::noTokenMessage();
        QTest::newRow("invalid UTF-8 with status 200") << 10 << ApiClient::unreadableReplyMessage();
    }

    // Prepares one cause of refusal per row and then applies the same checks to all of them. The
    // session is built before the switch, so its start-up check is already over when the server is
    // stopped or the protector starts to fail.
    void loginRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        QString password = account.password;
        switch (kind) {
        case 0:
            password = "wrong-password";
            break;
        case 1:
            // respondNext() supplies the reply to the next request on this path, so the right
            // password, still sent here, makes no difference to the outcome.
            _server->respondNext("/auth/login",
                json(200, { { "success", true }, { "data", QJsonObject { { "token", "t" } } } }));
            break;
        case 2:
            _server->respondNext(
                "/auth/login", json(200, { { "success", true }, { "message", "Welcome back" } }));
            break;
        case 3:
            _server->injectFault(Fault::htmlOk, "/auth/login");
            break;
        case 4:
            _server->stop();
            break;
        case 5:
            _server->respondNext(
                "/auth/login", json(200, loginReply(account.account.toJson(), 42)));
            break;
        case 6:
            // The server accepts this sign-in. The failure comes later, when the token is to be
            // stored, and must undo the sign-in just like a refusal by the server.
            _platform->secretProtector.failProtect = true;
            break;
        case 7: {
            QJsonObject user = account.account.toJson();
            user.remove("id");
            _server->respondNext("/auth/login", json(200, loginReply(user)));
            break;
        }
        case 8: {
            QJsonObject user = account.account.toJson();
            // One blank, not an empty text: an id made up of white space has to count as missing,
            // or it would end up in the name of a user's database.
            user.insert("id", " ");
            _server->respondNext("/auth/login", json(200, loginReply(user)));
            break;
        }
        case 9:
            _server->respondNext(
                "/auth/login", json(200, loginReply(account.account.toJson(), "")));
            break;
        case 10: {
            HttpResponse response;
            // The byte 0xFF cannot occur in UTF-8. The body has the shape of a successful reply,
            // so it has to be turned down for its encoding and not for its fields.
            response.body = "{\"success\":true,\"message\":\"ok\xFF\"}";
            _server->respondNext("/auth/login", response);
            break;
        }
        }
        // Taken right before the attempt, to show that a refused sign-in opens no other database.
        // Kind 6 is left out of that comparison, since there the reply was good and the attempt
        // fails only at storing the token.
        const std::optional<QString> databaseBefore = DatabaseManager::activeUserId();
        QVERIFY(!runSync(session->loginWithApi(account.account.email, password)));
        QVERIFY(session->errorMessage());
        QVERIFY2(
            session->errorMessage()->startsWith(message), qPrintable(*session->errorMessage()));
        QVERIFY(!session->isLoading());
        verifySignedOutWithoutKeys(*session);
        // Nothing was written for a refused sign-in, no shared fallback file above all.
        if (kind != 6)
            QCOMPARE(DatabaseManager::activeUserId(), databaseBefore);
        QVERIFY(!runSync(_users.getUserById("API_user")));
    }

    // Saving the user comes after the server has agreed, so this shows that a late failure takes
    // back the token and the keys. The text of the exception reaches errorMessage() behind the
    // general prefix, giving "Failed to connect to API: disk full".
    void failedSaveClearsWhatTheSignInSet()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        _users.failSave = true;
        QVERIFY(!runSync(session->loginWithApi(account.account.email, account.password)));
        QCOMPARE(*session->errorMessage(), "Failed to connect to API: disk full");
        verifySignedOutWithoutKeys(*session);
    }

    // Different shapes of user object and what must be made of them. The role may come as role,
    // type or registration_type, in any case of letters. cachedRole is the text in the cache and
    // can differ from the role in memory: "Landlord" is cached as landlord, while the user counts
    // as an owner.
    void serverUserObjects_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("cachedRole");
        QTest::addColumn<bool>("renterPrimary");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("businessName");
        QTest::newRow("type in capitals")
            << QJsonObject { { "id", 5 }, { "type", "RENTER" } } << "API_5"
            << "renter" << true << QStringList { "renter" } << "Property Management";
        // Of the entries renter and manager, renter is kept and the unknown manager gives way to
        // the primary role, owner. The result is renter, owner, in the order of the server's list.
        QTest::newRow("unknown role entry becomes the primary role")
            << QJsonObject { { "id", "u-9" }, { "role", "owner" },
                   { "roles", QJsonArray { "renter", "manager" } } }
            << "API_u-9"
            << "owner" << false << QStringList { "renter", "owner" } << "Property Management";
        // A whole number sent as 12.0 must give API_12, without a decimal part. The business name
        // is found inside profile; the other rows have none anywhere and get "Property
        // Management".
        QTest::newRow("other role text")
            << QJsonObject { { "id", 12.0 }, { "registration_type", "Landlord" },
                   { "profile", QJsonObject { { "business_name", "Kaveri Homes" } } } }
            << "API_12"
            << "landlord" << false << QStringList { "owner" } << "Kaveri Homes";
    }

    void serverUserObjects()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, id);
        QFETCH(QString, cachedRole);
        QFETCH(bool, renterPrimary);
        QFETCH(QStringList, roles);
        QFETCH(QString, businessName);
        auto session = makeSession();
        _server->respondNext("/auth/login", json(200, loginReply(user)));
        QVERIFY(runSync(session->loginWithApi("x@example.com", "whatever-pw")));
        const User &signedIn = *session->currentUser();
        QCOMPARE(signedIn.id, id);
        QCOMPARE(signedIn.role == UserRole::renter, renterPrimary);
        QStringList names;
        // The names are collected in the order the user holds them, so the comparison checks the
        // order of the roles as well as the roles themselves.
        for (UserRole role : signedIn.roles)
            names << (role == UserRole::renter ? "renter" : "owner");
        QCOMPARE(names, roles);
        QCOMPARE(signedIn.businessName, std::optional<QString>(businessName));
        QCOMPARE(signedIn.currency, "INR");
        // A user who has the owner role at all starts in the owner view, even if renter stands
        // first in the list.
        QCOMPARE(session->activeRole(), signedIn.isOwner() ? UserRole::owner : UserRole::renter);
        const QJsonObject cache = QJsonDocument::fromJson(
            prefs().value(MockAuthProvider::userCacheKey()).toString().toUtf8())
                                      .object();
        QCOMPARE(cache.value("role").toString(), cachedRole);
        // All eight keys are written even when the server sent little: the first row has only an
        // id and a type.
        QCOMPARE(cache.size(), 8);
    }

    // With one role a toggle must change nothing and send no notification. With two roles each
    // toggle switches the view and notifies once.
    void toggleRoleViewOnlyForUsersWithBothRoles()
    {
        auto session = makeSession();
        _server->respondNext(
            "/auth/login", json(200, loginReply({ { "id", 1 }, { "role", "owner" } })));
        QVERIFY(runSync(session->loginWithApi("a@example.com", "pw-pw-pw-pw")));
        QSignalSpy spy(session.get(), &MockAuthProvider::changed);
        session->toggleRoleView();
        QCOMPARE(session->activeRole(), UserRole::owner);
        QCOMPARE(spy.count(), 0);

        // The second user signs in on the same session with no logout in between, and the session
        // has to take over that user's roles.
        _server->respondNext("/auth/login",
            json(200, loginReply({ { "id", 2 }, { "roles", QJsonArray { "owner", "renter" } } })));
        QVERIFY(runSync(session->loginWithApi("b@example.com", "pw-pw-pw-pw")));
        QVERIFY(session->hasMultipleRoles());
        QCOMPARE(session->activeRole(), UserRole::owner);
        // Drops the notifications of the second sign-in, so that the count of 2 belongs to the two
        // toggles alone.
        spy.clear();
        session->toggleRoleView();
        QCOMPARE(session->activeRole(), UserRole::renter);
        session->toggleRoleView();
        QCOMPARE(session->activeRole(), UserRole::owner);
        QCOMPARE(spy.count(), 2);
    }

    // A second computer: the account's records are on the server, this file has never pulled.
    void firstSignInOnAFileThatNeverPulledPullsAtOnce()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        QJsonArray tenants;
        for (const char *id : { "TNT_1", "TNT_2" })
            tenants.append(QJsonObject::fromVariantMap(
                RepositoryFixture::makeTenant(QString::fromLatin1(id)).toMap()));
        // Put straight into the server's store, past the local queue, so a pull is the only way
        // for the two tenants to reach this computer's file.
        _server->sync().store().push(account.account.id, { { "tenants", tenants } });
        SqliteSyncQueueRepository queue;
        // In place before the sign-in, so that the service is there to act when the user's file is
        // opened.
        SyncService sync(queue);
        auto session = makeSession();
        bool sawRunning = false;
        // The pull can start and finish while the event loop runs, so its running state is caught
        // at the signal; looking at it afterwards would be too late.
        connect(&sync, &SyncService::changed, this, [&] { sawRunning |= sync.isSyncing(); });
        QSignalSpy written(&TableChanges::instance(), &TableChanges::changed);

        QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
        // The sign-in may return before the pull is done. The event loop has to run until there is
        // a result and the service is idle, which the plain checks after this line depend on.
        QTRY_VERIFY(sync.lastResult().has_value() && !sync.isSyncing());
        QVERIFY(sawRunning);
        QVERIFY2(sync.lastResult()->success, qPrintable(sync.lastResult()->message));
        QCOMPARE(_server->requestCount(QStringLiteral("/sync/pull")), 1);
        SqliteTenantRepository tenantRows(queue);
        QCOMPARE(runSync(tenantRows.getAllTenants()).size(), 2);
        // The models reading the merged table reload (ViewModel::readsTables).
        QTRY_VERIFY(std::any_of(written.cbegin(), written.cend(), [](const QList<QVariant> &told) {
            // The signal's first argument maps table names to numbers; what matters here is that
            // tenants is among the names.
            return told.at(0).value<QHash<QString, quint64>>().contains(u"tenants"_s);
        }));
        QVERIFY(runSync(FirstPull::hasPulledOpenFile()));

        // The same user again: the file has pulled, the schedule takes over.
        runSync(session->logout());
        QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
        // The sign-in's look at the file is answered before this later read.
        QVERIFY(runSync(FirstPull::hasPulledOpenFile()));
        QVERIFY(!sync.isSyncing());
        QCOMPARE(_server->requestCount(QStringLiteral("/sync/pull")), 1);
    }

    void registrationSignsTheNewOwnerIn()
    {
        auto session = makeSession();
        MockAuthProvider::Registration registration;
        registration.name = "Devika Nair";
        registration.email = "devika@example.com";
        registration.password = registration.passwordConfirmation = "sunrise-2026";
        // Blanks only: the name has to be treated as not given and be sent as null, as checked
        // below.
        registration.businessName = "  ";
        const TestSupport::RequestCapture capture(*_server);
        QVERIFY(runSync(session->registerWithApi(registration)));
        const QJsonObject sent
            = QJsonDocument::fromJson(capture.lastTo("/auth/register")->body).object();
        // isNull() is false for a key that is absent, because QJsonObject then returns an
        // undefined value. So these checks demand that phone, dob and business_name are sent as
        // explicit nulls and not left out.
        QVERIFY(sent.value("phone").isNull() && sent.value("dob").isNull());
        QVERIFY(sent.value("business_name").isNull());
        QCOMPARE(sent.value("role").toString(), "owner");
        QCOMPARE(sent.value("roles").toArray(), QJsonArray { "owner" });

        const User &user = *session->currentUser();
        QVERIFY(user.id.startsWith("API_"));
        QCOMPARE(user.name, "Devika Nair");
        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(user.id));
        const QJsonObject cache = QJsonDocument::fromJson(
            prefs().value(MockAuthProvider::userCacheKey()).toString().toUtf8())
                                      .object();
        // QJsonObject returns its keys sorted, hence the alphabetical list. Right after a
        // registration the cache has these five keys, against eight after a sign-in.
        QCOMPARE(cache.keys(), (QStringList { "email", "id", "name", "role", "roles" }));
        QVERIFY(runSync(_users.getUserById(user.id)));
    }

    // One session goes through all the replies in turn, so a refusal must leave it able to try
    // again.
    void registrationRefusalsAndFallbacks()
    {
        const auto existing = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        MockAuthProvider::Registration registration;
        registration.name = "Someone";
        registration.email = existing.account.email;
        // The email and password are those of an account the server already has. The first attempt
        // is therefore a duplicate, and later, when scripted replies accept the registration
        // without creating anything, the sign-in that follows can still succeed and yields the
        // existing account's id.
        registration.password = registration.passwordConfirmation = existing.password;
        QVERIFY(!runSync(session->registerWithApi(registration)));
        QCOMPARE(*session->errorMessage(), "The email has already been taken.");

        // Neither a message nor errors in this reply, so the provider has to fall back on its own
        // text.
        _server->respondNext("/auth/register", json(422, { { "success", false } }));
        QVERIFY(!runSync(session->registerWithApi(registration)));
        QCOMPARE(*session->errorMessage(), "Registration failed.");

        _server->injectFault(Fault::htmlOk, "/auth/register");
        QVERIFY(!runSync(session->registerWithApi(registration)));
        QCOMPARE(*session->errorMessage(), ApiClient::unreadableReplyMessage());
        QVERIFY(!session->currentUser());

        // Accepted without a token: sign in with what was entered.
        _server->respondNext(
            "/auth/register", json(201, { { "success", true }, { "message", "Queued" } }));
        QVERIFY(runSync(session->registerWithApi(registration)));
        QCOMPARE(session->currentUser()->id, QStringLiteral("API_%1").arg(existing.account.id));
        // A running total for the whole test: one sign-in here, a second after the reply without
        // an id. Each accepted but incomplete registration may ask /auth/login just once.
        QCOMPARE(_server->requestCount("/auth/login"), 1);

        // Accepted with a user but no id: the sign-in that follows names the account.
        runSync(session->logout());
        _server->respondNext("/auth/register",
            json(201,
                { { "success", true },
                    { "data",
                        QJsonObject { { "token", "tok-r" },
                            { "user", QJsonObject { { "name", "Someone" } } } } } }));
        QVERIFY(runSync(session->registerWithApi(registration)));
        QCOMPARE(session->currentUser()->id, QStringLiteral("API_%1").arg(existing.account.id));
        QCOMPARE(_server->requestCount("/auth/login"), 2);
    }

    // The error to show is the first one in the order the server wrote them. In the first row that
    // is phone, though password comes first in the alphabet. The replies are raw bytes for this
    // reason: a QJsonObject would sort the keys before they were sent, and the order under test
    // would be lost.
    void firstValidationErrorAsTheServerWroteIt_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("registration") << true
                                      << QByteArray(R"({"success":false,"message":"Invalid.",)"
                                                    R"("errors":{"phone":["The phone has already )"
                                                    R"(been taken."],"password":["The password )"
                                                    R"(must be at least 8 characters."]}})")
                                      << "The phone has already been taken.";
        // Here phone has a bare text and email a list of texts, so both forms have to be
        // understood. Reading the keys in sorted order would give the email error instead.
        QTest::newRow("password reset")
            << false
            << QByteArray(R"({"success":false,"errors":{"phone":"The phone field is required.",)"
                          R"("email":["The email field is required."]}})")
            << "The phone field is required.";
    }

    void firstValidationErrorAsTheServerWroteIt()
    {
        QFETCH(bool, registering);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        auto session = makeSession();
        HttpResponse refusal;
        refusal.status = 422;
        refusal.body = reply;
        _server->respondNext(
            registering ? "/auth/register" : "/auth/forgot-password/reset", refusal);
        if (registering) {
            MockAuthProvider::Registration registration;
            registration.name = "Someone";
            registration.email = "someone@example.com";
            registration.phone = "9876543210";
            // Too short for the server's rule, and yet the provider must send it: the text
            // expected below comes from the reply and not from a check on this side.
            registration.password = registration.passwordConfirmation = "short";
            QVERIFY(!runSync(session->registerWithApi(registration)));
        } else {
            // Filled by position: email, phone, date of birth, new password and its confirmation.
            const MockAuthProvider::PasswordReset reset { "a@example.com", "9876543210",
                "2001-01-01", "new-password-1", "new-password-1" };
            QVERIFY(!runSync(session->resetPasswordWithDob(reset)));
        }
        QCOMPARE(*session->errorMessage(), message);
    }

    // Uses one reset request throughout. It starts with a date of birth that is not the account's,
    // so the server refuses it, and only the last attempt carries the right one.
    void passwordReset()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        MockAuthProvider::PasswordReset reset { account.account.email, account.account.phone,
            "2001-01-01", "new-password-1", "new-password-1" };
        QVERIFY(!runSync(session->resetPasswordWithDob(reset)));
        QCOMPARE(*session->errorMessage(), "The provided details do not match our records.");

        // Several errors for one field: only the first, "Too short.", is to be shown.
        _server->respondNext("/auth/forgot-password/reset",
            json(422,
                { { "success", false },
                    { "errors",
                        QJsonObject { { "password", QJsonArray { "Too short.", "x" } } } } }));
        QVERIFY(!runSync(session->resetPasswordWithDob(reset)));
        QCOMPARE(*session->errorMessage(), "Too short.");

        _server->injectFault(Fault::htmlOk, "/auth/forgot-password/reset");
        QVERIFY(!runSync(session->resetPasswordWithDob(reset)));
        QCOMPARE(*session->errorMessage(), ApiClient::unreadableReplyMessage());

        reset.dob = account.account.dob;
        QVERIFY(runSync(session->resetPasswordWithDob(reset)));
        // A success clears the error left by the attempts before it but signs nobody in. The
        // sign-in that follows shows that the server really took the new password.
        QVERIFY(!session->errorMessage());
        QVERIFY(!session->currentUser());
        QVERIFY(runSync(session->loginWithApi(account.account.email, "new-password-1")));
    }

    // Rows for restoreAtStartUp(), which stands after the next test. There, kind selects both the
    // keys that are planted and the checks that are made.
    void restoreAtStartUp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("cache without id or name") << 0;
        QTest::newRow("broken cache, token and local user") << 1;
        QTest::newRow("token only, server unreachable") << 2;
        QTest::newRow("nothing stored") << 3;
        QTest::newRow("token only, server answers") << 4;
        QTest::newRow("token only, server's user has no id") << 5;
    }

    // The user's file was moved aside (say, as the page for a damaged file advised) and the app
    // starts again with the session kept: the new empty file pulls at once, the screens reload,
    // and the header never says all is synced before the records are in.
    void restoredSessionOnAFileThatNeverPulledPullsAtOnce()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        QJsonArray tenants;
        for (const char *id : { "TNT_1", "TNT_2" })
            tenants.append(QJsonObject::fromVariantMap(
                RepositoryFixture::makeTenant(QString::fromLatin1(id)).toMap()));
        _server->sync().store().push(account.account.id, { { "tenants", tenants } });
        SqliteSyncQueueRepository queue;
        // Declared outside the block because the path is asked for while the file is open, but
        // needed after the first session is gone.
        QString file;
        {
            // The block is the app's first run: its sync service and session are destroyed before
            // the file is touched.
            SyncService sync(queue);
            auto session = makeSession();
            QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
            QTRY_VERIFY(sync.lastResult().has_value() && !sync.isSyncing());
            QVERIFY(sync.lastResult()->success);
            file = runSync(AppDatabase::getDatabasePath());
        }
        QCOMPARE(_server->requestCount(QStringLiteral("/sync/pull")), 1);

        // The process ends; the file is moved aside; a new process starts on the kept session.
        runSync(AppDatabase::close());
        // SQLite in WAL mode keeps recent writes in the -wal file and an index to them in -shm, so
        // these must move with the database; otherwise they would lie beside the new file of the
        // same name. The result of the rename is not looked at, as closing the database may
        // already have removed the two side files.
        for (const QString &suffix : { QString(), u"-wal"_s, u"-shm"_s })
            QFile::rename(file + suffix, file + suffix + u".aside"_s);
        // Clears what the process holds in memory, as its end would. The preferences are left
        // alone, so the active user id and the token are still there for the next start.
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        ApiClient::instance().clearToken();
        const QString id = prefs().value(MockAuthProvider::activeUserIdKey()).toString();
        // Opens the remembered user's file and gives the client its stored token by hand, before
        // there is a provider, so that the label can be checked while nothing has been pulled yet.
        runSync(AppDatabase::switchUser(id));
        ApiClient::instance().setToken(*TokenStore::load());

        SyncService sync(queue);
        const auto label = [&sync] { return SyncChip::lookFor(SyncChip::inputsOf(sync)).label; };
        // This computer synced before, this file never did.
        QTRY_COMPARE(label(), u"Not synced yet"_s);
        // Starts with the present label and adds one only when the text changes. Repeated signals
        // with the same text leave no trace, so the whole list can be compared with the three
        // expected steps at the end.
        QStringList labels { label() };
        connect(&sync, &SyncService::changed, this, [&] {
            if (labels.last() != label())
                labels << label();
        });
        QSignalSpy written(&TableChanges::instance(), &TableChanges::changed);
        // Built after the label recorder and the spy are connected, so that nothing the start-up
        // sets off is missed.
        auto session = std::make_unique<MockAuthProvider>(_tenants, _users, _userDatabase);
        QTRY_VERIFY(!session->isCheckingAuth());
        QCOMPARE(session->currentUser()->id, id);
        QTRY_VERIFY(sync.lastResult().has_value() && !sync.isSyncing());
        QVERIFY2(sync.lastResult()->success, qPrintable(sync.lastResult()->message));
        // One pull from the first run and one from this start on the new, empty file.
        QCOMPARE(_server->requestCount(QStringLiteral("/sync/pull")), 2);
        SqliteTenantRepository tenantRows(queue);
        QCOMPARE(runSync(tenantRows.getAllTenants()).size(), 2);
        // The models reading the merged table reload (ViewModel::readsTables).
        QTRY_VERIFY(std::any_of(written.cbegin(), written.cend(), [](const QList<QVariant> &told) {
            return told.at(0).value<QHash<QString, quint64>>().contains(u"tenants"_s);
        }));
        QCOMPARE(labels, QStringList({ u"Not synced yet"_s, u"Syncing..."_s, u"Cloud Synced"_s }));

        // The next start on the same file leaves it to the schedule.
        session.reset();
        session = makeSession();
        QVERIFY(session->currentUser());
        // The session's look at the file is answered before this later read.
        QVERIFY(runSync(FirstPull::hasPulledOpenFile()));
        QVERIFY(!sync.isSyncing());
        QCOMPARE(_server->requestCount(QStringLiteral("/sync/pull")), 2);
        QCOMPARE(label(), u"Cloud Synced"_s);
    }

    // Plants what an earlier run might have left, starts a session and checks who is signed in.
    // The first switch has to run before makeSession(), because the provider looks at the stored
    // keys while it starts.
    void restoreAtStartUp()
    {
        QFETCH(int, kind);
        const auto account = TestSupport::createDevAccount(*_server);
        const QString id = QStringLiteral("API_%1").arg(account.account.id);
        switch (kind) {
        case 0:
            seedSessionKeys(
                "tok-offline", R"({"email":"x@example.com","roles":["renter","owner"]})", {});
            break;
        case 1: {
            // The user's row has to be in that user's own file, so the file is opened before the
            // row is saved.
            runSync(AppDatabase::switchUser(id));
            User local;
            local.id = id;
            local.name = "Local Asha";
            local.createdAt = local.updatedAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
            runSync(_users.saveUser(local));
            // The cache is not valid JSON, so the name "Local Asha" can only be found in the users
            // table.
            seedSessionKeys(account.token, "{not json", id);
            break;
        }
        case 2:
            // A null cache and an empty user id leave both keys out: the token is all there is,
            // and the server has to be asked whose it is.
            seedSessionKeys(account.token, QString(), {});
            _server->stop();
            break;
        case 3:
            break;
        case 4:
            seedSessionKeys(account.token, QString(), {});
            break;
        case 5:
            seedSessionKeys(account.token, QString(), {});
            _server->respondNext("/auth/me",
                json(200,
                    { { "success", true }, { "data", QJsonObject { { "name", "Nobody" } } } }));
            break;
        }
        auto session = makeSession();
        QVERIFY(!session->isCheckingAuth());
        switch (kind) {
        case 0:
            // The cache gives no id and no name, so offline_user and User are filled in. Its roles
            // list renter first, and the view still opens as owner.
            QCOMPARE(session->currentUser()->id, "offline_user");
            QCOMPARE(session->currentUser()->name, "User");
            QCOMPARE(session->currentUser()->businessName,
                std::optional<QString>("Property Management"));
            QVERIFY(session->hasMultipleRoles());
            QCOMPARE(session->activeRole(), UserRole::owner);
            QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>("offline_user"));
            QCOMPARE(ApiClient::instance().token(), std::optional<QString>("tok-offline"));
            // The cached user is enough, so no request goes out, although the server is running
            // and a token is stored.
            QCOMPARE(_server->requests().size(), 0);
            break;
        case 1:
            QCOMPARE(session->currentUser()->name, "Local Asha");
            QCOMPARE(_server->requests().size(), 0);
            break;
        case 2:
            // With no user known locally and no answer from the server, the session ends signed
            // out, and the stored token is removed too.
            verifySignedOutWithoutKeys(*session);
            break;
        case 3:
            verifySignedOutWithoutKeys(*session);
            QCOMPARE(_server->requests().size(), 0);
            break;
        case 4:
            QCOMPARE(_server->requestCount("/auth/me"), 1);
            QCOMPARE(session->currentUser()->id, id);
            QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(id));
            QCOMPARE(prefs().value(MockAuthProvider::activeUserIdKey()).toString(), id);
            // A user fetched with the token alone is cached in the same eight-key form as after a
            // sign-in.
            QCOMPARE(QJsonDocument::fromJson(
                         prefs().value(MockAuthProvider::userCacheKey()).toString().toUtf8())
                         .object()
                         .size(),
                8);
            QVERIFY(runSync(_users.getUserById(id)));
            break;
        case 5:
            // A reply whose user has no id must not be completed with a made-up one: no session
            // results, and no row is saved under API_user.
            verifySignedOutWithoutKeys(*session);
            QVERIFY(!runSync(_users.getUserById("API_user")));
            break;
        }
    }

    void unauthorizedReplyNotifies()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
        QSignalSpy spy(session.get(), &MockAuthProvider::changed);
        _server->injectFault(Fault::unauthorized, "/auth/me");
        // The refresh has to fail as well, so that a new token cannot rescue the request and the
        // 401 reaches the caller.
        _server->injectFault(Fault::unauthorized, "/auth/refresh");
        QCOMPARE(runSync(ApiClient::instance().get<QJsonObject>("/auth/me")).statusCode, 401);
        QCOMPARE(spy.count(), 1);
        QVERIFY(session->currentUser()); // the session decides nothing on its own
    }

    void logout_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("with token") << true;
        QTest::newRow("without token") << false;
    }

    void logout()
    {
        QFETCH(bool, withToken);
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
        // Copied now, because the client drops its token at logout and the server is asked about
        // it afterwards.
        const QString token = *ApiClient::instance().token();
        if (!withToken)
            ApiClient::instance().clearToken();
        // Forgets the requests of the sign-in, so the counts below cover the logout alone.
        _server->clearRequests();
        runSync(session->logout());
        // With a token the server is told once and then no longer knows it. Without one there is
        // nothing to send, so no request is made and the server still accepts the old token.
        QCOMPARE(_server->requestCount("/auth/logout"), withToken ? 1 : 0);
        QCOMPARE(bool(_server->accounts().accountForToken(token)), !withToken);
        verifySignedOutWithoutKeys(*session);
        QVERIFY(!session->isLoading());
        QVERIFY(!DatabaseManager::currentConnection().isOpen());
    }

    // kind -1 stands for no notice at all and ends the checks early; otherwise the notice's text
    // has to begin with start.
    void signOutSaysWhatWentWrong_data()
    {
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<bool>("preferencesReadOnly");
        QTest::addColumn<int>("kind"); // NoticeKind, -1 for none
        QTest::addColumn<QString>("start");
        QTest::newRow("all well") << false << false << -1 << QString();
        QTest::newRow("server cannot be reached")
            << true << false << int(NoticeKind::info)
            << u"Signed out on this computer. The server could not be told"_s;
        QTest::newRow("preferences cannot be written")
            << false << true << int(NoticeKind::error)
            << u"You are signed out, but the saved sign-in could not be removed because this "
               "app's settings file cannot be written."_s;
    }

    void signOutSaysWhatWentWrong()
    {
        QFETCH(bool, serverGone);
        QFETCH(bool, preferencesReadOnly);
        QFETCH(int, kind);
        QFETCH(QString, start);
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        QVERIFY(runSync(session->loginWithApi(account.account.email, account.password)));
        TestSupport::RecordingNoticePresenter notices;
        // Installed after the sign-in, so that only notices from the logout are recorded.
        ErrorHandler::setPresenter(&notices);
        // Points the client at a port on this computer where nothing should be listening, so that
        // the request fails to connect. init() sets a working address again for the next row.
        if (serverGone)
            ApiClient::instance().setBaseUrl(u"http://127.0.0.1:1/api/v1"_s);
        _platform->preferences.readOnly = preferencesReadOnly;
        runSync(session->logout());
        // The presenter is a local object. It is taken out before the checks, because a failing
        // one returns from the method at once and would leave the handler with a pointer to an
        // object that has ended.
        ErrorHandler::setPresenter(nullptr);

        // Signed out here whatever went wrong.
        QVERIFY(!session->currentUser());
        QVERIFY(!ApiClient::instance().hasToken());
        QVERIFY(!session->isLoading());
        if (kind < 0) {
            QVERIFY(notices.notices.isEmpty());
            return;
        }
        QCOMPARE(notices.notices.size(), 1);
        QCOMPARE(int(notices.notices.first().kind), kind);
        QVERIFY2(notices.lastMessage().startsWith(start), qPrintable(notices.lastMessage()));
    }

    // A sign-in whose token cannot be written is refused as a whole and not kept for this run
    // alone. The preferences become read-only after the session is built, so only the sign-in is
    // affected.
    void signInThatCannotBeStoredIsRefused()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        auto session = makeSession();
        _platform->preferences.readOnly = true;
        QVERIFY(!runSync(session->loginWithApi(account.account.email, account.password)));
        QVERIFY(!session->currentUser());
        QVERIFY(session->errorMessage());
        // Looks for the text anywhere in the message, since the provider may put a prefix of its
        // own in front.
        QVERIFY2(session->errorMessage()->contains(TokenStore::unwritableMessage()),
            qPrintable(*session->errorMessage()));
        _platform->preferences.readOnly = false;
        verifySignedOutWithoutKeys(*session);
    }

    void eachUserKeepsTheirOwnFile()
    {
        const auto asha = TestSupport::createDevAccount(*_server, "asha@example.com");
        const auto ravi = TestSupport::createDevAccount(*_server, "ravi@example.com");
        SqliteSettingsRepository settingsRepository;
        // One view model is kept through all the sign-ins, so it has to reload its settings
        // whenever the open user changes.
        SettingsViewModel settings(settingsRepository, _userDatabase);
        auto session = makeSession();
        // Each user stores a business name of their own, unlike the built-in one and each
        // other's: a check for it holds only once that user's file has been read again.
        const auto store = [&settings](const QString &businessName, bool dark) {
            // copyWith() replaces the two named fields and keeps the rest of the settings now held
            // by the view model. These must already be the signed-in user's own, or the other
            // user's values would be written into this file.
            runSync(settings.updateSettings(settings.settings().copyWith(
                { .businessName = businessName, .isDarkMode = dark })));
        };

        QVERIFY(runSync(session->loginWithApi(asha.account.email, asha.password)));
        store("Asha Homes", true);
        runSync(session->logout());

        QVERIFY(runSync(session->loginWithApi(ravi.account.email, ravi.password)));
        // Ravi's own settings, not Asha's carried over.
        QTRY_VERIFY(settings.settings().businessName != "Asha Homes");
        QVERIFY(!settings.isDarkMode());
        // Read through the repository as well, so that the user's file is checked and not just
        // what the view model holds.
        QVERIFY(!runSync(settingsRepository.getSettings()).isDarkMode);
        QList<User> users = runSync(_users.getAllUsers());
        // One row, although two people have signed in on this computer: the other user's row is in
        // the other file.
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().email, ravi.account.email);
        store("Ravi Rentals", false);
        runSync(session->logout());

        QVERIFY(runSync(session->loginWithApi(asha.account.email, asha.password)));
        // Waits, as the view model may reload only after the sign-in has returned. Once the stored
        // name shows, the file has been read again, and the check of dark mode can follow
        // directly.
        QTRY_COMPARE(settings.settings().businessName, "Asha Homes");
        QVERIFY(settings.isDarkMode());
        users = runSync(_users.getAllUsers());
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().email, asha.account.email);
        // The session's own list of users has to follow the open file too, and so holds one user.
        runSync(session->refreshUsers());
        QCOMPARE(session->users().size(), 1);
        runSync(session->logout());

        QVERIFY(runSync(session->loginWithApi(ravi.account.email, ravi.password)));
        QTRY_COMPARE(settings.settings().businessName, "Ravi Rentals");
        QVERIFY(!settings.isDarkMode());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it, or its meta-object code would be missing at link time.
TOLVEX_TEST_MAIN(TestMockAuthProvider)
#include "tst_mock_auth_provider.moc"
