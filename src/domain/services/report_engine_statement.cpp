// The statement of account of one tenancy agreement.
#include "domain/services/report_engine.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "domain/services/documents/document_layout.h"
#include "domain/services/money_math.h"
#include "domain/services/report_styles.h"

using namespace ReportStyles;

namespace {

// Fixed decimals, for the total boxes; the overload below chooses the decimals by the amount.
QString inr(double amount, int decimals)
{
    return ReportStyles::inrPrefix + MoneyMath::fixed(amount, decimals);
}

// The rows' form: whole amounts without decimals, others to the paisa, so the rows add up to
// the totals.
QString inr(double amount)
{
    // The test is made on the formatted text, not on the double, so an amount that misses a whole
    // number only by a rounding error still prints whole. 1500 gives "1500.00" and is shown as
    // 1500, while 1500.5 stays 1500.50.
    const QString cents = MoneyMath::fixed(amount, 2);
    return ReportStyles::inrPrefix
        + (cents.endsWith(QLatin1String(".00")) ? MoneyMath::fixed(amount, 0) : cents);
}

// Tells whether a bill is a charge to the tenant. Cancelled and waived bills stay out of the
// invoiced and outstanding sums.
bool counts(const Bill &bill)
{
    return bill.status != BillStatus::cancelled && bill.status != BillStatus::waived;
}

// With black the caption turns dark grey, so the figure stands out; with another colour the
// caption and the figure share it.
DocBlockPtr totalBox(
    const QString &captionText, double amount, const QColor &color, const QColor &fill)
{
    return box(column({ text(captionText, bold(8).withColor(color == black ? darkGrey : color)),
                          text(inr(amount, 2), title(14, color)) },
                   4),
        fill, Qt::transparent, 10, 4);
}

} // namespace

