#pragma once

#include "core/constants/sync_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One pending or past change of a synchronised record (a row of "sync_queue").
struct SyncQueueItem
{
    QString id {};
    QString tableName {};
    QString recordId {};
    SyncOperation operation = SyncOperation::create;
    QVariantMap payload {};
    SyncStatus status = SyncStatus::pending;
    int retryCount = 0;
    std::optional<QString> errorMessage {};
    QDateTime createdAt {};
    std::optional<QDateTime> syncedAt {};

    static SyncQueueItem fromMap(const QVariantMap &map);
    // The ten columns, the payload as JSON text.
    QVariantMap toMap() const;

    static QString encodePayload(const QVariantMap &payload);
    // A map is kept, a text must decode to a JSON object; anything else is an empty map.
    static QVariantMap decodePayload(const QVariant &value);

    static const QStringList &columns();
};
