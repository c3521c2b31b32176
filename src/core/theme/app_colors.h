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
    QColor brandAccent {};
    QColor tenantAccent {};
    QColor success {};
    QColor warning {};
    QColor error {};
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
class AppColors
{
public:
    static ColorRoles roles(Brightness brightness);
    static BadgeColors badge(BadgeTone tone);

    static QColor white();
    // Backgrounds of the floating notices.
    static QColor noticeError();
    static QColor noticeSuccess();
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
