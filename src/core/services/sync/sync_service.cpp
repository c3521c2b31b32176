/*
 * Runs pushes and pulls one at a time and publishes their outcome. pushToCloud and pullFromCloud
 * go through _runByHand, the full cycle through syncBidirectional; both raise _isSyncing, await
 * executePushToCloud or executePullFromCloud, read the counts again and then lower the flag and
 * store _lastResult. Listeners hear of new state through changed() and read it from the members.
 * The object can be deleted while a coroutine is suspended, so the longer ones hold a QPointer to
 * it and test that before touching a member again.
 */
#include "core/services/sync/sync_service.h"

#include "core/errors/started_task.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/database/connection/table_changes.h"
#include "core/services/sync/sync_merge_engine.h"
#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "core/services/user_database_events.h"
#include "data/database/app_database.h"
#include "domain/repositories/sync_queue_repository.h"

#include <QDebug>
#include <QPointer>
#include <exception>
#include <memory>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {
// As a function-local static it exists whenever a constructor first asks for it. The service built
// last is the registered one, and the QPointer turns null when that object is deleted, so
// instance() then returns null.
QPointer<SyncService> &registered()
{
    static QPointer<SyncService> service;
    return service;
}
} // namespace

const QString SyncService::kLastSyncTimestampKey = u"realestate_last_sync_timestamp"_s;
const QString SyncService::kLastPullTimestampKey = u"realestate_last_pull_timestamp"_s;
const QString SyncService::kLastPushTimestampKey = u"realestate_last_push_timestamp"_s;
const QString SyncService::kLastServerCursorKey = u"realestate_last_server_cursor"_s;
const QString SyncService::kNotSignedInMessage = u"You must be logged in to synchronize."_s;
const QString SyncService::kAlreadyRunningMessage = u"Sync already in progress."_s;
// SyncScheduler looks for "session expired" in a failure's text to leave out its retries. Worded
// otherwise, this failure would be retried after five minutes as long as a token is still held.
const QString SyncService::kSessionExpiredMessage = u"Session expired. Please log in again."_s;
const QString SyncService::kSyncDisabledMessage
    = u"Cloud sync feature is disabled on the server for this account."_s;
const QString SyncService::kUpToDateMessage
    = u"Local database is already synchronized with cloud."_s;

QString SyncService::tooLargeMessage(const QString &serverMessage)
{
    const QString plain = u"The data is too large for the server to take in one request."_s;
    if (serverMessage.trimmed().isEmpty())
        return plain;
    return plain + u" The server said: "_s + serverMessage.trimmed();
}

SyncService::SyncService(QObject *parent)
    : QObject(parent)
{
    registered() = this;
}

SyncService::SyncService(SyncQueueRepository &queue, QObject *parent)
    : QObject(parent)
    , _queue(&queue)
{
    // Registered before the start-up task begins: a QCoro task runs at once up to its first
    // suspension, so code it reaches can already ask for instance().
    registered() = this;
    // 0 means that no time was stored; the member then stays empty instead of showing 1970.
    const qint64 last = getLastSyncTimestamp();
    if (last > 0)
        _lastSyncedTime = QDateTime::fromSecsSinceEpoch(last);
    StartedTask::logFailures(_startUp(), u"SyncService start-up"_s);
    // Another user's file holds other counts.
    connect(&UserDatabaseEvents::instance(), &UserDatabaseEvents::switched, this, [this] {
        // Cleared before the new file's cursor is read, so the previous file's answer does not
        // stand for the new one while that read is suspended.
        _openFilePulled = false;
        StartedTask::logFailures(refreshStats(), u"[SyncService] Counting the queue"_s);
        StartedTask::logFailures(_readPulledState(), u"[SyncService] Reading the pull cursor"_s);
    });
    // Each saved record waits in the queue: the header counts it at once. One count for the
    // writes of one turn (a batch of dues queues every bill).
    connect(&TableChanges::instance(), &TableChanges::changed, this,
        [this](const QHash<QString, quint64> &tables) {
            if (tables.contains(u"sync_queue"_s))
                StartedTask::logFailures(refreshStats(), u"[SyncService] Counting the queue"_s);
        });
}

