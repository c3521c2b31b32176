/*
 * Attaches an empty success continuation and a logging error continuation to a task, then returns
 * without waiting for it. For a user's action the error continuation also shows a notice.
 */
#include "core/errors/started_task.h"

#include "core/errors/error_handler.h"

#include <QDebug>

namespace {

void logFailure(const QString &context, const std::exception &error)
{
    qWarning().noquote() << context + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
}

} // namespace

namespace StartedTask {

void logFailures(QCoro::Task<void> task, const QString &context)
{
    // The context is captured by value because the continuation may run after the caller's string
    // is gone.
    std::move(task).then(
        [] {}, [context](const std::exception &error) { logFailure(context, error); });
}

void reportFailures(QCoro::Task<void> task, const QString &context)
{
    std::move(task).then([] {},
        [context](const std::exception &error) {
            logFailure(context, error);
            ErrorHandler::showErrorSnackBar(error);
        });
}

} // namespace StartedTask
