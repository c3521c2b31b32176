#pragma once

#include <QString>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <link.h>
#endif

namespace TestSupport {

// Whether this process can list the libraries it has loaded (Linux only).
constexpr bool canListLoadedLibraries()
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

// The image plugins this process has loaded so far; empty where that cannot be listed.
inline QStringList loadedImagePlugins()
{
    QStringList found;
#ifdef Q_OS_LINUX
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *list) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (name.contains(QLatin1String("/imageformats/")))
                static_cast<QStringList *>(list)->append(name);
            return 0;
        },
        &found);
#endif
    return found;
}

} // namespace TestSupport
