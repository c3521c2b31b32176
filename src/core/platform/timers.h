#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QTimer;

// A timer on the event loop: periodic, or one-shot when made so.
class PlatformTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts, or restarts, counting the interval from now.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// Makes the timers of schedules, so tests can fire them without waiting.
class Timers
{
public:
    virtual ~Timers() = default;
    // `name` only tells timers apart in tests and logs.
    virtual std::unique_ptr<PlatformTimer> create(const QString &name, bool singleShot) = 0;
};

class QtTimers final : public Timers
{
public:
    std::unique_ptr<PlatformTimer> create(const QString &name, bool singleShot) override;
};
