/*
 * Starts push-and-pull cycles from timer events and keeps the counters around them. The active,
 * midnight and retry handlers check the foreground and busy flags, then go through _startCycle to
 * triggerSync, which awaits SyncService::syncBidirectional. The outcome either clears the failure
 * count or goes to _handleFailure, which decides whether the retry timer is armed. The timers
 * exist only once initialize has run; before that, the helpers that use one find a null pointer
 * and skip it.
 */
#include "core/services/sync/sync_scheduler.h"

#include "core/errors/started_task.h"
#include "core/network/api_client.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/random_source.h"
#include "core/platform/timers.h"
#include "core/services/sync/sync_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// Tells whether a retry is pointless until the user signs in. A missing token settles it;
// otherwise the lower-cased text is searched, so "Session expired. Please log in again." matches,
// while "Sync already in progress." does not and counts as an ordinary failure.
bool isAuthenticationFailure(const QString &message)
{
    if (!ApiClient::instance().hasToken())
        return true;
    const QString lower = message.toLower();
    for (const char *word : { "session expired", "unauthenticated", "logged in", "unauthorized" }) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The first moment of the day after `now`'s, in `now`'s own zone: a day whose midnight a
// daylight-saving change skips starts at the first valid moment.
QDateTime startOfNextDay(const QDateTime &now)
{
    const QDate next = now.date().addDays(1);
    if (now.timeSpec() == Qt::TimeZone)
        return next.startOfDay(now.timeZone());
    return next.startOfDay(now.timeSpec(), now.offsetFromUtc());
}

} // namespace

// Saved counters are found again by these names; under a changed name initialize would read
// nothing and start that counter from 0.
const QString SyncScheduler::kActiveElapsedKey = u"sync_active_elapsed_seconds"_s;
const QString SyncScheduler::kConsecutiveFailuresKey = u"sync_consecutive_failures"_s;

SyncScheduler &SyncScheduler::instance()
{
    static SyncScheduler *scheduler = new SyncScheduler(QCoreApplication::instance());
    return *scheduler;
}

SyncScheduler::SyncScheduler(QObject *parent)
    : QObject(parent)
{ }

SyncScheduler::~SyncScheduler() = default;

QCoro::Task<void> SyncScheduler::initialize()
{
    // Dropping the earlier connection keeps a second call from handling each foreground change
    // twice. The timers need no such step: assigning a new one deletes the old one together with
    // its connections.
    QObject::disconnect(_lifecycle);
    _lifecycle = connect(&Platform::appLifecycle(), &AppLifecycle::foregroundChanged, this,
        &SyncScheduler::didChangeAppLifecycleState);

    Preferences &preferences = Platform::preferences();
    // Restored before the active timer starts, so counting goes on from the saved value: with 3000
    // saved, a cycle falls due after 600 more ticks, not 3600.
    _activeElapsedSeconds = int(preferences.getInt(kActiveElapsedKey).value_or(0));
    _consecutiveFailures = int(preferences.getInt(kConsecutiveFailuresKey).value_or(0));

    Timers &timers = Platform::timers();
    _activeTimer = timers.create(u"active"_s, false);
    connect(_activeTimer.get(), &PlatformTimer::timeout, this, &SyncScheduler::_onActiveTick);
    _midnightTimer = timers.create(u"midnight"_s, true);
    connect(_midnightTimer.get(), &PlatformTimer::timeout, this, &SyncScheduler::_onMidnight);
    _persistTimer = timers.create(u"persist"_s, false);
    connect(_persistTimer.get(), &PlatformTimer::timeout, this, &SyncScheduler::_persistState);
    _retryTimer = timers.create(u"retry"_s, true);
    connect(_retryTimer.get(), &PlatformTimer::timeout, this, &SyncScheduler::_onRetry);

    _startActiveTimer();
    _scheduleMidnightSync();
    _persistTimer->start(seconds(kPersistSeconds));
    log(u"SyncScheduler initialized. Restored active elapsed seconds: "_s
        + QString::number(_activeElapsedSeconds));
    co_return;
}

bool SyncScheduler::isRetryArmed() const
{
    return _retryTimer && _retryTimer->isActive();
}

void SyncScheduler::_startActiveTimer()
{
    if (_activeTimer)
        _activeTimer->start(seconds(1));
}

void SyncScheduler::_stopActiveTimer()
{
    if (_activeTimer)
        _activeTimer->stop();
}

void SyncScheduler::didChangeAppLifecycleState(bool resumed)
{
    _isInForeground = resumed;
    if (resumed) {
        _startActiveTimer();
        return;
    }
    _stopActiveTimer();
    _persistState();
}

void SyncScheduler::_onActiveTick()
{
    if (!_isInForeground)
        return;
    ++_activeElapsedSeconds;
    // The test is not for equality, as a restored count may already be past 3600. While a cycle
    // runs none is started, and its end resets the count.
    if (_activeElapsedSeconds >= kActiveIntervalSeconds && !_isSyncInProgress) {
        log(u"SyncScheduler: 1-hour active interval reached. Triggering autosync..."_s);
        _startCycle();
    }
}

