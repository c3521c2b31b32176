#pragma once

#include "domain/entities/custom_service.h"
#include "domain/repositories/record_list.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The service catalogue.
class ServiceRepository
{
public:
    virtual ~ServiceRepository() = default;

    // Oldest first.
    virtual QCoro::Task<RecordList<CustomService>> getAllServices() = 0;
    virtual QCoro::Task<std::optional<CustomService>> getServiceById(QString id) = 0;
    // The number of distinct units holding a copy of the service.
    virtual QCoro::Task<int> getUnitCountForService(QString serviceId) = 0;
    virtual QCoro::Task<void> saveService(CustomService service) = 0;
    // Unit services copied from it stay.
    virtual QCoro::Task<void> deleteService(QString id) = 0;
};
