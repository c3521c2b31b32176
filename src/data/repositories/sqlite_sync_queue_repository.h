#pragma once

#include "domain/repositories/sync_queue_repository.h"

// Writes each change to "sync_queue" (the app's own log, counted by the header and settings)
// and mirrors it into "sync_outbox" (the push's work list) under the same identifier.
class SqliteSyncQueueRepository final : public SyncQueueRepository
{
public:
    QCoro::Task<void> enqueue(
        SyncOperation operation, QVariantMap payload, QString recordId, QString tableName) override;
    QCoro::Task<QList<SyncQueueItem>> getAllItems(std::optional<QString> status) override;
    QCoro::Task<SyncStats> getSyncStats() override;
};