void SyncScheduler::_scheduleMidnightSync()
{
    if (!_midnightTimer)
        return;
    _midnightTimer->stop();
    const QDateTime now = Platform::clock().now();
    const int offset = Platform::random().bounded(-kMidnightSpreadSeconds, kMidnightSpreadSeconds);
    // The offset can be negative: at 14:00, -120 seconds gives 23:58:00 the same day and 300 gives
    // 00:05:00 the next.
    const QDateTime target = startOfNextDay(now).addSecs(offset);
    const qint64 wait = now.msecsTo(target);
    _midnightTarget = target;
    log(u"SyncScheduler: Scheduled midnight sync at %1 (in %2 minutes)"_s.arg(
        target.toString(u"yyyy-MM-dd HH:mm:ss"_s), QString::number(wait / 60000)));
    // Late in the day an early target can already be past: at 23:55:00 an offset of -400 gives
    // 23:53:20, a wait of -100 seconds, and the timer gets 10 seconds instead.
    _midnightTimer->start(
        wait > 0 ? std::chrono::milliseconds(wait) : seconds(kFallbackWaitSeconds));
}

void SyncScheduler::_onMidnight()
{
    if (_isInForeground && !_isSyncInProgress) {
        log(u"SyncScheduler: Executing randomized midnight sync..."_s);
        _startCycle();
    }
    _scheduleMidnightSync();
}

void SyncScheduler::_onRetry()
{
    if (!_isInForeground || _isSyncInProgress)
        return;
    log(u"SyncScheduler: Executing scheduled network retry..."_s);
    _startCycle();
}

void SyncScheduler::_startCycle()
{
    StartedTask::logFailures(triggerSync(), u"SyncScheduler: sync"_s);
}

QCoro::Task<std::optional<SyncResult>> SyncScheduler::triggerSync()
{
    if (!ApiClient::instance().hasToken()) {
        log(u"SyncScheduler: Not authenticated. Skipping sync trigger."_s);
        co_return std::nullopt;
    }
    if (_isSyncInProgress) {
        log(u"SyncScheduler: Sync already in progress. Skipping trigger."_s);
        co_return std::nullopt;
    }
    // Raised before the co_await, so a timer or caller that arrives while the cycle is suspended
    // is turned away. Each return below lowers it again unless the scheduler itself is gone.
    _isSyncInProgress = true;
    log(u"SyncScheduler: Starting synchronization cycle (Push then Pull)..."_s);
    QPointer<SyncService> service = SyncService::instance();
    if (!service) {
        log(u"SyncScheduler: SyncService instance not available."_s);
        _isSyncInProgress = false;
        co_return std::nullopt;
    }

    QPointer<SyncScheduler> self(this);
    QString error;
    try {
        const SyncResult result = co_await service->syncBidirectional();
        if (!self)
            co_return result;
        // Reset after a failure too, so the next hourly cycle is a full hour of foreground time
        // away and the retry timer covers the time between.
        _activeElapsedSeconds = 0;
        if (result.success) {
            _consecutiveFailures = 0;
            if (_retryTimer)
                _retryTimer->stop();
            _persistState();
            log(u"SyncScheduler: Synchronization completed successfully. Active timer reset."_s);
        } else {
            _handleFailure(result.message);
        }
        _isSyncInProgress = false;
        co_return result;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return SyncResult::failure(u"Sync failed: "_s + error);
    log(u"SyncScheduler: Exception during sync: "_s + error);
    _activeElapsedSeconds = 0;
    _handleFailure(error);
    _isSyncInProgress = false;
    co_return SyncResult::failure(u"Sync failed: "_s + error);
}

void SyncScheduler::_handleFailure(const QString &message)
{
    if (isAuthenticationFailure(message)) {
        log(u"SyncScheduler: Authentication expired/absent. Skipping network retry timer."_s);
        if (_retryTimer)
            _retryTimer->stop();
        _consecutiveFailures = 0;
        _persistState();
        return;
    }
    ++_consecutiveFailures;
    _persistState();
    log(u"SyncScheduler: Sync failed (Attempt %1/%2): %3"_s.arg(
        QString::number(_consecutiveFailures), QString::number(kMaxConsecutiveFailures), message));
    // With a limit of 3, the first and second failure in a row arm a retry and the third does not.
    // The count stays as it is, so later failures arm none either, until a success or an
    // authentication failure sets it to 0.
    if (_consecutiveFailures >= kMaxConsecutiveFailures) {
        log(u"SyncScheduler: Max 3 retry attempts reached. Pausing retries until next 1-hour "
            "active interval."_s);
        if (_retryTimer)
            _retryTimer->stop();
        return;
    }
    log(u"SyncScheduler: Scheduling retry in 300 seconds (5 minutes)..."_s);
    if (_retryTimer) {
        _retryTimer->stop();
        _retryTimer->start(seconds(kRetrySeconds));
    }
}

void SyncScheduler::_persistState()
{
    // A storage error must not escape: this also runs as a timer's slot, and in triggerSync an
    // exception after a successful cycle would land in the catch block there and count as a
    // failure.
    try {
        Preferences &preferences = Platform::preferences();
        preferences.setInt(kActiveElapsedKey, _activeElapsedSeconds);
        preferences.setInt(kConsecutiveFailuresKey, _consecutiveFailures);
    } catch (const std::exception &error) {
        log(u"SyncScheduler: failed to persist state: "_s + QString::fromUtf8(error.what()));
    }
}
