#pragma once

#include "domain/entities/bill.h"
#include "domain/repositories/record_list.h"

#include <QByteArray>
#include <QHash>
#include <QList>

// What the owner's dashboard needs of all bills, gathered where the rows are read so that only
// this summary crosses to the screens: the sums per billing period, type and status, every
// overdue bill and the first upcoming or due ones.
struct BillOverview
{
    // The bills of one billing period, type and status.
    struct Sums
    {
        QString billingPeriod {};
        BillingType billingType = BillingType::rent;
        BillStatus status = BillStatus::due;
        int count = 0;
        double totalAmount = 0;
        double paidAmount = 0;
        double remainingAmount = 0;

        bool operator==(const Sums &) const = default;
    };

    static constexpr int upcomingLimit = 5;

    // In the order their first bill came.
    QList<Sums> sums {};
    QList<Bill> overdue {};
    QList<Bill> upcoming {};
    QList<UnreadableRow> unreadable {};
    // A fingerprint of the listed bills and the rows left out, so that a reload that brings the
    // same can be told without comparing every record.
    QByteArray digest {};
    // The same of each list alone, so that a list that stayed the same can be kept.
    QByteArray overdueDigest {};
    QByteArray upcomingDigest {};

    int billCount() const;
    bool sameAs(const BillOverview &other) const
    {
        return sums == other.sums && digest == other.digest;
    }
};

// Gathers an overview from the bills in the order of BillRepository::getAllBills (latest due date
// first), one by one, so the whole list never needs to be held.
class BillOverviewBuilder
{
public:
    void add(const Bill &bill);
    void leftOut(UnreadableRow row);
    BillOverview finish();

private:
    BillOverview _overview;
    QHash<QString, qsizetype> _groups;
};
