#pragma once

#include "domain/services/documents/doc_block.h"

// A horizontal line with space above and below; full width, or a fixed length at the left.
class DocRuleBlock final : public DocBlock
{
public:
    struct Look
    {
        qreal thickness = 0.75;
        QColor color = QColor(0xBD, 0xBD, 0xBD);
        qreal spaceAbove = 6;
        qreal spaceBelow = 6;
        qreal length = 0; // 0: the whole width
    };

    explicit DocRuleBlock(Look look);
    static std::shared_ptr<DocRuleBlock> make(Look look);
    static std::shared_ptr<DocRuleBlock> make() { return make(Look()); }

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;

private:
    Look _look;
};
