#include "core/database/connection/table_changes.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {

// What the worker has recorded and the event loop not yet delivered.
struct Log
{
    QMutex mutex;
    quint64 latest = 0;
    QHash<QString, quint64> pending;
    bool posted = false;
};

Log &log()
{
    static Log written;
    return written;
}

} // namespace

TableChanges::TableChanges()
{
    _turn.setSingleShot(true);
    _turn.setInterval(0);
    connect(&_turn, &QTimer::timeout, this, &TableChanges::_deliver);
}

TableChanges &TableChanges::instance()
{
    static TableChanges changes;
    return changes;
}

quint64 TableChanges::latest()
{
    Log &written = log();
    const QMutexLocker lock(&written.mutex);
    return written.latest;
}

void TableChanges::record(const std::vector<QString> &tables)
{
    if (tables.empty())
        return;
    Log &written = log();
    const QMutexLocker lock(&written.mutex);
    ++written.latest;
    // Before the application exists (a file opened ahead of the window system) nobody listens,
    // and whatever reads later reads after these writes.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    for (const QString &table : tables)
        written.pending.insert(table, written.latest);
    if (written.posted)
        return;
    written.posted = true;
    QMetaObject::invokeMethod(
        app, [] { instance()._deliverSoon(); }, Qt::QueuedConnection);
}

void TableChanges::_deliverSoon()
{
    // Once the events already queued have run: the replies of the writes among them resume
    // their callers first, and a reload those start reads what was written.
    if (!_turn.isActive())
        _turn.start();
}

void TableChanges::_deliver()
{
    QHash<QString, quint64> tables;
    {
        Log &written = log();
        const QMutexLocker lock(&written.mutex);
        tables.swap(written.pending);
        written.posted = false;
    }
    if (!tables.isEmpty())
        emit changed(tables);
}
