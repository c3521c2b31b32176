#include "shared/components/surface_painter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QtMath>
#include <algorithm>

namespace {

void paintDirect(
    QPainter &p, const QRectF &rect, const SurfacePainter::Surface &s, Brightness brightness)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (s.blur > 0 && s.strength > 0) {
        // Stacked translucent outlines read as one soft shadow and cost far less than a blur.
        const int layers = qMax(2, qCeil(s.blur));
        const QColor base = AppColors::shadow(brightness, s.strength);
        p.setPen(Qt::NoPen);
        for (int i = layers; i >= 1; --i) {
            const qreal spread = s.blur * qreal(i) / layers;
            const qreal fade = 1.0 - qreal(i - 1) / layers;
            QColor c = base;
            c.setAlphaF(float(base.alphaF() * fade * fade * 2.0 / layers));
            p.setBrush(c);
            const QRectF r = rect.adjusted(
                -spread * 0.5, -spread * 0.5 + s.offsetY, spread * 0.5, spread * 0.5 + s.offsetY);
            p.drawRoundedRect(r, s.radius + spread * 0.5, s.radius + spread * 0.5);
        }
    }
    const qreal half = s.border.alpha() > 0 ? s.borderWidth / 2 : 0;
    const QRectF body = rect.adjusted(half, half, -half, -half);
    p.setBrush(s.fill);
    if (s.border.alpha() > 0)
        p.setPen(QPen(s.border, s.borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(body, s.radius, s.radius);
    p.restore();
}

QString keyOf(const QSizeF &size, const QPointF &fraction, const SurfacePainter::Surface &s,
    Brightness brightness, qreal dpr)
{
    return QStringLiteral("surface:%1x%2+%3+%4:%5:%6:%7:%8:%9:%10:%11:%12:%13")
        .arg(size.width())
        .arg(size.height())
        .arg(fraction.x())
        .arg(fraction.y())
        .arg(s.fill.rgba(), 0, 16)
        .arg(s.border.rgba(), 0, 16)
        .arg(s.borderWidth)
        .arg(s.radius)
        .arg(s.blur)
        .arg(s.offsetY)
        .arg(s.strength)
        .arg(int(brightness))
        .arg(dpr);
}

// The surface drawn on its own, `reach` pixels of room around it, at `fraction` of a pixel.
QImage drawnImage(const QSizeF &size, const QPointF &fraction, int reach,
    const SurfacePainter::Surface &s, Brightness brightness, qreal dpr)
{
    const QSize pixels(qCeil(fraction.x() + size.width()) + 2 * reach,
        qCeil(fraction.y() + size.height()) + 2 * reach);
    QImage image(pixels * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter into(&image);
    paintDirect(into, QRectF(QPointF(reach, reach) + fraction, size), s, brightness);
    return image;
}

// Away from its corners a surface is the same from one column to the next (and one row to the
// next): its straight edges and every layer of its shadow run parallel to the pixels. So a large
// surface is drawn once as wide and high as its corners need (the same fractions of a pixel), and
// its middle column and row stand for the columns and rows its size adds: the pixels the layers
// would give, without blending them over the whole surface, nor keeping an image of its size.
struct Patch
{
    QSizeF small; // the surface as drawn, in logical pixels
    // In device pixels: the repeated column and row of the drawn image, and how many times
    // more each stands at the surface's size.
    int column = 0;
    int row = 0;
    int addedColumns = 0;
    int addedRows = 0;
};

Patch patchOf(const QSizeF &size, const QPointF &fraction, int reach,
    const SurfacePainter::Surface &s, qreal dpr)
{
    // How far the corners reach in: the radius and the border, and the shadow's fall below.
    const int corner = qCeil(qMax(s.radius, 0.0) + qMax(s.borderWidth, 0.0)) + 4;
    const int cornerHigh = corner + qCeil(qAbs(s.offsetY));
    const int moreWide = qMax(0, qFloor(size.width() - 2 * corner));
    const int moreHigh = qMax(0, qFloor(size.height() - 2 * cornerHigh));
    const int ratio = qRound(dpr);
    if ((moreWide == 0 && moreHigh == 0) || ratio < 1)
        return { size };
    Patch patch { QSizeF(size.width() - moreWide, size.height() - moreHigh) };
    patch.column = (reach + qFloor(fraction.x() + patch.small.width() / 2)) * ratio;
    patch.row = (reach + qFloor(fraction.y() + patch.small.height() / 2)) * ratio;
    patch.addedColumns = moreWide * ratio;
    patch.addedRows = moreHigh * ratio;
    return patch;
}

// One span of the surface at its size (device pixels from its image's left or top) as the
// spans of the drawn image that give it: copied as they are, or the repeated one stretched.
struct Span
{
    int from; // in the drawn image
    int length; // in the drawn image
    int at; // in the surface at its size
    int size; // in the surface at its size
};

QList<Span> spansOf(int start, int end, int repeated, int added)
{
    QList<Span> spans;
    if (start < repeated)
        spans.append({ start, qMin(end, repeated) - start, start, qMin(end, repeated) - start });
    if (added > 0 && end > repeated && start < repeated + added) {
        const int from = qMax(start, repeated);
        spans.append({ repeated, 1, from, qMin(end, repeated + added) - from });
    }
    if (end > repeated + added) {
        const int from = qMax(start, repeated + added);
        spans.append({ from - added, end - from, from, end - from });
    }
    return spans;
}

// The part `part` (device pixels of the surface at its size, from its image's corner at
// `origin`) drawn from the drawn image. A stretched span is one column or row of it repeated:
// scaled without smoothing, every pixel it covers takes that column's or row's value.
void drawPart(QPainter &p, const QPoint &origin, const QRect &part, const QPixmap &drawn,
    const Patch &patch, qreal dpr)
{
    if (part.isEmpty())
        return;
    const QList<Span> columns
        = spansOf(part.left(), part.right() + 1, patch.column, patch.addedColumns);
    const QList<Span> rows = spansOf(part.top(), part.bottom() + 1, patch.row, patch.addedRows);
    for (const Span &row : rows) {
        for (const Span &column : columns) {
            const QRectF target(origin.x() + column.at / dpr, origin.y() + row.at / dpr,
                column.size / dpr, row.size / dpr);
            p.drawPixmap(target, drawn, QRectF(column.from, row.from, column.length, row.length));
        }
    }
}

} // namespace

QMargins SurfacePainter::shadowMargins(qreal blur, qreal offsetY)
{
    const int b = qCeil(blur * 0.75);
    return { b, qMax(0, b - qCeil(offsetY)), b, b + qCeil(offsetY) };
}

void SurfacePainter::paint(QPainter &p, const QRectF &rect, const Surface &s, Brightness brightness)
{
    // Every card of a list has the same surface: it is drawn once into a pixmap and copied from
    // there on each paint (the shadow's layers are most of a card's paint). Only where device
    // pixels fall as they would on the pixmap (a translation by whole pixels) and the pixmap would
    // blend as the layers do.
    const QTransform &world = p.worldTransform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool wholePixels = world.type() <= QTransform::TxTranslate
        && qFuzzyCompare(world.dx() * dpr, qRound(world.dx() * dpr))
        && qFuzzyCompare(world.dy() * dpr, qRound(world.dy() * dpr))
        && qFuzzyCompare(dpr, qRound(dpr));
    if (!wholePixels || rect.isEmpty() || p.opacity() < 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || !p.paintEngine()
        || p.paintEngine()->type() != QPaintEngine::Raster) {
        paintDirect(p, rect, s, brightness);
        return;
    }
    const int reach = qCeil(s.blur * 0.5 + qAbs(s.offsetY)) + 2;
    const QPoint origin(qFloor(rect.x()) - reach, qFloor(rect.y()) - reach);
    const QPointF fraction = rect.topLeft() - QPointF(qFloor(rect.x()), qFloor(rect.y()));
    const QSize size(qCeil(fraction.x() + rect.width()) + 2 * reach,
        qCeil(fraction.y() + rect.height()) + 2 * reach);
    // Surfaces of one style whose corners fall alike share the drawn image, whatever their size.
    const Patch patch = patchOf(rect.size(), fraction, reach, s, dpr);
    const QString key = keyOf(patch.small, fraction, s, brightness, dpr);
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        drawn = QPixmap::fromImage(drawnImage(patch.small, fraction, reach, s, brightness, dpr));
        QPixmapCache::insert(key, drawn);
    }
    // The surface's image at its size, in device pixels from `origin`.
    const QRect whole(QPoint(0, 0), size * dpr);
    const auto part = [&](const QRect &logical) {
        drawPart(p, origin,
            QRect((logical.topLeft() - origin) * dpr, logical.size() * dpr).intersected(whole),
            drawn, patch, dpr);
    };
    // Inside its rounded border an opaque surface is its fill alone: that part is filled, and only
    // the frame around it (shadow, border, corners) is blended from the image. The same pixels
    // for a fraction of the blending, as a card is mostly inside.
    const int inset = qCeil(qMax(s.radius, s.borderWidth)) + 1;
    const int left = qCeil(rect.x()) + inset;
    const int top = qCeil(rect.y()) + inset;
    const QRect inside(left, top, qFloor(rect.x() + rect.width()) - inset - left,
        qFloor(rect.y() + rect.height()) - inset - top);
    const QRect around(origin, size);
    if (s.fill.alpha() != 255 || inside.width() <= 0 || inside.height() <= 0) {
        part(around);
        return;
    }
    part(QRect(around.left(), around.top(), around.width(), inside.top() - around.top()));
    part(QRect(
        around.left(), inside.bottom() + 1, around.width(), around.bottom() - inside.bottom()));
    part(QRect(around.left(), inside.top(), inside.left() - around.left(), inside.height()));
    part(QRect(inside.right() + 1, inside.top(), around.right() - inside.right(), inside.height()));
    p.fillRect(inside, s.fill);
}
