/*
 * Converts a property between its stored row and the struct, makes changed copies and builds a
 * one-line address. A type text that names no value passes through keptTexts from fromRow to
 * toMap, so it survives a round trip. Entries that cannot be read make fromRow throw
 * RecordFormatError before a record is returned.
 */
#include "domain/entities/property.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

Property Property::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

Property Property::fromRow(const RecordRow &map)
{
    Property p;
    p.id = requiredText(map, u"id"_s);
    p.ownerId = requiredText(map, u"owner_id"_s);
    p.name = requiredText(map, u"name"_s);
    // Does not throw on an unknown type: the fallback is used and the stored text is kept for
    // toMap.
    p.type = p.keptTexts.read<PropertyType>(map, u"type"_s);
    p.address = requiredText(map, u"address"_s);
    p.city = requiredText(map, u"city"_s);
    p.state = requiredText(map, u"state"_s);
    p.pinCode = requiredText(map, u"pincode"_s);
    p.landmark = optionalText(map, u"landmark"_s);
    p.description = optionalText(map, u"description"_s);
    p.notes = optionalText(map, u"notes"_s);
    p.isArchived = flagTrueOnlyForOne(map, u"is_archived"_s);
    p.createdAt = requiredDateTime(map, u"created_at"_s);
    p.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return p;
}

QVariantMap Property::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"owner_id"_s, ownerId },
        { u"name"_s, name },
        { u"type"_s, Enums::stored(type) },
        { u"address"_s, address },
        { u"city"_s, city },
        { u"state"_s, state },
        { u"pincode"_s, pinCode },
        { u"landmark"_s, textOrNull(landmark) },
        { u"description"_s, textOrNull(description) },
        { u"notes"_s, textOrNull(notes) },
        { u"is_archived"_s, flagValue(isArchived) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    keptTexts.restore(map);
    return map;
}

// Unset changes keep the present value; landmark and description can therefore be replaced but not
// returned to null. Owner, notes and archive flag have no entry in Changes and come from the copy.
Property Property::copyWith(const Changes &changes) const
{
    Property p = *this;
    p.name = changes.name.value_or(name);
    p.type = changes.type.value_or(type);
    p.address = changes.address.value_or(address);
    p.city = changes.city.value_or(city);
    p.state = changes.state.value_or(state);
    p.pinCode = changes.pinCode.value_or(pinCode);
    if (changes.landmark)
        p.landmark = changes.landmark;
    if (changes.description)
        p.description = changes.description;
    p.updatedAt = changes.updatedAt.value_or(updatedAt);
    return p;
}

// Joins the parts that have text with commas, so a missing landmark leaves no double comma. For
// example "12 Hill Road", no landmark, "Pune", "MH" and "411001" give "12 Hill Road, Pune, MH -
// 411001".
QString Property::fullAddress() const
{
    QStringList parts;
    const auto add = [&parts](const QString &part) {
        if (!part.isEmpty())
            parts << part;
    };
    add(address);
    if (landmark)
        add(*landmark);
    add(city);
    // State and pin code are joined first so that they count as one part, with a dash and not a
    // comma between them.
    add(state + u" - "_s + pinCode);
    return parts.join(u", "_s);
}

const QStringList &Property::columns()
{
    static const QStringList list { u"id"_s, u"owner_id"_s, u"name"_s, u"type"_s, u"address"_s,
        u"city"_s, u"state"_s, u"pincode"_s, u"landmark"_s, u"description"_s, u"notes"_s,
        u"is_archived"_s, u"created_at"_s, u"updated_at"_s };
    return list;
}
