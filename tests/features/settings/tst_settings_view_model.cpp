/*
 * Checks how SettingsViewModel loads, changes and stores the settings, with a repository in memory
 * in place of the database. A model starts reading when it is built, holds the built-in defaults
 * until the read ends, and hands its currency to CurrencyFormatter, whose state is shared by the
 * whole process and read back here. The repository's flags hold a read open or make a read or save
 * throw, so the tests can look at the moments between start and end. Switching the user through
 * UserDatabaseEvents makes a living model read again.
 */
#include "core/services/user_database_events.h"
#include "core/utils/currency_formatter.h"
#include "data/database/app_user_database.h"
#include "domain/repositories/settings_repository.h"
#include "features/settings/settings_view_model.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

namespace {

// Settings in memory. Reads wait for release() while `gated`, so a test can look at the state
// before the stored settings have arrived.
class MemorySettings : public QObject, public SettingsRepository
{
    Q_OBJECT
public:
    // Counts the read at its start, before the gate, so `reads` being 1 does not mean that the
    // read has ended. `failRead` and `stored` are looked at after the wait and may still be
    // changed while it lasts.
    QCoro::Task<AppSettings> getSettings() override
    {
        ++reads;
        // Resumes on the next released() signal. A release() sent before the wait begins is lost,
        // and `gated` stays set, so a later read waits again.
        if (gated)
            co_await qCoro(this, &MemorySettings::released);
        if (failRead)
            throw std::runtime_error("no such table: app_settings");
        const AppSettings copy = stored;
        co_return copy;
    }
    // A failing save throws before it touches `stored` or `saves`, so both still show the last
    // save that worked. The exception travels in the task to whoever awaits it.
    QCoro::Task<void> saveSettings(AppSettings settings) override
    {
        if (failSave)
            throw std::runtime_error("database is locked");
        stored = settings;
        ++saves;
        co_return;
    }
    void release() { emit released(); }

    AppSettings stored;
    bool gated = false;
    bool failRead = false;
    bool failSave = false;
    int reads = 0;
    int saves = 0;

signals:
    void released();
};

// Built on the defaults, with five fields changed to values that differ from them, such as a late
// fee of 25 against 500 and 3 months against 1, so a check can tell which of the two is in force.
AppSettings euroSettings()
{
    AppSettings settings = SettingsViewModel::builtInDefaults();
    settings.businessName = "Haus am See";
    settings.currencyCode = "EUR";
    settings.currencySymbol = "€";
    settings.defaultLateFee = 25;
    settings.dueGenMonths = 3;
    return settings;
}

} // namespace

class TestSettingsViewModel : public QObject
{
    Q_OBJECT

    AppUserDatabase _userDatabase;

private slots:
    void startsFromTheDefaultsThenLoads()
    {
        MemorySettings repository;
        repository.stored = euroSettings();
        repository.gated = true;
        // A third currency, neither the default nor the stored one, so the INR found below can
        // only have been set by building the model.
        CurrencyFormatter::setCurrency("USD", "$");
        SettingsViewModel model(repository, _userDatabase);
        QSignalSpy spy(&model, &SettingsViewModel::changed);

        QCOMPARE(model.settings().businessName, "My Properties");
        QCOMPARE(model.settings().currencyCode, "INR");
        QCOMPARE(model.settings().defaultLateFee, 500.0);
        QCOMPARE(model.settings().dueGenMonths, 1);
        QVERIFY(!model.isDarkMode());
        QCOMPARE(CurrencyFormatter::currentCode(), "INR");
        QCOMPARE(CurrencyFormatter::currentSymbol(), "₹");

        repository.release();
        QTRY_COMPARE(model.settings().currencyCode, "EUR");
        QVERIFY(!model.isLoading());
        QCOMPARE(model.settings().businessName, "Haus am See");
        QCOMPARE(CurrencyFormatter::currentSymbol(), "€");
        // The spy is attached after the model is built, so the defaults taken over in the
        // constructor are not counted, only the end of the load.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(repository.reads, 1);
    }

    void aFailedReadKeepsTheDefaults()
    {
        MemorySettings repository;
        repository.failRead = true;
        SettingsViewModel model(repository, _userDatabase);
        QSignalSpy spy(&model, &SettingsViewModel::changed);
        // The repository throws, yet loadSettings() ends normally: a failed read is kept from the
        // caller, unlike a failed save. changed() is emitted even though the defaults stay as they
        // were.
        runSync(model.loadSettings());
        QCOMPARE(model.settings().businessName, "My Properties");
        QCOMPARE(spy.count(), 2);
    }

    void updateAppliesAndStores()
    {
        MemorySettings repository;
        SettingsViewModel model(repository, _userDatabase);
        // Lets the first read happen before the spy is attached, so the single signal counted
        // below belongs to the update.
        QTRY_COMPARE(repository.reads, 1);
        QSignalSpy spy(&model, &SettingsViewModel::changed);
        runSync(model.updateSettings(euroSettings()));
        QCOMPARE(repository.stored.currencyCode, "EUR");
        QCOMPARE(repository.stored.dueGenMonths, 3);
        QCOMPARE(CurrencyFormatter::currentCode(), "EUR");
        QCOMPARE(spy.count(), 1);
    }

