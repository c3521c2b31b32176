#pragma once

#include <QFile>
#include <QString>
#include <optional>

namespace TestSupport {

// The test process's own memory, from /proc/self/status (Linux only): "VmRSS" now, "VmHWM" its
// peak. In KiB; none where the system does not tell.
inline std::optional<qint64> processMemoryKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith(field + ':'))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong(&ok);
        if (ok)
            return kib;
    }
    return std::nullopt;
}

// Starts the peak (VmHWM) again from what the process holds now; false where it cannot.
inline bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace TestSupport
