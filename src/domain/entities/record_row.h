#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Remembers the date-times read from texts during one read of many rows. Turning a local
// date-time text into a QDateTime asks the system for the zone's offset, which costs far more
// than the rest of a row; lists repeat the same texts often (due dates, a bill's creation and
// update time). The same text always gives the same value, so nothing but time is saved.
class DateTimeMemo
{
public:
    std::optional<QDateTime> parse(const QString &text);

private:
    QHash<QString, std::optional<QDateTime>> _seen;
};

// What a record reader reads from: a row map, or any source with `QVariant value(const QString
// &key) const` (a statement's current row, say), so one reader serves both without building a
// map per row. A missing entry reads as a null QVariant, as with a map.
class RecordRow
{
public:
    RecordRow(const QVariantMap &map)
        : _source(&map)
        , _lookup(&lookupIn<QVariantMap>)
    { }

    template<typename Source>
    explicit RecordRow(const Source &source, DateTimeMemo *memo = nullptr)
        : _source(&source)
        , _lookup(&lookupIn<Source>)
        , _memo(memo)
    { }

    QVariant value(const QString &key) const { return _lookup(_source, key); }
    // The date-time of an ISO-8601 text, through the memo when the row has one.
    std::optional<QDateTime> parseDateTime(const QString &text) const;

private:
    template<typename Source> static QVariant lookupIn(const void *source, const QString &key)
    {
        return static_cast<const Source *>(source)->value(key);
    }

    const void *_source;
    QVariant (*_lookup)(const void *, const QString &);
    DateTimeMemo *_memo = nullptr;
};
