/*
 * Converts unit_services rows to UnitService values and back. Both readers run through fromRow,
 * and toMap writes the same eight columns that columns() lists. An enumeration text that named no
 * value travels in keptTexts from the read to the write.
 */
#include "domain/entities/unit_service.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

UnitService UnitService::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

UnitService UnitService::fromRow(const RecordRow &map)
{
    UnitService s;
    s.id = requiredText(map, u"id"_s);
    s.unitId = requiredText(map, u"unit_id"_s);
    s.serviceId = requiredText(map, u"service_id"_s);
    s.serviceName = requiredText(map, u"service_name"_s);
    s.cost = real(map, u"cost"_s, 0.0);
    // An unknown text is remembered in this object's own keptTexts, so it has to be read through
    // that member.
    s.costingInterval = s.keptTexts.read<ServiceCostingInterval>(map, u"costing_interval"_s);
    s.createdAt = requiredDateTime(map, u"created_at"_s);
    s.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return s;
}

QVariantMap UnitService::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"unit_id"_s, unitId },
        { u"service_id"_s, serviceId },
        { u"service_name"_s, serviceName },
        { u"cost"_s, cost },
        { u"costing_interval"_s, Enums::stored(costingInterval) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Runs after the map is filled, because it works on the entries already written there.
    keptTexts.restore(map);
    return map;
}

UnitService UnitService::copyWith(const Changes &changes) const
{
    UnitService s = *this;
    // An unset unitId keeps the present one.
    s.unitId = changes.unitId.value_or(unitId);
    return s;
}

const QStringList &UnitService::columns()
{
    static const QStringList list { u"id"_s, u"unit_id"_s, u"service_id"_s, u"service_name"_s,
        u"cost"_s, u"costing_interval"_s, u"created_at"_s, u"updated_at"_s };
    return list;
}
