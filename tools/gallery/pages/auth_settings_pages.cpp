// The sign-in pages and the settings page, as a signed-out user and an owner see them.
#include "gallery_registry.h"
#include "gallery_sync.h"

#include "core/errors/started_task.h"
#include "data/database/app_user_database.h"
#include "domain/repositories/settings_repository.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/user_repository.h"
#include "features/auth/forgot_password_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/mock_auth_provider.h"
#include "features/auth/register_screen.h"
#include "features/auth/widgets/auth_submit_button.h"
#include "features/auth/widgets/dob_text_field.h"
#include "features/auth/widgets/password_text_field.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_view_model.h"
#include "features/settings/widgets/settings_app_update_section.h"
#include "shared/components/app_button.h"
#include "shared/components/notice_bar.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"

#include <QVBoxLayout>

namespace {

// An empty repository: reads find nothing and saves are dropped. It lets the sign-in provider be
// built without a database of tenants.
class NoTenants final : public TenantRepository
{
public:
    QCoro::Task<RecordList<Tenant>> getAllTenants() override { co_return {}; }
    QCoro::Task<std::optional<Tenant>> getTenantById(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<void> saveTenant(Tenant) override { co_return; }
    void saveTenant(WriteScope &, const Tenant &) override { }
};

// The same for users, including the overloads that take a WriteScope; nothing saved here can be
// read back.
class NoUsers final : public UserRepository
{
public:
    QCoro::Task<RecordList<User>> getAllUsers() override { co_return {}; }
    QCoro::Task<std::optional<User>> getUserById(QString) override { co_return std::nullopt; }
    QCoro::Task<void> saveUser(User) override { co_return; }
    std::optional<User> getUserById(WriteScope &, const QString &) override { return std::nullopt; }
    void saveUser(WriteScope &, const User &) override { }
};

// Settings held in memory, as an owner would have them.
class MemorySettings final : public SettingsRepository
{
public:
    // QCoro tasks start when called, and neither of these two awaits anything, so each has
    // finished its work by the time the call returns.
    QCoro::Task<AppSettings> getSettings() override
    {
        const AppSettings copy = settings;
        co_return copy;
    }
    QCoro::Task<void> saveSettings(AppSettings value) override
    {
        settings = value;
        co_return;
    }
    AppSettings settings;
};

// Shared by all sign-in pages for the whole run, so a state that one page leaves in the provider
// is there for the next. The statics are made on the first call, after the application object
// exists. The provider comes last because it is given the other three, and reverse destruction
// then removes it first.
MockAuthProvider &session()
{
    static NoTenants tenants;
    static NoUsers users;
    static AppUserDatabase userDatabase;
    static MockAuthProvider provider(tenants, users, userDatabase);
    return provider;
}

// One store and one view model serve every settings picture; each call overwrites their values
// with its currency and theme. The other values are the built-in defaults with a business name and
// a late fee of 750.
SettingsViewModel &settings(const QString &code, const QString &symbol, bool dark)
{
    static MemorySettings store;
    static AppUserDatabase userDatabase;
    static SettingsViewModel *viewModel = nullptr;
    AppSettings s = SettingsViewModel::builtInDefaults();
    s.businessName = QStringLiteral("Brisset Real Estate Ltd.");
    s.currencyCode = code;
    s.currencySymbol = symbol;
    s.defaultLateFee = 750;
    s.isDarkMode = dark;
    // The store is filled before the view model is first made, so that a read from it at any point
    // finds these settings and not an empty set.
    store.settings = s;
    // Made once and never deleted, so the returned reference stays valid for every screen of the
    // run.
    if (!viewModel)
        viewModel = new SettingsViewModel(store, userDatabase);
    // On later calls the constructor does not run again, so this update is what brings the new
    // currency and theme into the existing view model.
    StartedTask::logFailures(viewModel->updateSettings(s), QStringLiteral("[Gallery] Settings"));
    return *viewModel;
}

// Expects a host without a layout, as a widget takes only one, so call it once per host. The page
// comes back with its own type, ready for the caller to fill in or press.
template<typename Page> Page *fill(QWidget *host, Page *page)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}

LoginScreen *login(QWidget *host)
{
    return fill(host, new LoginScreen(session(), host));
}

// The register page is reached through the login screen, as a user would reach it. It is the login
// screen that lies in the host's layout; the returned page is the one it has just opened.
RegisterScreen *registration(QWidget *host)
{
    LoginScreen *screen = login(host);
    screen->openRegister();
    return screen->registerScreen();
}

// Works as registration() does, with the login screen in the layout and the reset page opened from
// it.
ForgotPasswordScreen *reset(QWidget *host)
{
    LoginScreen *screen = login(host);
    screen->openForgotPassword();
    return screen->forgotPasswordScreen();
}

// click() emits the button's own signal, so the page's real submit code runs. A disabled button
// ignores it.
void press(QPushButton *button)
{
    button->click();
}

} // namespace

// The extra parentheses make the macro expand to GalleryPage({ ... }), a page built from the name,
// the function and the height. The settle time is left at its default of 40 ms.
GALLERY_PAGE(auth_login,
    ({ "auth_login", [](QWidget *host, const GalleryContext &) { login(host); }, 860 }));

