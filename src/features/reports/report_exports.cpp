/*
 * Sends a financial report to print or saves its bills as CSV. Both exports are coroutines that
 * own their input; the printing one hands its outcome to the notice, while the CSV one returns
 * quietly or throws.
 */
#include "features/reports/report_exports.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/platform/clock.h"
#include "core/platform/document_output.h"
#include "core/platform/platform.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace ReportExports {

QByteArray csvBytes(const ReportEngine::FinancialReportInput &input)
{
    return ReportEngine::generateBillsCsv(
        input.bills, input.tenantsById, input.propertiesById, input.unitsById)
        .toUtf8();
}

QCoro::Task<void> exportPdfReport(ReportEngine::FinancialReportInput input)
{
    // A failure rises with its sentence (the file or the report, and why) to the caller's notice.
    const DocumentOutcome outcome = co_await ReportEngine::printFinancialReport(std::move(input));
    ErrorHandler::showDocumentSaved(outcome);
}

QCoro::Task<void> exportCsv(ReportEngine::FinancialReportInput input)
{
    // The bytes, like the name and type below, are locals of the coroutine and so last until the
    // save has finished.
    const QByteArray bytes = csvBytes(input);
    const QString name
        = ReportEngine::financialReportFileName(Platform::clock().now().date(), u"csv"_s);
    DocumentOutput &output = Platform::documentOutput();
    const QString mime = u"text/csv"_s;
    const DocumentOutcome outcome = co_await output.saveBytes(bytes, name, mime);
    // The log gets the path and the raw reason; the exception carries a sentence built around the
    // file name.
    if (outcome.isFailed()) {
        qWarning().noquote() << "Bills CSV not saved:" << outcome.path << outcome.reason;
        throw Failure(outcome.failureSentence(name));
    }
}

} // namespace ReportExports
