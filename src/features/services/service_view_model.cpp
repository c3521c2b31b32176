/*
 * Keeps the loaded services and their unit counts in memory, filters and counts them there, and
 * writes changes through the repository. Each successful write is followed by a full reload rather
 * than a patch of the list, so what is shown comes from storage. The search and filter setters
 * touch no storage: they keep the value and announce a change, and filteredServices() works out
 * its result anew on each call. A coroutine can outlast the state it started with, so after a wait
 * it tests a QPointer or its load run before it uses members again.
 */
#include "features/services/service_view_model.h"

#include "core/errors/failure.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/id_generator.h"
#include "domain/entities/text_limits.h"
#include "domain/repositories/service_repository.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

ServiceViewModel::ServiceViewModel(ServiceRepository &serviceRepository, QObject *parent)
    : ViewModel(QStringLiteral("ServiceViewModel"), parent)
    , _serviceRepository(serviceRepository)
{
    readsTables({ u"custom_services"_s, u"unit_services"_s });
    startLoad();
}

QList<CustomService> ServiceViewModel::filteredServices() const
{
    // Both tests must pass: with the filter at true and the search "Lift", an active service named
    // "Elevator" stays only if its description holds "lift" in some mix of cases.
    const QString query = _searchQuery.toLower();
    QList<CustomService> result;
    for (const CustomService &service : _services) {
        if (_activeFilter && service.isActive != *_activeFilter)
            continue;
        if (!query.isEmpty() && !service.name.toLower().contains(query)
            && !(service.description && service.description->toLower().contains(query)))
            continue;
        result << service;
    }
    return result;
}

int ServiceViewModel::_activeWith(std::optional<ServiceCostingInterval> interval) const
{
    // Without an interval only the active test is left; with one, inactive services still do not
    // count.
    return int(std::count_if(_services.cbegin(), _services.cend(), [&](const CustomService &s) {
        return s.isActive && (!interval || s.defaultInterval == *interval);
    }));
}

int ServiceViewModel::activeServicesCount() const
{
    return _activeWith(std::nullopt);
}

int ServiceViewModel::monthlyServicesCount() const
{
    return _activeWith(ServiceCostingInterval::monthly);
}

int ServiceViewModel::annualServicesCount() const
{
    return _activeWith(ServiceCostingInterval::annual);
}

QCoro::Task<void> ServiceViewModel::loadServices()
{
    LoadRun run = beginLoad();
    ServiceRepository &repository = _serviceRepository;
    try {
        const RecordList<CustomService> services = co_await repository.getAllServices();
        if (!run.isCurrent())
            co_return;
        // Taken before the counts are read, so a failing count leaves the new list beside the old
        // counts, and a service without an entry reads as 0.
        takeIfChanged(_services, services);
        setUnreadable(u"services"_s, services.unreadable);
        QHash<QString, int> counts;
        for (const CustomService &service : services) {
            const int count = co_await repository.getUnitCountForService(service.id);
            if (!run.isCurrent())
                co_return;
            counts.insert(service.id, count);
        }
        // Replaced as a whole once all counts are in, so entries of deleted services drop out and
        // no reader meets a half-filled table.
        _unitCounts = counts;
    } catch (const std::exception &error) {
        run.fail(error);
    }
}

void ServiceViewModel::clearLoadedData()
{
    _services.clear();
    _unitCounts.clear();
}

void ServiceViewModel::setSearchQuery(const QString &query)
{
    _searchQuery = query;
    notifyChanged();
}

void ServiceViewModel::setActiveFilter(std::optional<bool> active)
{
    _activeFilter = active;
    notifyChanged();
}

QCoro::Task<CustomService> ServiceViewModel::addService(NewService input)
{
    const QDateTime now = Platform::clock().now();
    CustomService service;
    service.id = IdGenerator::service();
    service.name = input.name.trimmed();
    service.cost = input.cost;
    service.defaultInterval = input.defaultInterval;
    // A missing description and one of blanks alone end the same way: both trim to empty and the
    // field stays unset.
    const QString description = input.description.value_or(QString()).trimmed();
    if (!description.isEmpty())
        service.description = description;
    service.isActive = input.isActive;
    service.createdAt = now;
    service.updatedAt = now;
    ServiceRepository &repository = _serviceRepository;
    QPointer<ServiceViewModel> self(this);
    TextLimits::require(service);
    co_await repository.saveService(service);
    if (self)
        co_await loadServices();
    co_return service;
}

QCoro::Task<void> ServiceViewModel::updateService(CustomService service)
{
    const CustomService changed = service.copyWith({ .updatedAt = Platform::clock().now() });
    ServiceRepository &repository = _serviceRepository;
    QPointer<ServiceViewModel> self(this);
    TextLimits::require(changed);
    co_await repository.saveService(changed);
    if (self)
        co_await loadServices();
}

QCoro::Task<void> ServiceViewModel::deleteService(QString serviceId)
{
    ServiceRepository &repository = _serviceRepository;
    QPointer<ServiceViewModel> self(this);
    co_await repository.deleteService(serviceId);
    if (self)
        co_await loadServices();
}

QCoro::Task<void> ServiceViewModel::toggleActive(QString serviceId)
{
    const auto found = std::find_if(_services.cbegin(), _services.cend(),
        [&serviceId](const CustomService &s) { return s.id == serviceId; });
    if (found == _services.cend())
        throw NotFoundFailure(QStringLiteral("Service not found."));
    // Copied out of the list before the wait, since the reload inside updateService() may replace
    // the list the iterator points into.
    const CustomService flipped
        = found->copyWith({ .isActive = !found->isActive, .updatedAt = Platform::clock().now() });
    co_await updateService(flipped);
}
