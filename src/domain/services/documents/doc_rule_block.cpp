/*
 * Draws a horizontal line within a band made up of the space above, the thickness and the space
 * below.
 */
#include "domain/services/documents/doc_rule_block.h"

DocRuleBlock::DocRuleBlock(Look look)
    : _look(look)
{ }

std::shared_ptr<DocRuleBlock> DocRuleBlock::make(Look look)
{
    return std::make_shared<DocRuleBlock>(look);
}

qreal DocRuleBlock::height(qreal) const
{
    return _look.spaceAbove + _look.thickness + _look.spaceBelow;
}

void DocRuleBlock::paint(DocPage &page, const QRectF &rect) const
{
    // The line is placed by its centre: with the default look, 6 + 0.375 below the top of a 12.75
    // high block.
    const qreal y = rect.top() + _look.spaceAbove + _look.thickness / 2;
    const qreal length = _look.length > 0 ? qMin(_look.length, rect.width()) : rect.width();
    page.addLine(
        QPointF(rect.left(), y), QPointF(rect.left() + length, y), _look.color, _look.thickness);
}
