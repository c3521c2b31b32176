/*
 * Wraps layout items into lines. Measuring in heightForWidth() and placing in setGeometry() both
 * go through _layout(), which turns the size hints of the non-empty items into boxes and lets the
 * static flow() arrange them, so the height reported and the lines placed follow the same rules.
 * The layout owns its items until takeAt() hands one to the caller.
 */
#include "shared/components/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing, int lineSpacing)
    : QLayout(parent)
    , _spacing(spacing)
    , _lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignRight);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves deleting the items to the subclass that stores them.
    qDeleteAll(_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Code that walks a layout counts up until it gets null, so an index past the end must give
    // null rather than fail.
    return _items.value(index, nullptr);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

// The preferred size puts all items on one line: widths of 80 and 60 with a spacing of 8 ask for
// 148, plus the margins.
QSize FlowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        if (w > 0)
            w += _spacing;
        w += item->sizeHint().width();
        h = qMax(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return { w + m.left() + m.right(), h + m.top() + m.bottom() };
}

// Since every item can stand on a line of its own, the width need only hold the widest one.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _layout(rect, true);
}

int FlowLayout::heightForWidth(int width) const
{
    return _layout(QRect(0, 0, width, 0), false);
}

// Fills one line at a time, then aligns it. With widths 100, 80 and 60, a spacing of 8 and a width
// of 200, the first two take 188; the third would make 256, so it opens the next line.
int FlowLayout::flow(QList<QRect> &boxes, int left, int top, int width, int spacing,
    int lineSpacing, Qt::Alignment alignment, int *lineCount)
{
    int y = top;
    int lines = 0;
    qsizetype first = 0;
    while (first < boxes.size()) {
        if (lines++ > 0)
            y += lineSpacing;
        // The line: as many boxes as fit, and always one.
        qsizetype end = first;
        int used = 0;
        int height = 0;
        while (end < boxes.size()) {
            const int w = boxes[end].width();
            const int next = end == first ? w : used + spacing + w;
            // The first box of a line is taken however wide it is; otherwise `first` would not
            // advance and the outer loop would not end.
            if (end > first && next > width)
                break;
            used = next;
            height = qMax(height, boxes[end].height());
            ++end;
        }
        int x = left;
        // A box wider than the line leaves negative room; the floor of 0 keeps it starting at
        // `left`.
        if (alignment & Qt::AlignRight)
            x += qMax(0, width - used);
        else if (alignment & Qt::AlignHCenter)
            x += qMax(0, width - used) / 2;
        for (qsizetype i = first; i < end; ++i) {
            QRect &box = boxes[i];
            const QSize size = box.size();
            box = QRect(QPoint(x, y + (height - size.height()) / 2),
                QSize(qMin(size.width(), width), size.height()));
            x += size.width() + spacing;
        }
        y += height;
        first = end;
    }
    if (lineCount)
        *lineCount = lines;
    return y - top;
}

int FlowLayout::_layout(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem *> shown;
    QList<QRect> boxes;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        shown << item;
        boxes << QRect(QPoint(), item->sizeHint());
    }
    const int height = flow(boxes, area.x(), area.y(), area.width(), _spacing, _lineSpacing,
        alignment(), &_lines);
    if (apply) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            shown[i]->setGeometry(boxes[i]);
    }
    // flow() worked inside the margins, so they are added back for the full height.
    const QMargins m = contentsMargins();
    return height + m.top() + m.bottom();
}
