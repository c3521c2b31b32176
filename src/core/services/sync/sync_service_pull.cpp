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
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Bounds one pull to 20 requests. When the server still has more after the last of them, the pull
// ends normally and the next one goes on from the stored cursor.
constexpr int kMaxPages = 20;

// One reply's "data" reduced to what the page loop uses. An empty refusal means the page may be
// merged.
struct Page
{
    qint64 serverTimestamp = 0;
    qint64 toCursor = 0;
    qint64 serverCursor = 0;
    bool hasMore = false;
    QJsonObject changes;
    // Why the page cannot be taken; its changes are then not stored.
    QString refusal;
};

// Cursors travel as JSON numbers, which hold whole numbers exactly only up to 2^53.
constexpr double kLargestCursor = 9007199254740992.0;

// QJsonObject::value() gives undefined for a missing key, so a missing key and an explicit null
// count alike as "not sent".
bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// fromCursor is both the fallback and the lower bound for the page's cursor. Without a "to_cursor"
// the page keeps fromCursor, so its changes are still merged but the loop in
// executePullFromCloud() stops after it. From 120, a page to 120 or 150 is taken and one to 119 is
// refused.
Page readPage(const QJsonObject &data, qint64 fromCursor)
{
    Page page;
    page.serverTimestamp = SyncService::_wholeNumber(data.value(u"server_timestamp"_s))
                               .value_or(SyncService::_nowSeconds());
    page.toCursor = fromCursor;
    const QJsonValue sync = data.value(u"sync"_s);
    if (sync.isObject()) {
        const QJsonObject meta = sync.toObject();
        const QJsonValue to = meta.value(u"to_cursor"_s);
        if (isPresent(to)) {
            const double number = to.toDouble();
            if (!to.isDouble() || number != std::trunc(number) || number < -kLargestCursor
                || number > kLargestCursor) {
                page.refusal = u"The server sent a page whose cursor is not a whole number, so "
                               "the page was not stored. Please try again later."_s;
                return page;
            }
            // The range test above makes this conversion exact.
            page.toCursor = qint64(number);
            // Stored, an older cursor would bring older versions back over newer ones.
            if (page.toCursor < fromCursor) {
                page.refusal = u"The server sent a page that goes back to cursor %1 from %2, so "
                               "the page was not stored. Please try again later."_s.arg(
                                   QString::number(page.toCursor), QString::number(fromCursor));
                return page;
            }
        }
        // Reported in the result only; the loop moves on by toCursor.
        page.serverCursor
            = SyncService::_wholeNumber(meta.value(u"server_cursor"_s)).value_or(page.toCursor);
        // Only a JSON true asks for another page; a missing key, 1 or "true" ends the pull.
        page.hasMore = meta.value(u"has_more"_s) == QJsonValue(true);
    } else {
        page.serverCursor = page.toCursor;
    }
    // Anything but an object leaves the changes empty. The page is not refused for that, so its
    // cursor still moves forward.
    const QJsonValue updates = data.value(u"cloud_updates"_s);
    if (updates.isObject())
        page.changes = updates.toObject();
    return page;
}

