#pragma once

#include "domain/services/documents/doc_block.h"

// Empty space of a fixed height; dropped where it falls at a page break.
class DocSpacerBlock final : public DocBlock
{
public:
    explicit DocSpacerBlock(qreal height)
        : _height(height)
    { }
    static std::shared_ptr<DocSpacerBlock> make(qreal height)
    {
        return std::make_shared<DocSpacerBlock>(height);
    }

    qreal height(qreal) const override { return _height; }
    void paint(DocPage &, const QRectF &) const override { }
    DocSplit split(qreal, qreal, bool) const override { return {}; }

private:
    qreal _height;
};
