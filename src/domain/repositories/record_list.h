#pragma once

#include "core/errors/failure.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <initializer_list>

// A stored row that does not read as its record (a date that is not a date, a word in a money
// column): it is left out of the list it belongs to, so the rest of the list still loads.
struct UnreadableRow
{
    QString table {};
    QString id {}; // the row's "id" as text; empty when it has none
    QString reason {}; // what is wrong with it, for the log
    QVariantMap row {}; // the row as stored, for what screens can still tell from it
};

// A list read whole from a table, with the rows that could not be read and were left out. It is
// a QList of its records, so code that only needs the records takes it as one.
template<typename Record> class RecordList : public QList<Record>
{
public:
    RecordList() = default;
    RecordList(QList<Record> records, QList<UnreadableRow> unreadableRows = {})
        : QList<Record>(std::move(records))
        , unreadable(std::move(unreadableRows))
    { }
    RecordList(std::initializer_list<Record> records)
        : QList<Record>(records)
    { }

    QList<UnreadableRow> unreadable;
};

// Takes `read` into `held` unless both hold the same records in the same order: a list read
// again over unchanged rows stays the very list held, so what a screen made of it stays too
// (screens tell a list they have seen by QList::isSharedWith). True when `held` took `read`.
template<typename Record> bool takeIfChanged(QList<Record> &held, const QList<Record> &read)
{
    if (held.isSharedWith(read) || held == read)
        return false;
    held = read;
    return true;
}

// A single record whose row does not read. Names the table and the row's identifier.
class UnreadableRecordFailure : public Failure
{
public:
    explicit UnreadableRecordFailure(const UnreadableRow &row)
        : Failure(QStringLiteral("The %1 record \"%2\" could not be read: %3.")
                      .arg(row.table, row.id.isEmpty() ? QStringLiteral("?") : row.id,
                          lowerFirst(row.reason)))
        , _table(row.table)
        , _id(row.id)
    { }

    const QString &table() const { return _table; }
    const QString &id() const { return _id; }

private:
    static QString lowerFirst(QString text)
    {
        if (!text.isEmpty())
            text[0] = text.at(0).toLower();
        return text;
    }

    QString _table;
    QString _id;
};
