/*
 * Places the items that are not empty in a row or a column. setGeometry() and heightForWidth()
 * both go through _arrange(), so the height announced for a width is the one used when the layout
 * gets that width. The mode is chosen from the full width, margins included, while the items share
 * the width inside the margins. Changes to items or settings call invalidate(), so that cached
 * sizes are asked for again.
 */
#include "shared/components/adaptive_layout.h"

#include <QWidget>

namespace {
int itemHeight(QLayoutItem *item, int width)
{
    // Wrapping labels report a minimum height measured at a tiny width; the height at the
    // given width is what counts.
    if (item->hasHeightForWidth())
        return item->heightForWidth(width);
    return qMax(item->sizeHint().height(), item->minimumSize().height());
}
} // namespace

AdaptiveLayout::AdaptiveLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveLayout::~AdaptiveLayout()
{
    // The layout owns the layout items but not the widgets: deleting a QWidgetItem leaves its
    // widget alone.
    for (const Entry &e : std::as_const(_items))
        delete e.item;
}

void AdaptiveLayout::addWidget(QWidget *widget, int flex, Qt::Alignment columnAlignment)
{
    addChildWidget(widget);
    _items.append({ new QWidgetItem(widget), flex, columnAlignment });
    invalidate();
}

// The index counts every entry, hidden ones too, in the order they were added; one out of range is
// ignored.
void AdaptiveLayout::setFlex(int index, int flex)
{
    if (index >= 0 && index < _items.size()) {
        _items[index].flex = flex;
        invalidate();
    }
}

int AdaptiveLayout::flexAt(int index) const
{
    return index >= 0 && index < _items.size() ? _items[index].flex : 0;
}

void AdaptiveLayout::setBreakpoint(int width)
{
    _breakpoint = width;
    invalidate();
}

// One visible item, or none, counts as a row at any width. With two items and a breakpoint of 480,
// a width of 479 gives a column and 480 a row.
bool AdaptiveLayout::rowAt(int width) const
{
    return _visible().size() <= 1 || width >= _breakpoint;
}

void AdaptiveLayout::addItem(QLayoutItem *item)
{
    // An item that comes through the QLayout interface gets flex 1 and is stretched in the column.
    _items.append({ item, 1, {} });
    invalidate();
}

QLayoutItem *AdaptiveLayout::itemAt(int index) const
{
    return index >= 0 && index < _items.size() ? _items[index].item : nullptr;
}

// The caller owns the returned item from here on; the destructor will not delete it.
QLayoutItem *AdaptiveLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    QLayoutItem *item = _items.takeAt(index).item;
    invalidate();
    return item;
}

// The pointers lead into `_items`, so they hold only until that list changes.
QList<const AdaptiveLayout::Entry *> AdaptiveLayout::_visible() const
{
    QList<const Entry *> list;
    for (const Entry &e : _items) {
        if (!e.item->isEmpty())
            list << &e;
    }
    return list;
}

