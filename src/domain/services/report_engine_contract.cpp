// The lease contract of one tenancy agreement.
#include "domain/services/report_engine.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/lease_calendar.h"
#include "domain/services/documents/document_layout.h"
#include "domain/services/money_math.h"
#include "domain/services/report_styles.h"

using namespace ReportStyles;

namespace {

// Standard terms for an agreement that has no text of its own. The list is built on the first call
// and shared afterwards; the clause numbers are part of the strings, so adding or moving a clause
// means renumbering by hand.
const QStringList &defaultClauses()
{
    static const QStringList clauses {
        QStringLiteral("1. The Tenant agrees to pay the stipulated rent on or before the due day."),
        QStringLiteral("2. The premises shall be used for residential purposes only."),
        QStringLiteral("3. Subletting the premises without prior written consent from the landlord "
                       "is strictly prohibited."),
        QStringLiteral("4. Either party may terminate this lease by serving a 30-day notice period "
                       "in writing."),
        QStringLiteral("5. The security deposit shall be refundable upon vacating the premises, "
                       "subject to inspection."),
    };
    return clauses;
}

// True only for a value that is present and not empty, so callers may dereference the optional
// after it. Text made of spaces alone still counts.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The parameter is called t because one named text would hide the text function called here.
DocBlockPtr heading(const QString &t)
{
    return text(t, title(11, darkBlue));
}

// A rule to sign on, with the given lines stacked below it.
DocBlockPtr signature(const QList<DocBlockPtr> &lines)
{
    QList<DocBlockPtr> children { DocRuleBlock::make({ 0.75, black, 0, 4, 160 }) };
    children.append(lines);
    return column(children, 3);
}

} // namespace

