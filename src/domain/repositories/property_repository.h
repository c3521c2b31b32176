#pragma once

#include "core/database/connection/database_stamp.h"
#include "domain/entities/property.h"
#include "domain/repositories/record_list.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class PropertyRepository
{
public:
    virtual ~PropertyRepository() = default;

    // The properties that are not archived, by name.
    virtual QCoro::Task<RecordList<Property>> getAllProperties() = 0;
    // Where the database that holds the properties (and every other record) stands now: a list
    // read when it stood at this stamp is still current while it stays the same. None when that
    // cannot be told; a caller then reads again.
    virtual QCoro::Task<std::optional<DatabaseStamp>> changeStamp() { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<Property>> getPropertyById(QString id) = 0;
    // Inserts a new row or updates the existing one in place, then queues the change.
    virtual QCoro::Task<void> saveProperty(Property property) = 0;
    // The schema removes the property's buildings and units with it; those are not queued.
    virtual QCoro::Task<void> deleteProperty(QString id) = 0;
};
