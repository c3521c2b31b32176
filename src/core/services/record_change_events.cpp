#include "core/services/record_change_events.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

RecordChangeEvents::RecordChangeEvents()
{
    // Made by whichever thread announces first; it belongs to the event loop's thread.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

RecordChangeEvents &RecordChangeEvents::instance()
{
    static RecordChangeEvents events;
    return events;
}

void RecordChangeEvents::announce(const QString &table)
{
    {
        const QMutexLocker lock(&_mutex);
        if (_pending.contains(table))
            return;
        _pending << table;
        // One delivery is already on its way for the others.
        if (_pending.size() > 1)
            return;
    }
    QMetaObject::invokeMethod(
        this, [this] { _deliver(); }, Qt::QueuedConnection);
}

void RecordChangeEvents::_deliver()
{
    QStringList tables;
    {
        const QMutexLocker lock(&_mutex);
        tables.swap(_pending);
    }
    for (const QString &table : std::as_const(tables))
        emit changed(table);
}
