#include "core/database/connection/async_mutex.h"

#include <QTimer>

void AsyncMutex::_unlock()
{
    if (_waiters.empty()) {
        _locked = false;
        return;
    }
    // Hand the lock straight to the next waiter, so nobody can slip in between.
    const std::coroutine_handle<> next = _waiters.front();
    _waiters.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}
