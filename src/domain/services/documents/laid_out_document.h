#pragma once

#include "core/platform/document_output.h"
#include "domain/services/documents/doc_page.h"

#include <QList>
#include <QPageLayout>

// A finished document: its pages, laid out once, painted to PDF bytes or to a printer.
class LaidOutDocument final : public PrintablePages
{
public:
    LaidOutDocument(QPageLayout layout, QList<DocPage> pages, QString title);

    int pageCount() const override { return int(_pages.size()); }
    QPageLayout pageLayout() const override { return _layout; }
    // Expects the painter's origin at the paper's top-left corner; scales points to the device.
    void paintPage(int index, QPainter &painter) const override;

    const QList<DocPage> &pages() const { return _pages; }
    const QString &title() const { return _title; }

    // The PDF file, fonts embedded. Throws std::runtime_error when the writer cannot paint.
    QByteArray toPdf() const;

private:
    QPageLayout _layout;
    QList<DocPage> _pages;
    QString _title;
};
