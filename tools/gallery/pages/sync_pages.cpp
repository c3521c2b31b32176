// The settings page's cloud-sync card in each of its states.
#include "gallery_registry.h"
#include "gallery_sync.h"

#include "features/settings/widgets/settings_sync_section.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace {

// 14 March 2026, 09:26:53 local time.
qint64 lastSync()
{
    // Seconds, the unit card() passes on to the sync service. Built from local time, so the clock
    // reading is the same whatever time zone the gallery runs in.
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)).toSecsSinceEpoch();
}

// Shows one sync state on the card. Passing no result and a time of 0 stands for a device that has
// not synced yet.
void card(QWidget *host, bool syncing, const std::optional<SyncResult> &result, qint64 at,
    SyncService::Stats stats = {}, int waiting = 0)
{
    auto *sync = new GallerySync(host);
    // The state is set before the section is created, so the card finds it when it first draws
    // itself.
    sync->show(syncing, result, at, stats, waiting);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new SettingsSyncSection(sync, host));
    // The stretch takes the spare height, so the card stays at the top at its natural size.
    column->addStretch(1);
}

} // namespace

GALLERY_PAGE(sync_card_never, ({ "sync_card_never", [](QWidget *host, const GalleryContext &) {
                                    card(host, false, std::nullopt, 0);
                                } }));

GALLERY_PAGE(
    sync_card_summaries, ({ "sync_card_summaries", [](QWidget *host, const GalleryContext &) {
                               card(host, false, GallerySync::cycle(), lastSync());
                           } }));

GALLERY_PAGE(sync_card_pulled,
    ({ "sync_card_pulled", [](QWidget *host, const GalleryContext &) {
          SyncResult pulled = SyncResult::succeeded(
              QStringLiteral("Successfully pulled and merged 2 records from cloud."));
          // The first count for tenants is 2, the same number the message names. Keep the two in
          // step when changing either.
          pulled.pulledSummary = PulledSummary { { QStringLiteral("tenants"), { 2, 0, 0 } } };
          card(host, false, pulled, lastSync());
      } }));

GALLERY_PAGE(sync_card_busy, ({ "sync_card_busy", [](QWidget *host, const GalleryContext &) {
                                   // The earlier result and time are still passed while syncing is
                                   // true, so the picture shows a running sync on top of a past
                                   // one.
                                   card(host, true, GallerySync::cycle(), lastSync());
                               } }));

GALLERY_PAGE(sync_card_failed,
    ({ "sync_card_failed", [](QWidget *host, const GalleryContext &) {
          // A failed result with a time of last sync, so the card has both an error and an earlier
          // date to show.
          card(host, false,
              SyncResult::failure(QStringLiteral("Session expired. Please log in again.")),
              lastSync());
      } }));

GALLERY_PAGE(sync_card_skipped,
    ({ "sync_card_skipped", [](QWidget *host, const GalleryContext &) {
          SyncResult pulled = SyncResult::succeeded(QStringLiteral(
              "Successfully pulled and merged 499 records from cloud. 2 records skipped."));
          pulled.pulledSummary = PulledSummary { { QStringLiteral("bills"), { 499, 0, 0 } } };
          // Each entry gives the table, the record id and the reason. There are two, matching the
          // "2 records skipped" in the message, and the 499 matches the count for bills.
          pulled.skippedRecords = {
              { QStringLiteral("bills"), QStringLiteral("BILL_7f3a2c91d0e4"),
                  QStringLiteral("\"due_date\" is not a date") },
              { QStringLiteral("payments"), QStringLiteral("PAY_0c81e2b7a5d9"),
                  QStringLiteral("the bills record \"BILL_404\" it refers to is not stored") },
          };
          card(host, false, pulled, lastSync());
      } }));

// A pull with nothing new while local changes wait and pulled records wait for their parent.
GALLERY_PAGE(sync_card_waiting, ({ "sync_card_waiting", [](QWidget *host, const GalleryContext &) {
                                      SyncResult pulled = SyncResult::succeeded(QStringLiteral(
                                          "Local database is already synchronized with cloud."));
                                      pulled.upToDate = true;
                                      pulled.pulledSummary = PulledSummary {};
                                      // 27 local changes are pending with 0 failed, and 3 pulled
                                      // records wait for their parent. None of this contradicts
                                      // the up-to-date result, which is about the cloud side.
                                      card(host, false, pulled, lastSync(), { 27, 0 }, 3);
                                  } }));
