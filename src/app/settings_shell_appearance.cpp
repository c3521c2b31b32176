#include "app/settings_shell_appearance.h"

#include "core/errors/error_handler.h"
#include "core/errors/started_task.h"
#include "features/settings/settings_view_model.h"

#include <QDebug>

SettingsShellAppearance::SettingsShellAppearance(SettingsViewModel &settings, QObject *parent)
    : ShellAppearance(parent)
    , _settings(settings)
    , _darkMode(settings.isDarkMode())
{
    // The view model also notifies for its version, path and update state; the shell rebuilds
    // on this signal, and a rebuilt settings screen refreshes the version, so only the theme
    // may pass (else opening the settings page rebuilds it without end).
    connect(&_settings, &SettingsViewModel::changed, this, [this] {
        if (_settings.isDarkMode() == _darkMode)
            return;
        _darkMode = _settings.isDarkMode();
        emit changed();
    });
}

bool SettingsShellAppearance::isDarkMode() const
{
    return _settings.isDarkMode();
}

void SettingsShellAppearance::toggleDarkMode()
{
    // The flag flips at once; only storing it can fail, and then the new look stays for the run.
    StartedTask::logFailures(
        _settings.toggleDarkMode(), QStringLiteral("Storing the theme setting"));
}
