/*
 * Records local changes in "sync_queue" and mirrors them in "sync_outbox" under the same ids. Both
 * enqueue and enqueueIn end in applyChange, which folds a new change into the record's open entry
 * or adds one. For a delete that cascades, cascadeOf must run while the child rows still exist,
 * and settleCascade after the parent's deletion was queued. settleOrphanEntries does the same kind
 * of settling for entries whose record is already gone.
 */
#include "data/repositories/sqlite_sync_queue_repository.h"

#include "core/database/connection/database_connection.h"
#include "core/database/connection/sqlite_connection.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "domain/entities/record_map.h"
#include "domain/entities/record_row.h"

#include <QHash>
#include <QSet>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// An entry is open, and so still takes in later changes, while its status is one of these two.
const QString kPending = u"pending"_s;
const QString kFailed = u"failed"_s;
// The outbox spells its waiting status differently from the queue; the two are not interchangeable
// in a query.
const QString kOutboxPending = u"PENDING"_s;

const QString &insertQueueSql()
{
    static const QString sql
        = u"INSERT OR REPLACE INTO sync_queue (id, table_name, record_id, "
          "operation, payload, status, retry_count, error_message, "
          "created_at, synced_at) VALUES (?, ?, ?, ?, ?, ?, 0, NULL, ?, NULL)"_s;
    return sql;
}

// The value order differs from the queue's insert: created_at comes before status here. It is also
// whole seconds, where the queue stores text.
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
        // A NULL or unknown operation counts as a create, and settleEntry reads it the same way. A
        // delete meeting such an entry therefore removes it.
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
        // An empty `updateSql` goes straight to the insert. An update that hits no row does so as
        // well, which restores a mirror row that was lost.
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
    // Entries in other states are passed over, so a record that was pushed before starts a new
    // entry with its next change.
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
        // For record "r1" at 1700000000123 the identifier is SYNC_1700000000123_r1, or
        // SYNC_1700000000124_r1 if that is taken. Only the identifier moves on: created_at keeps
        // the real time.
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

    // Unless a create is being updated, the new change replaces the old one whole: an update
    // followed by a delete leaves a delete with the delete's payload.
    SyncOperation kept = operation;
    QVariantMap merged = payload;
    // The server does not have the record yet, so the entry must stay a create and carry all
    // fields. A queued {name: A, floor: 2} updated with {name: B} becomes {name: B, floor: 2};
    // sending the update's fields alone could lose the floor.
    if (entry.operation == SyncOperation::create && operation == SyncOperation::update) {
        kept = SyncOperation::create;
        tx.forEachRow(u"SELECT payload FROM sync_queue WHERE id = ?"_s, { entry.id },
            [&merged](const SqlRow &row) { merged = SyncQueueItem::decodePayload(row.value(0)); });
        for (auto it = payload.cbegin(); it != payload.cend(); ++it)
            merged.insert(it.key(), it.value());
    }
    const QString operationText = Enums::stored(kept);
    const QString json = SyncQueueItem::encodePayload(merged);

    // The identifier stays, so the mirror row can still be found by it. A failed entry becomes
    // pending again with its error cleared and its time set to this change, but retry_count is not
    // reset.
    tx.execute(u"UPDATE sync_queue SET operation = ?, payload = ?, status = ?, "
               "error_message = NULL, created_at = ? WHERE id = ?"_s,
        { operationText, json, kPending, nowText, entry.id });
    writeOutbox(tx,
        u"UPDATE sync_outbox SET operation = ?, payload = ?, status = ?, "
        "created_at = ? WHERE id = ?"_s,
        { operationText, json, kOutboxPending, nowSeconds, entry.id },
        { entry.id, tableName, recordId, operationText, json, nowSeconds, kOutboxPending });
}

// The tables whose changes are queued, parents before children; the only names spliced into the
// statements below.
const QStringList &queuedTables()
{
    // cascadeOf and settleOrphanEntries look at these tables only: a table missing here has its
    // open entries left unsettled when its rows disappear.
    static const QStringList tables { u"properties"_s, u"buildings"_s, u"custom_services"_s,
        u"units"_s, u"unit_services"_s, u"tenants"_s, u"tenancy_agreements"_s, u"bills"_s,
        u"payments"_s };
    return tables;
}

