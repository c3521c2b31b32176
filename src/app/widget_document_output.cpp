/*
 * Carries out printing and saving through dialogs that are awaited, not blocked on. printPages()
 * either paints the chosen pages on a printer or, when none is installed, turns them into a PDF
 * and goes on to the save dialog. That path and saveBytes() share _saveWithDialog(), which asks
 * for a place and writes the bytes. Each route ends in a DocumentOutcome of done, cancelled or
 * failed, and a dialog destroyed while it is awaited counts as cancelled.
 */
#include "app/widget_document_output.h"

#include "core/errors/error_handler.h"
#include "shared/dialogs/dialog_result.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <memory>

namespace {
// Never a folder that is not there: the dialog would offer it and the write would fail. A new
// account has no documents folder yet, so it is made; the home folder when it cannot be.
QString saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath() also succeeds when the folder is already there.
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}
} // namespace

WidgetDocumentOutput::WidgetDocumentOutput(QWidget *fallbackParent, Printing printing)
    : _fallbackParent(fallbackParent)
    , _printing(std::move(printing))
{
    // Each function is filled in only when absent, so a caller may replace one and keep the other.
    // After this both can be called without a check.
    if (!_printing.hasPrinter)
        _printing.hasPrinter = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    if (!_printing.makeDialog) {
        _printing.makeDialog
            = [](QPrinter *printer, QWidget *parent) { return new QPrintDialog(printer, parent); };
    }
}

// Looked up anew for each dialog, because the active window may differ between calls.
QWidget *WidgetDocumentOutput::_parent() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return _fallbackParent;
}

// `pages` and `jobName` are references that are used again after the dialog has been awaited, so
// the caller must keep both alive until the task finishes.
QCoro::Task<DocumentOutcome> WidgetDocumentOutput::printPages(
    const PrintablePages &pages, const QString &jobName)
{
    // The page ranges and qBound() calls below need at least one page.
    if (pages.pageCount() <= 0)
        co_return DocumentOutcome::failed(QString(), QStringLiteral("the document has no pages"));
    // Windows' print dialog drives installed printers only: with none it would not open at all.
    if (!_printing.hasPrinter())
        co_return co_await _saveInsteadOfPrinting(pages, jobName);

    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(pages.pageLayout());
    // The pages carry their own margins; paint from the paper's corner.
    printer->setFullPage(true);
    // Preselects the whole document; the range is read back from the printer once the dialog
    // closes.
    printer->setFromTo(1, pages.pageCount());

    // Not WA_DeleteOnClose: that deletes the dialog before its queued finished() reaches us.
    QPointer<QDialog> dialog = _printing.makeDialog(printer.get(), _parent());
    // makeDialog may supply any QDialog; only a real QPrintDialog has page limits to set.
    if (auto *print = qobject_cast<QPrintDialog *>(dialog.data()))
        print->setMinMax(1, pages.pageCount());
    dialog->setWindowTitle(QObject::tr("Print %1").arg(jobName));
    // Windows' dialog runs modally inside open() and has finished when open() returns.
    const std::optional<int> result = co_await openDialogAndAwait(dialog.data());
    // This test must come before any use of the dialog, which may have been deleted along with its
    // parent during the wait.
    if (!dialog)
        co_return DocumentOutcome::cancelled();
    dialog->deleteLater();
    // No result means the dialog did not open, which is a failure and not the user's refusal.
    if (!result) {
        co_return DocumentOutcome::failed(
            QString(), QStringLiteral("the print dialog could not be opened"));
    }
    if (*result != QDialog::Accepted)
        co_return DocumentOutcome::cancelled();

    // Printed to a file: that file is what the user gets, and what a failure is about.
    const QString file = printer->outputFileName();
    // A page number of 0 means that no range was set, so the whole document is printed. With 5
    // pages, a range of 2 to 9 becomes 2 to 5, and `to` cannot fall below `from`.
    int from = printer->fromPage() > 0 ? printer->fromPage() : 1;
    int to = printer->toPage() > 0 ? printer->toPage() : pages.pageCount();
    from = qBound(1, from, pages.pageCount());
    to = qBound(from, to, pages.pageCount());
    QPainter painter;
    if (!painter.begin(printer.get())) {
        co_return DocumentOutcome::failed(file,
            file.isEmpty() ? QStringLiteral("the printer could not be started")
                           : QStringLiteral("the file could not be written"));
    }
    for (int page = from; page <= to; ++page) {
        // A new sheet is asked for only between pages, so there is no blank one at either end. In
        // a range of 2 to 4, a failure before page 4 is reported as "stopped after page 3".
        if (page > from && !printer->newPage()) {
            painter.end();
            co_return DocumentOutcome::failed(
                file, QStringLiteral("the printer stopped after page %1").arg(page - 1));
        }
        // Pages count from 1 for the printer and from 0 for paintPage().
        pages.paintPage(page - 1, painter);
    }
    // end() finishes the output, so a job can still fail after the last page was painted.
    if (!painter.end())
        co_return DocumentOutcome::failed(
            file, QStringLiteral("the document could not be finished"));
    co_return DocumentOutcome::done(file);
}

