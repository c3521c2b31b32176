/*
 * Holds the value types that make up a theme and the class that hands out the two themes.
 * Measurements have defaults here, while colours start out invalid and are filled in by AppTheme.
 * Callers pick a theme by brightness, then read its parts directly or ask it for a palette or chip
 * colours.
 */
#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QMargins>
#include <QPalette>

// The themes fill this by designated initialisers, which must follow the declaration order, so
// moving a member means moving it there too.
struct ColorSchemeData
{
    QColor primary {};
    QColor onPrimary {};
    QColor primaryContainer {};
    QColor onPrimaryContainer {};
    QColor secondary {};
    QColor onSecondary {};
    QColor secondaryContainer {};
    QColor error {};
    QColor onError {};
    QColor surface {};
    QColor onSurface {};
    QColor outline {};
    QColor outlineVariant {};
};

struct CardThemeData
{
    QColor fill {};
    QColor border {};
    qreal elevation = 0;
    int borderWidth = 1;
    int radius = 14;
};

struct InputThemeData
{
    QColor fill {};
    QColor border {};
    QColor focusedBorder {};
    QColor errorBorder {};
    QColor labelColor {};
    QColor hintColor {};
    qreal borderWidth = 1.0;
    // Half a pixel wider than the resting border, so focus shows in width as well as colour.
    qreal focusedBorderWidth = 1.5;
    QMargins padding { 16, 14, 16, 14 };
    int radius = 12;
};

// The themes set the padding for each kind of button; the radius default is overridden to 8 for
// text buttons.
struct ButtonThemeData
{
    QColor fill {}; // transparent for outlined and text buttons
    QColor foreground {};
    QColor border {}; // transparent when the button has none
    QMargins padding {};
    int radius = 12;
};

struct DialogThemeData
{
    QColor fill {};
    QColor border {};
    qreal elevation = 6;
    int radius = 16;
};

struct DividerThemeData
{
    QColor color {};
    int thickness = 1;
    int space = 1;
};

struct TopBarThemeData
{
    QColor fill {};
    QColor foreground {};
    qreal elevation = 0;
    qreal scrolledUnderElevation = 1;
    bool centerTitle = false;
};

struct NoticeThemeData
{
    int radius = 12;
    bool floating = true;
};

// The sync chip's looks by state; `indicator` is the dot.
enum class SyncTone { errors, pending, connected, offline };
// Filled by position in syncChip(); as the members share one type, reordering them would swap
// colours without a compile error.
struct ChipColors
{
    QColor fill {};
    QColor border {};
    QColor label {};
    QColor indicator {};
};

// One complete theme. Values are built afresh on every call of AppTheme.
struct ThemeData
{
    // Must match the colours held below: isDark() reads it, and syncChip() would otherwise mix
    // dark tints into a light surface.
    Brightness brightness = Brightness::light;
    bool useMaterial3 = true;
    // Both themes give this the same value as scheme.primary, which is the one palette() reads, so
    // change the two together.
    QColor primary {};
    QColor pageBackground {};
    QColor divider {};
    ColorSchemeData scheme {};
    CardThemeData card {};
    InputThemeData input {};
    ButtonThemeData elevatedButton {};
    ButtonThemeData outlinedButton {};
    ButtonThemeData textButton {};
    DialogThemeData dialog {};
    DividerThemeData dividerTheme {};
    TopBarThemeData topBar {};
    NoticeThemeData notice {};
    ColorRoles roles {};

    bool isDark() const { return brightness == Brightness::dark; }
    // The widget palette that carries the scheme to controls that are not styled by hand.
    QPalette palette() const;
    ChipColors syncChip(SyncTone tone) const;
};

class AppTheme
{
public:
    static ThemeData lightTheme();
    static ThemeData darkTheme();
    // The dark branch builds the light theme first, so keep the result rather than calling this
    // for each colour.
    static ThemeData forDarkMode(bool dark) { return dark ? darkTheme() : lightTheme(); }
};