// An open entry of a record that is gone, settled as `updates` says. True when it changed.
bool settleEntry(
    Transaction &tx, const QString &entryId, const QString &operation, OrphanUpdates updates)
{
    const std::optional<SyncOperation> parsed = Enums::parse<SyncOperation>(operation);
    const SyncOperation op = parsed.value_or(SyncOperation::create);
    // A deletion is right for a record that is gone, so it stays queued and does not count as
    // changed.
    if (op == SyncOperation::delete_)
        return false;
    // A create that was never pushed leaves nothing to delete on the server. An update can go only
    // if the caller says so with `dropped`; otherwise it turns into a deletion below.
    if (op == SyncOperation::create || updates == OrphanUpdates::dropped) {
        tx.execute(u"DELETE FROM sync_queue WHERE id = ?"_s, { entryId });
        tx.bestEffort([&] { tx.execute(u"DELETE FROM sync_outbox WHERE id = ?"_s, { entryId }); });
        return true;
    }
    const QString deletion = Enums::stored(SyncOperation::delete_);
    tx.execute(
        u"UPDATE sync_queue SET operation = ?, status = ?, error_message = NULL WHERE id = ?"_s,
        { deletion, kPending, entryId });
    tx.bestEffort([&] {
        const qint64 changed
            = tx.execute(u"UPDATE sync_outbox SET operation = ?, status = ? WHERE id = ?"_s,
                { deletion, kOutboxPending, entryId });
        // A hit on the mirror row is enough; the insert below is for when there was none.
        if (changed > 0)
            return;
        // The mirror row went missing: made again from the entry, at the entry's own time.
        tx.execute(u"INSERT OR REPLACE INTO sync_outbox (id, table_name, row_id, operation, "
                   "payload, created_at, status, attempt_count, last_attempt_at, last_error) "
                   "SELECT id, table_name, record_id, ?, payload, "
                   "COALESCE(CAST(strftime('%s', created_at, 'utc') AS INTEGER), 0), ?, 0, NULL, "
                   "NULL FROM sync_queue WHERE id = ?"_s,
            { deletion, kOutboxPending, entryId });
    });
    return true;
}

} // namespace

// Walks the foreign keys breadth first and returns the rows a delete of this one would take along,
// children before grandchildren. The ids are read from the rows themselves, so call it before the
// delete.
QList<SqliteSyncQueueRepository::RowKey> SqliteSyncQueueRepository::cascadeOf(
    Transaction &tx, const QString &table, const QString &id)
{
    struct Rule
    {
        QString child;
        QString column;
    };
    // parent table -> the children its delete removes, from the file's own schema.
    QHash<QString, QList<Rule>> rules;
    for (const QString &child : queuedTables()) {
        // Only CASCADE keys matter: under other actions, such as SET NULL, the child row is not
        // removed with its parent.
        for (const QVariantMap &key : tx.query(u"PRAGMA foreign_key_list("_s + child + u')')) {
            if (key.value(u"on_delete"_s).toString().compare(u"CASCADE"_s, Qt::CaseInsensitive)
                != 0)
                continue;
            const QString parent = key.value(u"table"_s).toString();
            const QString column = key.value(u"from"_s).toString();
            if (queuedTables().contains(parent))
                rules[parent].append({ child, column });
        }
    }
    QList<RowKey> removed;
    QList<RowKey> parents { { table, id } };
    // A row can be reached by two paths, such as a unit through its property and through its
    // building; it is listed once. This also ends the walk if keys form a circle. The newline
    // keeps table and id apart in the key.
    QSet<QString> seen;
    while (!parents.isEmpty()) {
        const RowKey parent = parents.takeFirst();
        for (const Rule &rule : rules.value(parent.first)) {
            // The column comes from the schema of the table named in our own list.
            const QString sql = u"SELECT id FROM "_s + rule.child + u" WHERE \""_s
                + QString(rule.column).replace(u'"', u"\"\""_s) + u"\" = ?"_s;
            for (const QVariantMap &row : tx.query(sql, { parent.second })) {
                const RowKey child { rule.child, row.value(u"id"_s).toString() };
                const QString key = child.first + u'\n' + child.second;
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                removed << child;
                parents << child;
            }
        }
    }
    return removed;
}

