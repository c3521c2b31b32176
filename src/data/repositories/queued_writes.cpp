/*
 * Turns a row change into a job that a caller later runs with a transaction. save and remove only
 * read the clock and move their arguments into a lambda; the database is first touched when the
 * lambda runs. saveIn is the body of save's job and also serves callers that already hold a
 * transaction. The queue is captured by reference, so it must outlive each job made here.
 */
#include "data/repositories/queued_writes.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"

using namespace Qt::StringLiterals;

QueuedWrites::Job QueuedWrites::save(
    const SqliteSyncQueueRepository &queue, const SqlRows::Table &table, QVariantMap row)
{
    const QDateTime now = Platform::clock().now();
    return [&queue, table, row = std::move(row), now](
               Transaction &tx) { saveIn(tx, queue, table, row, now); };
}

void QueuedWrites::saveIn(Transaction &tx, const SqliteSyncQueueRepository &queue,
    const SqlRows::Table &table, const QVariantMap &row, const QDateTime &now)
{
    // The write comes first because its result picks the operation: true means a new row and
    // queues create, false queues update.
    const bool inserted = SqlRows::saveInPlace(tx, table, row);
    queue.enqueueIn(tx, inserted ? SyncOperation::create : SyncOperation::update, row,
        row.value(u"id"_s).toString(), table.name, now);
}

QueuedWrites::Job QueuedWrites::remove(const SqliteSyncQueueRepository &queue,
    const SqlRows::Table &table, QString id, PayloadBefore payloadBefore)
{
    const QDateTime now = Platform::clock().now();
    return [&queue, table, id = std::move(id), payloadBefore = std::move(payloadBefore), now](
               Transaction &tx) {
        std::optional<QVariantMap> payload;
        if (payloadBefore)
            payload = payloadBefore(tx, id);
        // Only nullopt or a missing callback falls back to the id; a map that payloadBefore
        // returns, even an empty one, is queued as it is.
        if (!payload)
            payload = QVariantMap { { u"id"_s, id } };
        // The rows the schema's delete rules take along, read while they are still there.
        const auto removed = SqliteSyncQueueRepository::cascadeOf(tx, table.name, id);
        tx.execute(u"DELETE FROM "_s + table.name + u" WHERE id = ?"_s, { id });
        queue.enqueueIn(tx, SyncOperation::delete_, *payload, id, table.name, now);
        SqliteSyncQueueRepository::settleCascade(tx, removed, table.name, id);
    };
}
