/*
 * Exercises the settings screen from its fields down to the stored settings: currency choice,
 * billing defaults, validation, dark mode, update checks, layout and the routes that open it. Each
 * test runs in its own isolated home with a fake platform and a recorder in place of the notice
 * display. The usual path is to store settings, build a view model that reads them, open a screen
 * on that model, edit and save, then read the repository again. Reads run asynchronously, so they
 * have to end before the view model is destroyed and the database is reset.
 */
#include "app/app_services.h"
#include "app/app_services_context.h"
#include "app/route_screens.h"
#include "core/database/connection/database_manager.h"
#include "core/errors/error_handler.h"
#include "core/services/app_update_service.h"
#include "core/utils/currency_formatter.h"
#include "data/database/app_database.h"
#include "data/database/app_user_database.h"
#include "data/repositories/sqlite_settings_repository.h"
#include "devserver/dev_release_api.h"
#include "features/auth/login_screen.h"
#include "features/auth/mock_auth_provider.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_view_model.h"
#include "features/settings/widgets/settings_app_update_section.h"
#include "features/settings/widgets/settings_sync_section.h"
#include "shared/components/app_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/forms/toggle_switch.h"
#include "shared/theme/theme_controller.h"
#include "support/contrast.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"
#include "support/focus_chain.h"
#include "support/isolated_home.h"
#include "support/recording_navigator.h"
#include "support/recording_notice_presenter.h"
#include "support/required_markers.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Sends real key events, as a user would, where setText would set the text in one go. The old text
// is cleared first because typed keys are inserted into what is there.
void retype(AppTextField *field, const QString &text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private:
    // Held by pointer, like the platform and the view model, so that init() can build a new one
    // for each test and cleanup() can choose the order in which they go.
    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    TestSupport::RecordingNoticePresenter _notices;
    SqliteSettingsRepository _repository;
    AppUserDatabase _userDatabase;
    std::unique_ptr<SettingsViewModel> _viewModel;

    // Goes to the repository and not to the view model, so a test sees what was written and not
    // what the model holds in memory.
    AppSettings stored() { return runSync(_repository.getSettings()); }

    void store(const AppSettings &settings) { runSync(_repository.saveSettings(settings)); }

    // A view model that has read what is stored, as after start-up.
    void makeViewModel()
    {
        // Waits for all three kinds of background work, as replacing a model with a read still
        // running would destroy it under that read.
        if (_viewModel)
            QTRY_VERIFY(!_viewModel->isLoading() && !_viewModel->isReadingDatabasePath()
                && !_viewModel->isCheckingUpdate());
        // Destroyed before the next one is built. A plain assignment would construct the new model
        // while the old one still exists.
        _viewModel.reset();
        _viewModel = std::make_unique<SettingsViewModel>(_repository, _userDatabase);
        // The constructor's own read runs too; this one is awaited so the test knows it is done.
        runSync(_viewModel->loadSettings());
    }

    // The default width is enough for paired fields to stand side by side;
    // narrowWindowsStackTheRows() passes 420 to get them stacked. The screen refers to
    // *_viewModel, so it has to be destroyed before that model is replaced.
    std::unique_ptr<SettingsScreen> makeScreen(int width = 1100)
    {
        auto screen = std::make_unique<SettingsScreen>(*_viewModel);
        screen->resize(width, 900);
        screen->show();
        return screen;
    }

    // True means that some notice came within five seconds, whether success or error, so callers
    // check the message or the stored values as well. A refused field shows its error on the field
    // with no notice, so this would time out and return false.
    bool save(SettingsScreen &screen)
    {
        // Counted before the click, so earlier notices don't pass for the answer to this save.
        const qsizetype before = _notices.notices.size();
        screen.saveButton()->click();
        return QTest::qWaitFor([&] { return _notices.notices.size() > before; }, 5000);
    }

private slots:
    void init()
    {
        // The home comes first so that whatever is opened afterwards, from the platform to the
        // view model's database, finds it in place. cleanup() takes them down in the opposite
        // order.
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _notices.clear();
        // Has to be set before the view model exists, so that a notice raised by its first reads
        // is recorded too.
        ErrorHandler::setPresenter(&_notices);
        makeViewModel();
    }

    void cleanup()
    {
        // Every read the screens started ends before the database goes away.
        if (_viewModel)
            QTRY_VERIFY(!_viewModel->isLoading() && !_viewModel->isReadingDatabasePath()
                && !_viewModel->isCheckingUpdate());
        _viewModel.reset();
        ErrorHandler::setPresenter(nullptr);
        // The database is reset while the isolated home still exists, and the call is awaited so
        // that the home isn't removed during it.
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        // The formatter's currency is process-wide and a save changes it. Without this, a test
        // that saved USD would leave dollars for the next one, which expects rupees at the start.
        CurrencyFormatter::setCurrency(QStringLiteral("INR"), QStringLiteral("\u20B9"));
        _platform.reset();
        _home.reset();
    }

    void opensOnTheStoredCurrency_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("customShown");
        QTest::addColumn<QString>("savedCode");
        QTest::addColumn<QString>("savedSymbol");
        // The stored lower-case code still finds the USD preset, and saving writes it back in
        // capitals.
        QTest::newRow("small letters select the preset") << "usd"
                                                         << "$"
                                                         << "USD" << false << "USD"
                                                         << "$";
        // CHF has no entry in the dropdown, so the page selects OTHER and shows the custom row
        // with the stored pair.
        QTest::newRow("no preset") << "CHF"
                                   << "CHF"
                                   << "OTHER" << true << "CHF"
                                   << "CHF";
        // The preset is matched by code alone, and the stored symbol wins over the preset's own:
        // US$ must survive both opening and saving.
        QTest::newRow("preset with own symbol") << "USD"
                                                << "US$"
                                                << "USD" << false << "USD"
                                                << "US$";
    }

    void opensOnTheStoredCurrency()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(QString, selected);
        QFETCH(bool, customShown);
        QFETCH(QString, savedCode);
        QFETCH(QString, savedSymbol);
        // Starts from the defaults so that the currency pair is the one thing that differs between
        // rows.
        AppSettings settings = SettingsViewModel::builtInDefaults();
        settings.currencyCode = code;
        settings.currencySymbol = symbol;
        store(settings);
        // The model from init() read its settings before store() ran, so a new one is needed to
        // see them.
        makeViewModel();
        auto screen = makeScreen();
        QCOMPARE(screen->selectedCurrencyCode(), selected);
        QCOMPARE(screen->currencyDropdown()->value().toString(), selected);
        QCOMPARE(screen->customCurrencyRow()->isVisible(), customShown);
        // The field keeps the stored letter case, "usd" in the first row; the capitals appear in
        // what the save stores.
        QCOMPARE(screen->currencyCodeField()->text(), code);
        QCOMPARE(screen->currencySymbolField()->text(), symbol);
        // For the first row this reads "Active Currency: usd ($)" followed by a live preview of
        // "$25,000 / mo".
        QCOMPARE(screen->previewText(),
            QStringLiteral("Active Currency: ") + code + QStringLiteral(" (") + symbol
                + QStringLiteral(") \u2022 Live Preview: ") + symbol
                + QStringLiteral("25,000 / mo"));
        QVERIFY(save(*screen));
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Settings saved successfully."));
        QCOMPARE(stored().currencyCode, savedCode);
        QCOMPARE(stored().currencySymbol, savedSymbol);
    }

    void aSavedCurrencyChangesMoneyFormattingAtOnce()
    {
        auto screen = makeScreen();
        QCOMPARE(CurrencyFormatter::format(25000),
            QStringLiteral("\u20B9"
                           "25,000"));
        screen->chooseCurrency(QStringLiteral("USD"));
        QCOMPARE(screen->currencyCodeField()->text(), QStringLiteral("USD"));
        QCOMPARE(screen->currencySymbolField()->text(), QStringLiteral("$"));
        // The late fee's prefix follows the choice at once, before any save.
        QCOMPARE(screen->lateFeePrefix(), QStringLiteral("$"));
        // Choosing alone changes nothing outside the page.
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("INR"));
        // The save is the step that carries the choice to the shared formatter, the view model and
        // the database; the four checks after it cover each of them.
        QVERIFY(save(*screen));
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("USD"));
        QCOMPARE(CurrencyFormatter::format(25000), QStringLiteral("$25,000"));
        QCOMPARE(_viewModel->settings().currencyCode, QStringLiteral("USD"));
        QCOMPARE(stored().currencyCode, QStringLiteral("USD"));
    }

    void theCustomCurrencyPair()
    {
        auto screen = makeScreen();
        QVERIFY(!screen->customCurrencyRow()->isVisible());
        screen->chooseCurrency(QStringLiteral("OTHER"));
        QVERIFY(screen->customCurrencyRow()->isVisible());
        // The preset's code and symbol stay in the custom fields.
        QCOMPARE(screen->currencyCodeField()->text(), QStringLiteral("INR"));
        QCOMPARE(screen->currencySymbolField()->text(), QStringLiteral("\u20B9"));
        // The blanks and small letters are there on purpose: the preview trims the code but leaves
        // its case, while the save also turns it into CHF.
        retype(screen->currencyCodeField(), QStringLiteral(" chf "));
        retype(screen->currencySymbolField(), QStringLiteral("Fr."));
        QCOMPARE(screen->previewText(),
            QStringLiteral("Active Currency: chf (Fr.) \u2022 Live Preview: Fr.25,000 / mo"));
        QCOMPARE(screen->lateFeePrefix(), QStringLiteral("Fr."));
        QVERIFY(save(*screen));
        QCOMPARE(stored().currencyCode, QStringLiteral("CHF"));
        QCOMPARE(stored().currencySymbol, QStringLiteral("Fr."));
        // The custom symbol goes straight in front of the number, with no space between them.
        QCOMPARE(CurrencyFormatter::format(1500), QStringLiteral("Fr.1,500"));
        // Back to a preset: its pair replaces the custom one.
        screen->chooseCurrency(QStringLiteral("EUR"));
        QVERIFY(!screen->customCurrencyRow()->isVisible());
        QCOMPARE(screen->currencyCodeField()->text(), QStringLiteral("EUR"));
    }

    void billingDefaultsAreReadAsTyped_data()
    {
        QTest::addColumn<QString>("dueDay");
        QTest::addColumn<QString>("lateFee");
        QTest::addColumn<int>("savedDueDay");
        QTest::addColumn<double>("savedLateFee");
        // A due day that can't be read as a whole number is not an error: empty and "7.5" are both
        // saved as 5. Compare the "0" and " 45 " rows of the invalid-field test, which are whole
        // numbers out of range and are refused.
        QTest::newRow("empty due day") << ""
                                       << "500" << 5 << 500.0;
        QTest::newRow("due day 7.5") << "7.5"
                                     << "500" << 5 << 500.0;
        // The surrounding blanks are dropped before the number is read, and 31 is the highest day
        // accepted.
        QTest::newRow("due day 31") << " 31 "
                                    << "500" << 31 << 500.0;
        // The grouping comma is accepted in the fee, so "1,200" is saved as 1200.0.
        QTest::newRow("grouped fee") << "10"
                                     << "1,200" << 10 << 1200.0;
    }

    void billingDefaultsAreReadAsTyped()
    {
        QFETCH(QString, dueDay);
        QFETCH(QString, lateFee);
        QFETCH(int, savedDueDay);
        QFETCH(double, savedLateFee);
        auto screen = makeScreen();
        screen->dueDayField()->setText(dueDay);
        screen->lateFeeField()->setText(lateFee);
        // Blanks around the name are trimmed by the save, which the check on the stored name below
        // shows.
        screen->businessNameField()->setText(QStringLiteral("  Brisset Homes "));
        QVERIFY(save(*screen));
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Settings saved successfully."));
        const AppSettings saved = stored();
        QCOMPARE(saved.defaultRentDueDay, savedDueDay);
        QCOMPARE(saved.defaultLateFee, savedLateFee);
        QCOMPARE(saved.businessName, QStringLiteral("Brisset Homes"));
        // No field is edited for this value here; it has to come through the save as 1.
        QCOMPARE(saved.dueGenMonths, 1);
    }

    void anInvalidFieldStoresNothing_data()
    {
        // The field column holds an object name, which the test looks up with findChild, so
        // renaming a field's object breaks its row.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("fee empty") << "lateFeeField"
                                   << ""
                                   << "Default Late Payment Fee is required";
        QTest::newRow("fee not a number") << "lateFeeField"
                                          << "12a"
                                          << "Please enter a valid number";
        QTest::newRow("fee negative") << "lateFeeField"
                                      << "-5"
                                      << "Default Late Payment Fee cannot be negative";
        QTest::newRow("due day 0") << "dueDayField"
                                   << "0"
                                   << "Due day must be between 1 and 31";
        // Trimmed to 45 first and then refused for its range, so the message is about the range
        // and not about the format.
        QTest::newRow("due day 45") << "dueDayField"
                                    << " 45 "
                                    << "Due day must be between 1 and 31";
        QTest::newRow("grace negative") << "gracePeriodField"
                                        << "-1"
                                        << "Grace period cannot be negative";
        // Blanks count as empty for a required field.
        QTest::newRow("custom code blank") << "currencyCodeField"
                                           << "  "
                                           << "Custom Currency Code (ISO) is required";
        QTest::newRow("custom symbol empty") << "currencySymbolField"
                                             << ""
                                             << "Custom Currency Symbol is required";
    }

    void anInvalidFieldStoresNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        auto screen = makeScreen();
        // The custom code and symbol belong to the row that OTHER shows, so that choice is made
        // before an invalid text is put there.
        if (field.startsWith(QLatin1String("currency")))
            screen->chooseCurrency(QStringLiteral("OTHER"));
        // A valid change next to the invalid one: if the save wrote anything at all, this name
        // would turn up in the database.
        screen->businessNameField()->setText(QStringLiteral("Not saved"));
        auto *input = screen->findChild<AppTextField *>(field);
        QVERIFY(input);
        input->setText(text);
        // Setting the text alone brings no error; the check runs when Save is clicked.
        QVERIFY(!input->hasError());
        screen->saveButton()->click();
        // The refusal comes within the click, before anything is written: nothing is on its
        // way, and a read queued behind any write would see it.
        QCOMPARE(input->errorText(), error);
        QVERIFY(_notices.notices.isEmpty());
        QCOMPARE(stored().businessName, AppSettings().businessName);
    }

    void everyRequiredFieldIsMarked()
    {
        auto screen = makeScreen();
        // Brings the custom currency fields into view so that the check covers them as well.
        screen->chooseCurrency(QStringLiteral("OTHER"));
        QCOMPARE(TestSupport::unmarkedRequiredFields(screen.get()), QStringList());
    }

    // A renter's settings: no business details, no Save; theme, sync and updates stay.
    void theRenterViewLeavesOutTheOwnersSections()
    {
        auto screen = makeScreen();
        screen->setRenterView(true);
        // isVisibleTo asks whether the widget would show if the screen did, so the answer doesn't
        // depend on the window really being on display.
        QVERIFY(!screen->businessNameField()->isVisibleTo(screen.get()));
        QVERIFY(!screen->saveButton()->isVisibleTo(screen.get()));
        QVERIFY(screen->darkModeSwitch()->isVisibleTo(screen.get()));
        QVERIFY(screen->syncSection()->isVisibleTo(screen.get()));
        QVERIFY(screen->updateSection()->isVisibleTo(screen.get()));
    }

    void aGracePeriodOfZeroIsFine()
    {
        auto screen = makeScreen();
        // Zero is the lowest value allowed: "-1" is refused in the invalid-field test, and 0 must
        // not be mistaken for a missing value.
        screen->gracePeriodField()->setText(QStringLiteral("0"));
        QVERIFY(save(*screen));
        QCOMPARE(stored().defaultGracePeriodDays, 0);
    }

    void aStoredLateFeeOpensRounded()
    {
        AppSettings settings = SettingsViewModel::builtInDefaults();
        // The field shows whole units, so 499.5 opens as 500. Saving the page then writes the
        // rounded 500.0 back, even though the user changed nothing.
        settings.defaultLateFee = 499.5;
        store(settings);
        makeViewModel();
        auto screen = makeScreen();
        QCOMPARE(screen->lateFeeField()->text(), QStringLiteral("500"));
        QVERIFY(save(*screen));
        QCOMPARE(stored().defaultLateFee, 500.0);
    }

    void copiesTheDatabasePath()
    {
        auto screen = makeScreen();
        // Clicked right after opening, when the path may still be loading, so the comparison is
        // with the box and not with a fixed text.
        screen->copyPathButton()->click();
        // Whatever the box holds is copied, the loading text too.
        QCOMPARE(QGuiApplication::clipboard()->text(), screen->databasePath());
        QTRY_VERIFY(screen->databasePath() != QStringLiteral("Loading database path..."));
        const QString path = runSync(AppDatabase::getDatabasePath());
        QCOMPARE(screen->databasePath(), path);
        QCOMPARE(screen->databasePathLabel()->text(), path);
        // Drops the notice of the first copy, so the message checked below can come from the
        // second click alone.
        _notices.clear();
        screen->copyPathButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), path);
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Database path copied to clipboard"));
        QVERIFY(!_notices.lastIsError());
    }

    void darkModePersistsAcrossRestarts()
    {
        {
            // The inner block destroys this screen before the view model it refers to is reset
            // below.
            auto screen = makeScreen();
            QVERIFY(!screen->darkModeSwitch()->isOn());
            QCOMPARE(screen->darkModeIcon()->name(), QStringLiteral("light_mode"));
            // An unsaved edit on the page is not part of the toggle.
            const QString held = _viewModel->settings().businessName;
            screen->businessNameField()->setText(QStringLiteral("Unsaved name"));
            screen->darkModeSwitch()->click();
            // The switch turns on some time after the click, so its state is polled; the stored
            // value is read once it has changed.
            QTRY_VERIFY(screen->darkModeSwitch()->isOn());
            QCOMPARE(screen->darkModeIcon()->name(), QStringLiteral("dark_mode"));
            QVERIFY(stored().isDarkMode);
            QCOMPARE(stored().businessName, held);
        }
        // A new run: the file is opened afresh and a new view model reads it.
        QTRY_VERIFY(!_viewModel->isLoading() && !_viewModel->isReadingDatabasePath()
            && !_viewModel->isCheckingUpdate());
        _viewModel.reset();
        // With the model gone nothing is reading, so the file can be closed. The next model has to
        // open it again, and what it shows then comes from disk and not from memory.
        runSync(AppDatabase::close());
        makeViewModel();
        QVERIFY(_viewModel->settings().isDarkMode);
        auto screen = makeScreen();
        QVERIFY(screen->darkModeSwitch()->isOn());
        // Switched back as well, to show that off is stored just as on is.
        screen->darkModeSwitch()->click();
        QTRY_VERIFY(!screen->darkModeSwitch()->isOn());
        QVERIFY(!stored().isDarkMode);
    }

    void versionAndUpdateChecks()
    {
        _platform->appInfo.version = QStringLiteral("2.4.0");
        // An empty build number is shown as 1 in the about title and on the update card.
        _platform->appInfo.build = QString();
        // An update server that knows no newer release.
        auto server = TestSupport::startDevServer();
        // The empty list stands for a server without releases, so a check succeeds and finds
        // nothing newer.
        DevServer::installReleaseApi(*server, {});
        // Set before the screen opens, because opening it starts a check that needs this address.
        _platform->preferences.setString(
            QStringLiteral("real_estate_ota_update_base_url"), server->baseUrl());
        // Attached before the screen is made, or the check started on opening could be missed. The
        // service is a single shared instance, so its signal can be watched without going through
        // the screen.
        QSignalSpy checks(&AppUpdateService::instance(), &AppUpdateService::checkStarted);
        auto screen = makeScreen();
        QCOMPARE(screen->appVersion(), QStringLiteral("2.4.0"));
        QCOMPARE(screen->buildNumber(), QStringLiteral("1"));
        QCOMPARE(screen->aboutTitle(), QStringLiteral("Tolvex Ivrel v2.4.0 (Build 1)"));
        QCOMPARE(screen->updateSection()->versionText(), QStringLiteral("Version 2.4.0"));
        QCOMPARE(screen->updateSection()->buildText(), QStringLiteral("Build 1"));
        // The check on opening is silent.
        QTRY_COMPARE(checks.count(), 1);
        // The signal marks the start of a check; the notices and the status line mean something
        // only after the check has ended.
        QTRY_VERIFY(!screen->isCheckingUpdate());
        QVERIFY(_notices.notices.isEmpty());
        QCOMPARE(screen->updateSection()->statusText(),
            QStringLiteral("Your app is running the latest production build."));

        // Back to the foreground: checked again, silently; leaving it does nothing.
        _platform->appLifecycle.setForeground(false);
        QCOMPARE(checks.count(), 1);
        _platform->appLifecycle.setForeground(true);
        QTRY_COMPARE(checks.count(), 2);
        QTRY_VERIFY(!screen->isCheckingUpdate());
        QVERIFY(_notices.notices.isEmpty());

        // A check the user asks for does answer with a notice, unlike the two before it.
        screen->updateSection()->checkButton()->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Your application is up to date!"));
        QVERIFY(!_notices.lastIsError());
    }

    // The card never claims the build is the latest when it could not ask: the failed check says
    // so there (the one on opening silently, the button's with a notice as well), and a check that
    // answers puts the up-to-date line back.
    void aFailedCheckSaysSoOnTheCard()
    {
        const QString baseKey = QStringLiteral("real_estate_ota_update_base_url");
        // No server is started for this address, and the check ends with the message that none is
        // set up. This gives the failure without depending on a network.
        _platform->preferences.setString(
            baseKey, QStringLiteral("https://updates.tolvex-ivrel.example/api/v1"));
        QSignalSpy checks(&AppUpdateService::instance(), &AppUpdateService::checkStarted);
        auto screen = makeScreen();
        auto *status
            = screen->updateSection()->findChild<ThemedLabel *>(QStringLiteral("updateStatus"));
        QTRY_COMPARE(checks.count(), 1);
        QTRY_VERIFY(!screen->isCheckingUpdate());
        const QString failed = QStringLiteral("Update check failed: Could not connect to update "
                                              "server: no update server is set up");
        // Compared by its beginning, so the card may add further text after the reason. The actual
        // text is printed if the comparison fails.
        QVERIFY2(status->text().startsWith(failed), qPrintable(status->text()));
        QCOMPARE(status->role(), TextRole::error);
        QVERIFY(_notices.notices.isEmpty());

        screen->updateSection()->checkButton()->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QVERIFY(_notices.lastIsError());
        QVERIFY2(_notices.lastMessage().startsWith(failed), qPrintable(_notices.lastMessage()));
        // The card keeps its own message next to the notice: after the notice has gone, the
        // failure can still be read there.
        QVERIFY(status->text().startsWith(failed));

        auto server = TestSupport::startDevServer();
        DevServer::installReleaseApi(*server, {});
        // The address changes while the same screen stays open, so this check must read the
        // preference again and not reuse the one from opening.
        _platform->preferences.setString(baseKey, server->baseUrl());
        screen->updateSection()->checkButton()->click();
        // The second notice is the success; the first was the failure from the earlier click.
        QTRY_COMPARE(_notices.notices.size(), 2);
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Your application is up to date!"));
        QCOMPARE(
            status->text(), QStringLiteral("Your app is running the latest production build."));
        QCOMPARE(status->role(), TextRole::muted);
    }

    // Up to date: the update icon on a blue tint, a muted line and the outlined check; a known
    // release: the new-release icon, a green line and the green "Install Update".
    void theUpdateCardsFaces()
    {
        AppUpdateModel release;
        release.updateAvailable = true;
        release.versionName = QStringLiteral("2.0.0");
        // The section is built on its own, with empty callbacks, so its look depends on nothing
        // but the state passed in.
        SettingsAppUpdateSection section({
            .state = { .version = QStringLiteral("1.0.0") },
            .onCheck = [] {},
            .onAfterDialog = [] {},
        });
        section.show();
        auto *icon = section.findChild<IconGlyph *>(QStringLiteral("updateIcon"));
        auto *status = section.findChild<ThemedLabel *>(QStringLiteral("updateStatus"));
        auto *install = qobject_cast<AppButton *>(section.installButton());
        QCOMPARE(icon->name(), QStringLiteral("system_update"));
        QCOMPARE(icon->color(), ThemedLabel::colorFor(TextRole::accent));
        QCOMPARE(status->role(), TextRole::muted);
        // The two buttons take turns: one is shown while the other is hidden, and the checks after
        // setState() expect the reverse.
        QVERIFY(section.checkButton()->isVisible() && !install->isVisible());

        // Hands over a complete new state, so the version is given again along with the release.
        section.setState({ .version = QStringLiteral("1.0.0"), .availableUpdate = release });
        QCOMPARE(icon->name(), QStringLiteral("new_releases"));
        QCOMPARE(icon->color(), ThemedLabel::colorFor(TextRole::success));
        QCOMPARE(status->role(), TextRole::success);
        QCOMPARE(status->text(), QStringLiteral("New release v2.0.0 is ready to download"));
        QVERIFY(install->isVisible() && !section.checkButton()->isVisible());
        // Drawn green, its white text readable.
        const QImage face = install->grab().toImage();
        // Sampled at the middle of the width, three pixels below the top edge, to hit the button's
        // fill above its text.
        const QColor fill = face.pixelColor(face.width() / 2, 3);
        // Wants a clear green, not an exact shade: a fill of red 20, green 150 and blue 80 passes,
        // since 150 is above both 80 and 100.
        QVERIFY2(fill.green() > fill.red() + 60 && fill.green() > fill.blue() + 20,
            qPrintable(fill.name()));
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        QVERIFY(TestSupport::contrastRatio(install->foregroundColor(), fill) >= 4.5);
    }

    // An install dialog that failed to open is reported and the button opens it next time.
    void aFailedInstallDialogLeavesTheButtonWorking()
    {
        TestSupport::RecordingNavigator navigator;
        // The navigator notes each opening before it calls this, so a list of one means the first
        // attempt, which throws, and the second ends normally. The co_return makes the lambda a
        // coroutine, so the exception reaches whoever awaits the task and not the caller that
        // creates it. The captured reference is read from the lambda, which lives in the navigator
        // until the test ends.
        navigator.updateDialog = [&navigator](AppUpdateModel) -> QCoro::Task<void> {
            if (navigator.opened.size() == 1)
                throw std::runtime_error("the dialog could not be shown");
            co_return;
        };
        int afterDialog = 0;
        AppUpdateModel release;
        release.updateAvailable = true;
        release.versionName = QStringLiteral("2.0.0");
        SettingsAppUpdateSection section({
            .state = { .version = QStringLiteral("1.0.0"), .availableUpdate = release },
            .onCheck = [] {},
            .onAfterDialog = [&afterDialog] { ++afterDialog; },
            .navigator = &navigator,
        });
        section.show();
        QVERIFY(section.installButton()->isVisible());
        section.installButton()->click();
        QTRY_COMPARE(_notices.notices.size(), 1);
        QVERIFY(_notices.lastIsError());
        // The follow-up callback is for dialogs that did open and close, so a failed one must not
        // run it.
        QCOMPARE(afterDialog, 0);
        section.installButton()->click();
        QTRY_COMPARE(afterDialog, 1);
        // Both clicks reached the navigator with the release's version, so the failure did not
        // leave the button blocked.
        QCOMPARE(navigator.opened,
            QStringList({ QStringLiteral("update 2.0.0"), QStringLiteral("update 2.0.0") }));
    }

    // The version tags are tinted with the brand colour; their text still reads in both themes.
    void theBuildTagReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theBuildTagReads()
    {
        QFETCH(bool, dark);
        // Without a transition the colours are final as soon as the mode is set; otherwise the
        // contrast could be measured halfway between the themes.
        ThemeController::instance().setTransitionMs(0);
        ThemeController::instance().setDarkMode(dark);
        auto screen = makeScreen();
        auto *tag = screen->findChild<QWidget *>(QStringLiteral("updateBuild"));
        QVERIFY(tag);
        // Measured into a variable first, because a failing QVERIFY2 returns at once and would
        // skip the return to the light theme. The controller is shared by all tests in the
        // process.
        const double ratio = TestSupport::renderedContrast(tag);
        ThemeController::instance().setDarkMode(false);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    void tabFollowsReadingOrder()
    {
        auto screen = makeScreen();
        // Keyboard focus needs an active window, so the test waits for activation before it moves
        // the focus.
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        // The check the screen starts on opening disables its button (out of the chain) until
        // it ends, later on a busy machine.
        QTRY_VERIFY(!_viewModel->isCheckingUpdate());
        // Starting on the last stop makes the first Tab wrap round to the top of the page. The
        // nine names that follow are thus one full round, ending on Save again.
        screen->saveButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(TestSupport::tabChain(9),
            (QStringList { "businessNameField", "currencyDropdown", "dueDayField",
                "gracePeriodField", "lateFeeField", "darkModeSwitch", "checkForUpdatesButton",
                "copyPathButton", "saveSettingsButton" }));
    }

    void narrowWindowsStackTheRows()
    {
        // At 420 pixels the pair of custom fields is stacked, with the code above the symbol.
        // OTHER has to be chosen for the row to be laid out at all.
        auto screen = makeScreen(420);
        screen->chooseCurrency(QStringLiteral("OTHER"));
        QTRY_VERIFY(screen->currencyCodeField()->y() < screen->currencySymbolField()->y());
        screen->resize(1100, 900);
        // The same screen is widened, not rebuilt, so this shows that the layout follows a resize
        // in both directions. It is polled because the new layout may come with later events.
        QTRY_COMPARE(screen->currencyCodeField()->y(), screen->currencySymbolField()->y());
    }

    void theRoutesShowTheseScreensWithStartUpsServices()
    {
        // Built before the context and the screens that use it, so it is destroyed after them at
        // the end of the test.
        AppServices services = AppServices::build();
        AppServicesContext context(services);
        std::unique_ptr<QWidget> settings(
            RouteScreens::create(QStringLiteral("/settings"), context, nullptr));
        // The routes return plain widgets; the cast tells a real settings screen from a
        // placeholder.
        QVERIFY(qobject_cast<SettingsScreen *>(settings.get()));
        // The renter's own settings, which the tenant view's menu opens.
        QVERIFY(RouteScreens::canCreateRenterSettings(context));
        std::unique_ptr<QWidget> renterSettings(
            RouteScreens::createRenterSettings(context, nullptr));
        auto *renterScreen = qobject_cast<SettingsScreen *>(renterSettings.get());
        QVERIFY(renterScreen && renterScreen->isRenterView());
        renterSettings.reset();
        std::unique_ptr<QWidget> login(RouteScreens::createLogin(context, nullptr));
        QVERIFY(qobject_cast<LoginScreen *>(login.get()));
        // Both models outlive their first reads here only if those have ended; the sign-in
        // check's database switch starts another read of the settings.
        QTRY_VERIFY(!context.authProvider().isCheckingAuth());
        QTRY_VERIFY(!context.settingsViewModel().isLoading()
            && !context.settingsViewModel().isReadingDatabasePath()
            && !context.settingsViewModel().isCheckingUpdate());
        // The screens go before the context whose models they show.
        settings.reset();
        login.reset();

        // Without them (the shell's own tests), the placeholders stay.
        AppContext bare(nullptr);
        QVERIFY(!RouteScreens::canCreateRenterSettings(bare));
        std::unique_ptr<QWidget> placeholder(RouteScreens::createLogin(bare, nullptr));
        // The route still returns a widget without services, but it isn't the login screen.
        QVERIFY(!qobject_cast<LoginScreen *>(placeholder.get()));
    }
};

TOLVEX_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