// `removed` is what cascadeOf returned before the delete. The parent's own change must be queued
// first, because the query below looks for it.
void SqliteSyncQueueRepository::settleCascade(
    Transaction &tx, const QList<RowKey> &removed, const QString &table, const QString &id)
{
    if (removed.isEmpty())
        return;
    // If the parent was created and deleted before a push, applyChange has dropped its entry and
    // no deletion will be sent. The server then cascades nothing, so an open update of a child
    // must become a deletion of its own.
    const bool parentReachesServer = tx.exists(
        u"SELECT 1 FROM sync_queue WHERE table_name = ? AND record_id = ? AND status IN (?, ?) "
        "AND operation = ?"_s,
        { table, id, kPending, kFailed, Enums::stored(SyncOperation::delete_) });
    const OrphanUpdates updates
        = parentReachesServer ? OrphanUpdates::dropped : OrphanUpdates::becomeDeletions;
    for (const RowKey &row : removed) {
        const QList<QVariantMap> open = tx.query(
            u"SELECT id, operation FROM sync_queue WHERE table_name = ? AND record_id = ? AND "
            "status IN (?, ?)"_s,
            { row.first, row.second, kPending, kFailed });
        for (const QVariantMap &entry : open)
            settleEntry(tx, entry.value(u"id"_s).toString(),
                entry.value(u"operation"_s).toString(), updates);
    }
}

// Returns how many entries were removed or turned into deletions. Run again with nothing new
// queued, it gives 0: the former are gone and the latter are left as they are.
int SqliteSyncQueueRepository::settleOrphanEntries(Transaction &tx, OrphanUpdates updates)
{
    int settled = 0;
    for (const QString &table : queuedTables()) {
        // A file that lacks the table (a test's bare file) has no rows to hold entries against.
        if (tx.query(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"_s, { table })
                .isEmpty())
            continue;
        // A table name cannot be bound as a parameter, so it is spliced in from queuedTables; the
        // values stay bound.
        const QList<QVariantMap> orphans = tx.query(u"SELECT q.id, q.operation FROM sync_queue q "
                                                    "WHERE q.status IN (?, ?) AND q.table_name = ? "
                                                    "AND NOT EXISTS (SELECT 1 FROM "_s
                + table + u" t WHERE t.id = q.record_id)"_s,
            { kPending, kFailed, table });
        for (const QVariantMap &entry : orphans) {
            if (settleEntry(tx, entry.value(u"id"_s).toString(),
                    entry.value(u"operation"_s).toString(), updates))
                ++settled;
        }
    }
    return settled;
}

QCoro::Task<void> SqliteSyncQueueRepository::enqueue(
    SyncOperation operation, QVariantMap payload, QString recordId, QString tableName)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Taken before the transaction starts, so waiting for the database does not shift the time of
    // the change. The lambda holds copies because it runs later, on the database worker.
    const QDateTime now = Platform::clock().now();
    const auto change = [operation, payload, recordId, tableName, now](Transaction &tx) {
        applyChange(tx, operation, payload, recordId, tableName, Moment(now));
    };
    co_await db.transaction(change);
}

// Text and milliseconds come from the same instant, so the queue's created_at and the outbox's
// seconds agree.
SqliteSyncQueueRepository::Moment::Moment(const QDateTime &now)
    : text(RecordMap::formatDateTime(now))
    , ms(now.toMSecsSinceEpoch())
{ }

// Joins the caller's transaction, so the change and its queue entry are committed or undone
// together. The overload below takes a ready Moment, which spares a batch from formatting the same
// time for each record.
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
    // No status and the word "all" both mean no filter.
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
    // Over an empty queue SUM gives NULL, not 0; toLongLong turns that into 0 below.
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
