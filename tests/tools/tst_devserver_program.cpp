/*
 * Starts the server as a separate process, talks to it over HTTP with the application's client,
 * stops it and starts it again on the same file. What the second process returns can only have
 * come from that file or from its command line. The port is chosen anew at each start, so the
 * client gets a new base address after every launch. Each test keeps its files in an isolated home
 * declared before the processes, so the home outlives them.
 */
#include "core/network/api_client.h"
#include "data/services/remote_api_service.h"
#include "support/fake_platform.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

// The stand-alone program that scripts/run.sh starts: it reports its address and keeps the
// accounts in the given file across restarts.
class TestDevserverProgram : public QObject
{
    Q_OBJECT

private:
    // Only the directory of TOLVEX_APP_BINARY is used: the server is expected beside the
    // application's binary.
    static QString program()
    {
        const QFileInfo app(qEnvironmentVariable("TOLVEX_APP_BINARY"));
        return app.dir().filePath(QStringLiteral("tolvex-devserver"));
    }

    // Starts the server and returns its base address, empty on failure.
    static QString start(QProcess &process, const QString &database, const QStringList &extra = {})
    {
        // Port 0 lets the system pick a free port, so runs side by side cannot collide; the real
        // number is known only from the line the server prints.
        process.start(
            program(), QStringList { "--port", "0", "--quiet", "--db", database } + extra);
        if (!process.waitForStarted(10000))
            return {};
        QByteArray output;
        // Output can arrive in pieces, so it is gathered until a whole line is there. Each wait
        // allows ten seconds, and the loop also ends when the program exits, leaving nothing to
        // match.
        while (!output.contains('\n') && process.waitForReadyRead(10000))
            output += process.readAllStandardOutput();
        const auto match = QRegularExpression("listening on (http://127\\.0\\.0\\.1:\\d+/api/v1)")
                               .match(QString::fromUtf8(output));
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // Asks the program to end and waits for it, so that the file can be read or opened by the next
    // server; kill is the last resort after ten seconds.
    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }

private slots:
    void accountsSurviveARestart()
    {
        TestSupport::IsolatedHome home;
        TestSupport::FakePlatform platform;
        const QString database = home.filePath("accounts.db");
        RemoteApiService service(ApiClient::instance());

        QProcess first;
        const QString firstUrl = start(first, database);
        // An empty address means the server did not come up, and its error output is then the
        // useful message.
        QVERIFY2(!firstUrl.isEmpty(), qPrintable(first.readAllStandardError()));
        ApiClient::instance().setBaseUrl(firstUrl);
        const auto registered = runSync(service.registerUser(JsonBody { { "name", "Farah Khan" },
            { "email", "farah@example.com" }, { "phone", QJsonValue() }, { "dob", QJsonValue() },
            { "password", "monsoon-rain-7" }, { "password_confirmation", "monsoon-rain-7" },
            { "role", "owner" }, { "business_name", QJsonValue() },
            { "roles", QJsonArray { "owner" } } }));
        QVERIFY2(registered.success, qPrintable(registered.message));
        stop(first);

        // The file holds a password hash, never the password.
        QFile file(database);
        // Read only after the first server has stopped, so it is the file as that server left it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("monsoon-rain-7"));
        // Encoded Argon2id hashes begin with this marker, so its presence shows that the account
        // was written and the check above did not pass on an empty file.
        QVERIFY(bytes.contains("$argon2id$"));

        QProcess second;
        const QString secondUrl = start(second, database);
        QVERIFY(!secondUrl.isEmpty());
        ApiClient::instance().setBaseUrl(secondUrl);
        QVERIFY(runSync(service.login("farah@example.com", "monsoon-rain-7")).success);
        // The wrong password must fail too, or a server that let everyone in after a restart would
        // pass.
        QVERIFY(!runSync(service.login("farah@example.com", "wrong-password")).success);
        stop(second);
    }

