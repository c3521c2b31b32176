#include "core/platform/shell_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool SystemShellLauncher::openFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
