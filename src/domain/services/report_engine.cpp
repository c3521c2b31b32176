/*
 * Carries a built document to the platform's print dialog and turns a failed outcome into an
 * exception. Each public print operation builds its document from the input and awaits the shared
 * print step, which returns printed and cancelled outcomes alike to the caller.
 */
#include "domain/services/report_engine.h"

#include "core/errors/failure.h"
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
    // The no-break space keeps "INR" and the figure on one line (documents draw it as a space).
    const QString symbol = QStringLiteral("INR\u00A0");
    const QString text = CurrencyFormatter::format(amount, symbol);
    // Falls back to plain digits when the formatted text is empty or lacks the symbol.
    if (text.isEmpty() || !text.contains(symbol)) {
        // Paise only when there are any, as the formatter writes them.
        const QString cents = MoneyMath::fixed(amount, 2);
        // No grouping here: 1500 gives "1500.00" and is written as "1500", while 1500.5 stays
        // "1500.50".
        return symbol
            + (cents.endsWith(QLatin1String(".00")) ? MoneyMath::fixed(amount, 0) : cents);
    }
    return text;
}

QCoro::Task<DocumentOutcome> ReportEngine::_print(ReportDocument document)
{
    // The document is a by-value parameter, so its pages and file name stay alive in the coroutine
    // while the dialog is open.
    const DocumentOutcome outcome
        = co_await Platform::documentOutput().printPages(*document.pages, document.fileName);
    // Only a failure is thrown; a cancelled dialog is an ordinary result.
    if (outcome.isFailed())
        throw Failure(outcome.failureSentence(document.fileName));
    co_return outcome;
}

QCoro::Task<DocumentOutcome> ReportEngine::printBillInvoice(InvoiceInput input)
{
    // The document is built in full before the dialog is asked for, so an error in building it
    // surfaces without one.
    const DocumentOutcome outcome = co_await _print(buildBillInvoice(input));
    co_return outcome;
}

QCoro::Task<DocumentOutcome> ReportEngine::printPaymentReceipt(ReceiptInput input)
{
    const DocumentOutcome outcome = co_await _print(buildPaymentReceipt(input));
    co_return outcome;
}

QCoro::Task<DocumentOutcome> ReportEngine::printAgreementContract(ContractInput input)
{
    const DocumentOutcome outcome = co_await _print(buildAgreementContract(input));
    co_return outcome;
}

QCoro::Task<DocumentOutcome> ReportEngine::printFinancialReport(FinancialReportInput input)
{
    const DocumentOutcome outcome = co_await _print(buildFinancialReport(input));
    co_return outcome;
}

QCoro::Task<DocumentOutcome> ReportEngine::printAgreementStatement(StatementInput input)
{
    const DocumentOutcome outcome = co_await _print(buildAgreementStatement(input));
    co_return outcome;
}
