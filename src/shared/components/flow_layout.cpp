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
    qDeleteAll(_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return _items.value(index, nullptr);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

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

int FlowLayout::_layout(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QList<QLayoutItem *>> lines;
    QList<QLayoutItem *> line;
    int lineWidth = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        const int next = line.isEmpty() ? w : lineWidth + _spacing + w;
        if (!line.isEmpty() && next > area.width()) {
            lines << line;
            line.clear();
            lineWidth = w;
        } else {
            lineWidth = next;
        }
        line << item;
    }
    if (!line.isEmpty())
        lines << line;

    int y = area.y();
    for (int i = 0; i < lines.size(); ++i) {
        int width = 0;
        int height = 0;
        for (QLayoutItem *item : lines[i]) {
            width += item->sizeHint().width();
            height = qMax(height, item->sizeHint().height());
        }
        width += _spacing * int(lines[i].size() - 1);
        int x = area.x();
        if (alignment() & Qt::AlignRight)
            x += qMax(0, area.width() - width);
        else if (alignment() & Qt::AlignHCenter)
            x += qMax(0, area.width() - width) / 2;
        if (apply) {
            for (QLayoutItem *item : lines[i]) {
                const QSize s = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2),
                    QSize(qMin(s.width(), area.width()), s.height())));
                x += s.width() + _spacing;
            }
        }
        y += height;
        if (i + 1 < lines.size())
            y += _lineSpacing;
    }
    _lines = int(lines.size());
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}
