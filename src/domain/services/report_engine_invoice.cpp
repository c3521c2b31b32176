// The invoice of one bill and the receipt of one payment.
#include "domain/services/report_engine.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "domain/services/documents/document_layout.h"
#include "domain/services/money_math.h"
#include "domain/services/report_styles.h"

using namespace ReportStyles;

namespace {

// How the invoice shows the state of a bill on a given day, worked out by invoiceStatus() and not
// simply copied from the stored status.
struct InvoiceStatus
{
    // Upper-case text for the status box.
    QString word;
    // Colours both the word and the border of the status box.
    QColor color;
    // Set only for an unpaid bill past its due date; it turns the due date in the invoice header
    // red.
    bool overdue = false;
};

// Cancelled and waived bills owe nothing because nothing is owed, not because it was paid.
InvoiceStatus invoiceStatus(const Bill &bill, const QDate &today)
{
    // This test must stay ahead of the amount test. A cancelled bill with 500 still remaining and
    // a due date in the past would otherwise be shown as OVERDUE.
    if (bill.status == BillStatus::cancelled || bill.status == BillStatus::waived)
        return { Enums::label(bill.status).toUpper(), grey, false };
    // From here on the remaining amount decides, not the stored status: with nothing positive
    // remaining the word is PAID, whatever other status the bill carries.
    if (MoneyMath::isPositive(bill.remainingAmount)) {
        // Strictly later, so the due day itself is still in time: a bill due on 10 March keeps its
        // own label in amber on that day and becomes OVERDUE on 11 March.
        if (today > bill.dueDate.date())
            return { QStringLiteral("OVERDUE"), red, true };
        return { Enums::label(bill.status).toUpper(), amber, false };
    }
    return { QStringLiteral("PAID"), green, false };
}

// The caller picks the decimals; the prefix comes from ReportStyles, so that amounts here and in
// the meter texts start alike.
QString inr(double amount, int decimals)
{
    return ReportStyles::inrPrefix + MoneyMath::fixed(amount, decimals);
}

// A missing reading keeps the unit and shows a dash, "- units", while a recorded 120 shows as
// "120.0 units".
QString reading(const std::optional<double> &value)
{
    return (value ? MoneyMath::fixed(*value, 1) : QStringLiteral("-")) + QStringLiteral(" units");
}

// A small caption with its value in bold beneath it, used for the four figures of the meter box.
DocBlockPtr captioned(const QString &captionText, const QString &value)
{
    return column({ text(captionText, caption(7.5)), text(value, bold(9.5)) }, 2);
}

// Absent, empty and whitespace-only text all count as blank. A false result also means that the
// optional holds a value, so the caller may dereference it.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// Shared by the invoice and the receipt, which differ only in the text on the left.
DocBlockPtr signatureFooter(const QString &leftText)
{
    return column(
        { rule(0.75, lineGrey, 4),
            DocRowBlock::make(
                { { text(leftText, caption(8)) },
                    { text(QStringLiteral("Authorized Signature"), caption(8), Qt::AlignRight), 0,
                        95 } },
                8) },
        2);
}

} // namespace

