#pragma once

#include "core/platform/document_output.h"

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// Documents for a desktop session: the system print dialog, and a save dialog that proposes the
// documents folder and the sanitised suggested name. Dialogs are opened, never exec()'d. With no
// printer installed, a print is offered as a PDF file to save instead (Windows' print dialog
// drives installed printers only).
class WidgetDocumentOutput final : public DocumentOutput
{
public:
    struct Printing
    {
        // Whether a printer is installed; by default, the system's list of printers.
        std::function<bool()> hasPrinter;
        // The print dialog for `printer`; by default, the system's.
        std::function<QDialog *(QPrinter *printer, QWidget *parent)> makeDialog;
    };

    // Dialogs are parented to the active window, or to `fallbackParent` when none is active.
    explicit WidgetDocumentOutput(QWidget *fallbackParent = nullptr, Printing printing = {});

    QCoro::Task<DocumentOutcome> printPages(
        const PrintablePages &pages, const QString &jobName) override;
    QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &bytes, const QString &suggestedName, const QString &mimeType) override;

private:
    QWidget *_parent() const;
    // The save dialog; the chosen file written, without a notice.
    QCoro::Task<DocumentOutcome> _saveWithDialog(
        QByteArray bytes, QString suggestedName, QString mimeType, QString title);
    QCoro::Task<DocumentOutcome> _saveInsteadOfPrinting(
        const PrintablePages &pages, QString jobName);

    QWidget *_fallbackParent;
    Printing _printing;
};
