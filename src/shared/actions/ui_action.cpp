/*
 * Runs a caller's coroutine under one try/catch and turns a failure into a notice, a log line or
 * both. The short forms of run() and perform() fill in default options, and run() drops the task
 * that perform() returns. perform() makes the guard, raises the busy state and awaits the action.
 * Copies of a guard share one closed flag, so a finished dialog is seen by each copy.
 */
#include "shared/actions/ui_action.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"

#include <QDebug>
#include <QDialog>
#include <QScopeGuard>

namespace {

void logFailure(const QString &name, const QString &detail)
{
    qDebug().noquote() << QStringLiteral("[UiAction] %1 failed: %2").arg(name, detail);
}

} // namespace

UiAction::Guard UiAction::guardFor(QObject *owner)
{
    Q_ASSERT(owner);
    Guard guard;
    guard._owner = owner;
    guard._closed = std::make_shared<bool>(false);
    if (auto *dialog = qobject_cast<QDialog *>(owner)) {
        // The connection lasts as long as the dialog, so it holds the flag weakly: once the last
        // guard is gone, lock() gives null and the slot does nothing.
        const std::weak_ptr<bool> closed = guard._closed;
        QObject::connect(dialog, &QDialog::finished, dialog, [closed] {
            if (const std::shared_ptr<bool> flag = closed.lock())
                *flag = true;
        });
    }
    return guard;
}

void UiAction::run(QObject *owner, Action action, Options options)
{
    // perform() catches everything, so the task can be left to finish on its own.
    perform(owner, std::move(action), std::move(options));
}

void UiAction::run(QObject *owner, Action action)
{
    run(owner, std::move(action), Options());
}

QCoro::Task<bool> UiAction::perform(QObject *owner, Action action)
{
    return perform(owner, std::move(action), Options());
}

QCoro::Task<bool> UiAction::perform(QObject *owner, Action action, Options options)
{
    const Guard guard = guardFor(owner);
    const QString name = options.name.isEmpty() ? QStringLiteral("Action") : options.name;
    const std::function<void(bool)> busy = options.busy;
    if (busy)
        busy(true);
    // Declared after `guard` and `busy`, which it reads by reference, so it runs before they are
    // destroyed. The catch blocks run earlier still: a notice is shown before the busy state
    // clears.
    const auto clearBusy = qScopeGuard([&guard, &busy] {
        if (busy && guard)
            busy(false);
    });
    try {
        // `action` lives in this frame, so what its lambda captured outlives the run.
        QCoro::Task<void> running = action(guard);
        // An exception that ended the action's coroutine is rethrown by this await, inside the
        // try.
        co_await std::move(running);
        co_return true;
    } catch (const Failure &failure) {
        if (guard)
            ErrorHandler::showErrorSnackBar(failure.message());
        else
            logFailure(name, failure.message());
    } catch (const std::exception &error) {
        logFailure(name, QString::fromUtf8(error.what()));
        if (guard)
            ErrorHandler::showErrorSnackBar(error);
    } catch (...) {
        logFailure(name, QStringLiteral("an exception of unknown type"));
        if (guard)
            ErrorHandler::showErrorSnackBar(std::current_exception());
    }
    co_return false;
}
