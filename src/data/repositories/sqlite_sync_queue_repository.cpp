#include "data/repositories/sqlite_sync_queue_repository.h"

#include "core/database/connection/database_connection.h"
#include "core/database/connection/sqlite_connection.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "domain/entities/record_map.h"
#include "domain/entities/record_row.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kPending = u"pending"_s;
const QString kFailed = u"failed"_s;
const QString kOutboxPending = u"PENDING"_s;

const QString &insertQueueSql()
{
    static const QString sql
        = u"INSERT OR REPLACE INTO sync_queue (id, table_name, record_id, "
          "operation, payload, status, retry_count, error_message, "
          "created_at, synced_at) VALUES (?, ?, ?, ?, ?, ?, 0, NULL, ?, NULL)"_s;
    return sql;
}

const QString &insertOutboxSql()
{
    static const QString sql = u"INSERT OR REPLACE INTO sync_outbox (id, table_name, row_id, "
                               "operation, payload, created_at, status, attempt_count, "
                               "last_attempt_at, last_error) VALUES (?, ?, ?, ?, ?, ?, ?, 0, NULL, "
                               "NULL)"_s;
    return sql;
}

// What the change of a record meets in the queue: the entry still waiting to be pushed, read
// as SyncQueueItem::fromMap reads those columns.
struct OpenEntry
{
    QString id;
    SyncOperation operation = SyncOperation::create;

    static OpenEntry of(const RecordRow &row)
    {
        OpenEntry entry;
        entry.id = RecordMap::requiredText(row, u"id"_s);
        const QVariant stored = row.value(u"operation"_s);
        if (!stored.isNull())
            entry.operation
                = Enums::parse<SyncOperation>(stored.toString()).value_or(SyncOperation::create);
        return entry;
    }
};

// The outbox mirrors the queue but never decides the outcome of a change: its errors undo its
// own statements only and are dropped.
void writeOutbox(Transaction &tx, const QString &updateSql, const QVariantList &updateValues,
    const QVariantList &insertValues)
{
    tx.bestEffort([&] {
        qint64 changed = 0;
        if (!updateSql.isEmpty())
            changed = tx.execute(updateSql, updateValues);
        if (changed == 0)
            tx.execute(insertOutboxSql(), insertValues);
    });
}

// Runs on the database worker, inside one transaction: the lookup of the open entry and the
// writes that follow it cannot be split by another change of the same record.
void applyChange(Transaction &tx, SyncOperation operation, const QVariantMap &payload,
    const QString &recordId, const QString &tableName, const SqliteSyncQueueRepository::Moment &now)
{
    // The open entry's identifier and operation; its payload is read only when it is merged.
    std::optional<OpenEntry> open;
    tx.forEachRow(u"SELECT id, operation FROM sync_queue WHERE table_name = ? AND record_id = ? "
                  "AND status IN (?, ?) LIMIT 1"_s,
        { tableName, recordId, kPending, kFailed },
        [&open](const SqlRow &row) { open = OpenEntry::of(RecordRow(row)); });
    const QString &nowText = now.text;
    const qint64 nowMs = now.ms;
    const qlonglong nowSeconds = nowMs / 1000;

    if (!open) {
        // Two entries of one record made in the same millisecond (the first already taken by the
        // push) would share an identifier, and replacing would lose the first; take the next
        // free millisecond instead.
        qint64 stampMs = nowMs;
        QString id;
        for (;;) {
            id = u"SYNC_"_s + QString::number(stampMs) + u'_' + recordId;
            if (!tx.exists(u"SELECT id FROM sync_queue WHERE id = ?"_s, { id }))
                break;
            ++stampMs;
        }
        const QString operationText = Enums::stored(operation);
        const QString json = SyncQueueItem::encodePayload(payload);
        tx.execute(
            insertQueueSql(), { id, tableName, recordId, operationText, json, kPending, nowText });
        writeOutbox(tx, QString(), {},
            { id, tableName, recordId, operationText, json, nowSeconds, kOutboxPending });
        return;
    }

    const OpenEntry &entry = *open;
    if (entry.operation == SyncOperation::create && operation == SyncOperation::delete_) {
        // Created and deleted before any push: the server never hears of it.
        tx.execute(u"DELETE FROM sync_queue WHERE id = ?"_s, { entry.id });
        tx.bestEffort([&] { tx.execute(u"DELETE FROM sync_outbox WHERE id = ?"_s, { entry.id }); });
        return;
    }

    SyncOperation kept = operation;
    QVariantMap merged = payload;
    if (entry.operation == SyncOperation::create && operation == SyncOperation::update) {
        kept = SyncOperation::create;
        tx.forEachRow(u"SELECT payload FROM sync_queue WHERE id = ?"_s, { entry.id },
            [&merged](const SqlRow &row) { merged = SyncQueueItem::decodePayload(row.value(0)); });
        for (auto it = payload.cbegin(); it != payload.cend(); ++it)
            merged.insert(it.key(), it.value());
    }
    const QString operationText = Enums::stored(kept);
    const QString json = SyncQueueItem::encodePayload(merged);

    tx.execute(u"UPDATE sync_queue SET operation = ?, payload = ?, status = ?, "
               "error_message = NULL, created_at = ? WHERE id = ?"_s,
        { operationText, json, kPending, nowText, entry.id });
    writeOutbox(tx,
        u"UPDATE sync_outbox SET operation = ?, payload = ?, status = ?, "
        "created_at = ? WHERE id = ?"_s,
        { operationText, json, kOutboxPending, nowSeconds, entry.id },
        { entry.id, tableName, recordId, operationText, json, nowSeconds, kOutboxPending });
}

} // namespace

