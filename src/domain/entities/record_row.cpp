/*
 * Answers the date-time lookups of row readers, through the row's memo when it has one; texts that
 * fail to parse are remembered too, as nullopt.
 */
#include "domain/entities/record_row.h"

#include "domain/entities/record_map.h"

std::optional<QDateTime> DateTimeMemo::parse(const QString &text)
{
    if (const auto it = _seen.constFind(text); it != _seen.constEnd())
        return it.value();
    const std::optional<QDateTime> parsed = RecordMap::parseDateTime(text);
    _seen.insert(text, parsed);
    return parsed;
}

std::optional<QDateTime> RecordRow::parseDateTime(const QString &text) const
{
    return _memo ? _memo->parse(text) : RecordMap::parseDateTime(text);
}
