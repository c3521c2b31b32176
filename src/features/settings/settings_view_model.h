#pragma once

#include "domain/entities/app_settings.h"

#include <QObject>
#include <qcoro/qcorotask.h>

class SettingsRepository;

// The settings in force for the run: applies their currency to the money formatting, stores
// changes and flips the dark-mode flag. Reloads when the open database changes hands, so one
// user's settings are never saved into another user's file.
class SettingsViewModel : public QObject
{
    Q_OBJECT

public:
    // Starts from the built-in defaults and starts reading the stored settings.
    explicit SettingsViewModel(SettingsRepository &settingsRepository, QObject *parent = nullptr);

    static AppSettings builtInDefaults();

    const AppSettings &settings() const { return _settings; }
    bool isDarkMode() const { return _settings.isDarkMode; }
    SettingsRepository &settingsRepository() const { return _settingsRepository; }

    // A failed read keeps what is held; listeners are notified before and after.
    QCoro::Task<void> loadSettings();
    // Makes the settings current and applies their currency, then stores them; a failed store
    // reaches the caller (the new settings stay in force) and notifies nobody.
    QCoro::Task<void> updateSettings(AppSettings settings);
    QCoro::Task<void> toggleDarkMode();

signals:
    void changed();

private:
    void _apply(const AppSettings &settings);

    SettingsRepository &_settingsRepository;
    AppSettings _settings;
    // Bumped by every change made here, so a read that started earlier does not undo it.
    quint64 _generation = 0;
};
