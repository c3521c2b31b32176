#include "domain/services/documents/laid_out_document.h"

#include <QBuffer>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

LaidOutDocument::LaidOutDocument(QPageLayout layout, QList<DocPage> pages, QString title)
    : _layout(std::move(layout))
    , _pages(std::move(pages))
    , _title(std::move(title))
{ }

void LaidOutDocument::paintPage(int index, QPainter &painter) const
{
    if (index < 0 || index >= _pages.size())
        return;
    const QPaintDevice *device = painter.device();
    const qreal scale = device ? device->logicalDpiX() / 72.0 : 1.0;
    painter.save();
    painter.scale(scale, device ? device->logicalDpiY() / 72.0 : 1.0);
    _pages[index].paint(painter, scale);
    painter.restore();
}

QByteArray LaidOutDocument::toPdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(_layout);
        writer.setTitle(_title);
        writer.setCreator(QStringLiteral("Tolvex Ivrel"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("The PDF writer could not start the document.");
        for (int i = 0; i < pageCount(); ++i) {
            if (i > 0 && !writer.newPage())
                throw std::runtime_error("The PDF writer could not start a new page.");
            paintPage(i, painter);
        }
        if (!painter.end())
            throw std::runtime_error("The PDF writer could not finish the document.");
    }
    if (buffer.data().isEmpty())
        throw std::runtime_error("The PDF writer produced no data.");
    return buffer.data();
}