SyncService::~SyncService() = default;

QString SyncService::_errorText(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DatabaseError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

QString SyncService::_dataShapeProblem(const QJsonValue &data)
{
    QString kind = u"a value of another kind"_s;
    if (data.isArray())
        kind = u"a list"_s;
    else if (data.isString())
        kind = u"a text"_s;
    else if (data.isDouble())
        kind = u"a number"_s;
    else if (data.isBool())
        kind = u"true or false"_s;
    return u"the server's reply is not in the expected form (its \"data\" is %1, not an object)."_s
        .arg(kind);
}

std::optional<qint64> SyncService::_wholeNumber(const QJsonValue &value)
{
    // A numeric text is refused, not converted: "12" gives none. A number loses its fraction, so
    // 12.9 gives 12.
    if (!value.isDouble())
        return std::nullopt;
    return qint64(value.toDouble());
}

qint64 SyncService::_nowSeconds()
{
    return Platform::clock().now().toMSecsSinceEpoch() / 1000;
}

SyncService *SyncService::instance()
{
    return registered().data();
}

bool SyncService::isConnected() const
{
    return ApiClient::instance().hasToken();
}

qint64 SyncService::lastSyncedAt() const
{
    return _lastSyncedTime ? _lastSyncedTime->toMSecsSinceEpoch() / 1000 : 0;
}

QCoro::Task<void> SyncService::_startUp()
{
    QPointer<SyncService> self(this);
    // Recovery comes before the counting, so the changes it queues again are already in the counts
    // that refreshStats publishes.
    co_await _recoverInFlightRows();
    if (!self)
        co_return;
    co_await refreshStats();
    if (self)
        co_await _readPulledState();
}

QCoro::Task<void> SyncService::_readPulledState()
{
    QPointer<SyncService> self(this);
    const QString key = SyncMetaRepository::kLastPullCursorKey;
    const std::optional<QString> cursor = co_await SyncMetaRepository::instance().getString(key);
    // A stored cursor, whatever its value, marks the open file as pulled. Listeners are told only
    // when that answer differs from the one held.
    if (!self || _openFilePulled == cursor.has_value())
        co_return;
    _openFilePulled = cursor.has_value();
    emit changed();
}

QCoro::Task<void> SyncService::_recoverInFlightRows()
{
    QPointer<SyncService> self(this);
    // Tested again after each wake-up, because one signal wakes every waiter and another of them
    // may have begun a recovery by then.
    while (_recovering) {
        co_await qCoro(this, &SyncService::inFlightRecoveryFinished);
        if (!self)
            co_return;
    }
    const DatabaseConnection db = co_await AppDatabase::database();
    if (!self || _recoveredFiles.contains(db.path()))
        co_return;
    _recovering = true;
    int recovered = 0;
    // The exception is kept and thrown again only after the flag is lowered and the signal sent;
    // thrown straight away, it would leave _recovering set and the waiters above suspended for
    // good.
    std::exception_ptr failure;
    const QString message = u"The app closed before the server answered this change."_s;
    try {
        recovered = co_await SyncOutboxRepository::instance().recoverInFlight(message);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _recovering = false;
    // Only a success marks the file as done, so after a failure the next call tries it again.
    if (!failure)
        _recoveredFiles.insert(db.path());
    emit inFlightRecoveryFinished();
    if (failure)
        std::rethrow_exception(failure);
    if (recovered > 0)
        qDebug().noquote() << u"SyncService: %1 unfinished change(s) queued again."_s.arg(
            recovered);
}

QCoro::Task<void> SyncService::refreshStats()
{
    if (!_queue)
        co_return;
    QPointer<SyncService> self(this);
    // An error here is logged, not passed on, so it cannot turn a finished push or pull into a
    // failed one. Counts not yet replaced keep their earlier values, and changed() is still sent.
    try {
        const SyncStats stats = co_await _queue->getSyncStats();
        if (!self)
            co_return;
        _stats = stats;
        const DatabaseConnection db = co_await AppDatabase::database();
        const int waiting = co_await SyncMergeEngine::waitingCount(db);
        if (!self)
            co_return;
        _waiting = waiting;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Error refreshing sync stats: "_s + _errorText(error);
    }
    if (self)
        emit changed();
}

QCoro::Task<bool> SyncService::pushToCloud()
{
    co_return co_await _runByHand(false);
}

QCoro::Task<bool> SyncService::pullFromCloud()
{
    co_return co_await _runByHand(true);
}

QCoro::Task<bool> SyncService::_runByHand(bool pull)
{
    // A second request during a run returns false at once and leaves _lastResult alone. The flag
    // is raised before the first co_await, so two requests cannot both get past this test.
    if (_isSyncing)
        co_return false;
    QPointer<SyncService> self(this);
    _setSyncing(true);
    QString error;
    try {
        SyncResult result;
        if (pull)
            result = co_await executePullFromCloud();
        else
            result = co_await executePushToCloud();
        if (!self)
            co_return false;
        // Also after a failure: its rows now count as failed, and the header shows the errors.
        co_await refreshStats();
        if (!self)
            co_return false;
        // The run ends only now, so whoever sees it finished finds its counts read and the
        // screens reloading.
        _lastResult = result;
        // Set directly, not through _setSyncing, so that the one changed() below announces the
        // result, the flag and the time together.
        _isSyncing = false;
        if (result.success) {
            if (pull)
                _openFilePulled = true;
            _lastSyncedTime = result.serverTimestamp
                ? QDateTime::fromSecsSinceEpoch(*result.serverTimestamp)
                : Platform::clock().now();
        }
        emit changed();
        co_return result.success;
    } catch (const std::exception &e) {
        error = _errorText(e);
    }
    if (!self)
        co_return false;
    _lastResult = SyncResult::failure((pull ? u"Pull error: "_s : u"Push error: "_s) + error);
    _isSyncing = false;
    emit changed();
    co_return false;
}

QCoro::Task<SyncResult> SyncService::syncBidirectional()
{
    if (!isConnected()) {
        emit changed();
        co_return SyncResult::failure(kNotSignedInMessage);
    }
    if (_isSyncing)
        co_return SyncResult::failure(kAlreadyRunningMessage);
    QPointer<SyncService> self(this);
    _setSyncing(true);
    SyncResult outcome;
    QString error;
    try {
        const SyncResult push = co_await executePushToCloud();
        if (!self)
            co_return push;
        // A failed push ends the cycle: nothing is pulled, and the push's own result becomes the
        // outcome, message included.
        if (!push.success) {
            outcome = push;
        } else {
            const SyncResult pull = co_await executePullFromCloud();
            if (!self)
                co_return pull;
            if (!pull.success) {
                outcome = pull;
            } else {
                _lastSyncedTime = Platform::clock().now();
                _openFilePulled = true;
                QString message = u"Sync completed successfully."_s;
                // Skipped or waiting records do not make the cycle fail; they only add a sentence
                // each to the success message.
                if (!pull.skippedRecords.isEmpty())
                    message += u' ' + skippedText(int(pull.skippedRecords.size())) + u'.';
                if (pull.waitingForParent > 0)
                    message += u' ' + waitingText(pull.waitingForParent) + u'.';
                // Built anew from both halves: the pushed summary comes from the push, the rest
                // from the pull. upToDate stays false, so shownMessage gives this message
                // unchanged.
                outcome = SyncResult::succeeded(message);
                outcome.serverTimestamp = pull.serverTimestamp;
                outcome.serverCursor = pull.serverCursor;
                outcome.pushedSummary = push.pushedSummary;
                outcome.pushedSummaryOrder = push.pushedSummaryOrder;
                outcome.pulledSummary = pull.pulledSummary;
                outcome.skippedRecords = pull.skippedRecords;
                outcome.waitingForParent = pull.waitingForParent;
            }
        }
    } catch (const std::exception &e) {
        error = _errorText(e);
        qDebug().noquote() << u"SyncService error: "_s + error;
        // The exception becomes a failed result, so the caller gets the reason as text, and the
        // steps below still read the counts and lower the flag.
        outcome = SyncResult::failure(u"Sync error: "_s + error);
    }
    if (!self)
        co_return outcome;
    co_await refreshStats();
    if (!self)
        co_return outcome;
    _isSyncing = false;
    _lastResult = outcome;
    emit changed();
    co_return outcome;
}

qint64 SyncService::getLastSyncTimestamp()
{
    Preferences &preferences = Platform::preferences();
    // A stored sync time wins even when it is 0; the pull time is read only when the sync key is
    // absent.
    if (const std::optional<qint64> sync = preferences.getInt(kLastSyncTimestampKey))
        return *sync;
    return preferences.getInt(kLastPullTimestampKey).value_or(0);
}

void SyncService::setLastSyncTimestamp(qint64 seconds)
{
    // This setter and setLastPullTimestamp write both keys, so the two times stay equal. A push
    // time has its own key and does not move the time that getLastSyncTimestamp returns.
    Platform::preferences().setInt(kLastSyncTimestampKey, seconds);
    Platform::preferences().setInt(kLastPullTimestampKey, seconds);
}

void SyncService::setLastPullTimestamp(qint64 seconds)
{
    Platform::preferences().setInt(kLastPullTimestampKey, seconds);
    Platform::preferences().setInt(kLastSyncTimestampKey, seconds);
}

void SyncService::setLastPushTimestamp(qint64 seconds)
{
    Platform::preferences().setInt(kLastPushTimestampKey, seconds);
}

QCoro::Task<qint64> SyncService::getLastServerCursor()
{
    co_return co_await SyncMetaRepository::instance().getLastPullCursor();
}

QCoro::Task<void> SyncService::setLastServerCursor(qint64 cursor)
{
    // getLastServerCursor reads the cursor from this repository alone; the preferences only get a
    // copy. With the repository written first, an exception there leaves the copy unchanged too.
    co_await SyncMetaRepository::instance().setLastPullCursor(cursor);
    Platform::preferences().setInt(kLastServerCursorKey, cursor);
}

void SyncService::_setSyncing(bool syncing)
{
    if (_isSyncing == syncing)
        return;
    _isSyncing = syncing;
    emit changed();
}

void SyncService::_setStats(const Stats &stats)
{
    _stats = stats;
    emit changed();
}

void SyncService::_setWaitingCount(int count)
{
    _waiting = count;
    emit changed();
}

QString SyncService::shownMessage(const SyncResult &result) const
{
    // Only a pull that found nothing new gets another text; failures and results with changes keep
    // their own message.
    if (!result.success || !result.upToDate)
        return result.message;
    // The counts are those of the moment of the call, not of the pull, so the text for one result
    // can change later. With 1 pending, 2 failed and none waiting it reads "No new records from
    // cloud. 1 change waits to be sent to the cloud. 2 changes could not be sent."
    const Stats counts = stats();
    QStringList still;
    if (counts.pendingCount > 0)
        still << (counts.pendingCount == 1
                ? u"1 change waits to be sent to the cloud."_s
                : u"%1 changes wait to be sent to the cloud."_s.arg(counts.pendingCount));
    if (counts.failedCount > 0)
        still << (counts.failedCount == 1
                ? u"1 change could not be sent."_s
                : u"%1 changes could not be sent."_s.arg(counts.failedCount));
    if (waitingCount() > 0)
        still << waitingText(waitingCount()) + u'.';
    if (still.isEmpty())
        return result.message;
    return u"No new records from cloud. "_s + still.join(u' ');
}

void SyncService::_setLastResult(const std::optional<SyncResult> &result)
{
    _lastResult = result;
    emit changed();
}

void SyncService::_setLastSyncedTime(const std::optional<QDateTime> &time)
{
    _lastSyncedTime = time;
    emit changed();
}
