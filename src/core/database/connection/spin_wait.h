#pragma once

#include <chrono>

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

// Busy-waits until `ready()` holds or `limit` has passed; true when it holds.
template<typename Ready> bool until(std::chrono::nanoseconds limit, const Ready &ready)
{
    if (ready())
        return true;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The clock is read every few microseconds only.
        for (int i = 0; i < 32; ++i) {
            if (ready())
                return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
    }
}

} // namespace SpinWait
