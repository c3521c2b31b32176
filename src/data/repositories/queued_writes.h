#pragma once

#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_sync_queue_repository.h"

#include <QVariantMap>
#include <functional>
#include <optional>

// A record change and its sync entries as one worker job: the row is written and its change
// queued (sync_queue and sync_outbox) in one transaction, so a crash or a failing queue write
// never leaves a stored change that is not queued, nor an entry without its change.
//
//     const auto save = QueuedWrites::save(syncQueueRepository, table, property.toMap());
//     co_await db.transaction(save);
//
// Each function reads the clock when it is called, on the event loop; the job it returns runs on
// the database worker.
namespace QueuedWrites {

using Job = std::function<void(Transaction &)>;

// Saves the row in place and queues `create` (no row had its identifier) or `update`.
Job save(const SqliteSyncQueueRepository &queue, const SqlRows::Table &table, QVariantMap row);
// The same, run at once inside the caller's transaction, with the time the caller read.
void saveIn(Transaction &tx, const SqliteSyncQueueRepository &queue, const SqlRows::Table &table,
    const QVariantMap &row, const QDateTime &now);

// The delete's payload, read inside the job before the delete; none gives a payload holding
// only "id".
using PayloadBefore = std::function<std::optional<QVariantMap>(Transaction &, const QString &id)>;

// Deletes the row by identifier and queues `delete` with its payload; the queued changes of the
// rows the delete rules remove with it are settled in the same transaction.
Job remove(const SqliteSyncQueueRepository &queue, const SqlRows::Table &table, QString id,
    PayloadBefore payloadBefore = {});

} // namespace QueuedWrites
