#pragma once

#include "core/platform/clock.h"
#include "core/platform/process_heap.h"

namespace BenchSupport {

// First in a benchmark's main, before any thread starts: the heap and local times as the
// application's start sets them up, so its code runs here as it runs there.
inline void prepareProcess()
{
    ProcessHeap::prepare();
    SystemClock::readZoneOnce();
}

} // namespace BenchSupport
