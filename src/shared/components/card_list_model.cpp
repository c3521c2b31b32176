/*
 * Shows the first _limit of _total records as rows and tells the view what changed when either
 * moves. The records live in a subclass, which lends them through the read-out, key and comparison
 * methods; setShownLimit() moves the end of the rows, and _replace() swaps one set of records for
 * another around the notifications.
 */
#include "shared/components/card_list_model.h"

CardListModel::CardListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMin(_limit, _total);
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return _readOut(index.row()).value(0);
    case Qt::AccessibleDescriptionRole:
        return _readOut(index.row()).mid(1).join(QStringLiteral(", "));
    case keyRole:
        return _keyOf(index.row());
    default:
        return {};
    }
}

void CardListModel::setShownLimit(int limit)
{
    // _limit changes between the begin and end calls, because rowCount() reads it. With 50
    // records, raising the limit from 20 to 40 inserts rows 20 to 39; raising it from 60 to 80
    // changes no row but is kept for later records.
    limit = qMax(0, limit);
    const int before = rowCount();
    const int after = qMin(limit, _total);
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        _limit = limit;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        _limit = limit;
        endRemoveRows();
    } else {
        _limit = limit;
    }
}

void CardListModel::_replace(int newTotal, const std::function<void()> &swap)
{
    const int oldShown = rowCount();
    const int newShown = qMin(_limit, newTotal);
    const int common = qMin(oldShown, newShown);
    bool sameItems = true;
    for (int i = 0; i < common && sameItems; ++i)
        sameItems = _sameItem(i, i);
    if (!sameItems) {
        // Other records stand in the rows: the view starts over from the new ones.
        beginResetModel();
        swap();
        _total = newTotal;
        endResetModel();
        emit totalCountChanged();
        return;
    }
    // The same records in the same rows: the rows whose record changed are told, the rest kept.
    QList<std::pair<int, int>> changed;
    // Neighbouring changed rows are merged: 2, 3 and 5 give the ranges 2-3 and 5-5. They are found
    // before swap() and told after it, so the view reads the new records.
    for (int i = 0; i < common; ++i) {
        if (_sameRecord(i, i))
            continue;
        if (!changed.isEmpty() && changed.last().second == i - 1)
            changed.last().second = i;
        else
            changed.append({ i, i });
    }
    const bool totalChanged = newTotal != _total;
    if (newShown < oldShown) {
        beginRemoveRows(QModelIndex(), newShown, oldShown - 1);
        swap();
        _total = newTotal;
        endRemoveRows();
    } else if (newShown > oldShown) {
        beginInsertRows(QModelIndex(), oldShown, newShown - 1);
        swap();
        _total = newTotal;
        endInsertRows();
    } else {
        swap();
        _total = newTotal;
    }
    for (const auto &[first, last] : std::as_const(changed))
        emit dataChanged(index(first), index(last));
    if (totalChanged)
        emit totalCountChanged();
}
