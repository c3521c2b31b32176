#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The first record of each identifier in a list, as a search from the front finds it, for
// looking many records up at once. Holds pointers into the list, so it lives no longer than the
// list stays as it is.
template<typename T> QHash<QString, const T *> firstById(const QList<T> &items)
{
    QHash<QString, const T *> index;
    index.reserve(items.size());
    for (const T &item : items) {
        if (!index.contains(item.id))
            index.insert(item.id, &item);
    }
    return index;
}
