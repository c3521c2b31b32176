#include "core/network/api_client.h"
#include "data/services/remote_api_service.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"
#include "support/request_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QJsonArray>

// The five account calls against the dev server: paths, bodies and the replies the session reads.
class TestRemoteApiService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    std::unique_ptr<TestSupport::RequestCapture> _sent;
    std::unique_ptr<RemoteApiService> _service;

    static JsonBody registration(
        const QString &email, const QString &password, const QString &confirmation)
    {
        return JsonBody { { "name", "Meera Iyer" }, { "email", email }, { "phone", "9000000001" },
            { "dob", "1992-03-04" }, { "password", password },
            { "password_confirmation", confirmation }, { "role", "owner" },
            { "business_name", QJsonValue() }, { "roles", QJsonArray { "owner" } } };
    }

private slots:
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        _sent = std::make_unique<TestSupport::RequestCapture>(*_server);
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().clearToken();
        _service = std::make_unique<RemoteApiService>(ApiClient::instance());
    }

    void cleanup()
    {
        _service.reset();
        _sent.reset();
        _server.reset();
        _platform.reset();
    }

    void registerLoginMeLogout()
    {
        const auto registered = runSync(_service->registerUser(
            registration("meera@example.com", "long-password", "long-password")));
        QVERIFY(registered.success);
        QCOMPARE(registered.statusCode, 201);
        QVERIFY(!registered.data->value("token").toString().isEmpty());
        QCOMPARE(registered.data->value("user").toObject().value("email").toString(),
            "meera@example.com");
        const QByteArray sent = _sent->last().body;
        QVERIFY(sent.startsWith(R"({"name":"Meera Iyer","email":"meera@example.com","phone")"));
        QVERIFY(sent.endsWith(R"("role":"owner","business_name":null,"roles":["owner"]})"));

        const auto login = runSync(_service->login("9000000001", "long-password"));
        QVERIFY(login.success);
        QCOMPARE(_sent->last().body, R"({"login":"9000000001","password":"long-password"})");
        const QString token = login.data->value("token").toString();
        const QJsonObject user = login.data->value("user").toObject();
        QCOMPARE(user.value("name").toString(), "Meera Iyer");
        QCOMPARE(user.value("role").toString(), "owner");
        QCOMPARE(user.value("profile").toObject().value("currency").toString(), "INR");

        ApiClient::instance().setToken(token);
        const auto me = runSync(_service->getMe());
        QVERIFY(me.success);
        QCOMPARE(me.data->value("id"), user.value("id"));

        const auto logout = runSync(_service->logout());
        QVERIFY(logout.success);
        QVERIFY(!logout.data);
        QCOMPARE(_server->requests().constLast().method, "POST");
        QVERIFY(!_server->accounts().accountForToken(token));
    }

    void refusalsCarryTheServersMessage()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        const auto wrong = runSync(_service->login(account.account.email, "not-the-password"));
        QVERIFY(!wrong.success);
        QCOMPARE(wrong.statusCode, 401);
        QCOMPARE(wrong.message, "Invalid login credentials.");

        const auto duplicate = runSync(_service->registerUser(
            registration(account.account.email, "long-password", "other-password")));
        QVERIFY(!duplicate.success);
        QCOMPARE(duplicate.statusCode, 422);
        QCOMPARE(duplicate.errors->value("email").toArray().first().toString(),
            "The email has already been taken.");
        QCOMPARE(duplicate.errors->value("password").toArray().first().toString(),
            "The password confirmation does not match.");
    }

    void passwordResetNeedsMatchingDetails()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        const auto mismatch = runSync(_service->resetPasswordWithDob(account.account.email,
            account.account.phone, "1980-01-01", "brand-new-pw", "brand-new-pw"));
        QVERIFY(!mismatch.success);
        QCOMPARE(mismatch.message, "The provided details do not match our records.");

        const auto reset = runSync(_service->resetPasswordWithDob(account.account.email,
            account.account.phone, account.account.dob, "brand-new-pw", "brand-new-pw"));
        QVERIFY(reset.success);
        QCOMPARE(reset.message, "Password Updated!");
        QVERIFY(_sent->last().body.startsWith(
            R"({"email":"owner@example.com","phone":"9876543210","dob":"1990-04-12","password")"));
        // Old sessions end with the old password.
        QVERIFY(!_server->accounts().accountForToken(account.token));
        QVERIFY(!runSync(_service->login(account.account.email, account.password)).success);
        QVERIFY(runSync(_service->login(account.account.email, "brand-new-pw")).success);
    }
};

TOLVEX_CORE_TEST_MAIN(TestRemoteApiService)
#include "tst_remote_api_service.moc"
