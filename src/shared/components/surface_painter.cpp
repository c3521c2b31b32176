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
// its middle column and row are repeated to its size: the pixels the layers would give, without
// blending them over the whole surface.
QImage surfaceImage(const QSizeF &size, const QPointF &fraction, int reach,
    const SurfacePainter::Surface &s, Brightness brightness, qreal dpr)
{
    // How far the corners reach in: the radius and the border, and the shadow's fall below.
    const int corner = qCeil(qMax(s.radius, 0.0) + qMax(s.borderWidth, 0.0)) + 4;
    const int cornerHigh = corner + qCeil(qAbs(s.offsetY));
    const int moreWide = qMax(0, qFloor(size.width() - 2 * corner));
    const int moreHigh = qMax(0, qFloor(size.height() - 2 * cornerHigh));
    const int ratio = qRound(dpr);
    if ((moreWide == 0 && moreHigh == 0) || ratio < 1)
        return drawnImage(size, fraction, reach, s, brightness, dpr);
    const QSizeF small(size.width() - moreWide, size.height() - moreHigh);
    const QImage drawn = drawnImage(small, fraction, reach, s, brightness, dpr);
    // A column and a row in the middle of the small surface, in device pixels; everything after
    // them moves by what the size adds.
    const int column = (reach + qFloor(fraction.x() + small.width() / 2)) * ratio;
    const int row = (reach + qFloor(fraction.y() + small.height() / 2)) * ratio;
    const int addedColumns = moreWide * ratio;
    const int addedRows = moreHigh * ratio;
    QImage image(drawn.width() + addedColumns, drawn.height() + addedRows, drawn.format());
    image.setDevicePixelRatio(dpr);
    for (int y = 0; y < image.height(); ++y) {
        const int from = y < row ? y : (y < row + addedRows ? row : y - addedRows);
        const auto *source = reinterpret_cast<const QRgb *>(drawn.constScanLine(from));
        auto *target = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::copy(source, source + column, target);
        std::fill(target + column, target + column + addedColumns, source[column]);
        std::copy(source + column, source + drawn.width(), target + column + addedColumns);
    }
    return image;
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
    const QString key = keyOf(rect.size(), fraction, s, brightness, dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(surfaceImage(rect.size(), fraction, reach, s, brightness, dpr));
        QPixmapCache::insert(key, pixmap);
    }
    // Inside its rounded border an opaque surface is its fill alone: that part is filled, and only
    // the frame around it (shadow, border, corners) is blended from the pixmap. The same pixels
    // for a fraction of the blending, as a card is mostly inside.
    const int inset = qCeil(qMax(s.radius, s.borderWidth)) + 1;
    const int left = qCeil(rect.x()) + inset;
    const int top = qCeil(rect.y()) + inset;
    const QRect inside(left, top, qFloor(rect.x() + rect.width()) - inset - left,
        qFloor(rect.y() + rect.height()) - inset - top);
    if (s.fill.alpha() != 255 || inside.width() <= 0 || inside.height() <= 0) {
        p.drawPixmap(origin, pixmap);
        return;
    }
    const QRect whole(origin, size);
    const auto copy = [&](const QRect &part) {
        if (!part.isEmpty())
            p.drawPixmap(part, pixmap, QRect((part.topLeft() - origin) * dpr, part.size() * dpr));
    };
    copy(QRect(whole.left(), whole.top(), whole.width(), inside.top() - whole.top()));
    copy(QRect(whole.left(), inside.bottom() + 1, whole.width(), whole.bottom() - inside.bottom()));
    copy(QRect(whole.left(), inside.top(), inside.left() - whole.left(), inside.height()));
    copy(QRect(inside.right() + 1, inside.top(), whole.right() - inside.right(), inside.height()));
    p.fillRect(inside, s.fill);
}
