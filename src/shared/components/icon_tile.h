#pragma once

#include "shared/components/themed_label.h"

#include <QBrush>
#include <QColor>
#include <QWidget>

class IconGlyph;
class QPainter;

// A Material icon on a tile: a rounded square or a circle. By default the tile is a tint of the
// icon's colour; a pale fill may stand in for the tint in the light theme (in the dark theme pale
// fills glare, so the faint tint stays), and a solid fill (e.g. the brand colour under a white
// icon) holds in both themes. Without an icon the tile is a plain swatch.
class IconTile : public QWidget
{
    Q_OBJECT

public:
    enum class Shape { rounded, circle };
    struct Look
    {
        int iconSize = 0; // 0: 55 % of the tile
        Shape shape = Shape::rounded;
        qreal radius = -1; // of the rounded square; below 0: 27 % of the tile
        QColor paleFill {}; // light theme only; invalid: the tint
        QBrush solidFill {}; // both themes; Qt::NoBrush: the tint or the pale fill
        qreal lightAlpha = 0.12;
        qreal darkAlpha = 0.18;
    };

    // The icon in a fixed colour.
    IconTile(const QString &icon, const QColor &color, int size, const Look &look,
        QWidget *parent = nullptr);
    IconTile(const QString &icon, const QColor &color, int size, QWidget *parent = nullptr);
    // The icon in a colour role that follows the theme.
    IconTile(
        const QString &icon, TextRole role, int size, const Look &look, QWidget *parent = nullptr);

    void setColors(const QColor &color, const QColor &paleFill = {});
    void setRole(TextRole role);
    QString iconName() const;
    QColor color() const;
    // The tile paints its icon itself; a caller that needs the icon as a widget of its own (to
    // name it, or to hand it on) gets one here, which the tile then shows in its place.
    // Null for a tile without an icon.
    IconGlyph *glyph();
    // What the tile is painted with in the current theme.
    QBrush fill() const;

    // A tile drawn into `rect` (a square) by a control that paints its own parts (a card): the
    // icon in `color` (enabled), or a plain swatch of `color` without an icon.
    static void paint(QPainter &painter, const QRect &rect, const QString &icon,
        const QColor &color, const Look &look);
    static QBrush fillFor(const QString &icon, const QColor &color, const Look &look);

    QSize sizeHint() const override { return { _size, _size }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _build(const QString &icon);
    static int _iconSize(const Look &look, int size);
    static void _paintTile(QPainter &painter, const QRectF &box, const QBrush &fill, const Look &look);

    IconGlyph *_glyph = nullptr;
    QString _icon;
    TextRole _role = TextRole::text;
    QColor _custom;
    int _size;
    Look _look;
    QColor _swatch; // the colour of a tile without an icon
};
