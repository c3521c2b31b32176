/*
 * Lays blocks side by side by turning the row's width into one width per item and giving each
 * block its own column. Measuring and painting both start from _widths(), so the same row width
 * gives the same columns in each. Nothing is kept between calls.
 */
#include "domain/services/documents/doc_row_block.h"

DocRowBlock::DocRowBlock(QList<Item> items, qreal gap, bool stretch)
    : _items(std::move(items))
    , _gap(gap)
    , _stretch(stretch)
{ }

std::shared_ptr<DocRowBlock> DocRowBlock::make(QList<Item> items, qreal gap, bool stretch)
{
    return std::make_shared<DocRowBlock>(std::move(items), gap, stretch);
}

QList<qreal> DocRowBlock::_widths(qreal width) const
{
    // An empty row would otherwise count -1 gaps.
    qreal fixed = _gap * qMax<qsizetype>(0, _items.size() - 1);
    qreal weights = 0;
    for (const Item &item : _items) {
        if (item.fixedWidth > 0)
            fixed += item.fixedWidth;
        else
            weights += item.weight;
    }
    // With width 500, gap 10 and three items, one of them fixed at 100, 20 + 100 is taken and 380
    // is left to share.
    const qreal free = qMax<qreal>(0, width - fixed);
    QList<qreal> shareWeights;
    QList<qreal> least;
    for (const Item &item : _items) {
        if (item.fixedWidth > 0)
            continue;
        shareWeights << item.weight;
        least << (item.block ? item.block->minimumWidth() : 0);
    }
    // `shared` has one entry per weighted item, in item order, so `next` moves past those alone;
    // with no weight at all they still need a zero to read.
    const QList<qreal> shared = weights > 0 ? shareWidth(shareWeights, least, free)
                                            : QList<qreal>(shareWeights.size(), 0);
    QList<qreal> widths;
    qsizetype next = 0;
    for (const Item &item : _items)
        widths << (item.fixedWidth > 0 ? item.fixedWidth : shared[next++]);
    return widths;
}

qreal DocRowBlock::height(qreal width) const
{
    const QList<qreal> widths = _widths(width);
    qreal h = 0;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (_items[i].block)
            h = qMax(h, _items[i].block->height(widths[i]));
    }
    return h;
}

void DocRowBlock::paint(DocPage &page, const QRectF &rect) const
{
    const QList<qreal> widths = _widths(rect.width());
    const qreal rowHeight = _stretch ? rect.height() : 0;
    qreal x = rect.left();
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (const auto &block = _items[i].block) {
            // Without stretch rowHeight is 0 and the block's own height wins; with it the block
            // fills the row, but never gets less than its own height.
            const qreal h = qMax(rowHeight, block->height(widths[i]));
            block->paint(page, QRectF(x, rect.top(), widths[i], h));
        }
        x += widths[i] + _gap;
    }
}

qreal DocRowBlock::minimumWidth() const
{
    qreal total = _gap * qMax<qsizetype>(0, _items.size() - 1);
    for (const Item &item : _items)
        total += item.fixedWidth > 0 ? item.fixedWidth
                                     : (item.block ? item.block->minimumWidth() : 0);
    return total;
}
