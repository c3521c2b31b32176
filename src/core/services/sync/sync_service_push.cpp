// The push half of the sync service: the outbox batch (or, on a file that has never pulled, a
// full copy of the synchronised tables) goes to the server in one request.
#include "core/services/sync/sync_service.h"

#include "core/errors/failure.h"
#include "core/network/api_client.h"
#include "core/network/json_key_order.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "core/services/sync/sync_tables.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/id_generator.h"
#include "data/database/app_database.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// What one push sends, with the outbox ids to settle afterwards. A full copy has no ids, as its
// records do not come from the outbox.
struct Batch
{
    QStringList ids;
    // Tables in the order the server applies them (QJsonObject would sort them).
    QList<JsonBody::Member> changes;
    int recordCount = 0;
};

// The outbox rows as the records the server receives, grouped by table, oldest first. A queued
// deletion carries "deleted_at" (the time of the change) so the server removes the record.
Batch batchOf(const QList<QVariantMap> &rows)
{
    // Tables keep the order of their first row: rows for bills, tenants, bills give bills with two
    // records, then tenants with one, and a recordCount of 3. The hash has no order of its own, so
    // tableOrder holds it.
    Batch batch;
    QHash<QString, QJsonArray> byTable;
    QStringList tableOrder;
    for (const QVariantMap &row : rows) {
        const QVariant id = row.value(u"id"_s);
        if (!id.isNull())
            batch.ids << id.toString();
        const QString table = row.value(u"table_name"_s).toString();
        const QVariant payload = row.value(u"payload"_s);
        if (table.isEmpty() || payload.isNull())
            continue;
        // A payload that does not parse as a JSON object or array is sent as the plain string it
        // is.
        QJsonValue record = payload.toString();
        const QJsonDocument decoded = QJsonDocument::fromJson(payload.toString().toUtf8());
        if (decoded.isObject())
            record = decoded.object();
        else if (decoded.isArray())
            record = decoded.array();
        // Only an object can take the extra key; an array or a string goes out unchanged. The
        // operation is compared without regard to case.
        if (record.isObject() && row.value(u"operation"_s).toString().toUpper() == u"DELETE"_s) {
            QJsonObject deletion = record.toObject();
            const qint64 changedAt = row.value(u"created_at"_s).toLongLong();
            deletion.insert(u"deleted_at"_s,
                AppDateUtils::toIsoDateTime(QDateTime::fromSecsSinceEpoch(changedAt)));
            record = deletion;
        }
        // Must come before byTable[table], which creates the entry and would make every table look
        // known.
        if (!byTable.contains(table))
            tableOrder << table;
        byTable[table].append(record);
        ++batch.recordCount;
    }
    for (const QString &table : std::as_const(tableOrder))
        batch.changes.append({ table, byTable.value(table) });
    return batch;
}

// Counts records, not tables: 2 properties and 3 units give 5.
int recordCountOf(const QList<JsonBody::Member> &changes)
{
    int count = 0;
    for (const JsonBody::Member &table : changes)
        count += int(table.second.toArray().size());
    return count;
}

// A full copy's tables in the fixed order, parents before children.
QList<JsonBody::Member> inTableOrder(const QJsonObject &copy)
{
    // Walks the fixed list instead of the copy, whose keys are sorted by name and would put bills
    // before properties.
    QList<JsonBody::Member> ordered;
    for (const QString &table : SyncTables::all()) {
        if (copy.contains(table))
            ordered.append({ table, copy.value(table) });
    }
    return ordered;
}

// Set in the user's file once a full copy went up: later pushes send only changes, even before
// a pull has stored a cursor.
const QString kFullCopySentKey = u"full_copy_pushed"_s;

} // namespace

QCoro::Task<bool> SyncService::_hasPreExistingLocalData(DatabaseConnection db)
{
    // Stops at the first row found, so a filled file costs few queries.
    const auto probe = [](Transaction &tx) {
        for (const QString &table : SyncTables::localData()) {
            // Our own table names only.
            if (!tx.query(u"SELECT 1 FROM "_s + table + u" LIMIT 1"_s).isEmpty())
                return true;
        }
        return false;
    };
    co_return co_await db.transaction(probe);
}

QCoro::Task<QJsonObject> SyncService::_gatherLocalChanges(DatabaseConnection db)
{
    // One transaction reads all the tables, so a child row and its parent come from the same state
    // of the file. With SELECT * each column becomes a key of the record, so a column added to a
    // table is sent too.
    const auto gather = [](Transaction &tx) {
        QJsonObject changes;
        for (const QString &table : SyncTables::all()) {
            QJsonArray records;
            for (const QVariantMap &row : tx.query(u"SELECT * FROM "_s + table))
                records.append(QJsonObject::fromVariantMap(row));
            if (!records.isEmpty())
                changes.insert(table, records);
        }
        return changes;
    };
    co_return co_await db.transaction(gather);
}

