#pragma once

#include <QLayout>
#include <QList>
#include <functional>

// Lays its items out in a row when the width it is given reaches the breakpoint, else in a
// column. In the row each item takes its share (flex) of the width left after the items that
// keep their natural width (flex 0). In the column an item is stretched to the full width
// unless it was added with an alignment.
class AdaptiveLayout : public QLayout
{
public:
    explicit AdaptiveLayout(QWidget *parent = nullptr);
    ~AdaptiveLayout() override;

    void addWidget(QWidget *widget, int flex = 1, Qt::Alignment columnAlignment = {});
    void setFlex(int index, int flex);
    int flexAt(int index) const;

    void setBreakpoint(int width);
    int breakpoint() const { return _breakpoint; }
    void setRowSpacing(int spacing)
    {
        _rowSpacing = spacing;
        invalidate();
    }
    void setColumnSpacing(int spacing)
    {
        _columnSpacing = spacing;
        invalidate();
    }
    int rowSpacing() const { return _rowSpacing; }
    int columnSpacing() const { return _columnSpacing; }
    // Vertical alignment of items in the row: top (default) or centre.
    void setRowAlignment(Qt::Alignment alignment)
    {
        _rowAlignment = alignment;
        invalidate();
    }

    // Whether the given width (of the widget) lays the items out in a row.
    bool rowAt(int width) const;
    // The mode of the last geometry the layout was given.
    bool isRow() const { return _isRow; }
    std::function<void(bool isRow)> onModeChanged;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Entry
    {
        QLayoutItem *item {};
        int flex {};
        Qt::Alignment columnAlignment {};
    };
    QList<QRect> _arrange(const QRect &rect, bool row, int *height) const;
    QList<const Entry *> _visible() const;

    QList<Entry> _items;
    int _breakpoint = 480;
    int _rowSpacing = 12;
    int _columnSpacing = 14;
    Qt::Alignment _rowAlignment = Qt::AlignTop;
    bool _isRow = true;
};
