#pragma once

#include <QThreadPool>
#include <utility>

// Frees a large value (a list of thousands of records) on a pool thread. Dropping such a list is
// thousands of frees: long enough, on the event loop, to stall the window. Implicit sharing is
// thread-safe, so a copy still held elsewhere simply outlives this one.
template<typename T> void releaseOffThread(T value)
{
    QThreadPool::globalInstance()->start(
        [held = std::move(value)]() mutable { const T dropped = std::move(held); });
}