QCoro::Task<void> SqliteSyncQueueRepository::enqueue(
    SyncOperation operation, QVariantMap payload, QString recordId, QString tableName)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QDateTime now = Platform::clock().now();
    const auto change = [operation, payload, recordId, tableName, now](Transaction &tx) {
        applyChange(tx, operation, payload, recordId, tableName, Moment(now));
    };
    co_await db.transaction(change);
}

SqliteSyncQueueRepository::Moment::Moment(const QDateTime &now)
    : text(RecordMap::formatDateTime(now))
    , ms(now.toMSecsSinceEpoch())
{ }

void SqliteSyncQueueRepository::enqueueIn(Transaction &tx, SyncOperation operation,
    const QVariantMap &payload, const QString &recordId, const QString &tableName,
    const QDateTime &now) const
{
    applyChange(tx, operation, payload, recordId, tableName, Moment(now));
}

void SqliteSyncQueueRepository::enqueueIn(Transaction &tx, SyncOperation operation,
    const QVariantMap &payload, const QString &recordId, const QString &tableName,
    const Moment &now) const
{
    applyChange(tx, operation, payload, recordId, tableName, now);
}

QCoro::Task<QList<SyncQueueItem>> SqliteSyncQueueRepository::getAllItems(
    std::optional<QString> status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    QList<QVariantMap> rows;
    if (!status || *status == u"all"_s)
        rows = co_await db.query(u"SELECT * FROM sync_queue ORDER BY created_at DESC"_s);
    else
        rows = co_await db.query(
            u"SELECT * FROM sync_queue WHERE status = ? ORDER BY created_at DESC"_s, *status);
    QList<SyncQueueItem> items;
    items.reserve(rows.size());
    for (const QVariantMap &row : rows)
        items << SyncQueueItem::fromMap(row);
    co_return items;
}

QCoro::Task<SyncStats> SqliteSyncQueueRepository::getSyncStats()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QList<QVariantMap> rows = co_await db.query(
        u"SELECT SUM(CASE WHEN status = ? THEN 1 ELSE 0 END) AS pending_count, "
        "SUM(CASE WHEN status = ? THEN 1 ELSE 0 END) AS failed_count FROM sync_queue"_s,
        kPending, kFailed);
    SyncStats stats;
    if (!rows.isEmpty()) {
        stats.pendingCount = int(rows.first().value(u"pending_count"_s).toLongLong());
        stats.failedCount = int(rows.first().value(u"failed_count"_s).toLongLong());
    }
    co_return stats;
}
