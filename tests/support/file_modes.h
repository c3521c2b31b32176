#pragma once

#include <QFileInfo>
#include <QString>

namespace TestSupport {

// The Unix mode bits of a file or folder in octal, e.g. "600"; empty when it does not exist.
inline QString modeOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QFileDevice::Permissions p = info.permissions();
    int mode = 0;
    const std::pair<QFileDevice::Permission, int> bits[] = { { QFileDevice::ReadOwner, 0400 },
        { QFileDevice::WriteOwner, 0200 }, { QFileDevice::ExeOwner, 0100 },
        { QFileDevice::ReadGroup, 040 }, { QFileDevice::WriteGroup, 020 },
        { QFileDevice::ExeGroup, 010 }, { QFileDevice::ReadOther, 04 },
        { QFileDevice::WriteOther, 02 }, { QFileDevice::ExeOther, 01 } };
    for (const auto &[permission, bit] : bits) {
        if (p.testFlag(permission))
            mode |= bit;
    }
    return QString::number(mode, 8);
}

} // namespace TestSupport
