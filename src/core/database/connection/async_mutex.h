#pragma once

#include <coroutine>
#include <deque>

// Serialises coroutines on the event loop: `auto lock = co_await mutex.lock();` waits until every
// earlier holder has let go, in arrival order. The lock is released when `lock` goes out of scope
// (also on an exception); the next waiter resumes from the event loop, not inside the release.
class AsyncMutex
{
public:
    class Lock
    {
    public:
        explicit Lock(AsyncMutex *mutex)
            : _mutex(mutex)
        { }
        Lock(Lock &&other) noexcept
            : _mutex(other._mutex)
        {
            other._mutex = nullptr;
        }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        Lock &operator=(Lock &&) = delete;
        ~Lock()
        {
            if (_mutex)
                _mutex->_unlock();
        }

    private:
        AsyncMutex *_mutex;
    };

    struct Awaiter
    {
        AsyncMutex &mutex;
        bool await_ready() noexcept
        {
            if (mutex._locked)
                return false;
            mutex._locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { mutex._waiters.push_back(waiter); }
        Lock await_resume() noexcept { return Lock(&mutex); }
    };

    Awaiter lock() { return Awaiter { *this }; }
    bool isLocked() const { return _locked; }

private:
    void _unlock();

    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};
