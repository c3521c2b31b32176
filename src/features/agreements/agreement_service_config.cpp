/*
 * Turns catalogue and unit services into editable form rows, and the ticked rows back into unit
 * services to store. Between the two steps each charge is held as text, written by costText and
 * read back by MoneyField. Rows and stored services are matched by service identifier.
 */
#include "features/agreements/agreement_service_config.h"

#include "core/utils/id_generator.h"
#include "shared/forms/money_field.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace AgreementServiceConfigs {

QString costText(double cost)
{
    if (!std::isfinite(cost))
        return QStringLiteral("0");
    // Whole amounts lose their decimals: 1200.0 gives "1200". The bound keeps the conversion to
    // qint64 well within range; larger amounts go on to the forms below.
    if (cost == std::trunc(cost) && std::abs(cost) < 1e15)
        return QString::number(qint64(cost));
    // Two decimals are used only if they read back as the same number: 12.5 gives "12.50", but
    // 12.345 would be rounded and so gets its shortest exact form, "12.345".
    const QString cents = QString::number(cost, 'f', 2);
    if (cents.toDouble() == cost)
        return cents;
    return QString::number(cost, 'f', QLocale::FloatingPointShortest);
}

QList<AgreementServiceConfig> build(
    const QList<CustomService> &catalogue, const QList<UnitService> &unitServices)
{
    QList<AgreementServiceConfig> rows;
    // Service identifiers that already have a row, so that the second pass adds only what the
    // catalogue did not cover.
    QSet<QString> held;
    for (const CustomService &service : catalogue) {
        const auto assigned = std::find_if(unitServices.cbegin(), unitServices.cend(),
            [&service](const UnitService &u) { return u.serviceId == service.id; });
        const bool selected = assigned != unitServices.cend();
        rows.append({ .service = service,
            .selected = selected,
            .costText = costText(selected ? assigned->cost : service.cost),
            .interval = selected ? assigned->costingInterval : service.defaultInterval });
        held.insert(service.id);
    }
    for (const UnitService &orphan : unitServices) {
        if (held.contains(orphan.serviceId))
            continue;
        // Two leftover unit services with the same service identifier yield one row, made from the
        // first.
        held.insert(orphan.serviceId);
        CustomService standIn;
        standIn.id = orphan.serviceId;
        standIn.name = orphan.serviceName;
        standIn.cost = orphan.cost;
        standIn.defaultInterval = orphan.costingInterval;
        standIn.isActive = true;
        standIn.createdAt = orphan.createdAt;
        standIn.updatedAt = orphan.updatedAt;
        rows.append({ .service = standIn,
            .selected = true,
            .costText = costText(orphan.cost),
            .interval = orphan.costingInterval });
    }
    return rows;
}

AgreementServiceConfig forNewService(const CustomService &service)
{
    return { .service = service,
        .selected = true,
        .costText = costText(service.cost),
        .interval = service.defaultInterval };
}

QList<UnitService> selectedServices(const QList<AgreementServiceConfig> &rows,
    const QString &unitId, const QDateTime &now, const QList<UnitService> &stored)
{
    QList<UnitService> services;
    for (const AgreementServiceConfig &row : rows) {
        if (!row.selected)
            continue;
        UnitService service;
        service.id = IdGenerator::unitService();
        service.unitId = unitId;
        service.serviceId = row.service.id;
        service.serviceName = row.service.name;
        // Unreadable text falls back to the cost of the row's service, which for a row made from a
        // leftover unit service is the unit's own charge.
        service.cost = MoneyField::parse(row.costText).value_or(row.service.cost);
        service.costingInterval = row.interval;
        service.createdAt = now;
        service.updatedAt = now;
        // A kept service is rewritten in place instead of being deleted and made anew.
        const auto kept = std::find_if(stored.cbegin(), stored.cend(), [&](const UnitService &s) {
            return s.unitId == unitId && s.serviceId == service.serviceId;
        });
        if (kept != stored.cend()) {
            // Keeping the stored identifier is what makes this the same record; the fresh one made
            // above is dropped.
            service.id = kept->id;
            service.createdAt = kept->createdAt;
            // Saving an untouched row, say 500 at the same interval and name, leaves its change
            // time alone; a new charge of 550 keeps the time given by the caller.
            if (kept->cost == service.cost && kept->costingInterval == service.costingInterval
                && kept->serviceName == service.serviceName)
                service.updatedAt = kept->updatedAt;
        }
        services.append(service);
    }
    return services;
}

} // namespace AgreementServiceConfigs
