#pragma once

#include "core/platform/document_output.h"
#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"
#include "domain/services/documents/laid_out_document.h"

#include <QHash>
#include <QList>
#include <memory>
#include <qcoro/qcorotask.h>

// A document built in full: its pages and the file name it is offered under.
struct ReportDocument
{
    QString fileName;
    std::shared_ptr<const LaidOutDocument> pages;

    QByteArray pdf() const { return pages->toPdf(); }
};

// Renders the application's documents. Each print operation builds the document once and hands
// its pages to the print dialog of the platform layer; the build operations give the same
// document for saving and for tests.
class ReportEngine
{
public:
    ReportEngine() = delete;

    struct InvoiceInput
    {
        Bill bill;
        QList<Payment> payments; // in the order to print
        Property property;
        Tenant tenant;
        Unit unit;
    };
    struct ReceiptInput
    {
        Bill bill; // with its amounts at the time of printing
        Payment payment;
        Property property;
        Tenant tenant;
        Unit unit;
    };
    struct ContractInput
    {
        TenancyAgreement agreement;
        Property property;
        QList<UnitService> services; // in the order to print; may be empty
        Tenant tenant;
        Unit unit;
    };
    struct StatementInput
    {
        TenancyAgreement agreement;
        QList<Bill> bills; // every status, in the order to print
        Property property;
        Tenant tenant;
        Unit unit;
    };

    // The bills of the reports screen's selection with the records named in them.
    struct FinancialReportInput
    {
        QList<Bill> bills; // in the order to print
        QHash<QString, Tenant> tenantsById;
        QHash<QString, Property> propertiesById;
        QHash<QString, Unit> unitsById;
    };

    // Complete when the print dialog is done with the document, printed (to a printer, or to
    // the file the outcome names) or cancelled. A failure to print raises a Failure whose
    // message names the file or the document and the reason.
    static QCoro::Task<DocumentOutcome> printBillInvoice(InvoiceInput input);
    static QCoro::Task<DocumentOutcome> printPaymentReceipt(ReceiptInput input);
    static QCoro::Task<DocumentOutcome> printAgreementContract(ContractInput input);
    static QCoro::Task<DocumentOutcome> printAgreementStatement(StatementInput input);
    static QCoro::Task<DocumentOutcome> printFinancialReport(FinancialReportInput input);

    static ReportDocument buildBillInvoice(const InvoiceInput &input);
    static ReportDocument buildPaymentReceipt(const ReceiptInput &input);
    static ReportDocument buildAgreementContract(const ContractInput &input);
    static ReportDocument buildAgreementStatement(const StatementInput &input);
    // Summary box and a table of every bill; the table's header row starts each page.
    static ReportDocument buildFinancialReport(const FinancialReportInput &input);
    // "Financial_Report_2025-03-03" and the extension ("pdf", "csv").
    static QString financialReportFileName(const QDate &date, const QString &extension);

    // Comma-separated text of the bills, a header row first, rows joined by CR LF.
    static QString generateBillsCsv(const QList<Bill> &bills,
        const QHash<QString, Tenant> &tenantsById, const QHash<QString, Property> &propertiesById,
        const QHash<QString, Unit> &unitsById);

    // A part of a file name made safe: [A-Za-z0-9._-] kept, all else "_", no leading dots.
    static QString fileNamePart(const QString &text);

    // "INR", a no-break space and the amount in whole units (paise when there are any), grouped
    // by the active currency's locale.
    static QString _formatPdfCurrency(double amount);

private:
    static QCoro::Task<DocumentOutcome> _print(ReportDocument document);
};
