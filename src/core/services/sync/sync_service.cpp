#include "core/services/sync/sync_service.h"

#include <QPointer>

namespace {
QPointer<SyncService> &registered()
{
    static QPointer<SyncService> service;
    return service;
}
} // namespace

SyncService::SyncService(QObject *parent)
    : QObject(parent)
{
    registered() = this;
}

SyncService::~SyncService() = default;

SyncService *SyncService::instance()
{
    return registered().data();
}

bool SyncService::isConnected() const
{
    return false;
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
