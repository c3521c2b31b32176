// The pull half of the sync service: the server's changes since the stored cursor, a page at a
// time, each page merged in one transaction together with its cursor.
#include "core/services/sync/sync_service.h"

#include "core/database/connection/database_error.h"
#include "core/errors/failure.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/services/sync/sync_merge_engine.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "data/database/app_database.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxPages = 20;

struct Page
{
    qint64 serverTimestamp = 0;
    qint64 toCursor = 0;
    qint64 serverCursor = 0;
    bool hasMore = false;
    QJsonObject changes;
};

Page readPage(const QJsonObject &data, qint64 fromCursor)
{
    Page page;
    page.serverTimestamp = SyncService::_wholeNumber(data.value(u"server_timestamp"_s))
                               .value_or(SyncService::_nowSeconds());
    page.toCursor = fromCursor;
    const QJsonValue sync = data.value(u"sync"_s);
    if (sync.isObject()) {
        const QJsonObject meta = sync.toObject();
        page.toCursor = SyncService::_wholeNumber(meta.value(u"to_cursor"_s)).value_or(fromCursor);
        page.serverCursor
            = SyncService::_wholeNumber(meta.value(u"server_cursor"_s)).value_or(page.toCursor);
        page.hasMore = meta.value(u"has_more"_s) == QJsonValue(true);
    } else {
        page.serverCursor = page.toCursor;
    }
    const QJsonValue updates = data.value(u"cloud_updates"_s);
    if (updates.isObject())
        page.changes = updates.toObject();
    return page;
}

// The end of "Pull error: " for the user: a sentence, never the database's own text (the log
// keeps that).
QString pullFailureSentence(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error)) {
        switch (database->primaryCode()) {
        case 13: // SQLITE_FULL
            return u"the disk is full, so the pulled records could not be stored. Free some "
                   "space and pull again."_s;
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return u"the local database was busy, so the pulled records could not be stored. "
                   "Please pull again."_s;
        default:
            return u"the pulled records could not be stored in the local database. Please pull "
                   "again."_s;
        }
    }
    return u"an unexpected error occurred. Please try again."_s;
}

} // namespace

QCoro::Task<SyncResult> SyncService::executePullFromCloud()
{
    if (!isConnected())
        co_return SyncResult::failure(u"You must be logged in to pull data from cloud."_s);
    QString error;
    try {
        // One file for the whole pull: should the user's file change hands meanwhile, the next
        // merge fails on the closed handle instead of writing into the other user's file.
        const DatabaseConnection db = co_await AppDatabase::database();
        const qint64 storedCursor = co_await getLastServerCursor();
        const qint64 lastSync = getLastSyncTimestamp();
        if (storedCursor == 0 && lastSync == 0) {
            const bool hasData = co_await _hasPreExistingLocalData(db);
            if (hasData) {
                qDebug().noquote() << u"SyncService: Pre-existing local data detected on initial "
                                      "pull. Executing Push-First..."_s;
                const SyncResult push = co_await executePushToCloud();
                if (!push.success) {
                    co_return SyncResult::failure(
                        u"Failed to push pre-existing local data before pull: "_s + push.message);
                }
            }
        }

        PulledSummary totals;
        QList<SkippedRecord> skipped;
        // Records waiting for a parent that a later page may bring; what is left at the end of
        // the pull, whichever way it ends, is skipped.
        QList<HeldRecord> held;
        const auto giveUpHeld
            = [&held, &skipped] { skipped += SyncMergeEngine::giveUp(std::exchange(held, {})); };
        qint64 fromCursor = storedCursor;
        qint64 serverTimestamp = 0;
        qint64 serverCursor = 0;
        for (int pageNumber = 0; pageNumber < kMaxPages; ++pageNumber) {
            const QString path
                = u"/sync/pull?from_cursor=%1&limit=%2&last_sync_timestamp=%3"_s.arg(fromCursor)
                      .arg(SyncOutboxRepository::kBatchLimit)
                      .arg(lastSync);
            const ApiResponse<QJsonValue> reply
                = co_await ApiClient::instance().get<QJsonValue>(path);
            if (reply.statusCode == 401) {
                giveUpHeld();
                co_return SyncResult::failure(kSessionExpiredMessage);
            }
            if (reply.statusCode == 403) {
                giveUpHeld();
                co_return SyncResult::failure(kSyncDisabledMessage);
            }
            if (!reply.success || !reply.data) {
                giveUpHeld();
                const QString message = reply.message.isEmpty()
                    ? u"Failed to pull cloud updates (%1)."_s.arg(reply.statusCode)
                    : reply.message;
                co_return SyncResult::failure(message);
            }
            if (!reply.data->isObject()) {
                giveUpHeld();
                throw Failure(SyncService::_dataShapeProblem(*reply.data));
            }
            const Page page = readPage(reply.data->toObject(), fromCursor);
            const QList<HeldRecord> waiting = std::exchange(held, {});
            const MergeOutcome merged = co_await SyncMergeEngine::instance().applyPullPayload(
                page.changes, db, page.toCursor, waiting);
            for (auto it = merged.counts.cbegin(); it != merged.counts.cend(); ++it)
                totals[it.key()] += it.value();
            skipped += merged.skipped;
            held = merged.held;
            setLastPullTimestamp(page.serverTimestamp);
            setLastSyncTimestamp(page.serverTimestamp);
            // The merge stored the cursor in the page's own transaction; this is the copy.
            Platform::preferences().setInt(kLastServerCursorKey, page.toCursor);
            serverTimestamp = page.serverTimestamp;
            serverCursor = page.serverCursor;
            if (page.toCursor <= fromCursor || !page.hasMore)
                break;
            fromCursor = page.toCursor;
        }

        giveUpHeld();

        int merged = 0;
        for (const SyncCounts &counts : std::as_const(totals))
            merged += counts.total();
        QString message = merged == 0
            ? u"Local database is already synchronized with cloud."_s
            : u"Successfully pulled and merged %1 records from cloud."_s.arg(merged);
        if (!skipped.isEmpty())
            message += u' ' + skippedText(int(skipped.size())) + u'.';
        SyncResult result = SyncResult::succeeded(message);
        result.serverTimestamp = serverTimestamp;
        result.serverCursor = serverCursor;
        result.pulledSummary = totals;
        result.skippedRecords = skipped;
        co_return result;
    } catch (const std::exception &e) {
        qDebug().noquote() << u"Pull error: "_s + SyncService::_errorText(e);
        error = pullFailureSentence(e);
    } catch (...) {
        qDebug().noquote() << u"Pull error: unknown error"_s;
        error = u"an unexpected error occurred. Please try again."_s;
    }
    co_return SyncResult::failure(u"Pull error: "_s + error);
}

QString SyncService::skippedText(int count)
{
    return count == 1 ? u"1 record skipped"_s : u"%1 records skipped"_s.arg(count);
}
