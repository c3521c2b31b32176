#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// Tells whoever shows copies of records that a synchronised table of the open file changed (a
// record saved or deleted, or a pulled page merged), so that it can read them again. Announced
// from the database worker or the event loop; `changed` is always delivered on the event loop,
// after the announcing call has returned. A table announced again before its delivery is
// delivered once (a batch of dues announces every bill it writes).
class RecordChangeEvents : public QObject
{
    Q_OBJECT

public:
    static RecordChangeEvents &instance();

    void announce(const QString &table);

signals:
    void changed(const QString &table);

private:
    RecordChangeEvents();
    void _deliver();

    QMutex _mutex;
    QStringList _pending; // in the order first announced
};
