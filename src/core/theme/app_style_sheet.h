#pragma once

#include "core/theme/app_theme.h"

#include <QString>

// The application style sheet, generated from one theme's colour roles.
// Controls opt into a look through the dynamic property "variant" (buttons) or "inputRole"
// (editors inside a drawn input frame); other controls get a plain look that fits the theme.
class AppStyleSheet
{
public:
    static QString build(const ThemeData &theme);
    static QString css(const QColor &color);
};
