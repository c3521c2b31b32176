/*
 * Gives widgets a fixed sync state to draw, set through the setters inherited from SyncService,
 * with cycle() as a ready-made result for show().
 */
#pragma once

#include "core/services/sync/sync_service.h"

#include <QJsonObject>

// A sync service that shows a set state and never contacts a server.
class GallerySync final : public SyncService
{
    Q_OBJECT
public:
    explicit GallerySync(QObject *parent)
        : SyncService(parent)
    { }

    bool isConnected() const override { return true; }

    // lastSyncedAt is in seconds since the epoch; 0 or less means never synced, which leaves the
    // time empty and the open-file flag false. The syncing flag is set last, so that whatever
    // reacts to it finds the rest in place.
    void show(bool syncing, const std::optional<SyncResult> &result, qint64 lastSyncedAt,
        Stats stats = {}, int waiting = 0)
    {
        _setStats(stats);
        _setWaitingCount(waiting);
        _setLastResult(result);
        _setLastSyncedTime(lastSyncedAt > 0
                ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(lastSyncedAt))
                : std::nullopt);
        _setOpenFilePulled(lastSyncedAt > 0);
        _setSyncing(syncing);
    }

    // A full cycle that pushed and pulled a little of everything.
    static SyncResult cycle()
    {
        SyncResult result = SyncResult::succeeded(QStringLiteral("Sync completed successfully."));
        // A pushed table has one count, a pulled one three; between them the pulled rows put a
        // non-zero number in each position.
        result.pushedSummary = QJsonObject { { QStringLiteral("bills"), 3 },
            { QStringLiteral("payments"), 1 }, { QStringLiteral("tenants"), 2 } };
        result.pulledSummary = PulledSummary { { QStringLiteral("bills"), { 3, 1, 0 } },
            { QStringLiteral("payments"), { 2, 0, 0 } },
            { QStringLiteral("tenancy_agreements"), { 0, 1, 0 } },
            { QStringLiteral("unit_services"), { 0, 0, 2 } },
            { QStringLiteral("tenants"), { 2, 0, 0 } } };
        return result;
    }
};
