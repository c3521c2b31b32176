#pragma once

#include "domain/services/documents/doc_block.h"
#include "domain/services/documents/laid_out_document.h"

#include <QMarginsF>
#include <QPageSize>
#include <functional>
#include <optional>

// What a document is made of: page size and margins, a header and a footer repeated on every
// page (built per page, so they can say "Page n of N"), and a body that flows from page to page.
struct DocumentLayout
{
    // A border drawn around each page's content area, the content kept inside its padding.
    struct Frame
    {
        QColor color = QColor(0xBD, 0xBD, 0xBD);
        qreal width = 0.75;
        qreal radius = 8;
        qreal padding = 14;
    };
    using PageBlock = std::function<DocBlockPtr(int pageNumber, int pageCount)>;

    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF margins = QMarginsF(32, 32, 32, 32);
    PageBlock header; // may be empty
    PageBlock footer; // may be empty
    qreal headerGap = 10;
    qreal footerGap = 10;
    std::optional<Frame> frame;
    DocBlockPtr body;
    QString title;

    // Lays the document out once into pages.
    LaidOutDocument paginate() const;
};
