#include "app/app_startup.h"
#include "core/utils/currency_formatter.h"
#include "domain/repositories/settings_repository.h"
#include "support/fake_platform.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTemporaryDir>
#include <QWidget>
#include <stdexcept>

namespace {

QStringList debugLines;

void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

// Records the calls of the database step; the first `failures` calls throw.
struct RecordingOpener
{
    QStringList calls;
    int failures = 0;

    AppStartup::DatabaseOpener opener()
    {
        return {
            [this](const QString &userId) -> QCoro::Task<void> {
                calls << QStringLiteral("switch:") + userId;
                if (failures-- > 0)
                    throw std::runtime_error("disk I/O error");
                co_return;
            },
            [this]() -> QCoro::Task<void> {
                calls << QStringLiteral("open");
                if (failures-- > 0)
                    throw std::runtime_error("unable to open database file");
                co_return;
            },
        };
    }
};

class StoredSettings final : public SettingsRepository
{
public:
    AppSettings stored;
    QCoro::Task<AppSettings> getSettings() override
    {
        const AppSettings copy = stored;
        co_return copy;
    }
    QCoro::Task<void> saveSettings(AppSettings settings) override
    {
        stored = settings;
        co_return;
    }
};

} // namespace

class TestAppStartup : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowCarriesTheApplicationIcon()
    {
        QVERIFY(AppStartup::setApplicationIcon());
        QWidget window;
        const QIcon icon = window.windowIcon();
        QVERIFY(!icon.isNull());
        // The sizes of the program's icon that windows show, none larger.
        QCOMPARE(icon.availableSizes(),
            (QList<QSize> { QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(32, 32),
                QSize(40, 40), QSize(48, 48), QSize(64, 64), QSize(128, 128) }));
    }

    // The icon is only for the title bar and the task bar: it is decoded once the window has
    // drawn its first frame, then set on every window.
    void theWindowIconFollowsTheFirstFrame()
    {
        QGuiApplication::setWindowIcon(QIcon());
        QWidget window;
        AppStartup::setApplicationIconAfterFirstFrame(window);
        QCoreApplication::processEvents();
        QVERIFY(QGuiApplication::windowIcon().isNull());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(QGuiApplication::windowIcon().availableSizes().size(), 8);
    }

    void findsWhetherASessionBusCanBeReached_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("runtimeFile"); // made in the runtime folder, if any
        QTest::addColumn<QString>("launcher"); // "runnable", "not runnable" or none
        QTest::addColumn<bool>("reachable");

        QTest::newRow("an address in the environment")
            << QStringLiteral("unix:path=/run/user/1000/bus") << QString() << QString() << true;
        QTest::newRow("the user's bus in the runtime folder")
            << QString() << QStringLiteral("bus") << QString() << true;
        QTest::newRow("a runtime folder without the bus")
            << QString() << QStringLiteral("pulse") << QString() << false;
        QTest::newRow("the launcher on the search path")
            << QString() << QString() << QStringLiteral("runnable") << true;
        QTest::newRow("a launcher that cannot be run")
            << QString() << QString() << QStringLiteral("not runnable") << false;
        QTest::newRow("none of them") << QString() << QString() << QString() << false;
    }

    void findsWhetherASessionBusCanBeReached()
    {
        QFETCH(QString, address);
        QFETCH(QString, runtimeFile);
        QFETCH(QString, launcher);
        QFETCH(bool, reachable);

        QTemporaryDir runtime;
        QTemporaryDir empty;
        QTemporaryDir tools;
        QVERIFY(runtime.isValid() && empty.isValid() && tools.isValid());
        if (!runtimeFile.isEmpty()) {
            QFile file(runtime.filePath(runtimeFile));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (!launcher.isEmpty()) {
            QFile file(tools.filePath(QStringLiteral("dbus-launch")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
            QVERIFY(file.setPermissions(launcher == QLatin1String("runnable")
                    ? readable | QFile::ExeOwner
                    : readable));
        }
        // The launcher is looked for in every folder given, not only the first.
        QCOMPARE(AppStartup::sessionBusReachable(
                     address, runtime.path(), { empty.path(), tools.path() }),
            reachable);
    }

    void opensTheRecordedUsersDatabase_data()
    {
        QTest::addColumn<QVariant>("activeUserId"); // invalid: not stored
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<bool>("noteLogged");

        QTest::newRow("no user recorded") << QVariant() << 0 << QStringList { "open" } << false;
        QTest::newRow("empty user id")
            << QVariant(QString()) << 0 << QStringList { "open" } << false;
        QTest::newRow("recorded user")
            << QVariant(QStringLiteral("API_42")) << 0 << QStringList { "switch:API_42" } << false;
        QTest::newRow("failed switch retries through the ordinary path")
            << QVariant(QStringLiteral("API_42")) << 1 << QStringList { "switch:API_42", "open" }
            << true;
        QTest::newRow("failed default open is asked once more")
            << QVariant() << 1 << QStringList { "open", "open" } << true;
    }

    void opensTheRecordedUsersDatabase()
    {
        QFETCH(QVariant, activeUserId);
        QFETCH(int, failures);
        QFETCH(QStringList, expectedCalls);
        QFETCH(bool, noteLogged);

        TestSupport::FakePlatform platform;
        if (activeUserId.isValid())
            platform.preferences.setString(
                QStringLiteral("active_user_id"), activeUserId.toString());
        RecordingOpener recorder;
        recorder.failures = failures;

        debugLines.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureDebug);
        runSync(AppStartup::openDatabase(platform.preferences, recorder.opener()));
        qInstallMessageHandler(previous);

        QCOMPARE(recorder.calls, expectedCalls);
        const QStringList notes
            = debugLines.filter(QStringLiteral("Database startup initialization note: "));
        QCOMPARE(notes.size(), noteLogged ? 1 : 0);
        if (noteLogged)
            QVERIFY(
                notes.first().startsWith(QStringLiteral("Database startup initialization note: ")));
    }

    void secondFailureRises()
    {
        TestSupport::FakePlatform platform;
        platform.preferences.setString(QStringLiteral("active_user_id"), QStringLiteral("API_9"));
        RecordingOpener recorder;
        recorder.failures = 2;
        QtMessageHandler previous = qInstallMessageHandler(captureDebug);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            runSync(AppStartup::openDatabase(platform.preferences, recorder.opener())));
        qInstallMessageHandler(previous);
        QCOMPARE(recorder.calls, (QStringList { "switch:API_9", "open" }));
    }

    void appliesTheStoredCurrency()
    {
        StoredSettings settings;
        settings.stored.currencyCode = QStringLiteral("USD");
        settings.stored.currencySymbol = QStringLiteral("$");
        runSync(AppStartup::applyStoredCurrency(settings));
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("USD"));
        QCOMPARE(CurrencyFormatter::currentSymbol(), QStringLiteral("$"));

        // Nothing stored: the settings' defaults.
        StoredSettings defaults;
        runSync(AppStartup::applyStoredCurrency(defaults));
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("INR"));
        QCOMPARE(CurrencyFormatter::currentSymbol(), QStringLiteral("\u20B9"));
    }
};

TOLVEX_TEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
