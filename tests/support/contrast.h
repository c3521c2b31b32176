#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <cmath>

namespace TestSupport {

// WCAG 2 relative luminance and contrast ratio; alpha is ignored (pass composited colours).
inline double relativeLuminance(const QColor &colour)
{
    auto channel
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` painted over `bottom` with top's alpha.
inline QColor composite(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
        float(top.greenF() * a + bottom.greenF() * (1 - a)),
        float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Contrast of what a widget draws: its most common colour in `area` counts as the background
// and the pixel that differs most from it as the text or icon.
inline double renderedContrast(QWidget *widget, QRect area = {})
{
    const QImage image = widget->grab().toImage();
    const qreal dpr = widget->devicePixelRatioF();
    if (area.isNull())
        area = widget->rect();
    const QRect pixels(area.topLeft() * dpr, area.size() * dpr);
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace TestSupport
