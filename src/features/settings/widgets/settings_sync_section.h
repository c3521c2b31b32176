#pragma once

#include "core/services/sync/sync_result.h"
#include "shared/actions/ui_action.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppButton;
class FlowLayout;
class IconGlyph;
class ProgressSpinner;
class SyncService;
class ThemedLabel;

// The cloud-sync card of the settings page: when the last synchronisation happened, the last
// outcome with its summaries, and "Pull from Cloud" / "Push to Cloud". It keeps nothing of its
// own: it shows what the sync service holds and follows it whenever it changes.
class SettingsSyncSection : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSyncSection(SyncService *sync, QWidget *parent = nullptr);

    // "Never Synced" below 1, else the local time as "yyyy-MM-dd HH:mm:ss".
    static QString lastSyncedText(qint64 secondsSinceEpoch);
    // One chip per table that changed: "bills: +3 ins, ~1 upd" (", -2 del" when any went).
    static QStringList pulledChips(const PulledSummary &summary);
    // One chip per member, in the reply's order: "bills: 3 records".
    static QStringList pushedChips(const QJsonObject &summary, const QStringList &order = {});
    // The skipped records, one line each ("bills \"B7\": \"due_date\" is not a date"), at most
    // `limit` of them and then "and 3 more".
    static QStringList skippedLines(const QList<SkippedRecord> &skipped, int limit = 5);

private:
    QWidget *_buildSummaryBox(const QString &title, const QString &icon, FlowLayout *&chips);
    void _refresh();
    void _setChips(FlowLayout *layout, const QStringList &texts);
    QCoro::Task<void> _pull(UiAction::Guard guard);
    QCoro::Task<void> _push(UiAction::Guard guard);

    QPointer<SyncService> _sync;
    ThemedLabel *_lastSynced = nullptr;
    QWidget *_resultBox = nullptr;
    IconGlyph *_resultIcon = nullptr;
    ThemedLabel *_resultMessage = nullptr;
    QWidget *_pulledBox = nullptr;
    FlowLayout *_pulledChips = nullptr;
    QWidget *_pushedBox = nullptr;
    FlowLayout *_pushedChips = nullptr;
    QWidget *_skippedBox = nullptr;
    ThemedLabel *_skippedTitle = nullptr;
    ThemedLabel *_skippedList = nullptr;
    QWidget *_waitingBox = nullptr;
    ThemedLabel *_waitingText = nullptr;
    AppButton *_pullButton = nullptr;
    AppButton *_pushButton = nullptr;
    ProgressSpinner *_pullSpinner = nullptr;
    ProgressSpinner *_pushSpinner = nullptr;
};
