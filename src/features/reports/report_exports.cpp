#include "features/reports/report_exports.h"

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
    try {
        co_await ReportEngine::printFinancialReport(std::move(input));
    } catch (const std::exception &error) {
        qWarning() << "Financial report not printed:" << error.what();
    }
}

QCoro::Task<void> exportCsv(ReportEngine::FinancialReportInput input)
{
    try {
        const QByteArray bytes = csvBytes(input);
        const QString name
            = ReportEngine::financialReportFileName(Platform::clock().now().date(), u"csv"_s);
        DocumentOutput &output = Platform::documentOutput();
        const QString mime = u"text/csv"_s;
        co_await output.saveBytes(bytes, name, mime);
    } catch (const std::exception &error) {
        qWarning() << "Bills CSV not saved:" << error.what();
    }
}

} // namespace ReportExports
