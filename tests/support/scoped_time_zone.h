#pragma once

#include <QByteArray>
#include <ctime>

namespace TestSupport {

// Runs the rest of the scope in another local time zone (a TZ name such as "Africa/Cairo"),
// then puts the one of the process back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : _hadZone(qEnvironmentVariableIsSet("TZ"))
        , _previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (_hadZone)
            qputenv("TZ", _previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool _hadZone;
    QByteArray _previous;
};

} // namespace TestSupport
