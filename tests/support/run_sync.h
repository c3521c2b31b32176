/*
 * Lets an ordinary function wait for a coroutine: a driver coroutine stores the task's value or
 * error in a shared state and quits a local event loop, after which runSync hands the outcome to
 * its caller.
 */
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>

namespace TestSupport {

struct TimeoutError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs the event loop until the task finishes and returns its value or rethrows its error.
// Unlike QCoro::waitFor it neither hangs when the task throws nor waits forever.
template<typename T>
T runSync(QCoro::Task<T> task, int timeoutMs = 10000)
{
    struct State
    {
        QEventLoop loop;
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    };
    // Shared with the driver, because after a timeout this function leaves while the task may
    // still finish and use the loop.
    auto state = std::make_shared<State>();
    auto driver = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                s->value.emplace(co_await std::move(t));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    auto running = driver(std::move(task), state);
    // A QCoro task runs at once up to its first suspension. If it finished there, quit() has
    // already been called, and a loop entered now would not notice it.
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state->loop.exec();
    }
    if (!state->done)
        throw TimeoutError("runSync: the task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace TestSupport

using TestSupport::runSync;
