#pragma once

#include "core/models/app_update_model.h"
#include "domain/entities/app_settings.h"
#include "shared/view_models/view_model.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

class SettingsRepository;
class UserDatabase;

// The settings in force for the run: applies their currency to the money formatting, stores
// changes and flips the dark-mode flag. When the open database changes hands it falls back to
// the built-in defaults and reloads, so one user's settings are never saved into another user's
// file. Also holds what the settings page shows besides them: the database file's path, the
// running version and the update check. A read or check that ends after the model is gone
// touches nothing.
class SettingsViewModel : public ViewModel
{
    Q_OBJECT

public:
    static constexpr auto loadingDatabasePath = "Loading database path...";

    // Starts from the built-in defaults and starts reading the stored settings.
    SettingsViewModel(SettingsRepository &settingsRepository, UserDatabase &userDatabase,
        QObject *parent = nullptr);
    ~SettingsViewModel() override;

    static AppSettings builtInDefaults();

    const AppSettings &settings() const { return _settings; }
    bool isDarkMode() const { return _settings.isDarkMode; }
    SettingsRepository &settingsRepository() const { return _settingsRepository; }
    // isLoading() holds while the settings are read; this while the database path is.
    bool isReadingDatabasePath() const { return _pathReads > 0; }

    // A failed read keeps what is held; listeners are notified before and after. A change made
    // meanwhile wins over what the read brings.
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> load() override { return loadSettings(); }
    // Makes the settings current and applies their currency, then stores them; a failed store
    // reaches the caller (the new settings stay in force) and notifies nobody.
    QCoro::Task<void> updateSettings(AppSettings settings);
    QCoro::Task<void> toggleDarkMode();

    // The open database file, or a sentence saying why it is not known.
    QString databasePath() const { return _databasePath; }
    QCoro::Task<void> loadDatabasePath();

    QString appVersion() const { return _appVersion; }
    QString buildNumber() const { return _buildNumber; }
    // Reads the running version and build; an empty one reads as 1.0.0 / 1.
    void refreshAppVersion();

    bool isCheckingUpdate() const { return _updateChecks > 0; }
    const std::optional<AppUpdateModel> &availableUpdate() const { return _availableUpdate; }
    // Asks the update server; isCheckingUpdate() holds meanwhile and clears on every path. The
    // answer is kept and returned; a failure keeps the last answer and reaches the caller.
    QCoro::Task<AppUpdateModel> checkForUpdate();
    // Why the last check failed ("Could not connect to update server: ..."); empty once one
    // has answered.
    QString updateCheckFailure() const { return _updateCheckFailure; }

protected:
    void clearLoadedData() override;

private:
    void _apply(const AppSettings &settings);

    SettingsRepository &_settingsRepository;
    UserDatabase &_userDatabase;
    AppSettings _settings;
    int _pathReads = 0;
    QString _databasePath = QString::fromLatin1(loadingDatabasePath);
    QString _appVersion = QStringLiteral("1.0.0");
    QString _buildNumber = QStringLiteral("1");
    int _updateChecks = 0;
    std::optional<AppUpdateModel> _availableUpdate;
    QString _updateCheckFailure;
};
