/*
 * Stacks blocks vertically and breaks the stack where the page ends. height, paint and split each
 * walk the children with the same spacing rule, so a change to one must be made in the others.
 */
#include "domain/services/documents/doc_column_block.h"

DocColumnBlock::DocColumnBlock(QList<DocBlockPtr> children, qreal spacing, bool keepFirstWithNext)
    : _spacing(spacing)
    , _keepFirstWithNext(keepFirstWithNext)
{
    // Null children are dropped here, so the other methods use the pointers without testing them,
    // and a missing child leaves no double gap.
    for (auto &child : children) {
        if (child)
            _children.append(std::move(child));
    }
}

std::shared_ptr<DocColumnBlock> DocColumnBlock::make(
    QList<DocBlockPtr> children, qreal spacing, bool keepFirstWithNext)
{
    return std::make_shared<DocColumnBlock>(std::move(children), spacing, keepFirstWithNext);
}

qreal DocColumnBlock::height(qreal width) const
{
    qreal h = 0;
    for (qsizetype i = 0; i < _children.size(); ++i)
        h += _children[i]->height(width) + (i > 0 ? _spacing : 0);
    return h;
}

void DocColumnBlock::paint(DocPage &page, const QRectF &rect) const
{
    qreal y = rect.top();
    for (const auto &child : _children) {
        const qreal h = child->height(rect.width());
        child->paint(page, QRectF(rect.left(), y, rect.width(), h));
        y += h + _spacing;
    }
}

DocSplit DocColumnBlock::split(qreal width, qreal available, bool force) const
{
    QList<DocBlockPtr> head;
    qreal used = 0;
    for (qsizetype i = 0; i < _children.size(); ++i) {
        // The gap counts only after something is placed. With 100 available, spacing 10 and
        // children of 40, two use 90 and the third is offered 0.
        const qreal gap = head.isEmpty() ? 0 : _spacing;
        const qreal h = _children[i]->height(width);
        if (used + gap + h <= available + 0.01) {
            head.append(_children[i]);
            used += gap + h;
            continue;
        }
        // Forcing applies only while the page has nothing from this column; after that, the child
        // may move on whole.
        const DocSplit part
            = _children[i]->split(width, available - used - gap, force && head.isEmpty());
        // Nothing of the second child fits under the first, so both move on. Under `force` this is
        // skipped, as the column has to place something.
        if (_keepFirstWithNext && !force && i == 1 && !part.head)
            return { nullptr, shared_from_this() };
        if (part.head)
            head.append(part.head);
        QList<DocBlockPtr> tail;
        if (part.tail)
            tail.append(part.tail);
        tail.append(_children.mid(i + 1));
        if (head.isEmpty()) {
            // A gap that falls at the break is dropped; what follows goes on.
            if (!part.head && !part.tail)
                return { nullptr, tail.isEmpty() ? nullptr : make(tail, _spacing) };
            return { nullptr, shared_from_this() };
        }
        // The parts are built without the keep-with-next flag: the first child is already placed,
        // so the tail has no heading to hold.
        return { make(head, _spacing), tail.isEmpty() ? nullptr : make(tail, _spacing) };
    }
    return { shared_from_this(), nullptr };
}

qreal DocColumnBlock::minimumWidth() const
{
    qreal widest = 0;
    for (const auto &child : _children)
        widest = qMax(widest, child->minimumWidth());
    return widest;
}
