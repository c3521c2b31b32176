/*
 * Shows the sync service's state as a small pill-shaped button. Each change signal runs
 * _refresh(), which takes a snapshot with inputsOf(), turns it into a Look with lookFor(), and
 * stores that for sizeHint() and paintEvent() to use. lookFor() depends on its inputs alone, so
 * the rules can be exercised without a service or a widget. The spinner animation does no drawing:
 * it only supplies an angle and asks for repaints.
 */
#include "app/sync_chip.h"

#include "shared/shell/shell_style.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
// `syncing` shares the offline tone just to complete the switch: lookFor() never puts it in
// colourState, the value passed here.
SyncTone toneOf(SyncChip::State state)
{
    switch (state) {
    case SyncChip::State::errors:
        return SyncTone::errors;
    case SyncChip::State::pending:
        return SyncTone::pending;
    case SyncChip::State::connected:
        return SyncTone::connected;
    case SyncChip::State::syncing:
    case SyncChip::State::offline:
        break;
    }
    return SyncTone::offline;
}
} // namespace

// The first matching condition wins, from most to least urgent. With 2 failed and 5 pending
// changes the chip reads "Errors (2)" and the 5 are not mentioned.
SyncChip::Look SyncChip::lookFor(const Inputs &inputs)
{
    Look look;
    const SyncService::Stats &stats = inputs.stats;
    if (stats.failedCount > 0) {
        look.colourState = State::errors;
        look.tooltip = QStringLiteral("%1 sync errors").arg(stats.failedCount);
        look.label = QStringLiteral("Errors (%1)").arg(stats.failedCount);
    } else if (stats.pendingCount > 0) {
        // Tested before the connection, so 3 waiting changes show as "3 changes to sync" even when
        // offline.
        look.colourState = State::pending;
        look.label = stats.pendingCount == 1
            ? QStringLiteral("1 change to sync")
            : QStringLiteral("%1 changes to sync").arg(stats.pendingCount);
        look.tooltip = stats.pendingCount == 1
            ? QStringLiteral("1 change waits to be sent to the cloud")
            : QStringLiteral("%1 changes wait to be sent to the cloud").arg(stats.pendingCount);
    } else if (!inputs.isConnected) {
        look.colourState = State::offline;
        look.tooltip = QStringLiteral("Offline Mode");
        look.label = QStringLiteral("Offline");
    } else if (inputs.lastFailure) {
        look.colourState = State::errors;
        look.tooltip = QStringLiteral("Last sync failed: ") + *inputs.lastFailure;
        look.label = QStringLiteral("Sync failed");
    } else if (!inputs.hasSynced) {
        look.colourState = State::pending;
        look.tooltip = QStringLiteral("This computer has not synced with the cloud yet");
        look.label = QStringLiteral("Not synced yet");
    } else {
        look.colourState = State::connected;
        look.tooltip = QStringLiteral("Cloud Connected");
        look.label = QStringLiteral("Cloud Synced");
    }
    // A running sync replaces the state and the texts but leaves colourState, so a chip with
    // pending changes keeps its pending colours while it spins.
    look.state = look.colourState;
    if (inputs.isSyncing) {
        look.state = State::syncing;
        look.tooltip = QStringLiteral("Syncing in progress...");
        look.label = QStringLiteral("Syncing...");
    }
    return look;
}

SyncChip::Inputs SyncChip::inputsOf(const SyncService &sync)
{
    Inputs inputs;
    inputs.isSyncing = sync.isSyncing();
    inputs.stats = sync.stats();
    inputs.isConnected = sync.isConnected();
    // A sync of this computer says nothing of a file that has not been pulled into since.
    inputs.hasSynced = sync.lastSyncedAt() > 0 && sync.openFileHasPulled();
    // The optional is set for every failed result, even one with an empty message; lookFor() tests
    // whether it is set, not its text.
    if (sync.lastResult() && !sync.lastResult()->success)
        inputs.lastFailure = sync.lastResult()->message;
    return inputs;
}

SyncChip::SyncChip(SyncService *sync, QWidget *parent)
    : QAbstractButton(parent)
    , _sync(sync)
{
    setObjectName(QStringLiteral("syncChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRadius", 15);
    // Must exist before _refresh() runs below, which starts or stops it.
    _spin = new QVariantAnimation(this);
    _spin->setStartValue(0);
    _spin->setEndValue(360);
    _spin->setDuration(900);
    // Loops without end, one turn in 900 ms, until _refresh() stops it.
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    if (_sync)
        connect(_sync, &SyncService::changed, this, &SyncChip::_refresh);
    _refresh();
}

void SyncChip::setShowsLabel(bool shows)
{
    if (_showsLabel == shows)
        return;
    _showsLabel = shows;
    updateGeometry();
    update();
}

void SyncChip::_refresh()
{
    // The QPointer is null when no service was given or it has been destroyed; default inputs are
    // not connected and so give the offline look.
    _look = _sync ? lookFor(inputsOf(*_sync)) : lookFor({});
    setToolTip(_look.tooltip);
    setAccessibleName(_look.label);
    setText(_look.label);
    // Starting an animation that already runs does nothing, so repeated changes during a sync do
    // not make the arc jump back.
    if (_look.state == State::syncing)
        _spin->start();
    else
        _spin->stop();
    // The label's length sets the width, so the layout must ask for the size again.
    updateGeometry();
    update();
}

// The 36 added to the text is the 26 on the left and 10 on the right that paintEvent() leaves
// around it. Font and paddings must change in both places, or the label is cut off.
QSize SyncChip::sizeHint() const
{
    if (!_showsLabel)
        return { 30, 30 };
    const int text
        = QFontMetrics(ShellStyle::bodyFont(12, QFont::DemiBold)).horizontalAdvance(_look.label);
    return { text + 36, 30 };
}

void SyncChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = ThemeController::current();
    const ChipColors colours = theme.syncChip(toneOf(_look.colourState));
    // The half-pixel inset centres the one-pixel border on pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(colours.border, 1));
    p.setBrush(colours.fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    // The dot is 8 wide, so without a label it starts 4 left of the centre.
    const qreal indicatorX = _showsLabel ? box.left() + 12 : box.center().x() - 4;
    const QRectF indicator(indicatorX, box.center().y() - 4, 8, 8);
    if (_look.state == State::syncing) {
        const QRectF ring = indicator.adjusted(-2, -2, 2, 2);
        p.setPen(QPen(theme.roles.accentForeground, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const int angle = _spin->currentValue().toInt();
        // drawArc() counts in sixteenths of a degree, counter-clockwise. The negated angle turns
        // the three-quarter arc clockwise.
        p.drawArc(ring, -angle * 16, 270 * 16);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(colours.indicator);
        p.drawEllipse(indicator);
    }
    if (!_showsLabel)
        return;
    p.setPen(colours.label);
    p.setFont(ShellStyle::bodyFont(12, QFont::DemiBold));
    p.drawText(box.adjusted(26, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, _look.label);
}
