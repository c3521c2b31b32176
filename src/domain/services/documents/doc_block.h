#pragma once

#include "domain/services/documents/doc_page.h"

#include <QList>
#include <QRectF>
#include <memory>

class DocBlock;
using DocBlockPtr = std::shared_ptr<const DocBlock>;

// The two halves of a block cut at a page break: `head` fits the space left on the page, `tail`
// continues on the next. Either may be empty.
struct DocSplit
{
    DocBlockPtr head;
    DocBlockPtr tail;
};

// A piece of a document laid out top to bottom in a column of a given width (points).
class DocBlock : public std::enable_shared_from_this<DocBlock>
{
public:
    virtual ~DocBlock() = default;

    virtual qreal height(qreal width) const = 0;
    // Draws into `rect`; its height is at least height(rect.width()).
    virtual void paint(DocPage &page, const QRectF &rect) const = 0;

    // Cuts the block so that the head is at most `available` high. With `force`, the head holds
    // at least the first indivisible piece even when that is higher, so a page is never empty.
    // The default keeps the block whole: it fits, or goes to the next page.
    virtual DocSplit split(qreal width, qreal available, bool force) const;

    // The least width at which no word is cut: the widest word (a figure such as
    // "INR 12,500.50", whose space does not break) with what surrounds it. 0 for blocks that
    // take any width.
    virtual qreal minimumWidth() const { return 0; }

    // `width` shared by weight, except that a part whose share is below its least width takes
    // that from the parts with room to spare; when the least widths do not fit together, each
    // part takes the width in proportion to its least width.
    static QList<qreal> shareWidth(
        const QList<qreal> &weights, const QList<qreal> &least, qreal width);
};
