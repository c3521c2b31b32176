#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now": statuses, periods and schedules read it so tests can move time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }

    // First of all, before any thread starts: local times are worked out from the system's zone
    // file as read once. With TZ unset the C library looks the file up again at every local
    // conversion (each "now" and each stored date and time read back), a file system call each;
    // named in TZ, it is read once, the same file with the same rules. A zone the user set in TZ
    // is left as it is, and so is a system without the file.
    static void readZoneOnce();
};
