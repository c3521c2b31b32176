#pragma once

#include <QString>

// What the running application says of itself.
class AppInfo
{
public:
    virtual ~AppInfo() = default;
    virtual QString versionName() const = 0;
    virtual QString buildNumber() const = 0;
    // "windows", "linux" or "macos".
    virtual QString platformName() const = 0;
    // True where the build number is the running program's own (on Windows, as its version
    // resource states it), so it tells which release is installed; false where an installer's
    // launch is the best record of that there is.
    virtual bool reportsRunningBuild() const = 0;
};

class BuildAppInfo final : public AppInfo
{
public:
    QString versionName() const override;
    QString buildNumber() const override;
    QString platformName() const override;
    bool reportsRunningBuild() const override;
};
