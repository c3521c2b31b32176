#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A catalogue service attached to one unit, with that unit's cost and interval
// (table "unit_services").
struct UnitService
{
    QString id {};
    QString unitId {};
    QString serviceId {};
    QString serviceName {};
    double cost = 0.0;
    ServiceCostingInterval costingInterval = ServiceCostingInterval::monthly;
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    struct Changes
    {
        std::optional<QString> unitId {};
    };

    static UnitService fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static UnitService fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    // The same entry bound to another unit; identifier and times stay.
    UnitService copyWith(const Changes &changes) const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const UnitService &) const = default;
};
