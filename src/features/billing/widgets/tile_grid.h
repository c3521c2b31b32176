#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QGridLayout;

// Figure tiles in a grid whose columns, tile height and gap follow the width it is given.
class TileGrid final : public QWidget
{
    Q_OBJECT

public:
    struct Shape
    {
        int columns = 1;
        int tileHeight = 72;
        int spacing = 12;
    };
    using ShapeFor = std::function<Shape(int width)>;

    TileGrid(ShapeFor shapeFor, QWidget *parent = nullptr);

    // Replaces the tiles; the grid owns them.
    void setTiles(const QList<QWidget *> &tiles);
    // Replaces the tile at `index` (one of the tiles) by `tile`, in its place.
    void replaceTile(int index, QWidget *tile);
    QList<QWidget *> tiles() const { return _tiles; }
    // The shape for the current width; tiles are made taller when their content needs it.
    Shape shape() const { return _shape; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _arrange(int width);
    int _tileHeight(const Shape &shape) const;

    ShapeFor _shapeFor;
    Shape _shape;
    QList<QWidget *> _tiles;
};
