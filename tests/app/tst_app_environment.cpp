#include "app/app_startup.h"
#include "core/utils/app_environment.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList captured;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        captured << message;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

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
        QTest::addColumn<int>("warnings");

        QTest::newRow("root file wins")
            << QByteArray("API_BASE_URL=http://127.0.0.1:1/api\n")
            << QByteArray("API_BASE_URL=http://127.0.0.1:2/api\n") << "http://127.0.0.1:1/api" << 0;
        QTest::newRow("root missing")
            << QByteArray("-") << QByteArray("API_BASE_URL=http://127.0.0.1:2/api\n")
            << "http://127.0.0.1:2/api" << 0;
        QTest::newRow("root empty")
            << QByteArray("") << QByteArray("API_BASE_URL=http://127.0.0.1:2/api\n")
            << "http://127.0.0.1:2/api" << 0;
        QTest::newRow("root has comments only")
            << QByteArray("# nothing here\n\n") << QByteArray("API_BASE_URL=http://127.0.0.1:2/api")
            << "http://127.0.0.1:2/api" << 0;
        QTest::newRow("both missing") << QByteArray("-") << QByteArray("-") << QString() << 1;
        QTest::newRow("both empty") << QByteArray("") << QByteArray("  \n") << QString() << 1;
    }

    void picksTheFirstUsableFile()
    {
        QFETCH(QByteArray, rootEnv);
        QFETCH(QByteArray, assetsEnv);
        QFETCH(QString, expectedAddress);
        QFETCH(int, warnings);

        QTemporaryDir dir;
        if (rootEnv != "-")
            writeFile(dir.filePath(QStringLiteral(".env")), rootEnv);
        if (assetsEnv != "-")
            writeFile(dir.filePath(QStringLiteral("assets/.env")), assetsEnv);

        captured.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
        const bool loaded = AppStartup::loadEnvironment(dir.path());
        qInstallMessageHandler(previous);

        QCOMPARE(loaded, warnings == 0);
        QCOMPARE(captured.size(), warnings);
        if (warnings) {
            // The one warning names both files and both reasons.
            QVERIFY(captured.first().contains(QStringLiteral(".env (")));
            QVERIFY(captured.first().contains(QStringLiteral("assets")));
            QVERIFY(AppEnvironment::values().isEmpty());
        }
        const QString builtIn = QStringLiteral(TOLVEX_DEFAULT_API_BASE_URL);
        QCOMPARE(AppEnvironment::value(QStringLiteral("API_BASE_URL"), builtIn),
            expectedAddress.isEmpty() ? builtIn : expectedAddress);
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
        QVERIFY(values->contains(QStringLiteral("EMPTY")));
        QCOMPARE(values->size(), 3);

        AppEnvironment::set(*values);
        // A blank value counts as absent.
        QCOMPARE(AppEnvironment::value(QStringLiteral("EMPTY"), QStringLiteral("fallback")),
            QStringLiteral("fallback"));
    }
};

TOLVEX_TEST_MAIN(TestAppEnvironment)
#include "tst_app_environment.moc"
