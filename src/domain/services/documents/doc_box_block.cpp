/*
 * Wraps one child block in padding with an optional fill and border. Measuring, painting and
 * splitting all subtract the padding and pass the rest to the child, so the three must agree on
 * the inner size.
 */
#include "domain/services/documents/doc_box_block.h"

DocBoxBlock::DocBoxBlock(DocBlockPtr child, Look look)
    : _child(std::move(child))
    , _look(look)
{ }

std::shared_ptr<DocBoxBlock> DocBoxBlock::make(DocBlockPtr child, Look look)
{
    return std::make_shared<DocBoxBlock>(std::move(child), look);
}

qreal DocBoxBlock::_innerWidth(qreal width) const
{
    // Never below 1, so padding wider than the box cannot hand the child a zero or negative width.
    return qMax<qreal>(1, width - _look.padding.left() - _look.padding.right());
}

qreal DocBoxBlock::_chrome() const
{
    return _look.padding.top() + _look.padding.bottom();
}

qreal DocBoxBlock::height(qreal width) const
{
    return _chrome() + (_child ? _child->height(_innerWidth(width)) : 0);
}

void DocBoxBlock::paint(DocPage &page, const QRectF &rect) const
{
    if (_look.fill.alpha() > 0)
        page.addFill(rect, _look.fill, _look.radius);
    if (_look.border.alpha() > 0 && _look.borderWidth > 0) {
        const qreal half = _look.borderWidth / 2;
        // The pen is centred on its path, so the frame moves in by half its width: a 1 point
        // border is inset by 0.5 and stays inside `rect`.
        page.addFrame(
            rect.adjusted(half, half, -half, -half), _look.border, _look.borderWidth, _look.radius);
    }
    if (_child) {
        const QRectF inner = rect.marginsRemoved(_look.padding);
        _child->paint(
            page, QRectF(inner.left(), inner.top(), inner.width(), _child->height(inner.width())));
    }
}

DocSplit DocBoxBlock::split(qreal width, qreal available, bool force) const
{
    if (height(width) <= available + 0.01)
        return { shared_from_this(), nullptr };
    if (!_child)
        return force ? DocSplit { shared_from_this(), nullptr }
                     : DocSplit { nullptr, shared_from_this() };
    // Both paddings come off because the head is closed as a full box: 100 available with 8 above
    // and below leaves 84 for the child.
    const DocSplit part = _child->split(_innerWidth(width), available - _chrome(), force);
    if (!part.head)
        return { nullptr, shared_from_this() };
    if (!part.tail)
        return { shared_from_this(), nullptr };
    return { make(part.head, _look), make(part.tail, _look) };
}

qreal DocBoxBlock::minimumWidth() const
{
    return (_child ? _child->minimumWidth() : 0) + _look.padding.left() + _look.padding.right();
}
