/*
 * Folds bills one at a time into group sums and two short lists, then seals the result with
 * digests. add finds a bill's group through a hash of positions in the sums list; finish hashes
 * the listed bills and the left-out rows, hands the overview over and leaves the builder empty for
 * another run.
 */
#include "domain/repositories/bill_overview.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

int BillOverview::billCount() const
{
    int count = 0;
    for (const Sums &group : sums)
        count += group.count;
    return count;
}

void BillOverviewBuilder::add(const Bill &bill)
{
    // The line breaks keep the parts apart, so type 1 with status 12 and type 11 with status 2 get
    // different keys.
    const QString key = bill.billingPeriod + u'\n' + QString::number(int(bill.billingType)) + u'\n'
        + QString::number(int(bill.status));
    auto found = _groups.constFind(key);
    if (found == _groups.cend()) {
        // The size before the append is the position the new group gets. A position stays right
        // when the list grows and moves its items.
        found = _groups.insert(key, _overview.sums.size());
        _overview.sums.append({ .billingPeriod = bill.billingPeriod,
            .billingType = bill.billingType,
            .status = bill.status });
    }
    BillOverview::Sums &group = _overview.sums[*found];
    ++group.count;
    group.totalAmount += bill.totalAmount;
    group.paidAmount += bill.paidAmount;
    group.remainingAmount += bill.remainingAmount;
    if (bill.status == BillStatus::overdue)
        _overview.overdue.append(bill);
    // Keeps the first five that arrive, so the order of the add calls decides which ones are
    // listed.
    if ((bill.status == BillStatus::upcoming || bill.status == BillStatus::due)
        && _overview.upcoming.size() < BillOverview::upcomingLimit)
        _overview.upcoming.append(bill);
}

void BillOverviewBuilder::leftOut(UnreadableRow row)
{
    _overview.unreadable.append(std::move(row));
}

BillOverview BillOverviewBuilder::finish()
{
    const auto listed = [](const QList<Bill> &list) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint64(list.size());
        for (const Bill &bill : list)
            out << bill.toMap();
        return bytes;
    };
    const QByteArray overdue = listed(_overview.overdue);
    const QByteArray upcoming = listed(_overview.upcoming);
    QByteArray leftOut;
    {
        QDataStream out(&leftOut, QIODevice::WriteOnly);
        out << qint64(_overview.unreadable.size());
        for (const UnreadableRow &row : std::as_const(_overview.unreadable))
            out << row.table << row.id << row.reason << row.row;
    }
    _overview.overdueDigest = QCryptographicHash::hash(overdue, QCryptographicHash::Sha256);
    _overview.upcomingDigest = QCryptographicHash::hash(upcoming, QCryptographicHash::Sha256);
    _overview.digest
        = QCryptographicHash::hash(overdue + upcoming + leftOut, QCryptographicHash::Sha256);
    _groups.clear();
    return std::exchange(_overview, {});
}
