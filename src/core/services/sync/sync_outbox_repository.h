#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

// Moves the push's work list through its states. Every "sync_outbox" row shares its identifier
// with a "sync_queue" row, which mirrors the state for the counts the screens show:
//
//     PENDING --markInFlight--> IN_FLIGHT --markCommitted--> (deleted)   queue: syncing, synced
//                                         --markFailed-----> PENDING     queue: failed
//
// Each mark is one transaction over both tables; an error of the queue mirror is ignored.
class SyncOutboxRepository
{
public:
    static constexpr int kBatchLimit = 500;

    static SyncOutboxRepository &instance();

    // The oldest PENDING rows (created_at, then insertion order), at most kBatchLimit, every
    // column of each.
    QCoro::Task<QList<QVariantMap>> getPendingMutations();
    QCoro::Task<void> markInFlight(QStringList ids);
    QCoro::Task<void> markCommitted(QStringList ids);
    QCoro::Task<void> markFailed(QStringList ids, QString message);
    // Rows left IN_FLIGHT by a run that ended while its push was under way go back to PENDING
    // (their queue rows to failed, with the message), so the next push sends them again. Only
    // for a file on which no push of this run is under way. Returns the number of rows.
    QCoro::Task<int> recoverInFlight(QString message);

    // The (table_name, row_id) pairs that still have a change to send, for the merge.
    static const QString &unsentRowsSql();

private:
    SyncOutboxRepository() = default;
};