// The end of "Pull error: " for the user: a sentence, never the database's own text (the log
// keeps that).
QString pullFailureSentence(const std::exception &error)
{
    // A Failure already carries a sentence for the user and passes unchanged; a DatabaseError is
    // mapped by its code.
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

// Each page is committed with its own cursor, so an error on page 3 leaves pages 1 and 2 merged
// and the next pull starts at page 2's cursor. The failed result does not carry the totals of
// those pages.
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
        // Read once and sent unchanged with every page, although a first push and each merged page
        // store newer times meanwhile.
        const qint64 lastSync = getLastSyncTimestamp();
        // Both values must be 0; a stored cursor or an earlier sync time skips the push.
        if (storedCursor == 0 && lastSync == 0) {
            const bool hasData = co_await _hasPreExistingLocalData(db);
            if (hasData) {
                qDebug().noquote() << u"SyncService: Pre-existing local data detected on initial "
                                      "pull. Executing Push-First..."_s;
                // This half leaves the busy flag alone, so it can run inside the pull. Its failure
                // ends the pull before any server record is merged over the local data.
                const SyncResult push = co_await executePushToCloud();
                if (!push.success) {
                    co_return SyncResult::failure(
                        u"Failed to push pre-existing local data before pull: "_s + push.message);
                }
            }
        }

        PulledSummary totals;
        QList<SkippedRecord> skipped;
        // Records waiting for their parent stay in the file from page to page and pull to pull.
        std::optional<int> waiting;
        qint64 fromCursor = storedCursor;
        qint64 serverTimestamp = 0;
        qint64 serverCursor = 0;
        const ApiCallOptions options = ApiCallOptions::sync();
        for (int pageNumber = 0; pageNumber < kMaxPages; ++pageNumber) {
            const QString path
                = u"/sync/pull?from_cursor=%1&limit=%2&last_sync_timestamp=%3"_s.arg(fromCursor)
                      .arg(SyncOutboxRepository::kBatchLimit)
                      .arg(lastSync);
            const ApiResponse<QJsonValue> reply
                = co_await ApiClient::instance().get<QJsonValue>(path, options);
            // 401 and 403 are tested before the general failure so that they give their fixed
            // messages and not the server's text.
            if (reply.statusCode == 401)
                co_return SyncResult::failure(kSessionExpiredMessage);
            if (reply.statusCode == 403)
                co_return SyncResult::failure(kSyncDisabledMessage);
            if (!reply.success || !reply.data) {
                const QString message = reply.message.isEmpty()
                    ? u"Failed to pull cloud updates (%1)."_s.arg(reply.statusCode)
                    : reply.message;
                co_return SyncResult::failure(message);
            }
            // The exception is caught below, so its text reaches the user behind "Pull error: ".
            if (!reply.data->isObject())
                throw Failure(SyncService::_dataShapeProblem(*reply.data));
            const Page page = readPage(reply.data->toObject(), fromCursor);
            // Tested before the merge, so a refused page changes neither the records nor the
            // cursor.
            if (!page.refusal.isEmpty()) {
                qWarning().noquote() << u"SyncService: page refused: "_s + page.refusal;
                co_return SyncResult::failure(page.refusal);
            }
            // The steps below must follow the merge: if it throws, the sync times and the cursor
            // copy in the preferences do not run ahead of the file.
            const MergeOutcome merged = co_await SyncMergeEngine::instance().applyPullPayload(
                page.changes, db, page.toCursor);
            // Adds up per key, so a key that appears on several pages ends with the sum of them.
            for (auto it = merged.counts.cbegin(); it != merged.counts.cend(); ++it)
                totals[it.key()] += it.value();
            skipped += merged.skipped;
            // Replaced, not added: if page 1 leaves 3 records waiting and page 2 leaves 1, the
            // result says 1 and not 4.
            waiting = merged.waiting;
            setLastPullTimestamp(page.serverTimestamp);
            setLastSyncTimestamp(page.serverTimestamp);
            // The merge stored the cursor in the page's own transaction; this is the copy.
            Platform::preferences().setInt(kLastServerCursorKey, page.toCursor);
            serverTimestamp = page.serverTimestamp;
            serverCursor = page.serverCursor;
            // A page that does not move the cursor ends the loop even with has_more set, since the
            // next request would ask from the same cursor again.
            if (page.toCursor <= fromCursor || !page.hasMore)
                break;
            fromCursor = page.toCursor;
        }
        if (!waiting)
            waiting = co_await SyncMergeEngine::waitingCount(db);

        int merged = 0;
        for (const SyncCounts &counts : std::as_const(totals))
            merged += counts.total();
        // Skipped or waiting records rule out the up-to-date message. With 0 merged and 2 skipped
        // the text is "No new records were merged from cloud. 2 records skipped."
        const bool nothingNew = merged == 0 && skipped.isEmpty() && *waiting == 0;
        QString message;
        if (nothingNew)
            message = kUpToDateMessage;
        else if (merged == 0)
            message = u"No new records were merged from cloud."_s;
        else
            message = u"Successfully pulled and merged %1 records from cloud."_s.arg(merged);
        if (!skipped.isEmpty())
            message += u' ' + skippedText(int(skipped.size())) + u'.';
        if (*waiting > 0)
            message += u' ' + waitingText(*waiting) + u'.';
        SyncResult result = SyncResult::succeeded(message);
        result.serverTimestamp = serverTimestamp;
        result.serverCursor = serverCursor;
        result.pulledSummary = totals;
        result.skippedRecords = skipped;
        result.waitingForParent = *waiting;
        result.upToDate = nothingNew;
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
    // Zero takes the plural. The text has no full stop; the pull's message adds it.
    return count == 1 ? u"1 record skipped"_s : u"%1 records skipped"_s.arg(count);
}

QString SyncService::waitingText(int count)
{
    return count == 1 ? u"1 record waits for its parent"_s
                      : u"%1 records wait for their parent"_s.arg(count);
}
