/*
 * Checks which changes of the settings view model SettingsShellAppearance passes on as its own
 * signal. The view model works on a repository held in memory, and a signal spy counts what comes
 * through: nothing for a version refresh or a reload of the same values, one signal for each
 * switch of the dark mode.
 */
#include "app/settings_shell_appearance.h"
#include "data/database/app_user_database.h"
#include "domain/repositories/settings_repository.h"
#include "features/settings/settings_view_model.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

class MemorySettings final : public SettingsRepository
{
public:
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

    // Starts from the view model's own defaults, so a load brings in nothing unusual.
    AppSettings stored = SettingsViewModel::builtInDefaults();
};

} // namespace

// The shell rebuilds on the appearance's signal, and a rebuilt settings screen refreshes the
// view model's version: any other notice passed on rebuilds the settings page without end.
class TestSettingsShellAppearance : public QObject
{
    Q_OBJECT

private slots:
    void onlyAThemeChangeReachesTheShell()
    {
        MemorySettings repository;
        AppUserDatabase userDatabase;
        SettingsViewModel settings(repository, userDatabase);
        // Loaded before the spy exists, so the first load is not part of the count.
        runSync(settings.loadSettings());
        SettingsShellAppearance appearance(settings);
        QSignalSpy changed(&appearance, &ShellAppearance::changed);

        settings.refreshAppVersion();
        runSync(settings.loadSettings());
        QCOMPARE(changed.count(), 0);

        // One toggle changes the mode and saves it, yet may signal only once.
        runSync(settings.toggleDarkMode());
        QCOMPARE(changed.count(), 1);
        QVERIFY(appearance.isDarkMode());
        runSync(settings.toggleDarkMode());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!appearance.isDarkMode());
    }
};

TOLVEX_TEST_MAIN(TestSettingsShellAppearance)
#include "tst_settings_shell_appearance.moc"
