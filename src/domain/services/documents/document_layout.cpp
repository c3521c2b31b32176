/*
 * Cuts the body into page-high parts first and paints them afterwards, because the header and
 * footer builders are given the total page count, which is known only when the cutting is done.
 * Trial blocks built for page 1 of 1 give the header and footer heights, and the height they leave
 * is what each body part may use.
 */
#include "domain/services/documents/document_layout.h"

LaidOutDocument DocumentLayout::paginate() const
{
    const QSizeF paper = pageSize.size(QPageSize::Point);
    QRectF area(QPointF(margins.left(), margins.top()),
        QPointF(paper.width() - margins.right(), paper.height() - margins.bottom()));
    const QRectF frameRect = area;
    if (frame)
        area = area.adjusted(frame->padding, frame->padding, -frame->padding, -frame->padding);
    const qreal width = area.width();

    // Header and footer keep their height from page to page; measure a sample of each.
    const DocBlockPtr sampleHeader = header ? header(1, 1) : nullptr;
    const DocBlockPtr sampleFooter = footer ? footer(1, 1) : nullptr;
    const qreal headerHeight = sampleHeader ? sampleHeader->height(width) + headerGap : 0;
    const qreal footerHeight = sampleFooter ? sampleFooter->height(width) + footerGap : 0;
    const qreal bodyTop = area.top() + headerHeight;
    // Never below one point, so the split gets a positive height even when header and footer fill
    // the area.
    const qreal available = qMax<qreal>(1, area.height() - headerHeight - footerHeight);

    QList<DocBlockPtr> parts;
    DocBlockPtr rest = body;
    while (rest) {
        DocSplit part = rest->split(width, available, false);
        // No head and an unchanged tail mean no progress, so the split is tried again with its
        // last argument true. Without this comparison a block that cannot be cut would keep the
        // loop running forever.
        if (!part.head && part.tail == rest)
            part = rest->split(width, available, true);
        if (!part.head && part.tail == rest) {
            // Nothing can be cut off: keep the block whole, clipped by the page, and stop.
            parts.append(rest);
            break;
        }
        if (part.head)
            parts.append(part.head);
        rest = part.tail;
    }
    // An empty body still makes one page, with its frame, header and footer; the null part is
    // skipped when painting.
    if (parts.isEmpty())
        parts.append(nullptr);

    const int count = int(parts.size());
    QList<DocPage> pages;
    for (int i = 0; i < count; ++i) {
        DocPage page;
        // Inset by half the line width, 0.375 for the default 0.75, so that a stroke centred on
        // this rectangle stays inside the margins.
        if (frame)
            page.addFrame(frameRect.adjusted(frame->width / 2, frame->width / 2, -frame->width / 2,
                              -frame->width / 2),
                frame->color, frame->width, frame->radius);
        if (header) {
            const DocBlockPtr h = header(i + 1, count);
            h->paint(page, QRectF(area.left(), area.top(), width, h->height(width)));
        }
        if (parts[i])
            parts[i]->paint(page, QRectF(area.left(), bodyTop, width, parts[i]->height(width)));
        if (footer) {
            const DocBlockPtr f = footer(i + 1, count);
            const qreal h = f->height(width);
            // Placed by its own height up from the bottom edge, which leaves footerGap between it
            // and the body.
            f->paint(page, QRectF(area.left(), area.bottom() - h, width, h));
        }
        pages.append(std::move(page));
    }
    QPageLayout layout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    return LaidOutDocument(layout, std::move(pages), title);
}
