#include "core/network/api_client.h"
#include "data/services/remote_api_service.h"
#include "support/fake_platform.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

// The stand-alone program that scripts/run.sh starts: it reports its address and keeps the
// accounts in the given file across restarts.
class TestDevserverProgram : public QObject
{
    Q_OBJECT

private:
    static QString program()
    {
        const QFileInfo app(qEnvironmentVariable("TOLVEX_APP_BINARY"));
        return app.dir().filePath(QStringLiteral("tolvex-devserver"));
    }

    // Starts the server and returns its base address, empty on failure.
    static QString start(QProcess &process, const QString &database)
    {
        process.start(program(), { "--port", "0", "--quiet", "--db", database });
        if (!process.waitForStarted(10000))
            return {};
        QByteArray output;
        while (!output.contains('\n') && process.waitForReadyRead(10000))
            output += process.readAllStandardOutput();
        const auto match = QRegularExpression("listening on (http://127\\.0\\.0\\.1:\\d+/api/v1)")
                               .match(QString::fromUtf8(output));
        return match.hasMatch() ? match.captured(1) : QString();
    }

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
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("monsoon-rain-7"));
        QVERIFY(bytes.contains("$argon2id$"));

        QProcess second;
        const QString secondUrl = start(second, database);
        QVERIFY(!secondUrl.isEmpty());
        ApiClient::instance().setBaseUrl(secondUrl);
        QVERIFY(runSync(service.login("farah@example.com", "monsoon-rain-7")).success);
        QVERIFY(!runSync(service.login("farah@example.com", "wrong-password")).success);
        stop(second);
    }
};

TOLVEX_TEST_MAIN(TestDevserverProgram)
#include "tst_devserver_program.moc"
