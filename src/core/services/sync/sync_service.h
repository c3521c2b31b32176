#pragma once

#include <QObject>

class ProviderScope;

// The state of the cloud sync that the header, the sidebar and the settings show. This first form
// holds the state only (never syncing, nothing pending, not connected); the push, pull and
// counting of the queue complete it.
class SyncService : public QObject
{
    Q_OBJECT
public:
    struct Stats
    {
        int pendingCount = 0;
        int failedCount = 0;
    };

    explicit SyncService(QObject *parent = nullptr);
    ~SyncService() override;

    // The process-wide sync service: the last one made that still lives, or nullptr.
    static SyncService *instance();

    virtual bool isSyncing() const { return _isSyncing; }
    virtual Stats stats() const { return _stats; }
    // True when the REST client holds a token that is not empty.
    virtual bool isConnected() const;

    // Starts, without waiting, the reload of the property, tenant, agreement, billing and
    // dashboard view models, then of the service view model, published under the scope. A failure
    // among the first five is logged and ends the call; one at the service view model is ignored.
    static void refreshAllProviders(ProviderScope &scope);

signals:
    void changed();

protected:
    void _setSyncing(bool syncing);
    void _setStats(const Stats &stats);

private:
    bool _isSyncing = false;
    Stats _stats;
};
