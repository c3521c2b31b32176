#pragma once

#include <QColor>

// The brand blue, the same in both themes (the colour roles' brand accent), and its lighter tone
// at the far end of brand gradients. The values live with the other colours in AppColors.
namespace BrandColors {

QColor blue();
QColor lightBlue();

} // namespace BrandColors
