#include "core/platform/app_info.h"

QString BuildAppInfo::versionName() const
{
    return QStringLiteral(TOLVEX_VERSION_NAME);
}

QString BuildAppInfo::buildNumber() const
{
    return QStringLiteral(TOLVEX_BUILD_NUMBER);
}

QString BuildAppInfo::platformName() const
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

bool BuildAppInfo::reportsRunningBuild() const
{
#if defined(Q_OS_WIN)
    // The installer replaces the program, its version resource and these values together.
    return true;
#else
    return false;
#endif
}