// Collects the blocks from top to bottom in one list and lays them out at the end. The meter box,
// the notes and the payments table are added only when the bill has something for them, so the
// order of the appends below is the order on the page.
ReportDocument ReportEngine::buildBillInvoice(const InvoiceInput &in)
{
    const Bill &bill = in.bill;
    // The status depends on the day the invoice is made: the same unpaid bill can give a different
    // word and colour when it is built again after its due date.
    const QDate today = Platform::clock().now().date();
    const InvoiceStatus status = invoiceStatus(bill, today);

    // A short form for reading only: the first eight characters, or the whole id if it is shorter.
    // Two ids that start alike print alike, so it must not serve as a key.
    const QString billId = bill.id.left(8).toUpper();
    DocBlockPtr header = twoColumns(
        column({ text(in.property.name, title(20, darkBlue)),
                   text(in.property.fullAddress(), body(9).withColor(darkGrey)),
                   labelled(QStringLiteral("Unit: "), in.unit.unitNumber, bold()) },
            3),
        column({ text(QStringLiteral("INVOICE / BILL"), title(18), Qt::AlignRight),
                   text(QStringLiteral("Bill ID: #") + billId, body(), Qt::AlignRight),
                   text(QStringLiteral("Period: ") + bill.billingPeriod, body(), Qt::AlignRight),
                   text(QStringLiteral("Issue Date: ") + AppDateUtils::formatDate(bill.createdAt),
                       body(), Qt::AlignRight),
                   labelled(QStringLiteral("Due Date: "), AppDateUtils::formatDate(bill.dueDate),
                       bold().withColor(status.overdue ? red : black), Qt::AlignRight) },
            3));

    // The word and the border take the same colour, so the box always agrees with invoiceStatus().
    DocBlockPtr statusBox = DocBoxBlock::make(
        column({ text(QStringLiteral("STATUS"), caption(8), Qt::AlignHCenter),
                   text(status.word, title(14, status.color), Qt::AlignHCenter) },
            3),
        { QMarginsF(10, 8, 10, 8), Qt::transparent, status.color, 1.25, 4 });
    DocBlockPtr billedTo
        = DocRowBlock::make({ { column({ text(QStringLiteral("BILLED TO:"), caption(8)),
                                           text(in.tenant.fullName, bold(11)),
                                           text(QStringLiteral("Phone: ") + in.tenant.phone),
                                           text(QStringLiteral("Email: ") + in.tenant.email) },
                                    3),
                                  1 },
                                { statusBox, 0, 150 } },
            16);

    QList<DocBlockPtr> blocks { header, rule(1, lineGrey, 10), billedTo };

    // The optionals are tested for presence, not value, so a reading of 0 opens the box too.
    // Electricity and gas bills get it even without readings, and then show dashes. A rate on its
    // own does not open it.
    const bool meterBox = bill.meterUnitsConsumed || bill.meterPreviousReading
        || bill.meterCurrentReading || bill.billingType == BillingType::electricity
        || bill.billingType == BillingType::gas;
    if (meterBox) {
        // Without a rate the box shows a dash, whereas the description line further down shows 0.
        const QString rate = bill.meterRatePerUnit ? MoneyMath::fixed(*bill.meterRatePerUnit, 2)
                                                   : QStringLiteral("-");
        blocks << box(
            column({ text(Enums::label(bill.billingType).toUpper()
                             + QStringLiteral(" METER CONSUMPTION DETAILS"),
                         bold(9).withColor(darkBlue)),
                       DocRowBlock::make(
                           { { captioned(QStringLiteral("Previous Reading"),
                                 reading(bill.meterPreviousReading)) },
                               { captioned(QStringLiteral("Current Reading"),
                                   reading(bill.meterCurrentReading)) },
                               { captioned(QStringLiteral("Units Consumed"),
                                   reading(bill.meterUnitsConsumed)) },
                               { captioned(QStringLiteral("Tariff / Rate"),
                                   ReportStyles::inrPrefix + rate + QStringLiteral(" / unit")) } },
                           10) },
                6),
            lightGrey, lineGrey, 10, 4);
    }

    // A service name that is set but empty is treated like a missing one; the billing type's label
    // followed by " Charge" then takes its place.
    const QString description = bill.serviceName && !bill.serviceName->isEmpty()
        ? *bill.serviceName
        : Enums::label(bill.billingType) + QStringLiteral(" Charge");
    QList<DocBlockPtr> descriptionCell { text(description, bold()) };
    // Needs the consumed units, not just the meter box: an electricity bill without them has the
    // box but not this line. With 120 units at 7.5 the line reads 120.0 units at 7.50 per unit.
    if (bill.meterUnitsConsumed) {
        const QString rate = bill.meterRatePerUnit ? MoneyMath::fixed(*bill.meterRatePerUnit, 2)
                                                   : QStringLiteral("0");
        descriptionCell << text(QStringLiteral("Meter Consumption: ")
                + MoneyMath::fixed(*bill.meterUnitsConsumed, 1) + QStringLiteral(" units @ ")
                + ReportStyles::inrPrefix + rate + QStringLiteral("/unit"),
            caption(7.5));
    }
    const DocTextStyle head = bold(8).withColor(darkGrey);
    // One row with four cells to match the four weights and the four headings. The total is the
    // bill's stored amount; it is not added up here from the base amount and the adjustments.
    blocks << DocTableBlock::make(tableLook({ 4, 2, 2, 2 }, false),
        { text(QStringLiteral("DESCRIPTION"), head), text(QStringLiteral("BASE AMOUNT"), head),
            text(QStringLiteral("ADJUSTMENTS"), head),
            text(QStringLiteral("TOTAL"), head, Qt::AlignRight) },
        { { column(descriptionCell, 2), text(inr(bill.baseAmount, 2)),
            text(inr(bill.adjustments, 2)),
            text(inr(bill.totalAmount, 2), bold(), Qt::AlignRight) } });

    // The blank test has to come before the dereference below, and it also prevents a box with a
    // heading and no text.
    if (!isBlank(bill.notes)) {
        blocks << box(column({ text(QStringLiteral("DESCRIPTION & REMARKS / NOTES:"), bold(8)),
                                 text(bill.notes->trimmed(), body(9)) },
                          4),
            lightGrey, Qt::transparent, 10, 4);
    }

    // Without payments the whole section is left out, heading included. The rows follow the order
    // of the list as passed in; nothing is sorted here.
    if (!in.payments.isEmpty()) {
        QList<DocTableBlock::Row> rows;
        for (const Payment &p : in.payments) {
            // Falls back to the payment's id by the same rule as buildPaymentReceipt(), so one
            // payment carries the same number on the invoice and on its receipt. Change both
            // together.
            const QString receipt
                = p.receiptNumber && !p.receiptNumber->isEmpty() ? *p.receiptNumber : p.id;
            // An empty reference becomes a dash here, unlike on the receipt, where it still gets
            // its line.
            const QString ref = p.referenceNumber && !p.referenceNumber->isEmpty()
                ? *p.referenceNumber
                : QStringLiteral("-");
            rows.append({ text(receipt, body(8.5)),
                text(AppDateUtils::formatDate(p.paymentDate), body(8.5)),
                text(Enums::label(p.paymentMethod), body(8.5)), text(ref, body(8.5)),
                text(inr(p.amount, 2), body(8.5), Qt::AlignRight) });
        }
        // The heading and the table go into one section block instead of being appended
        // separately. Each row above must keep five cells to fit the five weights and headings.
        blocks << section(
            { text(QStringLiteral("PAYMENTS RECORDED:"), bold(9).withColor(darkBlue)),
                DocTableBlock::make(tableLook({ 3, 2, 2.5, 2.5, 2 }, false),
                    { text(QStringLiteral("Receipt #"), head), text(QStringLiteral("Date"), head),
                        text(QStringLiteral("Mode"), head), text(QStringLiteral("Ref No."), head),
                        text(QStringLiteral("Amount"), head, Qt::AlignRight) },
                    rows) },
            4);
    }

    // Looks at the remaining amount alone, not at the status, and picks red or green for the
    // balance.
    const bool owes = MoneyMath::isPositive(bill.remainingAmount);
    // Without a label style the label takes the style of the amount. The balance line passes one,
    // so its label stays bold in the plain colour while the figure turns red or green.
    auto totalsLine = [](const QString &label, const QString &amount, const DocTextStyle &style,
                          std::optional<DocTextStyle> labelStyle = std::nullopt) {
        return DocRowBlock::make({ { text(label, labelStyle.value_or(style)) },
                                     { text(amount, style, Qt::AlignRight) } },
            8);
    };
    // These are the amounts stored on the bill. "Paid to Date" is not summed from the payments
    // listed above, so the two agree only as far as the records do.
    DocBlockPtr totals = box(
        column({ totalsLine(QStringLiteral("Total Invoiced:"), inr(bill.totalAmount, 2), body()),
                   totalsLine(QStringLiteral("Paid to Date:"), inr(bill.paidAmount, 2),
                       body().withColor(green)),
                   rule(0.5, lineGrey, 3),
                   totalsLine(QStringLiteral("Balance Due:"), inr(bill.remainingAmount, 2),
                       bold(11).withColor(owes ? red : green), bold(11)) },
            4),
        lightGrey, lineGrey, 10, 4);
    // The empty first cell fills the left of the row, so that the totals stand at the right.
    blocks << DocRowBlock::make({ { nullptr, 1 }, { totals, 0, 220 } });

    DocumentLayout layout;
    layout.pageSize = QPageSize(QPageSize::A4);
    layout.margins = QMarginsF(32, 32, 32, 32);
    layout.body = column(blocks, 14);
    // Both arguments are ignored, so each call returns the same footer.
    layout.footer = [](int, int) {
        return signatureFooter(QStringLiteral("Generated by Tolvex Ivrel"));
    };
    // The period and the unit number are record text, so each goes through fileNamePart() before
    // it becomes part of a file name.
    const QString fileName = QStringLiteral("Invoice_") + fileNamePart(bill.billingPeriod) + u'_'
        + fileNamePart(in.unit.unitNumber) + QStringLiteral(".pdf");
    layout.title = fileName;
    // Paginating comes last because it works from the page size, margins, body and footer set
    // above; a later change to the layout would not reach the result.
    return { fileName, std::make_shared<LaidOutDocument>(layout.paginate()) };
}

