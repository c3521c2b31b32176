#pragma once

#include "domain/services/documents/doc_block.h"

#include <QList>

// Blocks side by side. Each item takes a fixed width, or a share of what is left by its weight,
// but no less than its widest word while the row has room for that. Kept whole at a page break.
class DocRowBlock final : public DocBlock
{
public:
    struct Item
    {
        DocBlockPtr block; // may be empty: a gap
        qreal weight = 1;
        qreal fixedWidth = 0; // used instead of the weight when greater than 0
    };

    // `stretch` gives every item the height of the row (boxes of equal height side by side).
    explicit DocRowBlock(QList<Item> items, qreal gap = 0, bool stretch = false);
    static std::shared_ptr<DocRowBlock> make(
        QList<Item> items, qreal gap = 0, bool stretch = false);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    qreal minimumWidth() const override;

private:
    QList<qreal> _widths(qreal width) const;

    QList<Item> _items;
    qreal _gap;
    bool _stretch;
};
