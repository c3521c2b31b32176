#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Starts work that no caller awaits. A failure never leaves the continuation: it is logged with
// `context` (who was doing what), and for a user's action also shown as an error notice.
namespace StartedTask {

// A first load or a reload nobody waits for.
void logFailures(QCoro::Task<void> task, const QString &context);
// Something a user asked for: the failure also becomes an error notice.
void reportFailures(QCoro::Task<void> task, const QString &context);

} // namespace StartedTask
