#pragma once

#include "domain/entities/building.h"
#include "domain/repositories/record_list.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class BuildingRepository
{
public:
    virtual ~BuildingRepository() = default;

    // The buildings of a property that are not archived, by name.
    virtual QCoro::Task<RecordList<Building>> getBuildingsForProperty(QString propertyId) = 0;
    virtual QCoro::Task<std::optional<Building>> getBuildingById(QString id) = 0;
    virtual QCoro::Task<void> saveBuilding(Building building) = 0;
};
