#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <vector>

// Tells the event loop which tables were written through the database worker, whoever wrote them:
// a save, a batch of dues, a merged page of a pull, a migration. A job that wrote rows (also
// through a trigger or a foreign-key action, and also one rolled back afterwards: that costs a
// needless read) counts as one write, numbered in order. Its number is taken on the worker before
// the job's reply goes back, so whatever starts reading once the reply is in reads after it.
//
// `changed` comes once per turn of the event loop, however many writes that turn brought.
class TableChanges : public QObject
{
    Q_OBJECT

public:
    // Made on the event loop's thread the first time a write is delivered, or when first asked.
    static TableChanges &instance();

    // The number of the latest write so far; any thread.
    static quint64 latest();

    // On the database worker, once a job that wrote `tables` has run.
    static void record(const std::vector<QString> &tables);

signals:
    // Each table written since the last delivery, with the number of its latest write.
    void changed(const QHash<QString, quint64> &tables);

private:
    TableChanges();
    void _deliverSoon();
    void _deliver();

    QTimer _turn;
};
