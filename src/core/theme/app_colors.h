#pragma once

#include <QColor>

enum class Brightness { light, dark };

// The colours that carry meaning across screens, picked by the theme's brightness.
struct ColorRoles
{
    QColor text {};
    QColor mutedText {};
    QColor hintText {};
    QColor border {};
    QColor cardFill {};
    QColor raisedFill {};
    QColor brandAccent {}; // fills under white text and icons
    QColor accentForeground {}; // the brand colour for text and icons on the theme's surfaces
    QColor tenantAccent {}; // fills under white text; icons on surfaces
    QColor success {};
    QColor warning {};
    QColor error {}; // text, icons and borders on the theme's surfaces
    QColor controlBorder {}; // the outline of text fields and switches
    QColor focusRing {}; // keyboard focus around buttons, links and custom controls
};

// Fixed pairs of fill and foreground for status badges; the same in both themes.
enum class BadgeTone {
    neutral,
    muted,
    info,
    occupied,
    success,
    warning,
    attention,
    danger,
    special
};

struct BadgeColors
{
    QColor background {};
    QColor foreground {};
};

// Every colour value of the application lives in this file's implementation or in AppTheme.
// Text meets 4.5:1 against what it stands on, and icons, dots and control outlines 3:1, in both
// themes (tst_contrast holds the pairs).
class AppColors
{
public:
    static ColorRoles roles(Brightness brightness);
    static BadgeColors badge(BadgeTone tone);

    static QColor white();
    // Backgrounds of the floating notices, and of destructive buttons, under white text.
    static QColor noticeError();
    static QColor noticeSuccess();
    static QColor noticeInfo();
    // Pills under white text and dots of the sidebar's sync badge.
    static QColor alertPill();
    static QColor pendingPill();
    static QColor alertDot();
    static QColor pendingDot();
    // Fallback word mark of the branding strip.
    static QColor brandingFallback();
    // Dimmed layer behind an in-window dialog.
    static QColor scrim(Brightness brightness);
    // Base colour of card and dialog shadows; the alpha sets the strength.
    static QColor shadow(Brightness brightness, qreal strength = 1.0);

    // The colour with the given opacity (0..1), for tints and hover layers.
    static QColor withAlpha(QColor color, qreal alpha);
    // Mixes two colours; t = 0 gives a, t = 1 gives b.
    static QColor mix(const QColor &a, const QColor &b, qreal t);
};
