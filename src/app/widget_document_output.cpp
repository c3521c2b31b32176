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
#include <QStandardPaths>
#include <memory>

namespace {
// Never a folder that is not there: the dialog would offer it and the write would fail. A new
// account has no documents folder yet, so it is made; the home folder when it cannot be.
QString saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}
} // namespace

WidgetDocumentOutput::WidgetDocumentOutput(QWidget *fallbackParent)
    : _fallbackParent(fallbackParent)
{ }

QWidget *WidgetDocumentOutput::_parent() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return _fallbackParent;
}

QCoro::Task<DocumentOutcome> WidgetDocumentOutput::printPages(
    const PrintablePages &pages, const QString &jobName)
{
    if (pages.pageCount() <= 0)
        co_return DocumentOutcome::failed(QString(), QStringLiteral("the document has no pages"));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(pages.pageLayout());
    // The pages carry their own margins; paint from the paper's corner.
    printer->setFullPage(true);
    printer->setFromTo(1, pages.pageCount());

    // Not WA_DeleteOnClose: that deletes the dialog before its queued finished() reaches us.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), _parent());
    dialog->setMinMax(1, pages.pageCount());
    dialog->setWindowTitle(QObject::tr("Print %1").arg(jobName));
    dialog->open();
    // Completes even when the dialog is destroyed first (its window closed under it).
    const int result = co_await awaitDialogResult(dialog.data());
    if (!dialog)
        co_return DocumentOutcome::cancelled();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return DocumentOutcome::cancelled();

    // Printed to a file: that file is what the user gets, and what a failure is about.
    const QString file = printer->outputFileName();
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
        if (page > from && !printer->newPage()) {
            painter.end();
            co_return DocumentOutcome::failed(
                file, QStringLiteral("the printer stopped after page %1").arg(page - 1));
        }
        pages.paintPage(page - 1, painter);
    }
    if (!painter.end())
        co_return DocumentOutcome::failed(
            file, QStringLiteral("the document could not be finished"));
    co_return DocumentOutcome::done(file);
}

QCoro::Task<DocumentOutcome> WidgetDocumentOutput::saveBytes(
    const QByteArray &bytes, const QString &suggestedName, const QString &mimeType)
{
    const QString folder = saveFolder();
    QPointer<QFileDialog> dialog = new QFileDialog(_parent(), QObject::tr("Save document"), folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!mimeType.isEmpty())
        dialog->setMimeTypeFilters({ mimeType, QStringLiteral("application/octet-stream") });
    dialog->selectFile(QDir(folder).filePath(sanitizeFileName(suggestedName)));
    dialog->open();
    const int result = co_await awaitDialogResult(dialog.data());
    if (!dialog)
        co_return DocumentOutcome::cancelled();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return DocumentOutcome::cancelled();
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        co_return DocumentOutcome::cancelled();
    const DocumentOutcome outcome = writeWhole(chosen.first(), bytes);
    // The user learns where the file went (the dialog is gone by now).
    if (outcome.isDone())
        ErrorHandler::showSuccessSnackBar(
            QStringLiteral("Saved to ") + QDir::toNativeSeparators(chosen.first()));
    co_return outcome;
}