// Returns one rectangle per visible entry, in the order of _visible(), which setGeometry() relies
// on to pair them by index. `height` gets the height used, without the margins, and must not be
// null.
QList<QRect> AdaptiveLayout::_arrange(const QRect &rect, bool row, int *height) const
{
    const QList<const Entry *> items = _visible();
    QList<QRect> rects;
    const int width = rect.width();
    if (items.isEmpty()) {
        *height = 0;
        return rects;
    }
    if (row) {
        const int gaps = _rowSpacing * int(items.size() - 1);
        int natural = 0;
        int flexSum = 0;
        for (const Entry *e : items) {
            if (e->flex <= 0)
                natural += e->item->sizeHint().width();
            else
                flexSum += e->flex;
        }
        // When the natural widths and gaps already fill the row, this is 0 and the flex items get
        // no width.
        const int free = qMax(0, width - gaps - natural);
        QList<int> widths;
        int handed = 0;
        int flexSeen = 0;
        for (const Entry *e : items) {
            if (e->flex <= 0) {
                // Each natural width is capped by the whole row less its gaps, not by what its
                // neighbours leave over.
                widths << qMin(e->item->sizeHint().width(), qMax(0, width - gaps));
                continue;
            }
            flexSeen += e->flex;
            // Cumulative rounding so that the shares add up to the free width exactly.
            const int upTo = flexSum > 0 ? int(qint64(free) * flexSeen / flexSum) : 0;
            // With 100 free and three items of flex 1, `upTo` runs 33, 66, 100 and the widths are
            // 33, 33, 34.
            widths << upTo - handed;
            handed = upTo;
        }
        // Heights are measured only after the widths are settled, since wrapped text grows taller
        // as it gets narrower.
        int rowHeight = 0;
        QList<int> heights;
        for (int i = 0; i < items.size(); ++i) {
            heights << itemHeight(items[i]->item, widths[i]);
            rowHeight = qMax(rowHeight, heights.last());
        }
        int x = rect.x();
        for (int i = 0; i < items.size(); ++i) {
            int y = rect.y();
            // Items keep their own height in either alignment. In a row 40 high, a centred item of
            // 24 starts 8 down.
            if (_rowAlignment & Qt::AlignVCenter)
                y += (rowHeight - heights[i]) / 2;
            rects << QRect(x, y, widths[i], heights[i]);
            x += widths[i] + _rowSpacing;
        }
        *height = rowHeight;
        return rects;
    }
    int y = rect.y();
    for (int i = 0; i < items.size(); ++i) {
        const Entry *e = items[i];
        int w = width;
        int x = rect.x();
        // An item with a horizontal alignment keeps its hinted width, at most the full one. At a
        // width of 300 and a hint of 100, right alignment shifts it by 200, centre by 100 and left
        // not at all.
        if (e->columnAlignment & Qt::AlignHorizontal_Mask) {
            w = qMin(width, e->item->sizeHint().width());
            if (e->columnAlignment & Qt::AlignRight)
                x += width - w;
            else if (e->columnAlignment & Qt::AlignHCenter)
                x += (width - w) / 2;
        }
        const int h = itemHeight(e->item, w);
        rects << QRect(x, y, w, h);
        y += h;
        if (i + 1 < items.size())
            y += _columnSpacing;
    }
    *height = y - rect.y();
    return rects;
}

void AdaptiveLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const bool row = rowAt(rect.width());
    int height = 0;
    const QList<QRect> rects = _arrange(inner, row, &height);
    const QList<const Entry *> items = _visible();
    for (int i = 0; i < items.size(); ++i)
        items[i]->item->setGeometry(rects[i]);
    // The callback comes last, when the items are placed and isRow() already gives the new mode.
    // `_isRow` starts as true, so a first layout in a row calls nothing.
    if (row != _isRow) {
        _isRow = row;
        if (onModeChanged)
            onModeChanged(row);
    }
}

int AdaptiveLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    int height = 0;
    // The breakpoint is tested against the width with margins, as in setGeometry(); otherwise the
    // two could choose different modes for one width.
    _arrange(QRect(0, 0, width - m.left() - m.right(), 0), rowAt(width), &height);
    return height + m.top() + m.bottom();
}

// The width is that of all items side by side, but the height follows the breakpoint. Two items of
// 100 with a spacing of 12 and no margins give 212, which is under 480, so the height is that of
// the column.
QSize AdaptiveLayout::sizeHint() const
{
    const QList<const Entry *> items = _visible();
    int w = 0;
    for (const Entry *e : items)
        w += e->item->sizeHint().width();
    w += _rowSpacing * qMax(0, int(items.size()) - 1);
    const QMargins m = contentsMargins();
    w += m.left() + m.right();
    return { w, heightForWidth(w) };
}

// The column is the narrowest form, so the widest single minimum is enough. The height is left at
// 0 here; heightForWidth() gives the real one.
QSize AdaptiveLayout::minimumSize() const
{
    int w = 0;
    for (const Entry *e : _visible())
        w = qMax(w, e->item->minimumSize().width());
    const QMargins m = contentsMargins();
    w += m.left() + m.right();
    return { w, 0 };
}
