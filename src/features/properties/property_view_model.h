#pragma once

#include "core/constants/domain_enums.h"
#include "core/database/connection/database_stamp.h"
#include "domain/entities/building.h"
#include "domain/entities/property.h"
#include "domain/entities/unit.h"
#include "shared/view_models/view_model.h"

#include <QList>
#include <optional>

class BuildingRepository;
class PropertyRepository;
class UnitRepository;

// The owner's properties, the buildings of every loaded property and all units with their
// services, with the property list's type filter, the unit list's property selection and status
// filter, and the one search text both lists share. Screens read the lists; every change goes
// through the operations below, each ending with a full reload.
class PropertyViewModel final : public ViewModel
{
    Q_OBJECT

public:
    struct NewProperty
    {
        QString name {};
        PropertyType type = PropertyType::apartment;
        QString address {};
        QString city {};
        QString state {};
        QString pinCode {};
        std::optional<QString> landmark {};
        std::optional<QString> description {};
        QString ownerId {};
    };

    struct NewBuilding
    {
        QString propertyId {};
        QString name {};
        std::optional<QString> buildingNumber {};
        int totalFloors = 1;
        std::optional<QString> description {};
    };

    struct NewUnit
    {
        QString id {}; // made by the caller (IdGenerator::unit), so its services can carry it
        QString propertyId {};
        std::optional<QString> buildingId {};
        QString unitNumber {};
        int floor = 0;
        UnitType unitType = UnitType::bhk2;
        int bedrooms = 1;
        int bathrooms = 1;
        double areaSqFt = 0.0;
        FurnishingStatus furnishingStatus = FurnishingStatus::semiFurnished;
        double monthlyRent = 0.0;
        double securityDeposit = 0.0;
        UnitStatus status = UnitStatus::available;
        std::optional<QString> description {};
        QList<UnitService> services {};
    };

    // Starts the first load.
    PropertyViewModel(BuildingRepository &buildingRepository,
        PropertyRepository &propertyRepository, UnitRepository &unitRepository,
        QObject *parent = nullptr);

    const QList<Property> &properties() const { return _properties; }
    const QList<Building> &buildings() const { return _buildings; }
    const QList<Unit> &units() const { return _units; }
    const std::optional<QString> &selectedPropertyId() const { return _selectedPropertyId; }
    const std::optional<PropertyType> &propertyTypeFilter() const { return _propertyTypeFilter; }
    const std::optional<UnitStatus> &unitStatusFilter() const { return _unitStatusFilter; }
    const QString &searchQuery() const { return _searchQuery; }

    // The properties of the type filter whose name, city or address holds the search text.
    QList<Property> filteredProperties() const;
    // The units of the selected property and status whose unit number holds the search text.
    QList<Unit> filteredUnits() const;
    // Read from the repository; an empty identifier gives none without a query. Errors rise.
    QCoro::Task<QList<Building>> getBuildingsForProperty(QString propertyId);

    // Never fails: an error ends the load, the lists already read keep their new contents.
    // Nothing is read while the repository can tell that nothing was written since the last full
    // read: the lists are then the very ones held before.
    QCoro::Task<void> loadAllData();
    QCoro::Task<void> load() override { return loadAllData(); }

    // Each stores its value and notifies; nothing is read.
    void setSearchQuery(const QString &query);
    void setPropertyTypeFilter(std::optional<PropertyType> type);
    void setUnitStatusFilter(std::optional<UnitStatus> status);
    void setSelectedProperty(std::optional<QString> propertyId);

    // Database errors reach the caller and nothing is reloaded then.
    QCoro::Task<void> addProperty(NewProperty property);
    QCoro::Task<void> updateProperty(Property property);
    QCoro::Task<void> deleteProperty(QString propertyId);
    QCoro::Task<void> addBuilding(NewBuilding building);
    QCoro::Task<void> updateBuilding(Building building);
    QCoro::Task<Unit> addUnit(NewUnit unit);
    QCoro::Task<void> updateUnit(Unit unit);

protected:
    void clearLoadedData() override;

private:
    void _settleSelection();

    BuildingRepository &_buildingRepository;
    PropertyRepository &_propertyRepository;
    UnitRepository &_unitRepository;
    QList<Property> _properties;
    QList<Building> _buildings;
    QList<Unit> _units;
    // Where the database stood when the three lists were read (PropertyRepository::changeStamp).
    std::optional<DatabaseStamp> _readAt;
    std::optional<QString> _selectedPropertyId;
    std::optional<PropertyType> _propertyTypeFilter;
    std::optional<UnitStatus> _unitStatusFilter;
    QString _searchQuery;
};
