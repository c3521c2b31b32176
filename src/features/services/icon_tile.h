#pragma once

#include <QColor>
#include <QWidget>

class IconGlyph;

// A Material icon on a small rounded square tinted with its colour: the catalogue's service
// icons and the symbols of its counters.
class IconTile : public QWidget
{
    Q_OBJECT

public:
    // An invalid `tint` tints the square with the icon's own colour.
    IconTile(const QString &icon, const QColor &color, int size, QWidget *parent = nullptr,
        const QColor &tint = {});

    void setColors(const QColor &color, const QColor &tint = {});
    QString iconName() const;
    QColor color() const { return _color; }

    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconGlyph *_glyph;
    QColor _color;
    QColor _tint;
    int _size;
};