QCoro::Task<DocumentOutcome> WidgetDocumentOutput::_saveInsteadOfPrinting(
    const PrintablePages &pages, QString jobName)
{
    QByteArray pdf;
    // The PDF is made before the dialog opens, so a document that cannot be rendered is reported
    // without first asking for a file name.
    try {
        pdf = pdfOf(pages, jobName);
    } catch (const std::exception &error) {
        co_return DocumentOutcome::failed(QString(), QString::fromUtf8(error.what()));
    }
    QString name = jobName;
    // "Lease" becomes "Lease.pdf", while "Lease.PDF" stays as it is.
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    const QString title = QObject::tr("No printer is installed: save %1 as PDF").arg(name);
    DocumentOutcome outcome
        = co_await _saveWithDialog(pdf, name, QStringLiteral("application/pdf"), title);
    // Set only when a file was really written; a cancelled or failed save leaves it false.
    outcome.savedForLackOfPrinter = outcome.isDone();
    co_return outcome;
}

QCoro::Task<DocumentOutcome> WidgetDocumentOutput::saveBytes(
    const QByteArray &bytes, const QString &suggestedName, const QString &mimeType)
{
    // Copied before the first suspension: the parameters are references, and what they refer to
    // may be gone when the coroutine resumes.
    const QByteArray kept = bytes;
    const QString name = suggestedName;
    const QString mime = mimeType;
    const QString title = QObject::tr("Save document");
    const DocumentOutcome outcome = co_await _saveWithDialog(kept, name, mime, title);
    // The user learns where the file went (the dialog is gone by now).
    if (outcome.isDone())
        ErrorHandler::showSuccessSnackBar(
            QStringLiteral("Saved to ") + QDir::toNativeSeparators(outcome.path));
    co_return outcome;
}

QCoro::Task<DocumentOutcome> WidgetDocumentOutput::_saveWithDialog(
    QByteArray bytes, QString suggestedName, QString mimeType, QString title)
{
    const QString folder = saveFolder();
    QPointer<QFileDialog> dialog = new QFileDialog(_parent(), title, folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!mimeType.isEmpty())
        dialog->setMimeTypeFilters({ mimeType, QStringLiteral("application/octet-stream") });
    dialog->selectFile(QDir(folder).filePath(sanitizeFileName(suggestedName)));
    const std::optional<int> result = co_await openDialogAndAwait(dialog.data());
    if (!dialog)
        co_return DocumentOutcome::cancelled();
    dialog->deleteLater();
    if (!result)
        co_return DocumentOutcome::failed(
            QString(), QStringLiteral("the save dialog could not be opened"));
    if (*result != QDialog::Accepted)
        co_return DocumentOutcome::cancelled();
    // Reading the dialog after deleteLater() works because deletion waits for the event loop, and
    // nothing is awaited in between.
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        co_return DocumentOutcome::cancelled();
    co_return writeWhole(chosen.first(), bytes);
}
