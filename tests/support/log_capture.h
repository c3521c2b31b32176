/*
 * Installs a Qt message handler that stores each message under a mutex and then passes it to the
 * handler that was there before. The handler is a plain function, so it finds the object through
 * one static pointer; two captures must therefore not overlap.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

// Collects every debug line written (from any thread) while it exists, and still prints them.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler goes in, so that its first message finds the capture.
        current() = this;
        _previous = qInstallMessageHandler(&LogCapture::_handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker locker(&_mutex);
        return _lines;
    }
    // The lines that start with the prefix.
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
    void clear()
    {
        QMutexLocker locker(&_mutex);
        _lines.clear();
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void _handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogCapture *capture = current()) {
            {
                // This lock ends before the earlier handler runs, so that handler can call lines()
                // without a deadlock.
                QMutexLocker locker(&capture->_mutex);
                capture->_lines << message;
            }
            if (capture->_previous)
                capture->_previous(type, context, message);
        }
    }

    mutable QMutex _mutex;
    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

} // namespace TestSupport
