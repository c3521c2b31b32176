#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/database/connection/database_manager.h"
#include "core/services/user_database_events.h"
#include "data/database/app_database.h"
#include "features/settings/settings_view_model.h"
#include "shared/shell/shell_appearance.h"
#include "support/fake_platform.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <memory>

// The running application's context over start-up's real services, on a file of its own.
class TestAppServicesContext : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<AppServices> _services;

private slots:
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _services = std::make_unique<AppServices>(AppServices::build());
    }

    void cleanup()
    {
        _services.reset();
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        _platform.reset();
        _home.reset();
    }

    // The first window is made in the stored theme: the wait ends once the settings model holds
    // what is stored, also when the file was announced again (as a restored sign-in does) after
    // the model had started its first read, which drops back to the defaults and reads again.
    void theStoredThemeIsHeldOnceTheSettingsAreRead_data()
    {
        QTest::addColumn<bool>("announcedAgain");
        QTest::newRow("the model's first read") << false;
        QTest::newRow("read again for the announced file") << true;
    }
    void theStoredThemeIsHeldOnceTheSettingsAreRead()
    {
        QFETCH(bool, announcedAgain);
        AppSettings dark = SettingsViewModel::builtInDefaults();
        dark.isDarkMode = true;
        runSync(_services->settings->saveSettings(dark));

        AppServicesContext context(*_services);
        ShellAppearance &appearance = context.appearance();
        if (announcedAgain) {
            runSync(context.storedSettingsRead());
            UserDatabaseEvents::instance().announceSwitch(QStringLiteral("default"));
            QVERIFY(!appearance.isDarkMode()); // the defaults, until the file is read again
        }
        runSync(context.storedSettingsRead(), 5000);
        QVERIFY(appearance.isDarkMode());
        QVERIFY(!context.settingsViewModel().isLoading());
    }
};

TOLVEX_TEST_MAIN(TestAppServicesContext)
#include "tst_app_services_context.moc"