// Rows marked in flight must end as committed or failed. The settled flag is false while that is
// still owed, and the end of the method pays it when an exception cut the normal path short. The
// outbox goes first; a full copy is considered only when no rows are pending.
QCoro::Task<SyncResult> SyncService::executePushToCloud()
{
    if (!isConnected())
        co_return SyncResult::failure(u"You must be logged in to push data to cloud."_s);
    QStringList markedIds;
    bool settled = true;
    QString error;
    try {
        // Must precede the read of pending rows, so that rows returned to the outbox can join this
        // batch.
        co_await _recoverInFlightRows();
        const QList<QVariantMap> rows
            = co_await SyncOutboxRepository::instance().getPendingMutations();
        Batch batch = batchOf(rows);
        bool fullCopy = false;
        if (rows.isEmpty()) {
            const DatabaseConnection db = co_await AppDatabase::database();
            const bool hasData = co_await _hasPreExistingLocalData(db);
            // -1 means "not read": without local data neither the cursor nor the full-copy marker
            // is looked up, and the copy is skipped. A copy needs local data, cursor 0 and no
            // marker.
            qint64 cursor = -1;
            if (hasData)
                cursor = co_await getLastServerCursor();
            qint64 copySent = 0;
            if (cursor == 0)
                copySent = co_await SyncMetaRepository::instance().getInt(kFullCopySentKey);
            if (cursor == 0 && copySent == 0) {
                const QJsonObject copy = co_await _gatherLocalChanges(db);
                batch.changes = inTableOrder(copy);
                batch.recordCount = recordCountOf(batch.changes);
                fullCopy = true;
            }
        }
        // Having nothing to send is a success, so a pull that pushes first goes on. No row has
        // been marked yet.
        if (batch.recordCount == 0)
            co_return SyncResult::succeeded(u"No local records found to push."_s);

        // Marked before the request, so a run that ends midway leaves rows that
        // _recoverInFlightRows() can find. The ids are noted only after the marking succeeded; if
        // it throws, nothing is marked failed.
        if (!batch.ids.isEmpty()) {
            co_await SyncOutboxRepository::instance().markInFlight(batch.ids);
            markedIds = batch.ids;
            settled = false;
        }
        JsonBody body = JsonBody::orderedObject({
            { u"device_id"_s, QStringLiteral(TOLVEX_SYNC_DEVICE_ID) },
            { u"client_sync_id"_s, IdGenerator::generate() },
        });
        // Built as an ordered member list to keep the table order of the batch in the request.
        body.appendMember(u"changes"_s, JsonBody::orderedObject(batch.changes));
        const QString path = u"/sync/push"_s;
        const ApiCallOptions options = ApiCallOptions::sync();
        const ApiResponse<QJsonValue> reply
            = co_await ApiClient::instance().post<QJsonValue>(path, body, options);

        // The status codes come first so that their own messages win over the general failure
        // text.
        std::optional<QString> refusal;
        if (reply.statusCode == 401)
            refusal = kSessionExpiredMessage;
        else if (reply.statusCode == 403)
            refusal = kSyncDisabledMessage;
        else if (reply.statusCode == 413)
            refusal = tooLargeMessage(reply.message);
        else if (!reply.success || !reply.data)
            refusal = reply.message.isEmpty() ? u"Push failed with server error."_s : reply.message;
        if (refusal) {
            // After a refused full copy markedIds is empty and the marker stays unset, so a later
            // push can send the copy again.
            co_await SyncOutboxRepository::instance().markFailed(markedIds, *refusal);
            // Set after the write: if markFailed() throws, the end of the method tries once more.
            settled = true;
            co_return SyncResult::failure(*refusal);
        }

        // Thrown while settled is still false, so the rows end as failed and not as committed.
        if (!reply.data->isObject())
            throw Failure(SyncService::_dataShapeProblem(*reply.data));
        const QJsonObject data = reply.data->toObject();
        // The number is what was sent; the server's own figures go into pushedSummary.
        SyncResult result
            = SyncResult::succeeded(u"Successfully pushed %1 records."_s.arg(batch.recordCount));
        result.serverTimestamp = SyncService::_wholeNumber(data.value(u"server_timestamp"_s))
                                     .value_or(SyncService::_nowSeconds());
        const QJsonValue sync = data.value(u"sync"_s);
        if (sync.isObject())
            result.serverCursor
                = SyncService::_wholeNumber(sync.toObject().value(u"server_cursor"_s));
        // QJsonObject sorts its keys, so the server's order is read from the raw reply body.
        if (data.value(u"pushed_summary"_s).isObject()) {
            result.pushedSummary = data.value(u"pushed_summary"_s).toObject();
            result.pushedSummaryOrder
                = JsonKeyOrder::keysAt(reply.body, { u"data"_s, u"pushed_summary"_s });
        }

        co_await SyncOutboxRepository::instance().markCommitted(markedIds);
        settled = true;
        // Written only after an accepted copy; an earlier write would let a failed copy block the
        // next one.
        if (fullCopy)
            co_await SyncMetaRepository::instance().setInt(kFullCopySentKey, 1);
        setLastPushTimestamp(*result.serverTimestamp);
        setLastSyncTimestamp(*result.serverTimestamp);
        // The reply's cursor is not the pull cursor: changes other devices made before it have
        // not been pulled yet. Only a merged page moves the pull cursor.
        co_return result;
    } catch (const std::exception &e) {
        // Unlike the pull, the error's own text goes into the result and into the failed rows.
        error = SyncService::_errorText(e);
    } catch (...) {
        error = u"unknown error"_s;
    }
    const QString message = u"Push error: "_s + error;
    qDebug().noquote() << message;
    // Done here because C++ does not allow co_await inside a catch handler.
    if (!settled) {
        // A failure here is only logged, so the caller still gets the first error.
        try {
            co_await SyncOutboxRepository::instance().markFailed(markedIds, message);
        } catch (const std::exception &e) {
            qDebug().noquote() << u"Push error: the batch could not be marked failed: "_s
                    + SyncService::_errorText(e);
        }
    }
    co_return SyncResult::failure(message);
}
