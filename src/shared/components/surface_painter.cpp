#include "shared/components/surface_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

QMargins SurfacePainter::shadowMargins(qreal blur, qreal offsetY)
{
    const int b = qCeil(blur * 0.75);
    return { b, qMax(0, b - qCeil(offsetY)), b, b + qCeil(offsetY) };
}

void SurfacePainter::paint(QPainter &p, const QRectF &rect, const Surface &s, Brightness brightness)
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