    void aFailedStoreReachesTheCallerAndKeepsTheNewSettings()
    {
        MemorySettings repository;
        repository.stored = euroSettings();
        repository.stored.currencyCode = "GBP";
        repository.stored.currencySymbol = "£";
        SettingsViewModel model(repository, _userDatabase);
        QTRY_COMPARE(model.settings().currencyCode, "GBP");
        repository.failSave = true;
        QSignalSpy spy(&model, &SettingsViewModel::changed);
        // The model takes over the new settings before it stores them, so after the throw it holds
        // EUR while the repository still has GBP. changed() is not emitted in that case.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runSync(model.updateSettings(euroSettings())));
        QCOMPARE(model.settings().currencyCode, "EUR");
        QCOMPARE(CurrencyFormatter::currentCode(), "EUR");
        QCOMPARE(spy.count(), 0);
        // What is stored is still the earlier value, and a reload brings it back.
        QCOMPARE(repository.stored.currencyCode, "GBP");
        QCOMPARE(repository.stored.businessName, "Haus am See");
        runSync(model.loadSettings());
        QCOMPARE(model.settings().currencyCode, "GBP");
        QCOMPARE(model.settings().currencySymbol, "£");
        QCOMPARE(CurrencyFormatter::currentCode(), "GBP");
    }

    // A read still running when its model goes away: nothing of the model is touched.
    void aReadEndingAfterTheModelIsGoneChangesNothing()
    {
        MemorySettings repository;
        repository.stored = euroSettings();
        repository.gated = true;
        CurrencyFormatter::setCurrency("USD", "$");
        // Held by pointer so that the model can be destroyed before the repository, whose read is
        // still waiting at the gate.
        auto model = std::make_unique<SettingsViewModel>(repository, _userDatabase);
        QVERIFY(model->isLoading());
        QCOMPARE(CurrencyFormatter::currentCode(), "INR");
        model.reset();
        repository.release();
        // Gives the resumed read the chance to deliver its EUR settings. The formatter still at
        // INR shows that they were not applied.
        QCoreApplication::processEvents();
        QCOMPARE(repository.reads, 1);
        QCOMPARE(CurrencyFormatter::currentCode(), "INR");
    }

    void toggleDarkModeStoresTheHeldSettings()
    {
        MemorySettings repository;
        repository.stored = euroSettings();
        SettingsViewModel model(repository, _userDatabase);
        QTRY_COMPARE(model.settings().currencyCode, "EUR");
        // The whole settings object is stored, not the one flag. The wait above matters: the name
        // and months checked below come from the loaded settings.
        runSync(model.toggleDarkMode());
        QVERIFY(model.isDarkMode());
        QVERIFY(repository.stored.isDarkMode);
        QCOMPARE(repository.stored.businessName, "Haus am See");
        QCOMPARE(repository.stored.dueGenMonths, 3);
        runSync(model.toggleDarkMode());
        QVERIFY(!repository.stored.isDarkMode);
        QCOMPARE(repository.saves, 2);
    }

    void aChangeWinsOverAReadStartedBeforeIt()
    {
        MemorySettings repository;
        repository.gated = true;
        SettingsViewModel model(repository, _userDatabase);
        // The change is made and stored while the first read is still under way. When that read
        // ends, its result must not replace the change, but loading still has to finish.
        runSync(model.toggleDarkMode());
        repository.release();
        QTRY_COMPARE(repository.reads, 1);
        QCoreApplication::processEvents();
        QVERIFY(model.isDarkMode());
        QVERIFY(!model.isLoading());
    }

    void reloadsWhenAnotherUsersDatabaseOpens()
    {
        MemorySettings repository;
        SettingsViewModel model(repository, _userDatabase);
        QTRY_COMPARE(repository.reads, 1);
        repository.stored = euroSettings();
        UserDatabaseEvents::instance().announceSwitch("API_2");
        QTRY_COMPARE(model.settings().currencyCode, "EUR");
        // One read from building the model and one from the switch; a higher count would mean that
        // the switch was handled more than once.
        QCOMPARE(repository.reads, 2);
    }

    // The next user's file that can't be read leaves the defaults in force, not what the
    // previous user had, so a save never writes one user's business into another's file.
    void aFailedReadAfterTheSwitchKeepsNoneOfThePreviousUsersSettings()
    {
        MemorySettings repository;
        repository.stored = euroSettings();
        SettingsViewModel model(repository, _userDatabase);
        QTRY_COMPARE(model.settings().currencyCode, "EUR");
        // Set only after the first load has succeeded, so the model really holds another user's
        // settings when the read after the switch fails.
        repository.failRead = true;
        UserDatabaseEvents::instance().announceSwitch("API_3");
        // Relies on loading being set by the time announceSwitch() returns. Otherwise this wait
        // would end at once and the count of reads below could still be 1.
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(repository.reads, 2);
        QCOMPARE(model.settings().businessName, "My Properties");
        QCOMPARE(CurrencyFormatter::currentCode(), "INR");
        QVERIFY(model.lastError().has_value());
        // Reading the path is tracked apart from loading, so it is waited for on its own before
        // the model and repository go out of scope.
        QTRY_VERIFY(!model.isReadingDatabasePath());
    }
};

TOLVEX_TEST_MAIN(TestSettingsViewModel)
#include "tst_settings_view_model.moc"
