/*
 * Lays tiles out left to right in equal-width columns, with the rule choosing the column count and
 * an optional aspect ratio from the current width. Height queries and placement both go through
 * the same row heights, so the size reported to the parent matches what is placed for that width.
 * Adding a tile, resizing or a layout request places everything again.
 */
#include "shared/components/column_grid.h"

#include <QEvent>

ColumnGrid::ColumnGrid(ShapeRule rule, int spacing, QWidget *parent)
    : QWidget(parent)
    , _rule(std::move(rule))
    , _spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ColumnGrid::addTile(QWidget *tile)
{
    tile->setParent(this);
    _tiles << tile;
    // Reparenting hides a widget, so it has to be shown again.
    tile->show();
    updateGeometry();
    _place();
}

QList<int> ColumnGrid::_rowHeights(int width) const
{
    const Shape shape = _rule(width);
    const int columns = qMax(1, shape.columns);
    // Width 620 with 3 columns and spacing 10 gives (620 - 20) / 3 = 200; a division remainder
    // stays empty at the right.
    const int tileWidth = qMax(1, (width - (columns - 1) * _spacing) / columns);
    QList<int> heights;
    for (qsizetype i = 0; i < _tiles.size(); ++i) {
        const int row = int(i / columns);
        if (row >= heights.size())
            heights << 0;
        QWidget *tile = _tiles.at(i);
        int h = shape.aspectRatio > 0 ? int(tileWidth / shape.aspectRatio)
                                      : (tile->hasHeightForWidth() ? tile->heightForWidth(tileWidth)
                                                                   : tile->sizeHint().height());
        // An aspect ratio never squeezes a tile below its minimum hint; the tallest tile then sets
        // the row's height.
        h = qMax(h, tile->minimumSizeHint().height());
        heights[row] = qMax(heights[row], h);
    }
    return heights;
}

int ColumnGrid::heightForWidth(int width) const
{
    const QList<int> rows = _rowHeights(width);
    int h = 0;
    for (int r : rows)
        h += r;
    // Without tiles the gap count would be -1; clamping keeps the height 0.
    return h + int(qMax<qsizetype>(0, rows.size() - 1)) * _spacing;
}

QSize ColumnGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return { w, heightForWidth(w) };
}

QSize ColumnGrid::minimumSizeHint() const
{
    return { 0, heightForWidth(qMax(1, width())) };
}

void ColumnGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place();
    // The row count may change with the width.
    updateGeometry();
}

bool ColumnGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        _place();
    return QWidget::event(event);
}

void ColumnGrid::_place()
{
    const Shape shape = _rule(width());
    const int columns = qMax(1, shape.columns);
    const int tileWidth = qMax(1, (width() - (columns - 1) * _spacing) / columns);
    const QList<int> rows = _rowHeights(width());
    int y = 0;
    for (qsizetype i = 0; i < _tiles.size(); ++i) {
        const int row = int(i / columns);
        const int column = int(i % columns);
        // Only a later row's first tile moves y down.
        if (column == 0 && row > 0)
            y += rows.at(row - 1) + _spacing;
        _tiles.at(i)->setGeometry(column * (tileWidth + _spacing), y, tileWidth, rows.at(row));
    }
}
