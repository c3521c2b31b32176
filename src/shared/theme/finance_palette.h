#pragma once

#include "core/theme/brand_colors.h"

#include <QColor>

// The fixed colours of the finance screens (dashboard and reports): the same in both themes.
namespace FinancePalette {

inline const QColor blue = BrandColors::blue();
inline const QColor green = QColor::fromRgb(0x10B981);
inline const QColor amber = QColor::fromRgb(0xF59E0B);
inline const QColor red = QColor::fromRgb(0xEF4444);
inline const QColor sky = QColor::fromRgb(0x0EA5E9);
inline const QColor serviceBlue = QColor::fromRgb(0x0284C7);
inline const QColor indigo = QColor::fromRgb(0x4F46E5);
inline const QColor deepAmber = QColor::fromRgb(0xFF8F00);
inline const QColor barAmber = QColor::fromRgb(0xFFA000);
inline const QColor powerAmber = QColor::fromRgb(0xFF6F00);
inline const QColor cyan = QColor::fromRgb(0x0097A7);
inline const QColor paleBlue = QColor::fromRgb(0xEEF3FF);
inline const QColor paleAmber = QColor::fromRgb(0xFEF3C7);
inline const QColor paleSky = QColor::fromRgb(0xE0F2FE);
inline const QColor paleRed = QColor::fromRgb(0xFEE2E2);
inline const QColor paleGreen = QColor::fromRgb(0xD1FAE5);
// Grid lines and tracks: light and dark theme.
inline const QColor lineLight = QColor::fromRgb(0xE2E8F0);
inline const QColor lineDark = QColor::fromRgb(0x223249);
inline const QColor cardDark = QColor::fromRgb(0x1E2B40);

inline QColor line(bool dark)
{
    return dark ? lineDark : lineLight;
}

} // namespace FinancePalette
