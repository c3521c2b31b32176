/*
 * Defines the named text styles and turns a style into a QFont. The font carries only family,
 * size, weight and letter spacing; whoever draws the text must take the colour from the style and
 * the line distance from lineSpacing().
 */
#include "core/theme/app_typography.h"

#include "core/theme/app_fonts.h"

#include <QFontMetricsF>

namespace {
// Leaves the line height unset, so headings are spaced by the font's own metrics.
TextStyle heading(
    const QColor &color, qreal size, int weight, std::optional<qreal> letterSpacing = std::nullopt)
{
    return { .family = AppFonts::headingFamily(),
        .size = size,
        .weight = weight,
        .letterSpacing = letterSpacing,
        .lineHeight = std::nullopt,
        .color = color };
}

TextStyle body(const QColor &color, qreal size, int weight,
    std::optional<qreal> letterSpacing = std::nullopt,
    std::optional<qreal> lineHeight = std::nullopt)
{
    return { .family = AppFonts::bodyFamily(),
        .size = size,
        .weight = weight,
        .letterSpacing = letterSpacing,
        .lineHeight = lineHeight,
        .color = color };
}
} // namespace

QFont TextStyle::font() const
{
    QFont f(family);
    // Pixel sizes are whole and must be above zero: 13.5 becomes 14, and 0.3 is raised to 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    // Hinting is part of a font's identity, so this font differs from one of the same face that
    // keeps the application's hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

qreal TextStyle::lineSpacing() const
{
    // Uses the unrounded size: 14 at 1.4 gives 19.6 pixels.
    if (lineHeight)
        return *lineHeight * size;
    return QFontMetricsF(font()).lineSpacing();
}

TextStyle AppTypography::displayLarge(const QColor &c)
{
    return heading(c, 32, 700, -0.5);
}
TextStyle AppTypography::displayMedium(const QColor &c)
{
    return heading(c, 26, 700, -0.5);
}
TextStyle AppTypography::titleLarge(const QColor &c)
{
    return heading(c, 20, 600);
}
TextStyle AppTypography::titleMedium(const QColor &c)
{
    return heading(c, 16, 600);
}
TextStyle AppTypography::titleSmall(const QColor &c)
{
    return heading(c, 14, 600);
}
TextStyle AppTypography::bodyMedium(const QColor &c)
{
    // The empty braces skip letter spacing, so that 1.4 lands in the line height.
    return body(c, 14, 400, {}, 1.4);
}
TextStyle AppTypography::bodySmall(const QColor &c)
{
    return body(c, 12, 400);
}
TextStyle AppTypography::labelLarge(const QColor &c)
{
    return body(c, 14, 600);
}
TextStyle AppTypography::labelMedium(const QColor &c)
{
    return body(c, 12, 500);
}
TextStyle AppTypography::labelSmall(const QColor &c)
{
    return body(c, 10, 600, 0.5);
}

// Weight comes before size here but after it in heading(); both are numbers, so swapped arguments
// would still compile.
TextStyle AppTypography::financialNumber(const QColor &c, int weight, qreal size)
{
    TextStyle s = heading(c, size, weight);
    s.tabularFigures = true;
    return s;
}
