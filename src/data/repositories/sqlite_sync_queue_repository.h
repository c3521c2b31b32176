#pragma once

#include "domain/repositories/sync_queue_repository.h"

#include <QDateTime>
#include <QString>

class Transaction;

// Writes each change to "sync_queue" (the app's own log, counted by the header and settings)
// and mirrors it into "sync_outbox" (the push's work list) under the same identifier.
//
// The repositories queue a change inside the transaction that writes the record (enqueueIn), so
// the record and its entries are committed together or not at all. A failing queue statement
// fails that transaction; a failing outbox statement is undone on its own and dropped.
class SqliteSyncQueueRepository final : public SyncQueueRepository
{
public:
    // In a transaction of its own.
    QCoro::Task<void> enqueue(
        SyncOperation operation, QVariantMap payload, QString recordId, QString tableName) override;
    // On the worker, inside the caller's transaction; `now` is read by the caller on the event
    // loop (the clock is not the worker's to read).
    void enqueueIn(Transaction &tx, SyncOperation operation, const QVariantMap &payload,
        const QString &recordId, const QString &tableName, const QDateTime &now) const;
    // A change's time as its entries store it, worked out once for every entry of a batch: each
    // reading of a local time asks the system for its zone again.
    struct Moment
    {
        explicit Moment(const QDateTime &now);
        QString text; // sync_queue.created_at
        qint64 ms = 0; // entry identifiers; in whole seconds, sync_outbox.created_at
    };
    void enqueueIn(Transaction &tx, SyncOperation operation, const QVariantMap &payload,
        const QString &recordId, const QString &tableName, const Moment &now) const;
    QCoro::Task<QList<SyncQueueItem>> getAllItems(std::optional<QString> status) override;
    QCoro::Task<SyncStats> getSyncStats() override;
};
