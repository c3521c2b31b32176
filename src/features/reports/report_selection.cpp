/*
 * Turns a date preset or custom range and optional filters into a test on single bills, picks the
 * bills that pass and adds up their amounts. Both kinds of range end as two optional moments in
 * the same time zone, which passes() compares with a bill's due date. A value that is not set
 * excludes nothing. The totals depend only on the list handed in.
 */
#include "features/reports/report_selection.h"

#include "core/utils/app_date_utils.h"
#include "domain/services/money_math.h"

#include <vector>

namespace {

// The range's ends are in the zone the bills' due dates are read in: comparing a Qt::LocalTime
// end with them asks the C library for the zone twice per bill.
QDateTime localAt(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, AppDateUtils::localZone());
}

} // namespace

void ReportSelection::applyPreset(const QString &key, const QDateTime &now)
{
    datePreset = key;
    const QDate today = now.date();
    const QTime endOfDay(23, 59, 59);
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    if (key == thisMonth) {
        startDate = localAt(monthStart, QTime(0, 0));
        // The range runs to the end of the month and not to today, so bills due later this month
        // are included.
        endDate = localAt(monthEnd, endOfDay);
    } else if (key == last3months) {
        // On 15 May this gives 1 February, and the range ends on 31 May. Counting from the first
        // of the month means no day has to be cut to fit a shorter month.
        startDate = localAt(monthStart.addMonths(-3), QTime(0, 0));
        endDate = localAt(monthEnd, endOfDay);
    } else if (key == thisYear) {
        startDate = localAt(QDate(today.year(), 1, 1), QTime(0, 0));
        endDate = localAt(QDate(today.year(), 12, 31), endOfDay);
    } else if (key == all) {
        // All time is stored as no limits, so passes() skips both date tests.
        startDate.reset();
        endDate.reset();
    }
}

void ReportSelection::applyCustomRange(const QDate &start, const QDate &end)
{
    datePreset = custom;
    startDate = localAt(start, QTime(0, 0));
    // A range of one day, 5 March to 5 March, still holds a bill due at noon.
    endDate = localAt(end, QTime(23, 59, 59));
}

void ReportSelection::reset(const QDateTime &now)
{
    propertyId.reset();
    tenantId.reset();
    billingType.reset();
    status.reset();
    applyPreset(all, now);
}

// A property and a status together with the preset thisYear count as 3; a custom range adds one,
// not one per end.
int ReportSelection::activeFilterCount() const
{
    return int(propertyId.has_value()) + int(tenantId.has_value()) + int(billingType.has_value())
        + int(status.has_value()) + int(datePreset != all);
}

bool ReportSelection::passes(const Bill &bill) const
{
    return (!propertyId || bill.propertyId == *propertyId)
        && (!tenantId || bill.tenantId == *tenantId)
        && (!billingType || bill.billingType == *billingType) && (!status || bill.status == *status)
        && (!startDate || bill.dueDate >= *startDate) && (!endDate || bill.dueDate <= *endDate);
}

QList<Bill> ReportSelection::select(const QList<Bill> &bills) const
{
    // Each bill is looked at once, and the list is made at its final size: growing a list of
    // thousands of bills step by step moves them over and over. When every bill passes, the
    // selection is the list itself, shared.
    std::vector<const Bill *> passing;
    // The pointers stay valid because the source list is not changed before the copies are made.
    passing.reserve(size_t(bills.size()));
    for (const Bill &bill : bills) {
        if (passes(bill))
            passing.push_back(&bill);
    }
    if (qsizetype(passing.size()) == bills.size())
        return bills;
    QList<Bill> selected;
    selected.reserve(qsizetype(passing.size()));
    for (const Bill *bill : passing)
        selected.append(*bill);
    return selected;
}

ReportTotals ReportTotals::of(const QList<Bill> &bills)
{
    ReportTotals t;
    for (const Bill &bill : bills) {
        t.totalBilled += bill.totalAmount;
        t.totalCollected += bill.paidAmount;
        t.totalOutstanding += bill.remainingAmount;
        switch (bill.billingType) {
        case BillingType::rent:
            t.rent += bill.totalAmount;
            break;
        case BillingType::electricity:
            t.power += bill.totalAmount;
            break;
        case BillingType::water:
            t.water += bill.totalAmount;
            break;
        case BillingType::service:
            t.services += bill.totalAmount;
            break;
        // Other billing types count in the billed total but in no chip, so the four chips can add
        // up to less than totalBilled.
        default:
            break;
        }
    }
    // Rounded once after the summing, so the rate below is worked out from the same figures that
    // are returned.
    for (double *sum : { &t.totalBilled, &t.totalCollected, &t.totalOutstanding, &t.rent, &t.power,
             &t.water, &t.services })
        *sum = MoneyMath::roundCents(*sum);
    // 8000 collected of 10000 billed gives 80; 12000 of 10000 is held at 100. The test keeps a
    // zero total from being divided by.
    if (t.totalBilled > 0)
        t.collectionRate = qBound(0.0, t.totalCollected / t.totalBilled * 100, 100.0);
    return t;
}

// The same ratio as a fraction: 8000 of 10000 fills 0.8 of the bar.
double ReportTotals::collectedShare() const
{
    if (totalBilled <= 0)
        return 0;
    return qBound(0.0, totalCollected / totalBilled, 1.0);
}
