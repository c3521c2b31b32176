#pragma once

#include <QList>
#include <QWidget>
#include <functional>

// Tiles in rows of a column count chosen from the grid's own width. A tile is as high as its
// width divided by the aspect ratio of that width, or, without a ratio, as its size hint asks.
class ColumnGrid : public QWidget
{
    Q_OBJECT

public:
    struct Shape
    {
        int columns = 1;
        qreal aspectRatio = 0; // width : height; 0 for the tiles' own height
    };
    using ShapeRule = std::function<Shape(int width)>;

    explicit ColumnGrid(ShapeRule rule, int spacing = 16, QWidget *parent = nullptr);

    void addTile(QWidget *tile);
    QList<QWidget *> tiles() const { return _tiles; }
    int columnCount() const { return _rule(width()).columns; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<int> _rowHeights(int width) const;
    void _place();

    ShapeRule _rule;
    int _spacing;
    QList<QWidget *> _tiles;
};
