#pragma once

// What the benchmarks that drive the event loop share: running a task to its end, measuring the
// longest time the loop could not turn (what the window feels), and the font warm-up the
// application runs after its first frame.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace BenchSupport {

// Runs a task on the event loop to its end; a failure ends the benchmark.
template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    QEventLoop loop;
    auto driver = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto running = driver();
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The longest gap between two turns of the event loop while it is running: in wall time (what
// the window feels, including time the thread was not scheduled on a busy machine) and in the
// main thread's own CPU time (what our code did between two turns).
class StallMeter
{
public:
    struct Result
    {
        double wallMs = 0;
        double cpuMs = 0;
    };

    StallMeter()
    {
        _ticker.setInterval(0);
        QObject::connect(&_ticker, &QTimer::timeout, [this] {
            const double cpu = threadCpuMs();
            _longest.wallMs = std::max(_longest.wallMs, _sinceTick.nsecsElapsed() / 1e6);
            _longest.cpuMs = std::max(_longest.cpuMs, cpu - _lastCpuMs);
            _sinceTick.restart();
            _lastCpuMs = cpu;
        });
    }
    void start()
    {
        _longest = {};
        _sinceTick.start();
        _lastCpuMs = threadCpuMs();
        _ticker.start();
    }
    Result stop()
    {
        _ticker.stop();
        return _longest;
    }

    // The main thread's CPU time so far.
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

private:
    QTimer _ticker;
    QElapsedTimer _sinceTick;
    double _lastCpuMs = 0;
    Result _longest;
};

} // namespace BenchSupport