// The login holds only spaces and the password is untouched, so the submit meets one blank and one
// empty field.
GALLERY_PAGE(auth_login_errors,
    ({ "auth_login_errors",
        [](QWidget *host, const GalleryContext &) {
            LoginScreen *screen = login(host);
            screen->loginField()->setText(QStringLiteral("   "));
            press(screen->signInButton());
        },
        900 }));

// The refusal is staged: the button is not pressed and the notice is put up directly. Its 60
// seconds outlast the settle time and the wait for lists, which ends after about 5 seconds, so it
// cannot vanish before the picture.
GALLERY_PAGE(auth_login_refused,
    ({ "auth_login_refused",
        [](QWidget *host, const GalleryContext &) {
            LoginScreen *screen = login(host);
            screen->loginField()->setText(QStringLiteral("owner@tolvex.app"));
            screen->passwordField()->setText(QStringLiteral("not-my-password"));
            auto *notice = new NoticeBar(host);
            notice->setDisplayMs(60000);
            notice->showNotice(NoticeKind::error, QStringLiteral("Invalid login credentials."));
        },
        860 }));

GALLERY_PAGE(auth_register,
    ({ "auth_register", [](QWidget *host, const GalleryContext &) { registration(host); }, 1260 }));

// One submit meets three bad entries: an email without an @, a password of three letters and a
// confirmation that differs from it.
GALLERY_PAGE(auth_register_errors,
    ({ "auth_register_errors",
        [](QWidget *host, const GalleryContext &) {
            RegisterScreen *page = registration(host);
            page->emailField()->setText(QStringLiteral("korrin"));
            page->passwordField()->setText(QStringLiteral("abc"));
            page->confirmPasswordField()->setText(QStringLiteral("abcd"));
            press(page->submitButton());
        },
        1400 }));

// A fixed date keeps the picture the same on every run.
GALLERY_PAGE(auth_reset,
    ({ "auth_reset",
        [](QWidget *host, const GalleryContext &) {
            ForgotPasswordScreen *page = reset(host);
            page->emailField()->setText(QStringLiteral("owner@tolvex.app"));
            page->dobField()->setChosenDate(QDate(1990, 4, 12));
        },
        1160 }));

// The email has no dot after the @ and the new password has three letters; the other fields stay
// as the page opens them.
GALLERY_PAGE(auth_reset_errors,
    ({ "auth_reset_errors",
        [](QWidget *host, const GalleryContext &) {
            ForgotPasswordScreen *page = reset(host);
            page->emailField()->setText(QStringLiteral("owner@tolvex"));
            page->newPasswordField()->setText(QStringLiteral("abc"));
            press(page->submitButton());
        },
        1260 }));

// The busy state is set by hand with no request behind it, so nothing can end it before the
// picture is taken.
GALLERY_PAGE(auth_reset_busy,
    ({ "auth_reset_busy",
        [](QWidget *host, const GalleryContext &) {
            ForgotPasswordScreen *page = reset(host);
            page->submitButton()->setBusy(true);
        },
        1160 }));

GALLERY_PAGE(settings,
    ({ "settings",
        [](QWidget *host, const GalleryContext &context) {
            // The height of 0 below lets the gallery measure the layout, but Qt does not size a
            // widget below its minimum, so the host is at least 2560 high when narrow and 1720
            // when wide. The sync service is the host's child and goes with it.
            host->setMinimumHeight(context.narrow ? 2560 : 1720);
            (new GallerySync(host))->show(false, GallerySync::cycle(), 1773480413);
            fill(host,
                new SettingsScreen(
                    settings(QStringLiteral("INR"), QStringLiteral("\u20B9"), context.dark), host));
        },
        0 }));

GALLERY_PAGE(settings_custom_currency,
    ({ "settings_custom_currency",
        [](QWidget *host, const GalleryContext &context) {
            host->setMinimumHeight(context.narrow ? 2200 : 1560);
            auto *screen = fill(host,
                new SettingsScreen(
                    settings(QStringLiteral("CHF"), QStringLiteral("Fr."), context.dark), host));
            // Empties the field that settings() filled from the late fee of 750, then saves, so
            // the page is drawn after a save with no amount in it.
            screen->lateFeeField()->setText(QString());
            press(screen->saveButton());
        },
        0 }));

// The update card's three faces, one under the other: up to date, checking, a release known.
GALLERY_PAGE(settings_update_faces,
    ({ "settings_update_faces",
        [](QWidget *host, const GalleryContext &) {
            auto *column = new QVBoxLayout(host);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(16);
            AppUpdateModel release;
            release.updateAvailable = true;
            release.versionName = QStringLiteral("1.4.0");
            // The version and build are the same in all three; only isChecking and availableUpdate
            // differ, so the faces can be compared directly.
            const SettingsAppUpdateSection::State states[] = {
                { .version = QStringLiteral("1.3.2"), .buildNumber = QStringLiteral("41") },
                { .version = QStringLiteral("1.3.2"),
                    .buildNumber = QStringLiteral("41"),
                    .isChecking = true },
                { .version = QStringLiteral("1.3.2"),
                    .buildNumber = QStringLiteral("41"),
                    .availableUpdate = release },
            };
            // The callbacks do nothing, as the state is given from outside and no button is
            // pressed.
            for (const SettingsAppUpdateSection::State &state : states)
                column->addWidget(new SettingsAppUpdateSection(
                    { .state = state, .onCheck = [] {}, .onAfterDialog = [] {} }, host));
            // The stretch takes up spare height, so the cards keep their own size at the top.
            column->addStretch(1);
        },
        0 }));
