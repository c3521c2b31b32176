#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"
#include "domain/repositories/record_list.h"
#include "domain/repositories/unit_of_work.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class UnitRepository
{
public:
    virtual ~UnitRepository() = default;

    // Every unit by unit number (as text), each with its services.
    virtual QCoro::Task<RecordList<Unit>> getAllUnits() = 0;
    virtual QCoro::Task<std::optional<Unit>> getUnitById(QString id) = 0;
    // Oldest first.
    virtual QCoro::Task<RecordList<UnitService>> getServicesForUnit(QString unitId) = 0;
    // Writes the unit row (a blank building as none), replaces its services, queues the unit.
    virtual QCoro::Task<void> saveUnit(Unit unit) = 0;
    // Replaces the whole set of services of the unit.
    virtual QCoro::Task<void> saveUnitServices(QString unitId, QList<UnitService> services) = 0;
    virtual QCoro::Task<void> updateUnitStatus(QString unitId, UnitStatus status) = 0;

    // The same inside a unit of work (see UnitOfWork).
    virtual QList<UnitService> getServicesForUnit(WriteScope &scope, const QString &unitId) = 0;
    virtual void saveUnitServices(
        WriteScope &scope, const QString &unitId, const QList<UnitService> &services)
        = 0;
    virtual void updateUnitStatus(WriteScope &scope, const QString &unitId, UnitStatus status) = 0;
};
