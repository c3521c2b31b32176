#pragma once

#include "core/services/sync/sync_service.h"

namespace TestSupport {

// A sync service whose shown state a test sets directly.
class FakeSyncService final : public SyncService
{
    Q_OBJECT
public:
    explicit FakeSyncService(QObject *parent = nullptr)
        : SyncService(parent)
    { }

    bool isConnected() const override { return connected; }

    void setState(bool syncing, int pending, int failed, bool isConnected)
    {
        connected = isConnected;
        _setSyncing(syncing);
        _setStats({ pending, failed });
    }

    void setWaiting(int count) { _setWaitingCount(count); }

    void setOutcome(const std::optional<SyncResult> &result, qint64 lastSyncedAt)
    {
        _setLastSyncedTime(lastSyncedAt > 0
                ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(lastSyncedAt))
                : std::nullopt);
        // A state that has synced is one of the open file.
        _setOpenFilePulled(lastSyncedAt > 0);
        _setLastResult(result);
    }

    bool connected = false;
};

} // namespace TestSupport
