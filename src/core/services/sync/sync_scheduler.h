#pragma once

#include "core/services/sync/sync_result.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class PlatformTimer;

// Runs the full sync cycle without the user: after every hour spent in the foreground, once in
// a window of ten minutes either side of each local midnight, and as at most two delayed
// retries after failures in a row (none after an authentication failure). Foreground seconds
// and failures survive a restart in the preferences. Clock, timers and the midnight offset come
// from the platform layer; the cycle is SyncService's, whose busy flag keeps it from running
// beside a push or pull of the user. Nothing here is ever shown to the user.
class SyncScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kActiveIntervalSeconds = 3600;
    static constexpr int kMidnightSpreadSeconds = 600;
    static constexpr int kFallbackWaitSeconds = 10;
    static constexpr int kRetrySeconds = 300;
    static constexpr int kMaxConsecutiveFailures = 3;
    static constexpr int kPersistSeconds = 15;

    static const QString kActiveElapsedKey; // "sync_active_elapsed_seconds"
    static const QString kConsecutiveFailuresKey; // "sync_consecutive_failures"

    // The process-wide scheduler, made on first use.
    static SyncScheduler &instance();

    explicit SyncScheduler(QObject *parent = nullptr);
    ~SyncScheduler() override;

    // Follows the application's lifecycle, restores the counters and starts the timers.
    QCoro::Task<void> initialize();
    // One cycle now, unless not signed in or one of ours runs; none when none was started.
    QCoro::Task<std::optional<SyncResult>> triggerSync();
    // The lifecycle callback: true when the application is in the foreground (resumed).
    void didChangeAppLifecycleState(bool resumed);

    int activeElapsedSeconds() const { return _activeElapsedSeconds; }
    int consecutiveFailures() const { return _consecutiveFailures; }
    bool isSyncInProgress() const { return _isSyncInProgress; }
    bool isInForeground() const { return _isInForeground; }
    // When the midnight cycle is armed for.
    std::optional<QDateTime> midnightTarget() const { return _midnightTarget; }
    bool isRetryArmed() const;

private:
    void _startActiveTimer();
    void _stopActiveTimer();
    void _scheduleMidnightSync();
    void _handleFailure(const QString &message);
    void _persistState();
    void _onActiveTick();
    void _onMidnight();
    void _onRetry();
    // Starts a cycle and lets it finish on its own.
    void _startCycle();

    int _activeElapsedSeconds = 0;
    int _consecutiveFailures = 0;
    bool _isSyncInProgress = false;
    bool _isInForeground = true;
    std::optional<QDateTime> _midnightTarget;
    std::unique_ptr<PlatformTimer> _activeTimer;
    std::unique_ptr<PlatformTimer> _midnightTimer;
    std::unique_ptr<PlatformTimer> _persistTimer;
    std::unique_ptr<PlatformTimer> _retryTimer;
    QMetaObject::Connection _lifecycle;
};
