/*
 * Runs registration, sign-in and password reset through the application's own RemoteApiService
 * against a dev server started for each test. Requests go through the shared ApiClient, which init
 * points at the new server's address, and runSync turns each asynchronous call into a reply that
 * can be checked at once. Refusals are read from the reply's success flag and, where the wording
 * matters, from the first message listed under the field's name.
 */
#include "core/network/api_client.h"
#include "data/services/remote_api_service.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QJsonArray>

// The dev server's account rules agree with the application's forms: the same password minimum,
// and phone numbers compared by their digits as the forms' hints suggest typing them.
class TestDevserverAccounts : public QObject
{
    Q_OBJECT

private:
    // The service is built on the client that talks to the server, so cleanup releases these in
    // the reverse of the order in which init makes them.
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    std::unique_ptr<RemoteApiService> _service;

    // Registers one fixed owner, varying only the phone and the password. The confirmation repeats
    // the password, so a refusal cannot come from a mismatch between the two.
    ApiResponse<QJsonObject> registerWith(const QString &phone, const QString &password)
    {
        const JsonBody body { { "name", "Ravi Menon" }, { "email", "ravi@example.com" },
            { "phone", phone }, { "dob", "1988-11-02" }, { "password", password },
            { "password_confirmation", password }, { "role", "owner" },
            { "business_name", QJsonValue() }, { "roles", QJsonArray { "owner" } } };
        return runSync(_service->registerUser(body));
    }

private slots:
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        // The client is a single instance that outlives each test, so the address and token of the
        // test before must be replaced here.
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().clearToken();
        _service = std::make_unique<RemoteApiService>(ApiClient::instance());
    }

    void cleanup()
    {
        _service.reset();
        _server.reset();
        _platform.reset();
    }

    void passwordMinimumIsSix_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        // Five and six characters lie on either side of the limit, so a minimum that moved by one
        // in either direction would fail a row.
        QTest::newRow("five") << "abcde" << false;
        QTest::newRow("six") << "abcdef" << true;
    }
    void passwordMinimumIsSix()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const ApiResponse<QJsonObject> reply = registerWith(QString(), password);
        QCOMPARE(reply.success, accepted);
        if (!accepted)
            QCOMPARE(reply.errors->value("password").toArray().first().toString(),
                "The password must be at least 6 characters.");
    }

    void resetTakesTheSameMinimum()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        // E-mail, phone and date of birth are the account's own and the two passwords agree, which
        // leaves the length as the only ground for refusal.
        const auto shortOne = runSync(_service->resetPasswordWithDob(
            account.account.email, account.account.phone, account.account.dob, "abcde", "abcde"));
        QVERIFY(!shortOne.success);
        // The same account and details are used again, so this also shows that the refused attempt
        // did not block a later one.
        const auto six = runSync(_service->resetPasswordWithDob(
            account.account.email, account.account.phone, account.account.dob, "abcdef", "abcdef"));
        QVERIFY2(six.success, qPrintable(six.message));
    }

    // Stored "+91 98765-43210"; what the user types at sign-in and at the reset.
    void phoneMatchesByDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("bare ten digits") << "9876543210" << true;
        QTest::newRow("plus 91 and a space") << "+91 9876543210" << true;
        QTest::newRow("91 without plus") << "919876543210" << true;
        QTest::newRow("spaces and dashes") << "98765 432-10" << true;
        QTest::newRow("brackets") << "(+91) 98765 43210" << true;
        QTest::newRow("one digit off") << "9876543211" << false;
        // A leading 91 counts as the country code only when ten digits follow it. Dropping it here
        // would leave just 98765432.
        QTest::newRow("91 is part of a ten-digit number") << "9198765432" << false;
        // The last ten digits are the stored ones, so comparing only those would wrongly match.
        QTest::newRow("other country code") << "+44 9876543210" << false;
    }
    void phoneMatchesByDigits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QVERIFY(registerWith(QStringLiteral("+91 98765-43210"), QStringLiteral("secret1")).success);
        ApiClient::instance().clearToken();

        // Sign-in has to come first: a successful reset changes the password to secret2, and
        // secret1 would then fail in the rows that should match.
        QCOMPARE(runSync(_service->login(typed, "secret1")).success, matches);
        const auto reset = runSync(_service->resetPasswordWithDob(
            "ravi@example.com", typed, "1988-11-02", "secret2", "secret2"));
        QCOMPARE(reset.success, matches);
    }

    // Registration makes owners only: a renter's account comes from an owner's tenant record.
    void registrationIgnoresAnyOtherRole_data()
    {
        QTest::addColumn<QJsonValue>("role");
        QTest::addColumn<QJsonValue>("roles");
        // The rows put the unwanted role in the single field, in the list, and in both, since a
        // request carries the two side by side.
        QTest::newRow("role renter") << QJsonValue("renter") << QJsonValue(QJsonArray { "owner" });
        QTest::newRow("roles with renter")
            << QJsonValue("owner") << QJsonValue(QJsonArray { "owner", "renter" });
        QTest::newRow("only renter") << QJsonValue("renter") << QJsonValue(QJsonArray { "renter" });
        QTest::newRow("an unknown role")
            << QJsonValue("admin") << QJsonValue(QJsonArray { "admin" });
    }
    void registrationIgnoresAnyOtherRole()
    {
        QFETCH(QJsonValue, role);
        QFETCH(QJsonValue, roles);
        const JsonBody body { { "name", "Ira Das" }, { "email", "ira@example.com" },
            { "phone", QJsonValue() }, { "dob", QJsonValue() }, { "password", "secret1" },
            { "password_confirmation", "secret1" }, { "role", role },
            { "business_name", QJsonValue() }, { "roles", roles } };
        const auto reply = runSync(_service->registerUser(body));
        // The request is accepted and the role replaced; a refusal would fail the test.
        QVERIFY2(reply.success, qPrintable(reply.message));
        const QJsonObject user = reply.data->value("user").toObject();
        QCOMPARE(user.value("role").toString(), "owner");
        QCOMPARE(user.value("roles").toArray(), QJsonArray { "owner" });
        // Signing in reads the role back from the account, which the registration reply alone
        // would not prove.
        const auto login = runSync(_service->login("ira@example.com", "secret1"));
        QCOMPARE(
            login.data->value("user").toObject().value("roles").toArray(), QJsonArray { "owner" });
    }

    void aNumberIsTakenWhateverItsForm()
    {
        QVERIFY(registerWith(QStringLiteral("9876543210"), QStringLiteral("secret1")).success);
        // The e-mail differs from the first account's, so only the phone can clash: 9876543210
        // against the same number with +91 and spaces.
        const JsonBody second { { "name", "Ira Das" }, { "email", "ira@example.com" },
            { "phone", "+91 98765 43210" }, { "dob", QJsonValue() }, { "password", "secret1" },
            { "password_confirmation", "secret1" }, { "role", "owner" },
            { "business_name", QJsonValue() }, { "roles", QJsonArray { "owner" } } };
        const auto reply = runSync(_service->registerUser(second));
        QVERIFY(!reply.success);
        QCOMPARE(reply.errors->value("phone").toArray().first().toString(),
            "The phone has already been taken.");
    }
};

TOLVEX_CORE_TEST_MAIN(TestDevserverAccounts)
#include "tst_devserver_accounts.moc"
