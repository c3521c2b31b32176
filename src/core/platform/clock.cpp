#include "core/platform/clock.h"

#include <QFileInfo>
#include <QtGlobal>

void SystemClock::readZoneOnce()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    static const char zoneFile[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QLatin1String(zoneFile)))
        return;
    // The colon: a file, not a rule spelt in the variable.
    qputenv("TZ", QByteArray(":") + zoneFile);
#endif
}