// Follows the same path as the invoice, with blocks in page order, then layout, then pagination,
// but on A5 and with smaller type. It is about one payment, so the bill only supplies the context.
ReportDocument ReportEngine::buildPaymentReceipt(const ReceiptInput &in)
{
    const Payment &payment = in.payment;
    const QString receipt = payment.receiptNumber && !payment.receiptNumber->isEmpty()
        ? *payment.receiptNumber
        : payment.id;

    // The A5 page is too narrow for the title beside the receipt number: it heads the block.
    DocBlockPtr header = column(
        { text(QStringLiteral("RENT PAYMENT RECEIPT"), title(16, receiptBlue)),
            DocRowBlock::make(
                { { column({ text(in.property.name, bold(9.5)),
                               text(in.property.fullAddress(), body(8).withColor(darkGrey)) },
                        2),
                      1 },
                    { column({ labelled(QStringLiteral("Receipt #: "), receipt, bold(8.5),
                                   Qt::AlignRight, 8.5),
                                 text(QStringLiteral("Date: ")
                                         + AppDateUtils::formatDate(payment.paymentDate),
                                     body(8.5), Qt::AlignRight) },
                          2),
                        1.25 } },
                10) },
        4);

    // The period is passed through formatPeriod() here, whereas the invoice prints it as stored.
    DocBlockPtr parties = twoColumns(
        column({ text(QStringLiteral("Received From:"), caption(8)),
                   text(in.tenant.fullName, bold(10)),
                   text(QStringLiteral("Unit: ") + in.unit.unitNumber, body(8.5)),
                   text(QStringLiteral("Phone: ") + in.tenant.phone, body(8.5)) },
            2),
        column(
            { text(QStringLiteral("Billing Details:"), caption(8)),
                text(QStringLiteral("Type: ") + Enums::label(in.bill.billingType), body(8.5)),
                text(QStringLiteral("Period: ") + AppDateUtils::formatPeriod(in.bill.billingPeriod),
                    body(8.5)),
                text(QStringLiteral("Payment Mode: ") + Enums::label(payment.paymentMethod),
                    body(8.5)) },
            2),
        12);

    // The amount of this payment, not the bill's paid total: for the second of two payments of
    // 4000 and 6000 the band shows 6000.
    DocBlockPtr amountBand = box(
        DocRowBlock::make(
            { { text(QStringLiteral("Amount Paid:"), bold(10)) },
                { text(_formatPdfCurrency(payment.amount), title(16, green), Qt::AlignRight) } },
            8),
        shade, Qt::transparent, 10, 4);

    // Both figures come from the bill as passed in; the remainder is not worked out as total less
    // this payment. With a total of 10000 and an earlier payment of 4000, a receipt for 6000 shows
    // 0 due if the bill says so, not 4000.
    QList<DocBlockPtr> blocks { header, rule(0.75, lineGrey, 6), parties, amountBand,
        DocRowBlock::make(
            { { text(QStringLiteral("Total Bill: ") + _formatPdfCurrency(in.bill.totalAmount),
                  body(8.5)) },
                { text(
                    QStringLiteral("Remaining Due: ") + _formatPdfCurrency(in.bill.remainingAmount),
                    body(8.5), Qt::AlignRight) } },
            8) };
    // An empty reference still counts as one given.
    if (payment.referenceNumber)
        blocks << text(QStringLiteral("Ref / Txn ID: ") + *payment.referenceNumber, body(8.5));

    DocumentLayout layout;
    layout.pageSize = QPageSize(QPageSize::A5);
    layout.margins = QMarginsF(56.69, 56.69, 56.69, 56.69);
    layout.frame = DocumentLayout::Frame { lineGrey, 0.75, 8, 14 };
    layout.body = column(blocks, 10);
    layout.footer = [](int, int) {
        return signatureFooter(QStringLiteral("This is a computer generated receipt."));
    };
    // Uses the number printed on the receipt, so a payment without one gets a file named after its
    // id.
    const QString fileName
        = QStringLiteral("Receipt_") + fileNamePart(receipt) + QStringLiteral(".pdf");
    layout.title = fileName;
    return { fileName, std::make_shared<LaidOutDocument>(layout.paginate()) };
}
