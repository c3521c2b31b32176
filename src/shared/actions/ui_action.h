#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// Runs what a click, a menu entry or a dialog button starts, as a coroutine, so that no screen
// needs its own try/catch or `.then` pair. An exception that leaves a Qt slot ends the program;
// here every one is caught:
//   - a `Failure` shows its own message as an error notice (ErrorHandler);
//   - anything else is logged and shown as ErrorHandler's sentence for it (a unique-key clash,
//     a foreign-key refusal, or the generic "An unexpected error occurred. Please try again.").
// The busy state is set when the action starts and cleared on every path. Once the owner is gone
// (a page destroyed, a dialog closed) nothing of it is touched again: no notice, no busy change.
//
//     connect(deleteButton, &QPushButton::clicked, this, [this, id] {
//         UiAction::run(this, [this, id](UiAction::Guard guard) -> QCoro::Task<void> {
//             PropertyViewModel &properties = _properties; // members before the first await
//             const bool confirmed = co_await ConfirmDialog::show(this, options);
//             if (!guard || !confirmed)                    // after every await: still shown?
//                 co_return;
//             co_await properties.deleteProperty(id);
//         }, { .name = QStringLiteral("Delete property"), .busy = [this](bool b) { _busy(b); } });
//     });
//
// The action (and what it captures) is kept alive until its coroutine ends. Notices of success
// are the action's own (ErrorHandler::showSuccessSnackBar, after checking the guard).
class UiAction
{
public:
    // True while the owner exists and, when it is a dialog, has not finished.
    class Guard
    {
    public:
        bool alive() const { return _owner && !*_closed; }
        explicit operator bool() const { return alive(); }

    private:
        friend class UiAction;
        QPointer<QObject> _owner;
        std::shared_ptr<bool> _closed;
    };

    using Action = std::function<QCoro::Task<void>(Guard)>;

    struct Options
    {
        QString name {}; // for the log
        std::function<void(bool)> busy {}; // true at the start; false at the end while alive
    };

    UiAction() = delete;

    // Starts the action now and returns at its first wait.
    static void run(QObject *owner, Action action, Options options);
    static void run(QObject *owner, Action action);
    // The same, for a caller that waits: true when the action ended without an error. Never
    // throws.
    static QCoro::Task<bool> perform(QObject *owner, Action action, Options options);
    static QCoro::Task<bool> perform(QObject *owner, Action action);

    // A guard for the owner: closed when it is destroyed or, for a dialog, when it finishes.
    static Guard guardFor(QObject *owner);
};
