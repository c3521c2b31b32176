#include "core/services/sync/sync_service.h"

#include "core/network/api_client.h"
#include "core/services/sync/provider_scope.h"

#include <QDebug>
#include <QPointer>
#include <exception>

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
    return ApiClient::instance().hasToken();
}

void SyncService::refreshAllProviders(ProviderScope &scope)
{
    using Model = ProviderScope::Model;
    try {
        for (Model model :
            { Model::property, Model::tenant, Model::agreement, Model::billing, Model::dashboard })
            scope.startReload(model);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("SyncService refreshAllProviders error: ")
                + QString::fromUtf8(error.what());
        return;
    }
    try {
        scope.startReload(Model::service);
    } catch (...) { }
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
