/*
 * Places its tiles by hand, without a layout, from a shape that a callback derives from the width.
 * _arrange() sets the geometry, while heightForWidth() computes the matching height for the
 * parent's layout; both take the tile height from _tileHeight(), so they agree.
 */
#include "features/billing/widgets/tile_grid.h"

#include <QResizeEvent>
#include <utility>

// The callback is already asked here with width 0, so it must accept that.
TileGrid::TileGrid(ShapeFor shapeFor, QWidget *parent)
    : QWidget(parent)
    , _shapeFor(std::move(shapeFor))
    , _shape(_shapeFor(0))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::setTiles(const QList<QWidget *> &tiles)
{
    // The old tiles are deleted first, so the new list must not contain any of them.
    qDeleteAll(_tiles);
    _tiles = tiles;
    for (QWidget *tile : _tiles) {
        tile->setParent(this);
        // A child added to a visible parent stays hidden until it is shown.
        tile->show();
    }
    _arrange(width());
    updateGeometry();
}

void TileGrid::replaceTile(int index, QWidget *tile)
{
    // The new tile enters the list before the old one is deleted, so the list never holds a
    // dangling pointer.
    delete std::exchange(_tiles[index], tile);
    tile->setParent(this);
    tile->show();
    _arrange(width());
    updateGeometry();
}

int TileGrid::_tileHeight(const Shape &shape) const
{
    // Never shorter than a tile's own content needs.
    int height = shape.tileHeight;
    for (const QWidget *tile : _tiles)
        height = std::max(height, tile->minimumSizeHint().height());
    return height;
}

int TileGrid::heightForWidth(int width) const
{
    Shape shape = _shapeFor(width);
    shape.tileHeight = _tileHeight(shape);
    const int count = int(_tiles.size());
    if (count == 0)
        return 0;
    // Rounds up: 5 tiles in 2 columns make 3 rows, and at height 72 and spacing 12 that is 3 * 72
    // + 2 * 12 = 240.
    const int rows = (count + shape.columns - 1) / shape.columns;
    return rows * shape.tileHeight + (rows - 1) * shape.spacing;
}

QSize TileGrid::sizeHint() const
{
    // Before the first layout there is no width, so 600 stands in.
    const int w = width() > 0 ? width() : 600;
    return { w, heightForWidth(w) };
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Shape before = _shape;
    _arrange(event->size().width());
    if (before.columns != _shape.columns || before.tileHeight != _shape.tileHeight
        || before.spacing != _shape.spacing)
        updateGeometry();
}

void TileGrid::_arrange(int width)
{
    _shape = _shapeFor(width);
    const int tileHeight = _tileHeight(_shape);
    const int columns = std::max(1, _shape.columns);
    // Whole pixels only: 400 wide with 3 columns and spacing 12 gives tiles of 125, leaving 1
    // pixel over at the right.
    const int tileWidth = std::max(0, (width - (columns - 1) * _shape.spacing) / columns);
    for (int i = 0; i < _tiles.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        _tiles.at(i)->setGeometry(column * (tileWidth + _shape.spacing),
            row * (tileHeight + _shape.spacing), tileWidth, tileHeight);
    }
}
