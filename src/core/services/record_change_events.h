#pragma once

#include <QObject>
#include <QString>

// Tells whoever shows copies of records that a synchronised table of the open file changed (a
// record saved or deleted, or a pulled page merged), so that it can read them again. Announced
// from the database worker or the event loop; `changed` is always delivered on the event loop,
// after the announcing call has returned.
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
};
