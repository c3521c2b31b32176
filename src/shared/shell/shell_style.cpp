/*
 * Hands the frame's painting code its colours, fonts and icons from the shared theme and icon
 * sources. The colour functions ask ThemeController at the moment of the call and do not read the
 * widget argument, so it may be null. They return plain values: a caller that keeps a colour has
 * to ask again after themeChanged().
 */
#include "shared/shell/shell_style.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "shared/theme/theme_controller.h"

#include <QWidget>

namespace ShellStyle {

// Colours come from the theme in force, so every widget of the frame follows a theme switch.
bool isDark(const QWidget *)
{
    return ThemeController::current().isDark();
}

QColor primary(const QWidget *)
{
    return ThemeController::current().primary;
}

QColor surface(const QWidget *)
{
    return ThemeController::current().scheme.surface;
}

QColor pageBackground(const QWidget *)
{
    return ThemeController::current().pageBackground;
}

QColor divider(const QWidget *)
{
    return ThemeController::current().divider;
}

QColor onSurface(const QWidget *)
{
    return ThemeController::current().scheme.onSurface;
}

// Taken from the theme's roles, whereas surface() and onSurface() read its scheme.
QColor muted(const QWidget *)
{
    return ThemeController::roles().mutedText;
}

QFont headingFont(int pixelSize, QFont::Weight weight)
{
    QFont font(AppFonts::headingFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // The application font set by ThemeController is unhinted too, so text drawn with either
    // matches.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont bodyFont(int pixelSize, QFont::Weight weight)
{
    QFont font(AppFonts::bodyFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont iconFont(int pixelSize)
{
    return AppIcons::font(pixelSize);
}

QString iconGlyph(const QString &name)
{
    return AppIcons::glyph(name);
}

QIcon glyphIcon(const QString &name, const QColor &colour, int pixelSize)
{
    return AppIcons::icon(name, colour, pixelSize);
}

} // namespace ShellStyle