    // Registration only makes owners; --renter makes a renter under a chosen account number,
    // and again over the same file on a restart.
    void renterAccountsUnderTheirNumber()
    {
        TestSupport::IsolatedHome home;
        TestSupport::FakePlatform platform;
        const QString database = home.filePath("accounts.db");
        // A spec is e-mail, password and number, parted by colons. The first password holds a
        // colon itself, so the e-mail ends at the first colon and the number starts after the
        // last: monsoon:rain-7 and 41. The number may also carry the API_ prefix, so API_42 means
        // 42.
        const QStringList renters { "--renter", "mira.sen@example.com:monsoon:rain-7:41",
            "--renter", "ravi@example.com:winter-sun-9:API_42" };
        RemoteApiService service(ApiClient::instance());
        // The second run finds both accounts in the file already and must accept the same options,
        // keeping the same numbers.
        for (int run = 0; run < 2; ++run) {
            QProcess process;
            const QString url = start(process, database, renters);
            QVERIFY2(!url.isEmpty(), qPrintable(process.readAllStandardError()));
            ApiClient::instance().setBaseUrl(url);
            const auto mira = runSync(service.login("mira.sen@example.com", "monsoon:rain-7"));
            QVERIFY2(mira.success, qPrintable(mira.message));
            const QJsonObject user = mira.data->value("user").toObject();
            QCOMPARE(user.value("id").toInteger(), 41);
            // The name is made from the part of the e-mail before the at sign: mira.sen becomes
            // two capitalised words.
            QCOMPARE(user.value("name").toString(), QStringLiteral("Mira Sen"));
            QCOMPARE(user.value("role").toString(), QStringLiteral("renter"));
            QCOMPARE(user.value("roles").toArray(), QJsonArray { "renter" });
            const auto ravi = runSync(service.login("ravi@example.com", "winter-sun-9"));
            QCOMPARE(ravi.data->value("user").toObject().value("id").toInteger(), 42);
            stop(process);
        }
    }

    // Exit code 2 stands for a spec that is wrong in itself, 1 for specs that are well formed but
    // cannot both be applied.
    void badRenterSpecsAreRefused_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no number") << "mira@example.com:monsoon-rain-7" << 2;
        QTest::newRow("number not a number") << "mira@example.com:monsoon-rain-7:abc" << 2;
        QTest::newRow("not an e-mail") << "mira:monsoon-rain-7:41" << 2;
        QTest::newRow("short password") << "mira@example.com:short:41" << 2;
        // The comma belongs to this test, not to the option: the row is split into two specs that
        // both ask for number 41.
        QTest::newRow("number of another account")
            << "mira@example.com:monsoon-rain-7:41,ravi@example.com:winter-sun-9:41" << 1;
    }
    void badRenterSpecsAreRefused()
    {
        QFETCH(QString, spec);
        QFETCH(int, exitCode);
        TestSupport::IsolatedHome home;
        QStringList arguments { "--port", "0", "--quiet" };
        for (const QString &one : spec.split(','))
            arguments << "--renter" << one;
        QProcess process;
        process.start(program(), arguments);
        // A server that accepted the spec would keep running, so this wait fails if a bad one gets
        // through.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY(process.readAllStandardError().contains("--renter"));
    }

    void syncedRecordsSurviveARestart()
    {
        TestSupport::IsolatedHome home;
        TestSupport::FakePlatform platform;
        const QString database = home.filePath("server.db");
        RemoteApiService service(ApiClient::instance());
        // The service was built on this same client, so a token set here also goes with the
        // service's calls.
        ApiClient &client = ApiClient::instance();

        QProcess first;
        client.setBaseUrl(start(first, database));
        const auto registered = runSync(service.registerUser(JsonBody { { "name", "Farah Khan" },
            { "email", "farah@example.com" }, { "password", "monsoon-rain-7" },
            { "password_confirmation", "monsoon-rain-7" }, { "roles", QJsonArray { "owner" } } }));
        QVERIFY2(registered.success, qPrintable(registered.message));
        // The token ties the push to the account just registered.
        client.setToken(registered.data->value("token").toString());
        // One record makes one log entry, which is why the pull after the restart must end at
        // cursor 1.
        const JsonBody push {
            { "device_id", "test" }, { "client_sync_id", "abc" },
            { "changes",
                QJsonObject { { "properties",
                    QJsonArray { QJsonObject { { "id", "PROP_1" }, { "name", "Lake View" } } } } } }
        };
        QVERIFY(runSync(client.post("/sync/push", push)).success);
        stop(first);

        QProcess second;
        client.setBaseUrl(start(second, database));
        // A new sign-in supplies the token, so the test does not depend on the old one outliving
        // the restart.
        const auto login = runSync(service.login("farah@example.com", "monsoon-rain-7"));
        client.setToken(login.data->value("token").toString());
        // Starting from cursor 0 asks for the whole log, as a device that has never synced would.
        const auto pulled = runSync(client.get("/sync/pull?from_cursor=0&limit=500"));
        QVERIFY2(pulled.success, qPrintable(pulled.message));
        QCOMPARE(pulled.data->value("sync").toObject().value("to_cursor").toInt(), 1);
        QCOMPARE(pulled.data->value("cloud_updates")
                     .toObject()
                     .value("properties")
                     .toArray()
                     .first()
                     .toObject()
                     .value("name"),
            QJsonValue("Lake View"));
        // The client is shared by all tests in this program, so the token must not stay behind for
        // the next one.
        client.clearToken();
        stop(second);
    }
};

TOLVEX_CORE_TEST_MAIN(TestDevserverProgram)
#include "tst_devserver_program.moc"