// Gathers the contract's blocks in reading order, then sets up the layout around them and
// paginates it. Sections about services and notes appear only when there is something to print,
// and the number of the terms section depends on the services.
ReportDocument ReportEngine::buildAgreementContract(const ContractInput &in)
{
    const TenancyAgreement &a = in.agreement;
    const Tenant &t = in.tenant;
    const Unit &u = in.unit;
    // Read once, before the layout exists, so the footer shows the same date on every page.
    const QString printed = AppDateUtils::formatDate(Platform::clock().now().date());
    // Decides the colour of the status in the header: green for an active agreement, red for every
    // other status.
    const bool active = a.status == AgreementStatus::active;

    const DocTableBlock::Look grid = tableLook({ 1, 1 }, true);
    const DocTextStyle head = bold(9).withColor(darkGrey);

    // Name, phone and email lines are always there, with "N/A" for an empty email. The lines added
    // below depend on what the tenant record holds.
    QList<DocBlockPtr> tenantLines { text(t.fullName, bold(10)),
        text(QStringLiteral("Phone: ") + t.phone),
        text(QStringLiteral("Email: ") + (t.email.isEmpty() ? QStringLiteral("N/A") : t.email)) };
    if (t.dateOfBirth)
        tenantLines << text(QStringLiteral("DOB: ") + AppDateUtils::formatDate(*t.dateOfBirth));
    if (hasText(t.idNumber))
        tenantLines << text(
            QStringLiteral("ID: ") + Enums::label(t.idType) + QStringLiteral(": ") + *t.idNumber);
    // The phone number is an addition to the name in brackets, so a number without a contact name
    // is not printed.
    if (hasText(t.emergencyContactName)) {
        QString contact = QStringLiteral("Emergency Contact: ") + *t.emergencyContactName;
        if (hasText(t.emergencyContactPhone))
            contact += QStringLiteral(" (") + *t.emergencyContactPhone + u')';
        tenantLines << text(contact);
    }
    const QList<DocBlockPtr> unitLines {
        labelled(QStringLiteral("Unit Number: "), u.unitNumber, bold()),
        text(QStringLiteral("Property: ") + in.property.name),
        text(QStringLiteral("Type: ") + Enums::label(u.unitType)),
        text(QStringLiteral("Bedrooms: %1  |  Bathrooms: %2").arg(u.bedrooms).arg(u.bathrooms)),
        text(QStringLiteral("Area: ") + MoneyMath::fixed(u.areaSqFt, 0) + QStringLiteral(" sq.ft")),
        text(QStringLiteral("Furnishing: ") + Enums::label(u.furnishingStatus)),
    };

    QList<DocBlockPtr> blocks;
    // Both parties' details are one table row with a column of lines in each cell, so the two
    // lists may differ in length without leaving blank rows.
    blocks << section({ heading(QStringLiteral("1. PARTIES & LEASED PREMISES")),
        DocTableBlock::make(grid,
            { text(QStringLiteral("Tenant (Lessee)"), head),
                text(QStringLiteral("Leased Unit (Premises)"), head) },
            { { column(tenantLines, 3), column(unitLines, 3) } }) });

    // Only the calendar dates count, not the times of day; the "~" in the text marks the figure as
    // approximate.
    const int months = LeaseCalendar::months(a.startDate.date(), a.endDate.date());
    // Each row has two cells, matching the two header cells given to the table below. All six rows
    // are printed whatever their values: an increase of 5 with an interval of 12 reads "5.0% every
    // 12 months", and zeros read "0.0% every 0 months".
    const QList<DocTableBlock::Row> terms {
        { text(QStringLiteral("Lease Period")),
            text(AppDateUtils::formatDate(a.startDate) + QStringLiteral(" to ")
                    + AppDateUtils::formatDate(a.endDate)
                    + QStringLiteral(" (~%1 months)").arg(months),
                bold()) },
        { text(QStringLiteral("Agreed Monthly Rent")),
            text(_formatPdfCurrency(a.monthlyRent), bold().withColor(darkBlue)) },
        { text(QStringLiteral("Security Deposit")),
            text(_formatPdfCurrency(a.securityDeposit) + QStringLiteral(" (")
                + Enums::label(a.depositStatus) + u')') },
        { text(QStringLiteral("Rent Due Day & Grace Period")),
            text(QStringLiteral("%1 day of each month (%2 days grace period)")
                     .arg(LeaseCalendar::dayOrdinal(a.rentDueDay))
                     .arg(a.gracePeriodDays)) },
        { text(QStringLiteral("Late Fee Terms")),
            text(_formatPdfCurrency(a.lateFeeAmount) + QStringLiteral(" (")
                + Enums::label(a.lateFeeType) + u')') },
        { text(QStringLiteral("Scheduled Escalation / Rent Increase")),
            text(MoneyMath::shortest(a.rentIncreasePercent) + QStringLiteral("% every ")
                + QString::number(a.rentIncreaseInterval) + QStringLiteral(" months")) },
    };
    blocks << section({ heading(QStringLiteral("2. LEASE PERIOD & FINANCIAL SCHEDULE")),
        DocTableBlock::make(tableLook({ 1, 1.6 }, true),
            { text(QStringLiteral("Item / Clause"), head),
                text(QStringLiteral("Details / Value"), head) },
            terms) });

    // Used twice, to add the services section and to number the terms section after it, so the
    // numbering has no gap.
    const bool withServices = !in.services.isEmpty();
    if (withServices) {
        // Rows keep the order of the input. The charge is aligned right like its header cell, so
        // the figures line up under it.
        QList<DocTableBlock::Row> rows;
        for (const UnitService &s : in.services)
            rows.append({ text(s.serviceName),
                text(Enums::label(s.costingInterval) + QStringLiteral(" (")
                    + Enums::suffix(s.costingInterval) + u')'),
                text(_formatPdfCurrency(s.cost), bold(), Qt::AlignRight) });
        blocks << section(
            { heading(QStringLiteral("3. ASSIGNED CUSTOM SERVICES & UTILITY CHARGES")),
                DocTableBlock::make(tableLook({ 2, 2, 1.4 }, true),
                    { text(QStringLiteral("Service Name"), head),
                        text(QStringLiteral("Billing Frequency"), head),
                        text(QStringLiteral("Agreed Charge"), head, Qt::AlignRight) },
                    rows) });
    }

    // The agreement's own terms replace the default clauses as a whole; the two are never mixed.
    // Trimming serves only the test for blank text, and the terms are printed with their spaces
    // and line breaks as entered.
    const QString termsText = a.termsText && !a.termsText->trimmed().isEmpty()
        ? *a.termsText
        : defaultClauses().join(u'\n');
    // Section 4 after a services section, otherwise section 3.
    blocks << section({ heading(withServices ? QStringLiteral("4. TERMS, CONDITIONS & COVENANTS")
                                             : QStringLiteral("3. TERMS, CONDITIONS & COVENANTS")),
        DocBoxBlock::make(DocTextBlock::make(termsText, body(8.5), Qt::AlignLeft, 1.6),
            { QMarginsF(10, 8, 10, 8), lightGrey, lineGrey, 0.5, 0 }) });

    // Unlike the sections above, the notes have no heading or number, and blank notes add no block
    // at all.
    if (a.notes && !a.notes->trimmed().isEmpty())
        blocks << text(QStringLiteral("Notes / Special Stipulations: ") + *a.notes,
            body(9).asItalic().withColor(grey));

    // The null cell between the signatures has no content and keeps them apart. The tenant's name
    // is filled in from the record, while both dates are left as lines to write on.
    blocks << gap(24)
           << DocRowBlock::make(
                  { { signature({ text(QStringLiteral("Landlord / Authorized Manager"), bold()),
                          text(QStringLiteral("Date: ____________________")) }),
                        0, 170 },
                      { nullptr, 1 },
                      { signature({ text(QStringLiteral("Tenant / Lessee Signature"), bold()),
                            text(QStringLiteral("Name: ") + t.fullName),
                            text(QStringLiteral("Date: ____________________")) }),
                          0, 170 } });

    DocumentLayout layout;
    layout.pageSize = QPageSize(QPageSize::A4);
    layout.margins = QMarginsF(36, 36, 36, 36);
    layout.headerGap = 14;
    layout.footerGap = 14;
    // The header needs only these strings. Naming the agreement or the property inside the lambda
    // would make its [=] capture copy the whole record.
    const QString name = in.property.name;
    const QString address = in.property.fullAddress();
    const QString ref = QStringLiteral("Ref: #") + a.id.toUpper();
    const QString statusText = Enums::label(a.status).toUpper();
    // Page number and count are ignored, so the header is the same on every page and the height
    // measured from the sample holds.
    layout.header = [=](int, int) -> DocBlockPtr {
        return column(
            { twoColumns(column({ text(name, title(18, darkBlue)),
                                    text(address, body(9).withColor(darkGrey)) },
                             3),
                  column({ text(QStringLiteral("RESIDENTIAL LEASE AGREEMENT"), title(13),
                               Qt::AlignRight),
                             text(ref, body(9), Qt::AlignRight),
                             labelled(QStringLiteral("Status: "), statusText,
                                 bold(9).withColor(active ? green : red), Qt::AlignRight, 9) },
                      3)),
                DocRuleBlock::make({ 1.5, darkBlue, 6, 0, 0 }) },
            0);
    };
    // Called once with 1 of 1 for measuring and then once for each page, so it must build a fresh
    // block from its arguments and change nothing outside.
    layout.footer = [=](int page, int count) -> DocBlockPtr {
        return DocRowBlock::make(
            { { text(QStringLiteral("Generated via Tolvex Ivrel | Page %1 of %2")
                         .arg(page)
                         .arg(count),
                  caption(8)) },
                { text(printed, caption(8), Qt::AlignRight), 0, 120 } });
    };
    // The sections are joined into a single column here, so the blocks list must be complete by
    // this point.
    layout.body = column(blocks, 16);
    // Spaces are replaced on a copy, because replace works in place and the tenant is const. The
    // cleaning is done on the name and the unit number separately: "Jane Doe" and "B/12" give
    // "Lease_Agreement_Jane_Doe_B_12.pdf".
    const QString fileName = QStringLiteral("Lease_Agreement_")
        + fileNamePart(QString(t.fullName).replace(u' ', u'_')) + u'_' + fileNamePart(u.unitNumber)
        + QStringLiteral(".pdf");
    // The title is moved into the finished document and used for its PDF, so it has to be set
    // before paginate runs.
    layout.title = fileName;
    // The header and footer builders run inside paginate, and the pages returned no longer need
    // them or the input.
    return { fileName, std::make_shared<LaidOutDocument>(layout.paginate()) };
}
