#pragma once

#include "shared/components/themed_label.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QPainter;
class QVBoxLayout;

// A rounded box filled (and optionally bordered) in colours its owner chooses: a tint of a colour
// role for information, warning and calculator panels, a status banner, a chip. The colours are
// asked for again at every paint, so they follow the theme. The box either holds its own content
// layout (contentLayout()) or takes one its owner sets.
class TintBox : public QWidget
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor fill {};
        QColor border {}; // invalid: no border
    };
    using ColorSource = std::function<Colors()>;
    // Opacities of a colour's fill and border, in the light and the dark theme.
    struct Tint
    {
        qreal fill = 0.07;
        qreal darkFill = 0.14;
        qreal border = 0.3;
        qreal darkBorder = 0.45;
    };

    // A light tint of `color` with a thin border of it.
    static ColorSource tinted(std::function<QColor()> color, Tint tint);
    static ColorSource tinted(TextRole role, Tint tint);
    static ColorSource tinted(TextRole role);
    // The page background (the raised fill in the dark theme) inside the border colour.
    static ColorSource neutral();

    explicit TintBox(ColorSource colors, int radius = 12, QWidget *parent = nullptr);
    // A tint of `tone` at the default opacities, with padded content.
    explicit TintBox(TextRole tone, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout();
    Colors colors() const { return _colors(); }
    void setColors(ColorSource colors);

    // A small pill: an icon and one line of text in `foreground` on `background`.
    static TintBox *chip(const QString &icon, const QString &text, const QColor &foreground,
        const QColor &background, QWidget *parent = nullptr);
    // The text of a chip made by chip().
    ThemedLabel *chipLabel() const;

    // The box drawn into `rect` by a control that paints its own parts (a card).
    static void paint(QPainter &painter, const QRect &rect, const Colors &colors, int radius);
    // A chip as chip() makes it: its size, and drawn into `rect`.
    static QSize chipSize(const QString &text);
    static void paintChip(QPainter &painter, const QRect &rect, const QString &icon,
        const QString &text, const QColor &foreground, const QColor &background);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorSource _colors;
    int _radius;
    QVBoxLayout *_content = nullptr;
};