// Sums the bills first, because the total boxes stand above the table, then lists each bill in a
// row.
ReportDocument ReportEngine::buildAgreementStatement(const StatementInput &in)
{
    const TenancyAgreement &a = in.agreement;
    double invoiced = 0, paid = 0, outstanding = 0;
    for (const Bill &bill : in.bills) {
        // Added before the counts() test, because money received on a cancelled bill was still
        // received. Take a bill of 1000 with 400 paid and 600 remaining, and a cancelled one of
        // 500 with 200 paid: invoiced is 1000, paid 600, outstanding 600. Outstanding is therefore
        // not always invoiced less paid.
        paid += bill.paidAmount;
        if (counts(bill)) {
            invoiced += bill.totalAmount;
            outstanding += bill.remainingAmount;
        }
    }
    // Rounded once after the loop, so that the small errors of adding doubles are gone before the
    // figures are printed and before the outstanding sum is tested for its colour.
    invoiced = MoneyMath::roundCents(invoiced);
    paid = MoneyMath::roundCents(paid);
    outstanding = MoneyMath::roundCents(outstanding);
    const bool owes = MoneyMath::isPositive(outstanding);

    QList<DocBlockPtr> blocks;
    blocks << twoColumns(column({ text(QStringLiteral("TENANT DETAILS"), caption(8)),
                                    text(in.tenant.fullName, bold(11)),
                                    text(QStringLiteral("Phone: ") + in.tenant.phone),
                                    text(QStringLiteral("Email: ") + in.tenant.email) },
                             3),
        column({ text(QStringLiteral("LEASE DETAILS"), caption(8)),
                   labelled(QStringLiteral("Unit: "), in.unit.unitNumber, bold(11), Qt::AlignLeft),
                   text(QStringLiteral("Monthly Rent: ") + inr(a.monthlyRent)),
                   text(QStringLiteral("Term: ") + AppDateUtils::formatDate(a.startDate)
                       + QStringLiteral(" to ") + AppDateUtils::formatDate(a.endDate)) },
            3));

    // Only the third box changes its look: the text and the fill both follow owes, so they must be
    // switched together.
    blocks << DocRowBlock::make(
        { { totalBox(QStringLiteral("TOTAL INVOICED"), invoiced, black, lightGrey) },
            { totalBox(QStringLiteral("TOTAL PAID"), paid, green, lightGreen) },
            { totalBox(QStringLiteral("BALANCE OUTSTANDING"), outstanding, owes ? red : green,
                owes ? lightRed : lightGreen) } },
        10, true);

    const DocTextStyle head = bold(8).withColor(darkGrey);
    QList<DocTableBlock::Row> rows;
    rows.reserve(in.bills.size());
    // Each bill gets a row, in the order given, including the cancelled and waived ones that the
    // invoiced and outstanding totals skip. The Status column tells them apart.
    for (const Bill &bill : in.bills) {
        // The first line of the type cell is the service name, or the billing type's label when
        // that is missing or empty. Meter units and notes add lines below it when present.
        QList<DocBlockPtr> type { text(bill.serviceName && !bill.serviceName->isEmpty()
                ? *bill.serviceName
                : Enums::label(bill.billingType),
            bold(8.5)) };
        if (bill.meterUnitsConsumed)
            type << text(QStringLiteral("Meter: ") + MoneyMath::fixed(*bill.meterUnitsConsumed, 1)
                    + QStringLiteral(" units"),
                body(7.5));
        if (bill.notes && !bill.notes->trimmed().isEmpty())
            type << text(bill.notes->trimmed(), caption(7));
        // Judged for each bill by its own remainder, so a row can be red or green independently of
        // the total box.
        const bool billOwes = MoneyMath::isPositive(bill.remainingAmount);
        rows.append({ text(bill.billingPeriod, body(8.5)), column(type, 1),
            text(AppDateUtils::formatDate(bill.dueDate), body(8.5)),
            text(inr(bill.totalAmount), body(8.5), Qt::AlignRight),
            text(inr(bill.paidAmount), body(8.5), Qt::AlignRight),
            text(inr(bill.remainingAmount), bold(8.5).withColor(billOwes ? red : green),
                Qt::AlignRight),
            text(Enums::label(bill.status), body(8), Qt::AlignHCenter) });
    }
    // The number in the heading is that of all rows, cancelled and waived bills included. The
    // weights, the headings and the cells of each row must all stay at seven.
    blocks << section(
        { text(QStringLiteral("INVOICES & CHARGES (%1)").arg(in.bills.size()), title(11, darkBlue)),
            DocTableBlock::make(tableLook({ 2, 2.5, 2, 2, 2, 2, 1.8 }, true),
                { text(QStringLiteral("Period"), head), text(QStringLiteral("Type"), head),
                    text(QStringLiteral("Due Date"), head),
                    text(QStringLiteral("Total"), head, Qt::AlignRight),
                    text(QStringLiteral("Paid"), head, Qt::AlignRight),
                    text(QStringLiteral("Balance"), head, Qt::AlignRight),
                    text(QStringLiteral("Status"), head, Qt::AlignHCenter) },
                rows) },
        6);

    // Part of the body and not of layout.footer, so it comes once, after the table, instead of
    // being a page footer as on the invoice.
    blocks << gap(18)
           << DocRowBlock::make(
                  { { text(QStringLiteral("This is a computer generated account statement."),
                        caption(8)) },
                      { text(QStringLiteral("Authorized Signature"), caption(8), Qt::AlignRight), 0,
                          140 } });

    DocumentLayout layout;
    layout.pageSize = QPageSize(QPageSize::A4);
    layout.margins = QMarginsF(32, 32, 32, 32);
    // Copied into locals because the header lambda captures by value: naming the input inside it
    // would copy the whole StatementInput, bills included. The date is formatted once, so each
    // header shows the same day.
    const QString name = in.property.name;
    const QString address = in.property.fullAddress();
    const QString date
        = QStringLiteral("Date: ") + AppDateUtils::formatDate(Platform::clock().now().date());
    // Builds new blocks on each call and ignores both arguments, so the heading is the same each
    // time.
    layout.header = [=](int, int) -> DocBlockPtr {
        return column(
            { twoColumns(column({ text(name, title(18, darkBlue)),
                                    text(address, body(9).withColor(darkGrey)) },
                             3),
                  column({ text(QStringLiteral("STATEMENT OF ACCOUNT"), title(14), Qt::AlignRight),
                             text(date, body(9), Qt::AlignRight) },
                      3)),
                rule(0.75, lineGrey, 6) },
            0);
    };
    layout.body = column(blocks, 14);
    // The replacement works on a copy, as the input is const. Spaces become underscores before
    // fileNamePart() sees the name: Jane Doe goes in as Jane_Doe.
    const QString fileName = QStringLiteral("Statement_")
        + fileNamePart(QString(in.tenant.fullName).replace(u' ', u'_')) + u'_'
        + fileNamePart(in.unit.unitNumber) + QStringLiteral(".pdf");
    layout.title = fileName;
    return { fileName, std::make_shared<LaidOutDocument>(layout.paginate()) };
}
