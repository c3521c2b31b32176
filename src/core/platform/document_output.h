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

// What became of a document handed to the user. True only when it was printed or written.
struct DocumentOutcome
{
    enum class Status { done, cancelled, failed };

    Status status = Status::cancelled;
    // The file written (a saved document, or one printed to a file); empty for a printer.
    QString path {};
    // Why it failed, in words for the user.
    QString reason {};
    // Asked to print with no printer installed, so saved as a PDF file instead.
    bool savedForLackOfPrinter = false;

    static DocumentOutcome done(QString path = {}) { return { Status::done, std::move(path), {} }; }
    static DocumentOutcome cancelled() { return {}; }
    static DocumentOutcome failed(QString path, QString reason)
    {
        return { Status::failed, std::move(path), std::move(reason) };
    }

    bool isDone() const { return status == Status::done; }
    bool isFailed() const { return status == Status::failed; }
    explicit operator bool() const { return isDone(); }

    // "Saved Invoice_1.pdf." for a written file ("No printer is installed: saved Invoice_1.pdf
    // instead." for one saved in place of a print); empty otherwise (a printer, a cancel).
    QString savedSentence() const;
    // "Could not save <path>: <reason>." or, without a file, "Could not print <name>: <reason>."
    QString failureSentence(const QString &documentName) const;
};

// Hands documents to the user: the print dialog, or a file to save under a suggested name.
class DocumentOutput
{
public:
    virtual ~DocumentOutput() = default;
    // Cancelled when the user cancelled; failed, with the reason, when printing failed.
    virtual QCoro::Task<DocumentOutcome> printPages(
        const PrintablePages &pages, const QString &jobName)
        = 0;
    // Done with the file's path; cancelled; or failed with the path and the reason.
    virtual QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &bytes, const QString &suggestedName, const QString &mimeType)
        = 0;

    // Keeps only [A-Za-z0-9._-] so a record's text can never steer where the file goes.
    static QString sanitizeFileName(const QString &name);
    // The same rule for a piece of a name, which may come out empty.
    static QString sanitizeFileNamePart(const QString &text);
    // Writes `bytes` to `path` whole or not at all.
    static DocumentOutcome writeWhole(const QString &path, const QByteArray &bytes);
    // The pages as a PDF file, fonts embedded. Throws std::runtime_error when it cannot be made.
    static QByteArray pdfOf(const PrintablePages &pages, const QString &title);
};

// Without a window: writes into the documents folder; printing is not available.
class HeadlessDocumentOutput final : public DocumentOutput
{
public:
    QCoro::Task<DocumentOutcome> printPages(
        const PrintablePages &pages, const QString &jobName) override;
    QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &bytes, const QString &suggestedName, const QString &mimeType) override;
};
