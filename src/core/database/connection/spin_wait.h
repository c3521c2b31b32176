#pragma once

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#endif

// Waiting awake for something another thread is about to do: cheaper than sleeping when it comes
// within microseconds, since a thread that sleeps waits for the system to schedule it again
// (on a busy machine, far longer than the wait itself).
namespace SpinWait {

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
    _mm_pause();
#endif
}

// With one core the thread being waited for cannot run meanwhile.
inline bool worthIt()
{
    static const bool several = std::thread::hardware_concurrency() > 1;
    return several;
}

// Busy-waits until `ready()` holds or `limit` has passed; true when it holds. Every few dozen
// microseconds it offers its core to any thread waiting for it there: on a busy machine the
// thread being waited for may have been queued behind this one.
template<typename Ready> bool until(std::chrono::nanoseconds limit, const Ready &ready)
{
    if (ready() || !worthIt())
        return ready();
    constexpr auto kYieldEvery = std::chrono::microseconds(20);
    auto lastYield = std::chrono::steady_clock::now();
    const auto end = lastYield + limit;
    for (;;) {
        // The clock is read every few microseconds only.
        for (int i = 0; i < 32; ++i) {
            if (ready())
                return true;
            relax();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return ready();
        if (now - lastYield >= kYieldEvery) {
            std::this_thread::yield();
            lastYield = now;
        }
    }
}

} // namespace SpinWait
