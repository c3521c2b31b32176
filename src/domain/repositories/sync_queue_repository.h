#pragma once

#include "core/constants/sync_enums.h"
#include "domain/entities/sync_queue_item.h"
#include "domain/entities/sync_stats.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

// The write side of the sync: every change of a synchronised record is queued here, right after
// the record's row is written. Pending changes of one record are coalesced into one entry.
class SyncQueueRepository
{
public:
    virtual ~SyncQueueRepository() = default;

    virtual QCoro::Task<void> enqueue(
        SyncOperation operation, QVariantMap payload, QString recordId, QString tableName)
        = 0;
    // Absent or "all": every entry; otherwise those of that status. Newest first.
    virtual QCoro::Task<QList<SyncQueueItem>> getAllItems(
        std::optional<QString> status = std::nullopt)
        = 0;
    virtual QCoro::Task<SyncStats> getSyncStats() = 0;
};
