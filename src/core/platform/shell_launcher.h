#pragma once

#include <QString>

// Opens a file (an installer, a saved document) with the system's shell.
class ShellLauncher
{
public:
    virtual ~ShellLauncher() = default;
    virtual bool openFile(const QString &path) = 0;
};

class SystemShellLauncher final : public ShellLauncher
{
public:
    bool openFile(const QString &path) override;
};
