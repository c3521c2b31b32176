#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <coroutine>
#include <qcoro/qcorotask.h>

// Awaits a dialog opened with open(): its result code when it finishes, or Rejected when it is
// destroyed first (its window closed under it), so an awaiting caller never hangs.
class DialogResultAwaitable
{
public:
    explicit DialogResultAwaitable(QDialog *dialog)
        : _dialog(dialog)
    { }

    bool await_ready() const noexcept { return !_dialog; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        _finished
            = QObject::connect(_dialog, &QDialog::finished, _dialog, [this, handle](int result) {
                  _result = result;
                  _resume(handle);
              });
        _destroyed = QObject::connect(_dialog, &QObject::destroyed, [this, handle] {
            // Resumed from the event loop: while destroyed() is emitted the dialog is half torn
            // down and the caller's QPointer to it is not cleared yet.
            QObject::disconnect(_finished);
            QObject::disconnect(_destroyed);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }

    int await_resume() const noexcept { return _result; }

private:
    void _resume(std::coroutine_handle<> handle)
    {
        QObject::disconnect(_finished);
        QObject::disconnect(_destroyed);
        handle.resume();
    }

    QPointer<QDialog> _dialog;
    int _result = QDialog::Rejected;
    QMetaObject::Connection _finished;
    QMetaObject::Connection _destroyed;
};

inline QCoro::Task<int> awaitDialogResult(QDialog *dialog)
{
    co_return co_await DialogResultAwaitable(dialog);
}
