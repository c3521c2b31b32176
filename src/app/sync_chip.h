#pragma once

#include "core/services/sync/sync_service.h"

#include <QAbstractButton>
#include <QPointer>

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

    static Look lookFor(bool isSyncing, const SyncService::Stats &stats, bool isConnected);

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
