#pragma once

#include "domain/services/documents/doc_block.h"

#include <QList>

// Blocks stacked top to bottom with a gap between them; breaks between (and inside) children.
class DocColumnBlock final : public DocBlock
{
public:
    explicit DocColumnBlock(QList<DocBlockPtr> children, qreal spacing = 0);
    static std::shared_ptr<DocColumnBlock> make(QList<DocBlockPtr> children, qreal spacing = 0);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    DocSplit split(qreal width, qreal available, bool force) const override;

private:
    QList<DocBlockPtr> _children;
    qreal _spacing;
};
