/*
 * Converts a service between its stored row and the struct, and makes changed copies of it. An
 * interval text that names no known value is held in the record's keptTexts while reading, travels
 * with copies, and is put back by toMap, so a read followed by a write does not lose it.
 */
#include "domain/entities/custom_service.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

CustomService CustomService::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

CustomService CustomService::fromRow(const RecordRow &map)
{
    CustomService s;
    s.id = requiredText(map, u"id"_s);
    s.name = requiredText(map, u"name"_s);
    s.cost = real(map, u"cost"_s, 0.0);
    // Read through the record's own keptTexts, because toMap later restores from that same object.
    s.defaultInterval = s.keptTexts.read<ServiceCostingInterval>(map, u"default_interval"_s);
    s.description = optionalText(map, u"description"_s);
    // Unlike the archive flags, only an explicit 0 switches a service off.
    s.isActive = flagFalseOnlyForZero(map, u"is_active"_s);
    s.createdAt = requiredDateTime(map, u"created_at"_s);
    s.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return s;
}

QVariantMap CustomService::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"name"_s, name },
        { u"cost"_s, cost },
        { u"default_interval"_s, Enums::stored(defaultInterval) },
        { u"description"_s, textOrNull(description) },
        { u"is_active"_s, flagValue(isActive) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Must follow the building of the map, since it compares the written interval with the
    // fallback before replacing it.
    keptTexts.restore(map);
    return map;
}

// Starting from a full copy carries id, createdAt and keptTexts along, as Changes has no entry for
// them.
CustomService CustomService::copyWith(const Changes &changes) const
{
    CustomService s = *this;
    s.name = changes.name.value_or(name);
    s.cost = changes.cost.value_or(cost);
    s.defaultInterval = changes.defaultInterval.value_or(defaultInterval);
    if (changes.description)
        s.description = changes.description;
    s.isActive = changes.isActive.value_or(isActive);
    s.updatedAt = changes.updatedAt.value_or(updatedAt);
    return s;
}

const QStringList &CustomService::columns()
{
    static const QStringList list { u"id"_s, u"name"_s, u"cost"_s, u"default_interval"_s,
        u"description"_s, u"is_active"_s, u"created_at"_s, u"updated_at"_s };
    return list;
}
