/*
 * Times how long the report engine takes to lay out documents and write them as PDF, and how that
 * grows with the number of bills. Generated bills feed an agreement statement and a financial
 * report at 30, 300, 3000 and so on up to the chosen limit, then a single invoice, then a CSV
 * export of ten times the limit. Each step goes through bestOf(), whose callback leaves its result
 * in a variable outside; the PDF step needs the document that the layout step left there. Times
 * per size are kept in maps for the closing growth ratios.
 */
#include "core/app_resources.h"
#include "core/theme/app_fonts.h"
#include "domain/services/report_engine.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QTextStream>

namespace {
// Derives the whole bill from i, so runs are comparable. Bill 0 is unpaid electricity for 2000-01;
// bill 14 is paid, again for two hundred months of plain counting: i / 12 adds the year and i % 12
// the month, giving rent for 2001-03.
Bill makeBill(int i)
{
    Bill b;
    b.id = QStringLiteral("BILL_%1").arg(i, 12, 10, QLatin1Char('0'));
    b.agreementId = QStringLiteral("AGR_1");
    b.tenantId = QStringLiteral("TNT_1");
    b.propertyId = QStringLiteral("PROP_1");
    b.unitId = QStringLiteral("UNIT_1");
    b.billingType = i % 3 ? BillingType::rent : BillingType::electricity;
    b.billingPeriod
        = QStringLiteral("%1-%2").arg(2000 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
    b.dueDate = QDateTime(QDate(2000 + i / 12, i % 12 + 1, 5), QTime(0, 0));
    b.totalAmount = b.baseAmount = 25000 + i;
    b.paidAmount = i % 2 ? b.totalAmount : 0;
    // Kept as the difference, so paid and remaining add up to the total: bill 1 has 25001 paid and
    // 0 left, bill 2 has 0 paid and 25002 left.
    b.remainingAmount = b.totalAmount - b.paidAmount;
    b.status = i % 2 ? BillStatus::paid : BillStatus::overdue;
    if (b.billingType == BillingType::electricity) {
        b.meterUnitsConsumed = 120 + i % 40;
        // The comma and the quotation marks matter for the CSV export, where such a field needs
        // quoting.
        b.notes = QStringLiteral("Meter read on the first of the month, \"estimated\"");
    }
    b.createdAt = b.updatedAt = b.dueDate.addDays(-30);
    return b;
}

// Returns the shortest run in milliseconds, which is the one least disturbed by other work on the
// machine. What f stores is left over from the last run, not the fastest. With no repeats the
// result would stay 1e18, so main() raises the option to at least 1.
template<typename F> double bestOf(int repeats, F &&f)
{
    double best = 1e18;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    // Comes before the fonts are loaded and text is laid out, as Qt's font handling needs a
    // QGuiApplication.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption billsOption(QStringLiteral("bills"), QStringLiteral("Largest bill count."),
        QStringLiteral("n"), QStringLiteral("3000"));
    QCommandLineOption repeatsOption(QStringLiteral("repeats"), QStringLiteral("Repeats."),
        QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({ billsOption, repeatsOption });
    parser.process(app);
    const int maxBills = parser.value(billsOption).toInt();
    const int repeats = qMax(1, parser.value(repeatsOption).toInt());
    AppResources::init();
    AppFonts::load();

    Property property;
    property.id = QStringLiteral("PROP_1");
    property.name = QStringLiteral("Lakeview Residency");
    property.address = QStringLiteral("12 MG Road");
    property.city = QStringLiteral("Pune");
    Tenant tenant;
    tenant.id = QStringLiteral("TNT_1");
    tenant.fullName = QStringLiteral("Asha Kumar");
    Unit unit;
    unit.id = QStringLiteral("UNIT_1");
    unit.unitNumber = QStringLiteral("A-101");
    TenancyAgreement agreement;
    agreement.id = QStringLiteral("AGR_1");

    QTextStream out(stdout);
    out << "document              bills   layout ms   pdf ms   pages   bytes\n";
    // Layout time per bill count, to see how it grows with the rows.
    QMap<int, double> statementLayout;
    QMap<int, double> reportLayout;
    QMap<int, double> statementWrite;
    QMap<int, double> reportWrite;
    // With the default limit the sizes are 30, 300 and 3000. A limit of 1000 stops after 300, and
    // one below 30 skips the loop.
    for (int n = 30; n <= maxBills; n *= 10) {
        QList<Bill> bills;
        for (int i = 0; i < n; ++i)
            bills << makeBill(i);
        // The bills and the input are built before the timing starts, so the figure covers the
        // engine's work alone.
        const ReportEngine::StatementInput input { agreement, bills, property, tenant, unit };
        ReportDocument doc;
        const double layout
            = bestOf(repeats, [&] { doc = ReportEngine::buildAgreementStatement(input); });
        QByteArray pdf;
        // Writes the document left by the last layout run, so it has to follow the layout step.
        const double write = bestOf(repeats, [&] { pdf = doc.pdf(); });
        statementLayout[n] = layout;
        statementWrite[n] = write;
        out << QStringLiteral("statement        %1 %2 %3 %4 %5\n")
                   .arg(n, 10)
                   .arg(layout, 11, 'f', 1)
                   .arg(write, 8, 'f', 1)
                   .arg(doc.pages->pageCount(), 7)
                   .arg(pdf.size(), 7);
        // Shows the row as soon as its size is done; larger sizes may take much longer.
        out.flush();

        const ReportEngine::FinancialReportInput report { bills, { { tenant.id, tenant } },
            { { property.id, property } }, { { unit.id, unit } } };
        ReportDocument reportDoc;
        const double reportMs
            = bestOf(repeats, [&] { reportDoc = ReportEngine::buildFinancialReport(report); });
        QByteArray reportPdf;
        const double reportWriteMs = bestOf(repeats, [&] { reportPdf = reportDoc.pdf(); });
        reportLayout[n] = reportMs;
        reportWrite[n] = reportWriteMs;
        out << QStringLiteral("financial report %1 %2 %3 %4 %5\n")
                   .arg(n, 10)
                   .arg(reportMs, 11, 'f', 1)
                   .arg(reportWriteMs, 8, 'f', 1)
                   .arg(reportDoc.pages->pageCount(), 7)
                   .arg(reportPdf.size(), 7);
        out.flush();
    }
    // Gives 0.0 when either size was not run or the smaller time is zero. For ten times the rows,
    // a ratio near 10 means linear growth and one near 100 quadratic.
    const auto ratio = [](const QMap<int, double> &ms, int large, int small) {
        return ms.contains(large) && ms.contains(small) && ms[small] > 0 ? ms[large] / ms[small]
                                                                         : 0.0;
    };
    out << QStringLiteral("\n3000 rows against 300: statement layout x%1, pdf x%2; "
                          "financial report layout x%3, pdf x%4\n\n")
               .arg(ratio(statementLayout, 3000, 300), 0, 'f', 1)
               .arg(ratio(statementWrite, 3000, 300), 0, 'f', 1)
               .arg(ratio(reportLayout, 3000, 300), 0, 'f', 1)
               .arg(ratio(reportWrite, 3000, 300), 0, 'f', 1);
    ReportDocument invoice;
    const double invoiceLayout = bestOf(repeats, [&] {
        // Bill 0 is an electricity bill, so the invoice has consumed units and a note to show. The
        // empty braces pass no value for the second field.
        invoice = ReportEngine::buildBillInvoice({ makeBill(0), {}, property, tenant, unit });
    });
    QByteArray invoicePdf;
    const double invoiceWrite = bestOf(repeats, [&] { invoicePdf = invoice.pdf(); });
    out << QStringLiteral("invoice          %1 %2 %3 %4 %5\n")
               .arg(1, 10)
               .arg(invoiceLayout, 11, 'f', 1)
               .arg(invoiceWrite, 8, 'f', 1)
               .arg(invoice.pages->pageCount(), 7)
               .arg(invoicePdf.size(), 7);

    QList<Bill> bills;
    // Ten times the limit, so 30,000 bills by default, built before the timer starts.
    for (int i = 0; i < maxBills * 10; ++i)
        bills << makeBill(i);
    QString csv;
    const double csvMs = bestOf(repeats, [&] {
        csv = ReportEngine::generateBillsCsv(
            bills, { { tenant.id, tenant } }, { { property.id, property } }, { { unit.id, unit } });
    });
    // The export has no separate writing step and no pages, so dashes fill those columns. The size
    // is counted in UTF-8 bytes, converted after the timing.
    out << QStringLiteral("bills csv        %1 %2 %3 %4 %5\n")
               .arg(bills.size(), 10)
               .arg(csvMs, 11, 'f', 1)
               .arg(QStringLiteral("-"), 8)
               .arg(QStringLiteral("-"), 7)
               .arg(csv.toUtf8().size(), 7);
    return 0;
}
