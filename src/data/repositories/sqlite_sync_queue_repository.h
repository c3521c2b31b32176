#pragma once

#include "domain/repositories/sync_queue_repository.h"

#include <QDateTime>
#include <QString>

class Transaction;

// What an open UPDATE of a record that is no longer stored becomes.
enum class OrphanUpdates {
    dropped, // the parent's DELETE reaches the server, whose delete rules remove the record too
    becomeDeletions, // the server may hold the record: it is told to remove it
};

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

    // The rows the schema's delete rules (ON DELETE CASCADE) would remove along with the row,
    // as (table, id), read before it is deleted.
    using RowKey = std::pair<QString, QString>;
    static QList<RowKey> cascadeOf(Transaction &tx, const QString &table, const QString &id);
    // After the row's delete and its own queued DELETE: the open entries of the rows the cascade
    // removed follow the parent's entry. A CREATE that never went out is dropped; an UPDATE is
    // dropped when the parent's DELETE goes to the server (its cascade removes the record there)
    // and becomes a DELETE when the parent never reached the server.
    static void settleCascade(
        Transaction &tx, const QList<RowKey> &removed, const QString &table, const QString &id);
    // The open entries of records no longer stored, settled the same way: a CREATE is dropped,
    // an UPDATE as `updates` says, a DELETE stays. The number of entries changed.
    static int settleOrphanEntries(Transaction &tx, OrphanUpdates updates);
};
