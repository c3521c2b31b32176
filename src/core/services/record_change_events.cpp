#include "core/services/record_change_events.h"

#include <QCoreApplication>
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
    QMetaObject::invokeMethod(
        this, [this, table] { emit changed(table); }, Qt::QueuedConnection);
}
