#pragma once

#include "core/database/connection/database_connection.h"
#include "core/services/sync/sync_result.h"
#include "domain/entities/sync_stats.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class SyncQueueRepository;

// The one observable face of the cloud sync: whether an operation runs, when the last one
// succeeded, the queue's pending and failed counts, the last outcome and whether a user is
// signed in; and the push, the pull and the full cycle, which share one busy flag so at most one
// of them runs at a time. The header, the sidebar and the settings card watch `changed()`.
class SyncService : public QObject
{
    Q_OBJECT
public:
    using Stats = SyncStats;

    // Preference keys, whole seconds since 1970 (the cursor copy is a cursor).
    static const QString kLastSyncTimestampKey;
    static const QString kLastPullTimestampKey;
    static const QString kLastPushTimestampKey;
    static const QString kLastServerCursorKey;

    static const QString kNotSignedInMessage; // "You must be logged in to synchronize."
    static const QString kAlreadyRunningMessage; // "Sync already in progress."
    static const QString kSessionExpiredMessage; // "Session expired. Please log in again."
    static const QString kSyncDisabledMessage;
    // "Local database is already synchronized with cloud."
    static const QString kUpToDateMessage;
    // A push the server refused as too large (HTTP 413), with the server's own words if any.
    static QString tooLargeMessage(const QString &serverMessage);

    // Registers itself as the process-wide service, restores the last sync time, returns rows
    // that an earlier run left in flight to the outbox and loads the queue counts.
    explicit SyncService(SyncQueueRepository &queue, QObject *parent = nullptr);
    ~SyncService() override;

    // The process-wide sync service: the last one made that still lives, or nullptr.
    static SyncService *instance();

    virtual bool isSyncing() const { return _isSyncing; }
    virtual Stats stats() const { return _stats; }
    // Pulled records of the open file that wait for their parent.
    virtual int waitingCount() const { return _waiting; }
    int pendingCount() const { return stats().pendingCount; }
    // True when the REST client holds a token that is not empty.
    virtual bool isConnected() const;
    const std::optional<QDateTime> &lastSyncedTime() const { return _lastSyncedTime; }
    // Whole seconds since 1970; 0 before any sync.
    qint64 lastSyncedAt() const;
    // The open user's file has merged a pull (a file moved aside, deleted or new has not, whatever
    // this computer synced before); read when the file opens, set by a pull that succeeds.
    bool openFileHasPulled() const { return _openFilePulled; }
    const std::optional<SyncResult> &lastResult() const { return _lastResult; }
    // The result's sentence as it stands now: a pull that found nothing new says the file is
    // synchronised only while no change waits to be sent and no pulled record for its parent.
    QString shownMessage(const SyncResult &result) const;

    // Reloads the counts, the waiting records' among them (a failure is logged and keeps the
    // previous ones), and notifies.
    QCoro::Task<void> refreshStats();
    // User-started push and pull; false at once while another operation runs.
    QCoro::Task<bool> pushToCloud();
    QCoro::Task<bool> pullFromCloud();
    // Push, then pull when the push succeeded; the scheduler's cycle. The view models reading
    // the tables a pull merged into reload themselves, as after any write (ViewModel::readsTables).
    virtual QCoro::Task<SyncResult> syncBidirectional();

    // The two halves. They leave the busy flag, the last result and the last sync time alone
    // and report every failure in their result instead of throwing.
    QCoro::Task<SyncResult> executePushToCloud();
    QCoro::Task<SyncResult> executePullFromCloud();

    // Sync times in the preferences store, shared by every user of the account.
    static qint64 getLastSyncTimestamp();
    static void setLastSyncTimestamp(qint64 seconds);
    static void setLastPullTimestamp(qint64 seconds);
    static void setLastPushTimestamp(qint64 seconds);
    // The pull cursor of the open user's file, and a copy of it in the preferences.
    static QCoro::Task<qint64> getLastServerCursor();
    static QCoro::Task<void> setLastServerCursor(qint64 cursor);

    static QCoro::Task<bool> _hasPreExistingLocalData(DatabaseConnection db);
    // Every row of each synchronised table, tables without rows left out; a table that cannot
    // be read fails the whole copy.
    static QCoro::Task<QJsonObject> _gatherLocalChanges(DatabaseConnection db);

    // The text of an error as the results quote it.
    static QString _errorText(const std::exception &error);
    // "1 record skipped", "2 records skipped".
    static QString skippedText(int count);
    // "1 record waits for its parent", "3 records wait for their parent".
    static QString waitingText(int count);
    // A number of a reply, its fraction cut off; none when it is not a number.
    static std::optional<qint64> _wholeNumber(const QJsonValue &value);
    // Why a reply whose "data" is no object cannot be used, as the end of a sentence.
    static QString _dataShapeProblem(const QJsonValue &data);
    static qint64 _nowSeconds();

signals:
    void changed();
    // A return of rows left in flight finished (internal hand-over between operations).
    void inFlightRecoveryFinished();

protected:
    // A stand-in that only shows state set through the setters below: no queue, nothing loaded.
    explicit SyncService(QObject *parent = nullptr);

    void _setSyncing(bool syncing);
    void _setStats(const Stats &stats);
    void _setWaitingCount(int count);
    void _setLastResult(const std::optional<SyncResult> &result);
    void _setLastSyncedTime(const std::optional<QDateTime> &time);
    void _setOpenFilePulled(bool pulled) { _openFilePulled = pulled; }

private:
    QCoro::Task<void> _startUp();
    QCoro::Task<void> _readPulledState();
    // Once per database file and run, before its first push: rows an earlier run left in flight
    // go back to PENDING.
    QCoro::Task<void> _recoverInFlightRows();
    // The user's push or pull: refused while busy; stores its result and reloads the counts.
    QCoro::Task<bool> _runByHand(bool pull);

    SyncQueueRepository *_queue = nullptr;
    bool _isSyncing = false;
    Stats _stats;
    int _waiting = 0;
    std::optional<QDateTime> _lastSyncedTime;
    std::optional<SyncResult> _lastResult;
    QSet<QString> _recoveredFiles;
    bool _recovering = false;
    bool _openFilePulled = false;
};
