/*
 * Wraps a QTimer behind PlatformTimer: the inner timer's timeout is passed on as the wrapper's own
 * signal, and QtTimers hands each new timer to its caller, who owns it.
 */
#include "core/platform/timers.h"

#include <QTimer>

namespace {
class QtTimer final : public PlatformTimer
{
public:
    explicit QtTimer(bool singleShot)
        : _timer(this)
    {
        _timer.setSingleShot(singleShot);
        // Coarse timing may be off by about 5 percent, which lets the system group wake-ups.
        _timer.setTimerType(Qt::CoarseTimer);
        connect(&_timer, &QTimer::timeout, this, &PlatformTimer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { _timer.start(interval); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};
} // namespace

std::unique_ptr<PlatformTimer> QtTimers::create(const QString &name, bool singleShot)
{
    auto timer = std::make_unique<QtTimer>(singleShot);
    timer->setObjectName(name);
    return timer;
}
