#include "app/app_startup.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "core/utils/app_environment.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList captured;

void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    captured << QStringLiteral("%1:%2").arg(type == QtWarningMsg ? "W" : "D", message);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

// The environment file beside the executable, its fallback and the REST client's address.
class TestAppEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppEnvironment::clear(); }

    void picksTheFirstUsableFile_data()
    {
        QTest::addColumn<QByteArray>("rootEnv"); // "-" means no file
        QTest::addColumn<QByteArray>("assetsEnv"); // "-" means no file
        QTest::addColumn<QString>("expectedAddress"); // empty: the built-in one
        QTest::addColumn<bool>("warned");

        QTest::newRow("root file wins") << QByteArray("API_BASE_URL=http://127.0.0.1:1/api\n")
                                        << QByteArray("API_BASE_URL=http://127.0.0.1:2/api\n")
                                        << "http://127.0.0.1:1/api" << false;
        QTest::newRow("root missing")
            << QByteArray("-") << QByteArray("API_BASE_URL=http://127.0.0.1:2/api\n")
            << "http://127.0.0.1:2/api" << false;
        QTest::newRow("root empty")
            << QByteArray("") << QByteArray("API_BASE_URL=http://127.0.0.1:2/api\n")
            << "http://127.0.0.1:2/api" << false;
        QTest::newRow("root has comments only")
            << QByteArray("# nothing here\n\n") << QByteArray("API_BASE_URL=http://127.0.0.1:2/api")
            << "http://127.0.0.1:2/api" << false;
        QTest::newRow("both missing") << QByteArray("-") << QByteArray("-") << QString() << true;
        QTest::newRow("both empty") << QByteArray("") << QByteArray("  \n") << QString() << true;
    }

    void picksTheFirstUsableFile()
    {
        QFETCH(QByteArray, rootEnv);
        QFETCH(QByteArray, assetsEnv);
        QFETCH(QString, expectedAddress);
        QFETCH(bool, warned);

        QTemporaryDir dir;
        if (rootEnv != "-")
            writeFile(dir.filePath(QStringLiteral(".env")), rootEnv);
        if (assetsEnv != "-")
            writeFile(dir.filePath(QStringLiteral("assets/.env")), assetsEnv);

        captured.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        const bool loaded = AppStartup::loadEnvironment(dir.path());
        AppStartup::initRestClient();
        qInstallMessageHandler(previous);

        QCOMPARE(loaded, !warned);
        const QStringList warnings = captured.filter(QRegularExpression(QStringLiteral("^W:")));
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        if (warned) {
            // The one warning names both files and both reasons.
            QVERIFY(
                warnings.first().contains(QDir::toNativeSeparators(dir.filePath(".env")) + " ("));
            QVERIFY(warnings.first().contains(
                QDir::toNativeSeparators(dir.filePath("assets/.env")) + " ("));
        }
        const QString address
            = expectedAddress.isEmpty() ? ApiEndpoints::builtInBaseUrl() : expectedAddress;
        QCOMPARE(ApiClient::instance().baseUrl(), address);
        QVERIFY(
            captured.contains(QStringLiteral("D:Tolvex Ivrel API Base URL initialized: ") + address));
    }

    void readsKeyValueLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".env"));
        writeFile(path,
            "# server\r\nexport API_BASE_URL = \"http://127.0.0.1:8080/api\"\r\n"
            "EMPTY=\nNOT A PAIR\nQUOTED='a=b'\n");
        QString error;
        const auto values = AppEnvironment::readFile(path, &error);
        QVERIFY2(values.has_value(), qPrintable(error));
        QCOMPARE(values->value(QStringLiteral("API_BASE_URL")),
            QStringLiteral("http://127.0.0.1:8080/api"));
        QCOMPARE(values->value(QStringLiteral("QUOTED")), QStringLiteral("a=b"));
        QCOMPARE(values->size(), 3);
        AppEnvironment::set(*values);
        // A blank value counts as absent.
        QCOMPARE(AppEnvironment::value(QStringLiteral("EMPTY"), QStringLiteral("fallback")),
            QStringLiteral("fallback"));
    }
};

TOLVEX_TEST_MAIN(TestAppEnvironment)
#include "tst_app_environment.moc"
