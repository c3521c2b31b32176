#pragma once

#include "domain/services/documents/doc_block.h"

#include <QList>

// Blocks stacked top to bottom with a gap between them; breaks between (and inside) children.
class DocColumnBlock final : public DocBlock
{
public:
    // `keepFirstWithNext`: a heading never stays alone at the foot of a page.
    explicit DocColumnBlock(
        QList<DocBlockPtr> children, qreal spacing = 0, bool keepFirstWithNext = false);
    static std::shared_ptr<DocColumnBlock> make(
        QList<DocBlockPtr> children, qreal spacing = 0, bool keepFirstWithNext = false);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    DocSplit split(qreal width, qreal available, bool force) const override;
    qreal minimumWidth() const override;

private:
    QList<DocBlockPtr> _children;
    qreal _spacing;
    bool _keepFirstWithNext;
};
