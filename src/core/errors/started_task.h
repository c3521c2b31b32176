#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Starts work that no caller awaits. A failure never leaves the continuation: it is logged with
// `context` (who was doing what), and for a user's action also shown as an error notice.
namespace StartedTask {

// A first load or a reload nobody waits for.
void logFailures(QCoro::Task<void> task, const QString &context);
// The same for work with a result, which nobody reads.
template<typename T> void logFailures(QCoro::Task<T> task, const QString &context);
// Something a user asked for: the failure also becomes an error notice.
void reportFailures(QCoro::Task<void> task, const QString &context);

namespace Detail {
template<typename T> QCoro::Task<void> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace Detail

template<typename T> void logFailures(QCoro::Task<T> task, const QString &context)
{
    logFailures(Detail::withoutResult(std::move(task)), context);
}

} // namespace StartedTask
