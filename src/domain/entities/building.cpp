/*
 * Converts a building between its stored row and the struct, and makes changed copies of it.
 * Reading goes from fromMap to fromRow and on to the RecordMap helpers, which throw
 * RecordFormatError on an unusable entry, so a caller gets a whole Building or none. Writing in
 * toMap uses the matching helpers for the same keys.
 */
#include "domain/entities/building.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

Building Building::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

Building Building::fromRow(const RecordRow &map)
{
    Building b;
    b.id = requiredText(map, u"id"_s);
    b.propertyId = requiredText(map, u"property_id"_s);
    b.name = requiredText(map, u"name"_s);
    b.buildingNumber = optionalText(map, u"number"_s);
    // A null floor count reads as 1, the same as the struct's own default.
    b.totalFloors = integer(map, u"floors"_s, 1);
    b.description = optionalText(map, u"description"_s);
    b.notes = optionalText(map, u"notes"_s);
    b.isArchived = flagTrueOnlyForOne(map, u"is_archived"_s);
    b.createdAt = requiredDateTime(map, u"created_at"_s);
    b.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return b;
}

QVariantMap Building::toMap() const
{
    return {
        { u"id"_s, id },
        { u"property_id"_s, propertyId },
        { u"name"_s, name },
        { u"number"_s, textOrNull(buildingNumber) },
        { u"floors"_s, integerValue(totalFloors) },
        { u"description"_s, textOrNull(description) },
        { u"notes"_s, textOrNull(notes) },
        { u"is_archived"_s, flagValue(isArchived) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
}

// An unset change keeps the present value, so this can replace a number or description but not set
// it back to null.
Building Building::copyWith(const Changes &changes) const
{
    Building b = *this;
    b.name = changes.name.value_or(name);
    if (changes.buildingNumber)
        b.buildingNumber = changes.buildingNumber;
    b.totalFloors = changes.totalFloors.value_or(totalFloors);
    if (changes.description)
        b.description = changes.description;
    b.updatedAt = changes.updatedAt.value_or(updatedAt);
    return b;
}

// These names must stay in step with the keys in fromRow and toMap.
const QStringList &Building::columns()
{
    static const QStringList list { u"id"_s, u"property_id"_s, u"name"_s, u"number"_s, u"floors"_s,
        u"description"_s, u"notes"_s, u"is_archived"_s, u"created_at"_s, u"updated_at"_s };
    return list;
}
