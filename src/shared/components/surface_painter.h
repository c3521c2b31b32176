#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QMargins>
#include <QRectF>

class QPainter;

// Draws the rounded, bordered surfaces of cards, dialogs and notices with a soft shadow.
namespace SurfacePainter {

struct Surface
{
    QColor fill {};
    QColor border {}; // transparent for none
    qreal borderWidth = 1;
    qreal radius = 14;
    qreal blur = 0; // shadow softness in pixels; 0 draws no shadow
    qreal offsetY = 0; // how far the shadow falls below the surface
    qreal strength = 1; // scales the theme's shadow opacity
};

// Space a widget keeps around a surface so that its shadow is not cut.
QMargins shadowMargins(qreal blur, qreal offsetY);

void paint(QPainter &painter, const QRectF &rect, const Surface &surface, Brightness brightness);

} // namespace SurfacePainter
