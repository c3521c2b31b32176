/*
 * Holds one in-memory copy of the settings and pushes its currency into `CurrencyFormatter`
 * whenever that copy is replaced, so formatted money and `_settings` agree. Stored settings are
 * read under the load tracking of the base class, while path reads and update checks keep their
 * own counters. Work that suspends looks at a `QPointer` or its load run before it touches the
 * model again. Listeners hear of results through `changed()`.
 */
#include "features/settings/settings_view_model.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/errors/started_task.h"
#include "core/platform/app_info.h"
#include "core/platform/platform.h"
#include "core/services/app_update_service.h"
#include "core/services/user_database_events.h"
#include "core/utils/currency_formatter.h"
#include "domain/entities/text_limits.h"
#include "domain/repositories/settings_repository.h"
#include "domain/repositories/user_database.h"

#include <QDebug>
#include <QDir>
#include <QPointer>

namespace {

const QString kLog = QStringLiteral("[SettingsViewModel] ");

// A `Failure` carries its own message, which is preferred; for other exceptions the text of
// `what()` is read as UTF-8.
QString reasonOf(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    return QString::fromUtf8(error.what());
}

} // namespace

SettingsViewModel::SettingsViewModel(
    SettingsRepository &settingsRepository, UserDatabase &userDatabase, QObject *parent)
    : ViewModel(QStringLiteral("SettingsViewModel"), parent)
    , _settingsRepository(settingsRepository)
    , _userDatabase(userDatabase)
    , _settings(builtInDefaults())
{
    // The initialiser list filled `_settings` without going through `_apply()`, so the formatter
    // is set here; money formatted before the stored settings arrive uses the built-in currency.
    CurrencyFormatter::setCurrency(_settings.currencyCode, _settings.currencySymbol);
    startLoad();
}

SettingsViewModel::~SettingsViewModel() = default;

AppSettings SettingsViewModel::builtInDefaults()
{
    AppSettings defaults;
    defaults.businessName = QStringLiteral("My Properties");
    defaults.currencySymbol = QStringLiteral("\u20B9");
    defaults.currencyCode = QStringLiteral("INR");
    defaults.defaultRentDueDay = 5;
    defaults.defaultGracePeriodDays = 5;
    defaults.defaultLateFee = 500.0;
    defaults.dueGenMonths = 1;
    defaults.isDarkMode = false;
    return defaults;
}

// Replaces settings and formatter currency together. It emits nothing, so notifying is left to the
// code around it.
void SettingsViewModel::_apply(const AppSettings &settings)
{
    _settings = settings;
    CurrencyFormatter::setCurrency(settings.currencyCode, settings.currencySymbol);
}

void SettingsViewModel::clearLoadedData()
{
    _apply(builtInDefaults());
    _availableUpdate.reset();
    _databasePath = QString::fromLatin1(loadingDatabasePath);
    // Nobody awaits this read, so an exception that escapes it goes to the log. An ordinary read
    // error is already turned into text inside `loadDatabasePath()`.
    StartedTask::logFailures(loadDatabasePath(), kLog + QStringLiteral("Reading the new path"));
}

QCoro::Task<void> SettingsViewModel::loadSettings()
{
    // The run is taken before suspending so that it can go stale. If dark mode is switched on
    // while the read is pending, `updateSettings()` invalidates the run and the older, light
    // settings that arrive afterwards are dropped.
    LoadRun run = beginLoad();
    SettingsRepository &repository = _settingsRepository;
    try {
        const AppSettings stored = co_await repository.getSettings();
        if (run.isCurrent())
            _apply(stored);
    } catch (const std::exception &error) {
        run.fail(error);
    }
}

QCoro::Task<void> SettingsViewModel::updateSettings(AppSettings settings)
{
    // Checked before anything is changed: a name that is too long leaves the settings in force,
    // the formatter and the store as they were. `size()` counts UTF-16 units, so a character
    // outside the basic plane counts as two.
    if (settings.businessName.size() > TextLimits::name) {
        throw ValidationFailure(
            QStringLiteral("Business name is too long: at most %1 characters (%2 entered).")
                .arg(TextLimits::name)
                .arg(settings.businessName.size()));
    }
    QPointer<SettingsViewModel> self(this);
    // A read already under way must not bring back what was there before this change.
    invalidateLoads();
    _apply(settings);
    co_await _settingsRepository.saveSettings(settings);
    if (self)
        emit changed();
}

QCoro::Task<void> SettingsViewModel::toggleDarkMode()
{
    // Only the flag differs in the copy; going through `updateSettings()` gives the toggle the
    // same validation, load invalidation and save as other edits.
    const AppSettings flipped = _settings.copyWith({ .isDarkMode = !_settings.isDarkMode });
    co_await updateSettings(flipped);
}

QCoro::Task<void> SettingsViewModel::loadDatabasePath()
{
    QPointer<SettingsViewModel> self(this);
    // A count rather than a flag, because reads can overlap: with two running it is 2, and the
    // first to finish leaves 1, so the path still reads as loading.
    ++_pathReads;
    emit changed();
    QString text;
    try {
        const QString path = co_await _userDatabase.path();
        qInfo().noquote() << QStringLiteral("[Settings] SQLite database path: ") + path;
        // As the user's file manager writes it (backslashes on Windows), for reading and copying.
        text = QDir::toNativeSeparators(path);
    } catch (const std::exception &error) {
        const QString reason = reasonOf(error);
        qWarning().noquote() << QStringLiteral("[Settings] Error fetching database path: ")
                + reason;
        text = QStringLiteral("Unable to determine database path (") + reason + QStringLiteral(")");
    }
    // Success and a caught error both arrive here, so the count drops once for either, unless the
    // model is gone.
    if (!self)
        co_return;
    --_pathReads;
    _databasePath = text;
    emit changed();
}

void SettingsViewModel::refreshAppVersion()
{
    const AppInfo &info = Platform::appInfo();
    const QString version = info.versionName();
    const QString build = info.buildNumber();
    _appVersion = version.isEmpty() ? QStringLiteral("1.0.0") : version;
    _buildNumber = build.isEmpty() ? QStringLiteral("1") : build;
    emit changed();
}

QCoro::Task<AppUpdateModel> SettingsViewModel::checkForUpdate()
{
    QPointer<SettingsViewModel> self(this);
    ++_updateChecks;
    emit changed();
    AppUpdateModel result;
    try {
        result = co_await AppUpdateService::instance().checkForUpdate();
    } catch (...) {
        // The count has to fall before the rethrow, or the page would show a check running
        // forever.
        if (self) {
            --_updateChecks;
            _updateCheckFailure = ErrorHandler::reasonOf(std::current_exception());
            emit changed();
        }
        throw;
    }
    if (self) {
        --_updateChecks;
        _updateCheckFailure.clear();
        // An answer without a newer release also withdraws an offer kept from an earlier check.
        _availableUpdate = result.updateAvailable ? std::optional(result) : std::nullopt;
        emit changed();
    }
    co_return result;
}
