#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/unit_service.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One row of the agreement form's services: a catalogue service (or, for a unit service whose
// catalogue entry is gone, one made from it), whether the unit gets it, and at what charge and
// interval.
struct AgreementServiceConfig
{
    CustomService service {};
    bool selected = false;
    QString costText {};
    ServiceCostingInterval interval = ServiceCostingInterval::monthly;
};

namespace AgreementServiceConfigs {

// Every catalogue service in catalogue order, active or not, ticked with the unit's cost and
// interval where the unit has it; then a ticked row for each of the unit's services that no
// catalogue entry holds.
QList<AgreementServiceConfig> build(
    const QList<CustomService> &catalogue, const QList<UnitService> &unitServices);
// The ticked row that a service just added to the catalogue gets.
AgreementServiceConfig forNewService(const CustomService &service);
// The text a charge field opens with: the exact amount, whole numbers without decimals.
QString costText(double cost);
// The unit services of the ticked rows, in row order; a charge that cannot be read counts as
// the service's standard cost. A service the unit already holds (in `stored`) keeps its
// identifier and creation time, and its change time when nothing of it changed; any other gets
// a new identifier.
QList<UnitService> selectedServices(const QList<AgreementServiceConfig> &rows,
    const QString &unitId, const QDateTime &now, const QList<UnitService> &stored = {});

} // namespace AgreementServiceConfigs
