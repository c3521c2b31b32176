/*
 * Uses the stored pull cursor to decide whether the open file still needs its first pull, and runs
 * it through the sync service.
 */
#include "core/services/sync/first_pull.h"

#include "core/services/sync/sync_meta_repository.h"

#include <QDebug>

namespace FirstPull {

QCoro::Task<bool> hasPulledOpenFile()
{
    const QString key = SyncMetaRepository::kLastPullCursorKey;
    const std::optional<QString> cursor = co_await SyncMetaRepository::instance().getString(key);
    co_return cursor.has_value();
}

QCoro::Task<bool> pullIfNeverPulled(QPointer<SyncService> sync)
{
    if (!sync || !sync->isConnected())
        co_return false;
    const bool pulled = co_await hasPulledOpenFile();
    // The service may be destroyed while the cursor is read, so the pointer is tested again.
    if (!sync || pulled)
        co_return false;
    qDebug().noquote() << QString::fromUtf8(
        "SyncService: First sign-in on this file. Pulling from cloud...");
    co_return co_await sync->pullFromCloud();
}

} // namespace FirstPull
