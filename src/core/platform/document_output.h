#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <qcoro/qcorotask.h>

class QPainter;

// Pages that were laid out once and can be painted again onto any device (PDF or printer).
class PrintablePages
{
public:
    virtual ~PrintablePages() = default;
    virtual int pageCount() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // Paints page `index` (0-based) with the painter already set up for the device's page.
    virtual void paintPage(int index, QPainter &painter) const = 0;
};

// Hands documents to the user: the print dialog, or a file to save under a suggested name.
class DocumentOutput
{
public:
    virtual ~DocumentOutput() = default;
    // False when the user cancelled or printing failed.
    virtual QCoro::Task<bool> printPages(const PrintablePages &pages, const QString &jobName) = 0;
    // False when the user cancelled or the file could not be written.
    virtual QCoro::Task<bool> saveBytes(const QByteArray &bytes, const QString &suggestedName,
                                        const QString &mimeType) = 0;

    // Keeps only [A-Za-z0-9._-] so a record's text can never steer where the file goes.
    static QString sanitizeFileName(const QString &name);
    // The same rule for a piece of a name, which may come out empty.
    static QString sanitizeFileNamePart(const QString &text);
};

// Without a window: writes into the documents folder; printing is not available.
class HeadlessDocumentOutput final : public DocumentOutput
{
public:
    QCoro::Task<bool> printPages(const PrintablePages &pages, const QString &jobName) override;
    QCoro::Task<bool> saveBytes(const QByteArray &bytes, const QString &suggestedName,
                                const QString &mimeType) override;
};
