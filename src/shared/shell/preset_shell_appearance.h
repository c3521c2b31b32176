#pragma once

#include "shared/shell/shell_appearance.h"

// Dark mode held in memory: in force while no settings view model is wired in, and in tests.
class PresetShellAppearance final : public ShellAppearance
{
    Q_OBJECT
public:
    using ShellAppearance::ShellAppearance;

    bool isDarkMode() const override { return _dark; }
    void toggleDarkMode() override { setDarkMode(!_dark); }

    void setDarkMode(bool dark)
    {
        if (_dark == dark)
            return;
        _dark = dark;
        emit changed();
    }

private:
    bool _dark = false;
};
