#pragma once

#include "domain/services/documents/doc_block.h"

#include <QMarginsF>

// A block inside padding, on an optional fill and within an optional border. A box whose
// content can break breaks with it, each part drawn as a box of its own.
class DocBoxBlock final : public DocBlock
{
public:
    struct Look
    {
        QMarginsF padding = QMarginsF(8, 8, 8, 8);
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        qreal borderWidth = 0.75;
        qreal radius = 0;
    };

    DocBoxBlock(DocBlockPtr child, Look look);
    static std::shared_ptr<DocBoxBlock> make(DocBlockPtr child, Look look);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    DocSplit split(qreal width, qreal available, bool force) const override;
    qreal minimumWidth() const override;

private:
    qreal _innerWidth(qreal width) const;
    qreal _chrome() const;

    DocBlockPtr _child;
    Look _look;
};
