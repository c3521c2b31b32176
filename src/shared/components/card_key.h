#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <exception>
#include <optional>

// Pieces of a list card's key (PagedListView's `cardKey`): records by their stored fields, so a
// key changes whenever anything the card could show or act on changes.
namespace CardKey {

// A key equal to no other: for a record whose fields cannot all be written out (a date that
// does not read), so that its card is made again on every reload instead of kept on a guess.
inline QVariant unique()
{
    static quint64 next = 0;
    return QVariantList { QStringLiteral("unkeyed"), ++next };
}

template<typename Record> QVariant of(const Record &record)
{
    try {
        return record.toMap();
    } catch (const std::exception &) {
        return unique();
    }
}

template<typename Record> QVariant of(const std::optional<Record> &record)
{
    return record ? of(*record) : QVariant();
}

template<typename Record> QVariant of(const QList<Record> &records)
{
    QVariantList keys;
    keys.reserve(records.size());
    for (const Record &record : records)
        keys << of(record);
    return keys;
}

} // namespace CardKey
