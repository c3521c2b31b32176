#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>
#include <optional>

// Material icons by name, drawn from the shipped Material Icons font.
// The font has the regular style only: a name ending in "_outlined", "_rounded" or "_sharp" is
// drawn with the regular glyph of the same meaning.
class AppIcons
{
public:
    static std::optional<char32_t> codepoint(QStringView name);
    // The glyph as text for the icon font, or an empty text for an unknown name.
    static QString glyph(QStringView name);
    static QFont font(int pixelSize);
    static QPixmap pixmap(
        QStringView name, const QColor &color, int size, qreal devicePixelRatio = 2.0);
    // An icon with its disabled look (the same glyph at 38 % opacity).
    static QIcon icon(QStringView name, const QColor &color, int size = 18);
};
