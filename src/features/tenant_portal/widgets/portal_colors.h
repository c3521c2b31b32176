#pragma once

#include <QColor>

// The fixed colours of the tenant portal: the lease card's gradient, the bill icon tiles, and
// the owed / settled amounts (the same in both themes).
namespace PortalColors {

inline QColor leaseTop()
{
    return QColor(0x1E, 0x3A, 0x8A);
}
inline QColor leaseBottom()
{
    return QColor(0x25, 0x63, 0xEB);
}
inline QColor rentIcon()
{
    return QColor(0x3B, 0x66, 0xF5);
}
inline QColor rentTile()
{
    return QColor(0xEE, 0xF3, 0xFF);
}
inline QColor chargeIcon()
{
    return QColor(0xFF, 0x8F, 0x00);
}
inline QColor chargeTile()
{
    return QColor(0xFE, 0xF3, 0xC7);
}
inline QColor owed()
{
    return QColor(0xEF, 0x44, 0x44);
}
inline QColor settled()
{
    return QColor(0x10, 0xB9, 0x81);
}

} // namespace PortalColors
