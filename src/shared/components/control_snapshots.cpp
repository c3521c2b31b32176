/*
 * Paints a control by copying a ready-made pixmap where it can. paint() builds a key from the
 * look, size, backdrop and pixel ratio; on a miss it fills a pixmap with the backdrop, runs the
 * draw callback into it and keeps it. Where the backdrop or the painter rules a copy out, the
 * callback runs straight on the painter. The cache is shared by all callers and is cleared on a
 * theme change.
 */
#include "shared/components/control_snapshots.h"

#include "shared/components/run_store.h"
#include "shared/theme/theme_controller.h"

#include <QCache>
#include <QCoreApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {

// A few megabytes: a handful of kinds of control in a few states, in each theme.
constexpr qsizetype snapshotKilobytes = 4096;

QCache<QString, QPixmap> &snapshots()
{
    // The style sheet changes with the theme.
    return runStore<QCache<QString, QPixmap>>(
        [] { return new QCache<QString, QPixmap>(snapshotKilobytes); },
        &ThemeController::instance(), &ThemeController::themeChanged,
        [](QCache<QString, QPixmap> &kept) { kept.clear(); });
}

// A pixmap copy equals direct drawing only for a painter that is merely shifted, by whole device
// pixels, at a whole ratio. At ratio 2 a shift of 10.5 lands on pixel 21 and passes; at ratio 1 it
// fails.
bool onWholePixels(const QPainter &painter)
{
    const QTransform &world = painter.worldTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return world.type() <= QTransform::TxTranslate
        && qFuzzyCompare(world.dx() * ratio, qRound(world.dx() * ratio))
        && qFuzzyCompare(world.dy() * ratio, qRound(world.dy() * ratio))
        && ratio == std::floor(ratio) && painter.opacity() >= 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
}

} // namespace

void ControlSnapshots::paint(QPainter &painter, const QRect &rect, const QString &key,
    const std::optional<QColor> &backdrop, const std::function<void(QPainter &)> &draw)
{
    if (rect.isEmpty())
        return;
    if (!backdrop || !backdrop->isValid() || backdrop->alpha() != 255 || !onWholePixels(painter)) {
        painter.save();
        painter.translate(rect.topLeft());
        draw(painter);
        painter.restore();
        return;
    }
    // onWholePixels() has found a paint engine, so the painter is active and has a device.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The separator keeps neighbouring fields from running together into the key of another look.
    const QString full = key + QChar(0x1f) + QString::number(rect.width()) + u'x'
        + QString::number(rect.height()) + QChar(0x1f) + QString::number(backdrop->rgba())
        + QChar(0x1f) + QString::number(ratio);
    QPixmap *shot = snapshots().object(full);
    if (!shot) {
        auto made = std::make_unique<QPixmap>(rect.size() * ratio);
        made->setDevicePixelRatio(ratio);
        made->fill(*backdrop);
        QPainter into(made.get());
        draw(into);
        into.end();
        // The cost assumes 4 bytes a pixel: 68 by 68 pixels cost 18. The floor of 1 makes tiny
        // pixmaps count too.
        const qsizetype kilobytes = qMax<qsizetype>(1, made->width() * made->height() * 4 / 1024);
        shot = made.get();
        // The cache takes ownership, and deletes a pixmap that costs more than its whole capacity
        // at once. `shot` then points to nothing, so the control is drawn directly.
        if (!snapshots().insert(full, made.release(), kilobytes)) {
            painter.save();
            painter.translate(rect.topLeft());
            draw(painter);
            painter.restore();
            return;
        }
    }
    painter.drawPixmap(rect.topLeft(), *shot);
}
