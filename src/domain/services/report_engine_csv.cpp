// The bills export for spreadsheets.
#include "domain/services/report_engine.h"

#include "core/utils/app_date_utils.h"
#include "core/utils/export_text.h"
#include "domain/services/money_math.h"

namespace {

// Quotes a cell only when it holds a comma, a quote, a CR or an LF, and doubles the quotes inside
// it: 5" pipe, new becomes "5"" pipe, new". Other values pass unchanged.
QString field(const QString &value)
{
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\r')
        || value.contains(u'\n')) {
        QString quoted = value;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    }
    return value;
}

// A spreadsheet runs a cell that starts like a formula; a leading apostrophe keeps it text.
// Record text may not reorder the cells after it, nor carry NUL bytes.
QString textField(const QString &text)
{
    // Neutralising comes first, so the check below sees the character that will really open the
    // cell. The apostrophe goes in before field() quotes, so it lands inside the quotes: =A1,B1
    // becomes "'=A1,B1".
    const QString value = ExportText::neutralise(text);
    if (!value.isEmpty()) {
        const QChar first = value.at(0);
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t'
            || first == u'\r')
            return field(u'\'' + value);
    }
    return field(value);
}

// Numbers bypass textField(), so a negative amount keeps its leading minus and gets no apostrophe.
QString number(double value)
{
    return MoneyMath::shortest(value);
}

// A missing reading gives an empty cell, which keeps it apart from a recorded 0.
QString optionalNumber(const std::optional<double> &value)
{
    return value ? number(*value) : QString();
}

} // namespace

QString ReportEngine::generateBillsCsv(const QList<Bill> &bills,
    const QHash<QString, Tenant> &tenantsById, const QHash<QString, Property> &propertiesById,
    const QHash<QString, Unit> &unitsById)
{
    QStringList rows;
    rows.reserve(bills.size() + 1);
    rows << QStringLiteral("Bill ID,Property,Unit,Tenant,Type,Period,Due Date,Total Amount (INR),"
                           "Paid Amount (INR),Remaining Amount (INR),Status,Prev Reading,"
                           "Curr Reading,Units Consumed,Rate Per Unit (INR),Notes / Description");
    for (const Bill &bill : bills) {
        // A record that is not in its hash does not drop the row: the cell then shows the raw id.
        const auto property = propertiesById.constFind(bill.propertyId);
        const auto unit = unitsById.constFind(bill.unitId);
        const auto tenant = tenantsById.constFind(bill.tenantId);
        // The cells must keep the order and number of the header's sixteen columns, since position
        // alone ties them together.
        const QStringList cells {
            textField(bill.id),
            textField(property != propertiesById.cend() ? property->name : bill.propertyId),
            textField(unit != unitsById.cend() ? unit->unitNumber : bill.unitId),
            textField(tenant != tenantsById.cend() ? tenant->fullName : bill.tenantId),
            textField(Enums::label(bill.billingType)),
            textField(bill.billingPeriod),
            field(AppDateUtils::formatDate(bill.dueDate)),
            number(bill.totalAmount),
            number(bill.paidAmount),
            number(bill.remainingAmount),
            textField(Enums::label(bill.status)),
            optionalNumber(bill.meterPreviousReading),
            optionalNumber(bill.meterCurrentReading),
            optionalNumber(bill.meterUnitsConsumed),
            optionalNumber(bill.meterRatePerUnit),
            textField(bill.notes.value_or(QString())),
        };
        rows << cells.join(u',');
    }
    // The separator goes between rows only, so the last one has no line end, and an empty bill
    // list gives just the header.
    return rows.join(QStringLiteral("\r\n"));
}
