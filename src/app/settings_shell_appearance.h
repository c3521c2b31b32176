#pragma once

#include "shared/shell/shell_appearance.h"

class SettingsViewModel;

// The dark-mode flag of the real settings view model.
class SettingsShellAppearance final : public ShellAppearance
{
    Q_OBJECT
public:
    explicit SettingsShellAppearance(SettingsViewModel &settings, QObject *parent = nullptr);

    bool isDarkMode() const override;
    void toggleDarkMode() override;

private:
    SettingsViewModel &_settings;
    bool _darkMode;
};
