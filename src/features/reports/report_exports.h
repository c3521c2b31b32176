#pragma once

#include "domain/services/report_engine.h"

#include <qcoro/qcorotask.h>

// The two exports of the reports screen's selection. A cancelled dialog writes nothing; a
// failure rises as a Failure whose message names the file (or the report) and the reason; a
// report printed to a file is named in a success notice.
namespace ReportExports {

// The financial report through the print dialog, named "Financial_Report_<date>.pdf".
QCoro::Task<void> exportPdfReport(ReportEngine::FinancialReportInput input);
// The bills CSV (UTF-8 without a byte-order mark) through the save service, named
// "Financial_Report_<date>.csv".
QCoro::Task<void> exportCsv(ReportEngine::FinancialReportInput input);
// The bytes the CSV export hands over.
QByteArray csvBytes(const ReportEngine::FinancialReportInput &input);

} // namespace ReportExports
