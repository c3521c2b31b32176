#include "domain/services/report_engine.h"

#include "core/platform/document_output.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"

QString ReportEngine::fileNamePart(const QString &text)
{
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
            || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        part.append(allowed ? c : QChar(u'_'));
    }
    while (part.startsWith(u'.'))
        part.remove(0, 1);
    return part;
}

QString ReportEngine::_formatPdfCurrency(double amount)
{
    const QString symbol = QStringLiteral("INR ");
    const QString text = CurrencyFormatter::format(amount, symbol);
    if (text.isEmpty() || !text.contains(symbol))
        return symbol + MoneyMath::fixed(amount, 0);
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

QCoro::Task<void> ReportEngine::printAgreementStatement(StatementInput input)
{
    co_await _print(buildAgreementStatement(input));
}
