/*
 * Holds the finished pages and paints each one in points, leaving the conversion to device units
 * to the painter's scale.
 */
#include "domain/services/documents/laid_out_document.h"

#include <QPaintDevice>
#include <QPainter>

LaidOutDocument::LaidOutDocument(QPageLayout layout, QList<DocPage> pages, QString title)
    : _layout(std::move(layout))
    , _pages(std::move(pages))
    , _title(std::move(title))
{ }

void LaidOutDocument::paintPage(int index, QPainter &painter) const
{
    // An index outside the pages paints nothing.
    if (index < 0 || index >= _pages.size())
        return;
    const QPaintDevice *device = painter.device();
    // A point is 1/72 inch, so a 144 dpi device gives a scale of 2.
    const qreal scale = device ? device->logicalDpiX() / 72.0 : 1.0;
    painter.save();
    painter.scale(scale, device ? device->logicalDpiY() / 72.0 : 1.0);
    _pages[index].paint(painter, scale);
    painter.restore();
}

QByteArray LaidOutDocument::toPdf() const
{
    return DocumentOutput::pdfOf(*this, _title);
}
