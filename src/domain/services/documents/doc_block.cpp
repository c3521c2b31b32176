/*
 * Supplies what blocks share: the default answer to a page break, which keeps a block whole, and
 * the division of a width among weighted parts that each have a least width.
 */
#include "domain/services/documents/doc_block.h"

DocSplit DocBlock::split(qreal width, qreal available, bool force) const
{
    // shared_from_this needs the block to be owned by a shared_ptr already; one on the stack would
    // throw here.
    if (force || height(width) <= available)
        return { shared_from_this(), nullptr };
    return { nullptr, shared_from_this() };
}

QList<qreal> DocBlock::shareWidth(
    const QList<qreal> &weights, const QList<qreal> &least, qreal width)
{
    const qsizetype n = weights.size();
    qreal leastTotal = 0;
    for (qsizetype i = 0; i < n; ++i)
        leastTotal += least.value(i);
    QList<qreal> widths(n, 0);
    if (leastTotal > width) {
        // Least widths 60 and 90 in a width of 100 become 40 and 60.
        for (qsizetype i = 0; i < n; ++i)
            widths[i] = leastTotal > 0 ? width * least.value(i) / leastTotal : 0;
        return widths;
    }
    // Parts held at their least width; the others share the rest by weight. Holding one can
    // only shrink the others' shares, so this ends within n rounds.
    QList<bool> held(n, false);
    // Weights 1, 1, 2 in 100 first give 25, 25, 50. If the first needs 40, it is held there and
    // the next round shares 60 as 20 and 40.
    for (bool changed = true; changed;) {
        changed = false;
        qreal left = width;
        qreal weightLeft = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (held[i])
                left -= least.value(i);
            else
                weightLeft += weights[i];
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (held[i]) {
                widths[i] = least.value(i);
                continue;
            }
            widths[i] = weightLeft > 0 ? qMax<qreal>(0, left) * weights[i] / weightLeft : 0;
        }
        for (qsizetype i = 0; i < n; ++i) {
            // The small margin keeps rounding errors from holding a part that in effect fits.
            if (!held[i] && widths[i] + 0.01 < least.value(i)) {
                held[i] = true;
                changed = true;
            }
        }
    }
    return widths;
}
