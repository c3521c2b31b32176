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

    bool connected = false;
};

} // namespace TestSupport
