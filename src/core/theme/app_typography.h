#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// A named text style: typeface, size in logical pixels, weight (100..900), spacing and colour.
struct TextStyle
{
    QString family {};
    qreal size = 14;
    int weight = 400;
    std::optional<qreal> letterSpacing {}; // logical pixels; none keeps the typeface's own
    std::optional<qreal> lineHeight {}; // multiple of the size; none keeps the typeface's own
    QColor color {};
    // Asked for by figure styles. Qt 6.4 cannot switch OpenType features on, so the flag is
    // recorded but the digits keep the typeface's default (proportional) widths.
    bool tabularFigures = false;

    QFont font() const;
    // Line spacing in pixels that a label should use: the line height when set, else the font's.
    qreal lineSpacing() const;
};

// The eleven text styles of the screens. Each call builds the style afresh.
class AppTypography
{
public:
    static TextStyle displayLarge(const QColor &color);
    static TextStyle displayMedium(const QColor &color);
    static TextStyle titleLarge(const QColor &color);
    static TextStyle titleMedium(const QColor &color);
    static TextStyle titleSmall(const QColor &color);
    static TextStyle bodyMedium(const QColor &color);
    static TextStyle bodySmall(const QColor &color);
    static TextStyle labelLarge(const QColor &color);
    static TextStyle labelMedium(const QColor &color);
    static TextStyle labelSmall(const QColor &color);
    static TextStyle financialNumber(const QColor &color, int weight, qreal size);
};
