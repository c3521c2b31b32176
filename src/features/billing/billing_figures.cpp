/*
 * Computes the figures and short texts of billing from the lists the view models hold. Agreements
 * are joined with their tenant, property and unit by id, bills are summed per lease or across the
 * desk, and a balance with its count of unreadable bills becomes a chip or a line of text.
 * counts() keeps cancelled and waived bills out of the overdue figures and out of a lease's
 * invoiced and outstanding sums. Sums run on raw doubles and are rounded once at the end.
 */
#include "features/billing/billing_figures.h"

#include "core/utils/currency_formatter.h"
#include "domain/entities/first_by_id.h"
#include "domain/services/money_math.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"

using namespace Qt::StringLiterals;

namespace BillingFigures {

namespace {

template<typename T> std::optional<T> findById(const QList<T> &items, const QString &id)
{
    for (const T &item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

bool counts(const Bill &bill)
{
    return bill.status != BillStatus::cancelled && bill.status != BillStatus::waived;
}

// lowerQuery must already be lower case: "Gas" would never be found, since the text is lowered
// first.
bool containsLower(const std::optional<QString> &text, const QString &lowerQuery)
{
    return text && text->toLower().contains(lowerQuery);
}

} // namespace

LeaseParties partiesOf(const TenancyAgreement &agreement, const TenantViewModel &tenants,
    const PropertyViewModel &properties)
{
    return { .tenant = findById(tenants.tenants(), agreement.tenantId),
        .property = findById(properties.properties(), agreement.propertyId),
        .unit = findById(properties.units(), agreement.unitId) };
}

namespace {

template<typename T>
std::optional<T> found(const QHash<QString, const T *> &index, const QString &id)
{
    const T *item = index.value(id);
    return item ? std::optional<T>(*item) : std::nullopt;
}

} // namespace

// The indexes point at entities in the view models' lists, so use a finder only while those lists
// stay unchanged. The parties that of() returns are copies and outlive it.
PartyFinder::PartyFinder(const TenantViewModel &tenants, const PropertyViewModel &properties)
    : _tenants(firstById(tenants.tenants()))
    , _properties(firstById(properties.properties()))
    , _units(firstById(properties.units()))
{ }

LeaseParties PartyFinder::of(const TenancyAgreement &agreement) const
{
    return { .tenant = found(_tenants, agreement.tenantId),
        .property = found(_properties, agreement.propertyId),
        .unit = found(_units, agreement.unitId) };
}

QList<TenancyAgreement> activeAgreements(const QList<TenancyAgreement> &agreements)
{
    QList<TenancyAgreement> active;
    for (const TenancyAgreement &agreement : agreements) {
        if (agreement.status == AgreementStatus::active)
            active << agreement;
    }
    return active;
}

bool matchesDeskSearch(const QString &query, const LeaseParties &parties)
{
    // The query is trimmed, so spaces alone match every lease, even one with no parties found. A
    // missing party simply cannot match.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (parties.tenant
        && (parties.tenant->fullName.toLower().contains(needle)
            || parties.tenant->phone.toLower().contains(needle)))
        return true;
    if (parties.property && parties.property->name.toLower().contains(needle))
        return true;
    return parties.unit && parties.unit->unitNumber.toLower().contains(needle);
}

// An overdue status is enough even if the due date lies ahead. Otherwise the due date is compared
// with the moment `now`, and a bill due exactly then is not yet overdue.
bool isDeskOverdue(const Bill &bill, const QDateTime &now)
{
    // A voided bill is owed by nobody, whatever its remainder and due date.
    return counts(bill) && MoneyMath::isPositive(bill.remainingAmount)
        && (bill.status == BillStatus::overdue || bill.dueDate < now);
}

// holdUntil, when given, receives the earliest due date among bills still owed and not overdue: of
// the 12th and the 20th, the 12th. Once that moment passes, the figures change although no data
// did. Outstanding sums only the leases passed in, while the overdue and collected sums run over
// all bills and payments in the billing data.
DeskFigures deskFigures(const QList<TenancyAgreement> &active, const BillingViewModel &billing,
    const QDateTime &now, const QStringList &unreadableActive, std::optional<QDateTime> *holdUntil)
{
    DeskFigures figures;
    std::optional<QDateTime> until;
    figures.activeLeases = int(active.size());
    for (const TenancyAgreement &agreement : active)
        figures.totalOutstanding += billing.getTotalBalanceForAgreement(agreement.id);
    // A lease that could not be read still has its bills, each readable on its own.
    for (const QString &id : unreadableActive)
        figures.totalOutstanding += billing.getTotalBalanceForAgreement(id);
    figures.unreadableLeases = int(unreadableActive.size());
    for (const Bill &bill : billing.bills()) {
        if (MoneyMath::isPositive(bill.remainingAmount))
            ++figures.openBills;
        if (isDeskOverdue(bill, now)) {
            ++figures.overdueBills;
            figures.overdueAmount += bill.remainingAmount;
        } else if (holdUntil && counts(bill) && MoneyMath::isPositive(bill.remainingAmount)
            && (!until || bill.dueDate < *until)) {
            until = bill.dueDate;
        }
    }
    // Written even when no such bill was found, so a date from an earlier call does not linger.
    if (holdUntil)
        *holdUntil = until;
    for (const Payment &payment : billing.payments())
        figures.collected += payment.amount;
    figures.unreadableBills = billing.unreadableCount(u"bills"_s);
    // Rounding waits until the loops are done: 0.1 + 0.2 in doubles is slightly above 0.3, and one
    // rounding clears such traces.
    figures.totalOutstanding = MoneyMath::roundCents(figures.totalOutstanding);
    figures.overdueAmount = MoneyMath::roundCents(figures.overdueAmount);
    figures.collected = MoneyMath::roundCents(figures.collected);
    return figures;
}

QString unreadableLeasesText(int count)
{
    return QString::number(count)
        + (count == 1 ? u" lease could not be read"_s : u" leases could not be read"_s);
}

QString balanceText(double balance, int unreadableBills)
{
    const QString amount = CurrencyFormatter::format(balance);
    if (unreadableBills <= 0)
        return amount;
    return amount + u" + "_s + QString::number(unreadableBills)
        + (unreadableBills == 1 ? u" unread bill"_s : u" unread bills"_s);
}

QString unreadableBillsText(int count)
{
    return QString::number(count)
        + (count == 1 ? u" bill could not be read"_s : u" bills could not be read"_s);
}

namespace {

template<typename Bills, typename Status>
DuesChip duesChipOf(const Bills &agreementBills, Status statusOf, double balance, int unreadableBills)
{
    // This must precede the next test, or a balance of 0 with one unreadable bill would read "All
    // Dues Clear".
    if (!MoneyMath::isPositive(balance) && unreadableBills > 0)
        return { DuesChip::Tone::unknown, unreadableBillsText(unreadableBills) };
    if (!MoneyMath::isPositive(balance))
        return { DuesChip::Tone::clear, u"All Dues Clear"_s };
    int overdue = 0;
    int due = 0;
    for (const auto &bill : agreementBills) {
        const BillStatus status = statusOf(bill);
        if (status == BillStatus::overdue)
            ++overdue;
        else if (status == BillStatus::due || status == BillStatus::upcoming)
            ++due;
    }
    const QString text = CurrencyFormatter::format(balance) + u" Dues ("_s
        + QString::number(overdue) + u" overdue, "_s + QString::number(due) + u" due)"_s;
    // One overdue bill is enough for the overdue tone: with one overdue, one due and one upcoming,
    // the text ends "(1 overdue, 2 due)".
    return { overdue > 0 ? DuesChip::Tone::overdue : DuesChip::Tone::pending, text };
}

} // namespace

DuesChip duesChip(const QList<Bill> &agreementBills, double balance, int unreadableBills)
{
    return duesChipOf(
        agreementBills, [](const Bill &bill) { return bill.status; }, balance, unreadableBills);
}

// Serves bills held elsewhere without copying them. The pointers are dereferenced unchecked, so
// none may be null.
DuesChip duesChip(const QList<const Bill *> &agreementBills, double balance, int unreadableBills)
{
    return duesChipOf(
        agreementBills, [](const Bill *bill) { return bill->status; }, balance, unreadableBills);
}

// The filters that are set must all hold, and an empty one lets every bill through. The text may
// match in the period, the notes or the service name; the period is matched as stored, so "annual"
// finds "2026-Annual".
QList<Bill> filterBills(const QList<Bill> &bills, const QString &query,
    std::optional<BillingType> type, std::optional<BillStatus> status)
{
    const QString needle = query.toLower();
    QList<Bill> shown;
    for (const Bill &bill : bills) {
        if (type && bill.billingType != *type)
            continue;
        if (status && bill.status != *status)
            continue;
        if (!needle.isEmpty() && !bill.billingPeriod.toLower().contains(needle)
            && !containsLower(bill.notes, needle) && !containsLower(bill.serviceName, needle))
            continue;
        shown << bill;
    }
    return shown;
}

LeaseFigures leaseFigures(const QList<Bill> &bills)
{
    LeaseFigures figures;
    figures.invoices = int(bills.size());
    for (const Bill &bill : bills) {
        // Added before the status check, so money taken on a bill cancelled later still counts.
        // With an open bill of 1000, 400 paid and 600 left, and a cancelled one of 500 with 200
        // paid, invoiced is 1000, collected 600 and outstanding 600.
        figures.collected += bill.paidAmount;
        if (!counts(bill))
            continue;
        figures.invoiced += bill.totalAmount;
        figures.outstanding += bill.remainingAmount;
    }
    figures.invoiced = MoneyMath::roundCents(figures.invoiced);
    figures.collected = MoneyMath::roundCents(figures.collected);
    figures.outstanding = MoneyMath::roundCents(figures.outstanding);
    return figures;
}

} // namespace BillingFigures
