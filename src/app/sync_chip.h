#pragma once

#include "core/services/sync/sync_service.h"

#include <QAbstractButton>
#include <QPointer>
#include <optional>

class QVariantAnimation;

// The header's sync state: a dot (or a spinner while syncing) and, in a wide window, a label.
class SyncChip : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { syncing, errors, pending, connected, offline };

    struct Look
    {
        State state = State::offline; // decides tooltip, indicator and label
        State colourState = State::offline; // decides the colours; never `syncing`
        QString tooltip;
        QString label;
    };

    // What the chip is told: the service's state as it stands.
    struct Inputs
    {
        bool isSyncing = false;
        SyncService::Stats stats {};
        bool isConnected = false;
        bool hasSynced = false; // a sync has succeeded here before
        std::optional<QString> lastFailure {}; // the message of the last outcome, when it failed
    };

    // "Cloud Synced" only when nothing waits and the last sync succeeded; otherwise what waits,
    // that nothing was synced yet, or that the last sync failed.
    static Look lookFor(const Inputs &inputs);
    static Inputs inputsOf(const SyncService &sync);

    explicit SyncChip(SyncService *sync, QWidget *parent = nullptr);

    void setShowsLabel(bool shows);
    bool showsLabel() const { return _showsLabel; }
    const Look &look() const { return _look; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _refresh();

    QPointer<SyncService> _sync;
    Look _look;
    bool _showsLabel = true;
    QVariantAnimation *_spin = nullptr;
};
