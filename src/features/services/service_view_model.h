#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/custom_service.h"
#include "shared/view_models/view_model.h"

#include <QHash>
#include <QList>
#include <optional>

class ServiceRepository;

// The catalogue of custom services (oldest first) with the number of units that use each, the
// catalogue screen's search and active filter, its four counters, and the changes of the
// catalogue; every change ends with a reload.
class ServiceViewModel final : public ViewModel
{
    Q_OBJECT

public:
    struct NewService
    {
        QString name {};
        double cost = 0.0;
        ServiceCostingInterval defaultInterval = ServiceCostingInterval::monthly;
        std::optional<QString> description {};
        bool isActive = true;
    };

    // Starts the first load.
    explicit ServiceViewModel(ServiceRepository &serviceRepository, QObject *parent = nullptr);

    const QList<CustomService> &services() const { return _services; }
    // Distinct units per service identifier.
    const QHash<QString, int> &unitCounts() const { return _unitCounts; }
    int unitCountFor(const QString &serviceId) const { return _unitCounts.value(serviceId); }
    const QString &searchQuery() const { return _searchQuery; }
    const std::optional<bool> &activeFilter() const { return _activeFilter; }

    // The services of the active filter whose name or description holds the search text.
    QList<CustomService> filteredServices() const;
    // Over the whole catalogue, whatever the filters.
    int totalServicesCount() const { return int(_services.size()); }
    int activeServicesCount() const;
    int monthlyServicesCount() const;
    int annualServicesCount() const;

    // The catalogue, then the counts one service at a time; a failure keeps what was read
    // before it.
    QCoro::Task<void> loadServices();
    QCoro::Task<void> load() override { return loadServices(); }

    void setSearchQuery(const QString &query);
    void setActiveFilter(std::optional<bool> active);

    // Errors reach the caller and nothing is reloaded then.
    QCoro::Task<CustomService> addService(NewService service);
    QCoro::Task<void> updateService(CustomService service);
    QCoro::Task<void> deleteService(QString serviceId);
    // Fails with a NotFoundFailure for a service that is not loaded.
    QCoro::Task<void> toggleActive(QString serviceId);

protected:
    void clearLoadedData() override;

private:
    int _activeWith(std::optional<ServiceCostingInterval> interval) const;

    ServiceRepository &_serviceRepository;
    QList<CustomService> _services;
    QHash<QString, int> _unitCounts;
    QString _searchQuery;
    std::optional<bool> _activeFilter;
};
