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
    const QString key = bill.billingPeriod + u'\n' + QString::number(int(bill.billingType)) + u'\n'
        + QString::number(int(bill.status));
    auto found = _groups.constFind(key);
    if (found == _groups.cend()) {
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
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (const QList<Bill> *list : { &_overview.overdue, &_overview.upcoming }) {
            out << qint64(list->size());
            for (const Bill &bill : *list)
                out << bill.toMap();
        }
        out << qint64(_overview.unreadable.size());
        for (const UnreadableRow &row : std::as_const(_overview.unreadable))
            out << row.table << row.id << row.reason << row.row;
    }
    _overview.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    _groups.clear();
    return std::exchange(_overview, {});
}
