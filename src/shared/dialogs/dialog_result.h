#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <coroutine>
#include <optional>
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

// Opens a dialog and awaits its result, listening before it opens: a platform dialog that runs
// modally inside open() (Windows' print dialog) has finished by the time open() returns. None
// when the dialog neither showed nor finished (it refused to open); Rejected when it was
// destroyed first.
class DialogOpenAwaitable
{
public:
    explicit DialogOpenAwaitable(QDialog *dialog)
        : _dialog(dialog)
    { }

    bool await_ready() const noexcept { return !_dialog; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        _finished = QObject::connect(_dialog, &QDialog::finished, _dialog, [this](int result) {
            _result = result;
            _done = true;
            _resumeIfWaiting();
        });
        _destroyed = QObject::connect(_dialog, &QObject::destroyed, [this] {
            _done = true;
            if (!_waiting)
                return;
            // Resumed from the event loop: while destroyed() is emitted the dialog is half torn
            // down and the caller's QPointer to it is not cleared yet.
            _disconnect();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle = _handle] { handle.resume(); },
                Qt::QueuedConnection);
        });
        _handle = handle;
        _dialog->open();
        if (_done || !_dialog || !_dialog->isVisible()) {
            if (!_done)
                _refused = true;
            _disconnect();
            return false;
        }
        _waiting = true;
        return true;
    }

    std::optional<int> await_resume() const noexcept
    {
        if (_refused)
            return std::nullopt;
        return _result;
    }

private:
    void _resumeIfWaiting()
    {
        if (!_waiting)
            return;
        _disconnect();
        _handle.resume();
    }

    void _disconnect()
    {
        QObject::disconnect(_finished);
        QObject::disconnect(_destroyed);
    }

    QPointer<QDialog> _dialog;
    std::coroutine_handle<> _handle;
    int _result = QDialog::Rejected;
    bool _done = false;
    bool _waiting = false;
    bool _refused = false;
    QMetaObject::Connection _finished;
    QMetaObject::Connection _destroyed;
};

inline QCoro::Task<std::optional<int>> openDialogAndAwait(QDialog *dialog)
{
    co_return co_await DialogOpenAwaitable(dialog);
}
