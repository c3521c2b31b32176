/*
 * Maps rental units to and from table rows and makes edited copies. Unlike the plain columns, the
 * services are a nested list: fromRow() reads them from a "services" entry if the source offers
 * one, but neither toMap() nor columns() includes them, so they have to be saved separately.
 * Unknown enumeration texts are kept on reading and restored on writing. A malformed service entry
 * fails the whole unit instead of being dropped.
 */
#include "domain/entities/unit.h"

#include "domain/entities/record_format_error.h"
#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

namespace {

// Accepts the hash form as well, since toMap() on the variant turns either into a QVariantMap.
bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

QList<UnitService> readServices(const QVariant &value)
{
    QList<UnitService> services;
    // A plain table row has no "services" entry and reads as null, which simply means no services.
    if (value.isNull())
        return services;
    // A string list passes this test, but its entries are texts and fail the map test below, so
    // only an empty one gets through.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        throw RecordFormatError(u"Entry \"services\" must be a list of maps"_s);
    const QVariantList list = value.toList();
    services.reserve(list.size());
    for (const QVariant &entry : list) {
        // One bad entry rejects the whole list, so a unit is never returned with some of its
        // services silently missing.
        if (!isMap(entry))
            throw RecordFormatError(u"Entry \"services\" must be a list of maps"_s);
        services.append(UnitService::fromMap(entry.toMap()));
    }
    return services;
}

} // namespace

Unit Unit::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

Unit Unit::fromRow(const RecordRow &map)
{
    Unit u;
    u.id = requiredText(map, u"id"_s);
    u.propertyId = requiredText(map, u"property_id"_s);
    u.buildingId = optionalText(map, u"building_id"_s);
    u.unitNumber = requiredText(map, u"unit_number"_s);
    // An absent floor reads as 0, while absent bedrooms and bathrooms read as 1.
    u.floor = integer(map, u"floor"_s, 0);
    // Goes through the unit's own kept texts, as do the furnishing and the status, so that toMap()
    // can write back a text that named no value.
    u.unitType = u.keptTexts.read<UnitType>(map, u"unit_type"_s);
    u.bedrooms = integer(map, u"bedrooms"_s, 1);
    u.bathrooms = integer(map, u"bathrooms"_s, 1);
    u.areaSqFt = real(map, u"area_sqft"_s, 0.0);
    u.furnishingStatus = u.keptTexts.read<FurnishingStatus>(map, u"furnishing_status"_s);
    u.monthlyRent = real(map, u"monthly_rent"_s, 0.0);
    u.securityDeposit = real(map, u"security_deposit"_s, 0.0);
    u.status = u.keptTexts.read<UnitStatus>(map, u"status"_s);
    u.description = optionalText(map, u"description"_s);
    u.notes = optionalText(map, u"notes"_s);
    // Read with value() instead of a strict reader because the entry is a list; readServices()
    // makes its own type checks.
    u.services = readServices(map.value(u"services"_s));
    u.createdAt = requiredDateTime(map, u"created_at"_s);
    u.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return u;
}

QVariantMap Unit::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"property_id"_s, propertyId },
        { u"building_id"_s, textOrNull(buildingId) },
        { u"unit_number"_s, unitNumber },
        { u"floor"_s, integerValue(floor) },
        { u"unit_type"_s, Enums::stored(unitType) },
        { u"bedrooms"_s, integerValue(bedrooms) },
        { u"bathrooms"_s, integerValue(bathrooms) },
        { u"area_sqft"_s, areaSqFt },
        { u"furnishing_status"_s, Enums::stored(furnishingStatus) },
        { u"monthly_rent"_s, monthlyRent },
        { u"security_deposit"_s, securityDeposit },
        { u"status"_s, Enums::stored(status) },
        { u"description"_s, textOrNull(description) },
        { u"notes"_s, textOrNull(notes) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Comes last so that kept texts replace the fallback values just stored for the enumerations.
    keptTexts.restore(map);
    return map;
}

Unit Unit::copyWith(const Changes &changes) const
{
    Unit u = *this;
    // The list is replaced as a whole, not merged: an empty list in the changes removes all
    // services, and no list at all keeps the present ones.
    u.services = changes.services.value_or(services);
    u.propertyId = changes.propertyId.value_or(propertyId);
    // A building can be set or exchanged this way but not removed, because an empty optional means
    // no change. The description works alike.
    if (changes.buildingId)
        u.buildingId = changes.buildingId;
    u.unitNumber = changes.unitNumber.value_or(unitNumber);
    u.floor = changes.floor.value_or(floor);
    u.unitType = changes.unitType.value_or(unitType);
    u.bedrooms = changes.bedrooms.value_or(bedrooms);
    u.bathrooms = changes.bathrooms.value_or(bathrooms);
    u.areaSqFt = changes.areaSqFt.value_or(areaSqFt);
    u.furnishingStatus = changes.furnishingStatus.value_or(furnishingStatus);
    u.monthlyRent = changes.monthlyRent.value_or(monthlyRent);
    u.securityDeposit = changes.securityDeposit.value_or(securityDeposit);
    u.status = changes.status.value_or(status);
    if (changes.description)
        u.description = changes.description;
    // Keeps the old time unless one is passed in.
    u.updatedAt = changes.updatedAt.value_or(updatedAt);
    return u;
}

const QStringList &Unit::columns()
{
    // The seventeen keys that toMap() writes, in table order, without "services".
    static const QStringList list {
        u"id"_s,
        u"property_id"_s,
        u"building_id"_s,
        u"unit_number"_s,
        u"floor"_s,
        u"unit_type"_s,
        u"bedrooms"_s,
        u"bathrooms"_s,
        u"area_sqft"_s,
        u"furnishing_status"_s,
        u"monthly_rent"_s,
        u"security_deposit"_s,
        u"status"_s,
        u"description"_s,
        u"notes"_s,
        u"created_at"_s,
        u"updated_at"_s,
    };
    return list;
}
