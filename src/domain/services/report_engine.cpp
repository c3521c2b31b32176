#include "domain/services/report_engine.h"

#include "core/platform/document_output.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"

QString ReportEngine::fileNamePart(const QString &text)
{
    return DocumentOutput::sanitizeFileNamePart(text);
}

QString ReportEngine::_formatPdfCurrency(double amount)
{
    const QString symbol = QStringLiteral("INR ");
    const QString text = CurrencyFormatter::format(amount, symbol);
    if (text.isEmpty() || !text.contains(symbol)) {
        // Paise only when there are any, as the formatter writes them.
        const QString cents = MoneyMath::fixed(amount, 2);
        return symbol
            + (cents.endsWith(QLatin1String(".00")) ? MoneyMath::fixed(amount, 0) : cents);
    }
    return text;
}

QCoro::Task<void> ReportEngine::_print(ReportDocument document)
{
    // Whether the user printed or cancelled is not reported back.
    co_await Platform::documentOutput().printPages(*document.pages, document.fileName);
}

QCoro::Task<void> ReportEngine::printBillInvoice(InvoiceInput input)
{
    co_await _print(buildBillInvoice(input));
}

QCoro::Task<void> ReportEngine::printPaymentReceipt(ReceiptInput input)
{
    co_await _print(buildPaymentReceipt(input));
}

QCoro::Task<void> ReportEngine::printAgreementContract(ContractInput input)
{
    co_await _print(buildAgreementContract(input));
}

QCoro::Task<void> ReportEngine::printFinancialReport(FinancialReportInput input)
{
    co_await _print(buildFinancialReport(input));
}

QCoro::Task<void> ReportEngine::printAgreementStatement(StatementInput input)
{
    co_await _print(buildAgreementStatement(input));
}
