/*
 * Keeps properties, buildings and units in memory for the screens, filters them on request and
 * writes changes back through three repositories. A load first compares the database's stamp with
 * the one kept from the last full read and skips the queries when they match. Otherwise it reads
 * properties, then each property's buildings, then units, and tests after every wait whether it is
 * still the current run. Saves and deletions end in that same load, so the lists are refreshed
 * from the database and not patched by hand.
 */
#include "features/properties/property_view_model.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/id_generator.h"
#include "domain/entities/text_limits.h"
#include "domain/repositories/building_repository.h"
#include "domain/repositories/property_repository.h"
#include "domain/repositories/unit_repository.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The query must already be in lower case; the filters lower it once per pass and not once per
// row.
bool holds(const QString &text, const QString &lowerQuery)
{
    return text.toLower().contains(lowerQuery);
}

// Gives "no building" a single form: a missing id and a blank such as "  " both become none, and "
// b1 " becomes "b1".
std::optional<QString> normalisedBuilding(const std::optional<QString> &buildingId)
{
    if (!buildingId)
        return std::nullopt;
    const QString trimmed = buildingId->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The services keep their own identifiers and times; only the unit they belong to changes.
QList<UnitService> stampedServices(const QList<UnitService> &services, const QString &unitId)
{
    QList<UnitService> stamped;
    stamped.reserve(services.size());
    // A service that already names the unit goes through untouched, which is the normal case when
    // the caller made the unit's id beforehand.
    for (const UnitService &service : services)
        stamped << (service.unitId == unitId ? service : service.copyWith({ .unitId = unitId }));
    return stamped;
}

} // namespace

PropertyViewModel::PropertyViewModel(BuildingRepository &buildingRepository,
    PropertyRepository &propertyRepository, UnitRepository &unitRepository, QObject *parent)
    : ViewModel(QStringLiteral("PropertyViewModel"), parent)
    , _buildingRepository(buildingRepository)
    , _propertyRepository(propertyRepository)
    , _unitRepository(unitRepository)
{
    // The tables behind the loaded lists are named before the first load starts; "unit_services"
    // belongs here because units carry their services.
    readsTables({ u"properties"_s, u"buildings"_s, u"units"_s, u"unit_services"_s });
    startLoad();
}

// Builds a new list on each call, in loaded order. With no type filter and the text "PUNE", the
// query becomes "pune" and a property passes on its city "Pune" even if its name and address do
// not match.
QList<Property> PropertyViewModel::filteredProperties() const
{
    const QString query = _searchQuery.toLower();
    QList<Property> result;
    for (const Property &property : _properties) {
        if (_propertyTypeFilter && property.type != *_propertyTypeFilter)
            continue;
        if (!query.isEmpty() && !holds(property.name, query) && !holds(property.city, query)
            && !holds(property.address, query))
            continue;
        result << property;
    }
    return result;
}

// With no selection the units of all properties are considered. With property "p1" selected, no
// status filter and the text "10", units "101" and "210" of "p1" stay and "205" goes.
QList<Unit> PropertyViewModel::filteredUnits() const
{
    const QString query = _searchQuery.toLower();
    QList<Unit> result;
    for (const Unit &unit : _units) {
        if (_selectedPropertyId && unit.propertyId != *_selectedPropertyId)
            continue;
        if (_unitStatusFilter && unit.status != *_unitStatusFilter)
            continue;
        if (!query.isEmpty() && !holds(unit.unitNumber, query))
            continue;
        result << unit;
    }
    return result;
}

// Reads past the loaded lists and leaves them as they are. The id is taken by value so that the
// coroutine holds its own copy while it waits.
QCoro::Task<QList<Building>> PropertyViewModel::getBuildingsForProperty(QString propertyId)
{
    if (propertyId.isEmpty())
        co_return QList<Building>();
    BuildingRepository &repository = _buildingRepository;
    QList<Building> buildings = co_await repository.getBuildingsForProperty(propertyId);
    co_return buildings;
}

// Needs the current _properties, so it runs after they were taken or were found unchanged.
void PropertyViewModel::_settleSelection()
{
    // A selection that names no loaded property (another user's file, a deletion, a pull) counts
    // as none, so the unit list never filters by a property no choice shows.
    if (_selectedPropertyId) {
        const QString selected = *_selectedPropertyId;
        const bool loaded = std::any_of(_properties.cbegin(), _properties.cend(),
            [&selected](const Property &p) { return p.id == selected; });
        if (!loaded)
            _selectedPropertyId.reset();
    }
    // Covers a selection just dropped as well as one never made: with A and B loaded, a selection
    // of C ends as A. With no properties it stays empty.
    if (!_selectedPropertyId && !_properties.isEmpty())
        _selectedPropertyId = _properties.first().id;
}

// The lists are replaced one after another, so an error at the units leaves new properties and
// buildings beside the old units until a later load succeeds.
QCoro::Task<void> PropertyViewModel::loadAllData()
{
    LoadRun run = beginLoad();
    PropertyRepository &propertyRepository = _propertyRepository;
    BuildingRepository &buildingRepository = _buildingRepository;
    UnitRepository &unitRepository = _unitRepository;
    try {
        // Nothing was written since the three lists were read: they stay as they are; only a
        // selection made meanwhile is settled against them.
        const std::optional<DatabaseStamp> stamp = co_await propertyRepository.changeStamp();
        // Another load may have started during the wait. This test follows each wait before a
        // member is written, so an overtaken run drops what it read.
        if (!run.isCurrent())
            co_return;
        // Two empty optionals compare equal, so the stamp itself is tested first; otherwise a
        // repository that cannot give a stamp would look unchanged before anything was read.
        if (stamp && _readAt == stamp) {
            _settleSelection();
            co_return;
        }
        // Dropped before the first query: a read that stops halfway leaves no stamp behind, and
        // the next load cannot mistake the half-replaced lists for a full read.
        _readAt.reset();
        const RecordList<Property> properties = co_await propertyRepository.getAllProperties();
        if (!run.isCurrent())
            co_return;
        takeIfChanged(_properties, properties);
        setUnreadable(u"properties"_s, properties.unreadable);
        _settleSelection();

        // Every property's buildings, so a property's detail lists them whichever is selected;
        // replaced only once all of them were read.
        RecordList<Building> buildings;
        // Walks the local list and not _properties, because the member can be replaced or cleared
        // while a query in this loop waits.
        for (const Property &property : properties) {
            const RecordList<Building> own
                = co_await buildingRepository.getBuildingsForProperty(property.id);
            if (!run.isCurrent())
                co_return;
            // Two buildings of one property and three of the next become one list of five; what
            // could not be read is gathered beside it.
            buildings += own;
            buildings.unreadable += own.unreadable;
        }
        takeIfChanged(_buildings, buildings);
        setUnreadable(u"buildings"_s, buildings.unreadable);

        const RecordList<Unit> units = co_await unitRepository.getAllUnits();
        if (!run.isCurrent())
            co_return;
        takeIfChanged(_units, units);
        setUnreadable(u"units"_s, units.unreadable);
        // Read after the stamp was taken: a write in between reads again next time.
        _readAt = stamp;
    } catch (const std::exception &error) {
        // The error stops here, so an operation whose save succeeded does not throw because the
        // reload after it failed.
        run.fail(error);
    }
}

// The search text, type filter and status filter stay; the selection goes because it names a row
// of the dropped lists.
void PropertyViewModel::clearLoadedData()
{
    _properties.clear();
    _buildings.clear();
    _units.clear();
    _selectedPropertyId.reset();
    // Must go together with the lists: if the stamp stayed and still matched, the next load would
    // skip its queries and leave them empty.
    _readAt.reset();
}

void PropertyViewModel::setSearchQuery(const QString &query)
{
    _searchQuery = query;
    notifyChanged();
}

void PropertyViewModel::setPropertyTypeFilter(std::optional<PropertyType> type)
{
    _propertyTypeFilter = type;
    notifyChanged();
}

void PropertyViewModel::setUnitStatusFilter(std::optional<UnitStatus> status)
{
    _unitStatusFilter = status;
    notifyChanged();
}

// The id is stored as given; whether it names a loaded property is settled at the next load.
void PropertyViewModel::setSelectedProperty(std::optional<QString> propertyId)
{
    _selectedPropertyId = std::move(propertyId);
    notifyChanged();
}

QCoro::Task<void> PropertyViewModel::addProperty(NewProperty input)
{
    // One reading of the clock serves both times, so a new record starts with createdAt equal to
    // updatedAt.
    const QDateTime now = Platform::clock().now();
    Property property;
    property.id = IdGenerator::property();
    property.ownerId = input.ownerId;
    property.name = input.name;
    property.type = input.type;
    property.address = input.address;
    property.city = input.city;
    property.state = input.state;
    property.pinCode = input.pinCode;
    property.landmark = input.landmark;
    property.description = input.description;
    property.createdAt = now;
    property.updatedAt = now;
    PropertyRepository &repository = _propertyRepository;
    // The view model may be destroyed while the save waits. The pointer is then null and the
    // reload, which needs the object, is left out.
    QPointer<PropertyViewModel> self(this);
    // Checked before the write, so an exception raised here leaves the repository uncalled.
    TextLimits::require(property);
    co_await repository.saveProperty(property);
    if (self)
        co_await loadAllData();
}

QCoro::Task<void> PropertyViewModel::updateProperty(Property property)
{
    // Only the change time is renewed; the id and creation time are those of the caller's copy.
    const Property changed = property.copyWith({ .updatedAt = Platform::clock().now() });
    PropertyRepository &repository = _propertyRepository;
    QPointer<PropertyViewModel> self(this);
    TextLimits::require(changed);
    co_await repository.saveProperty(changed);
    if (self)
        co_await loadAllData();
}

QCoro::Task<void> PropertyViewModel::deleteProperty(QString propertyId)
{
    PropertyRepository &repository = _propertyRepository;
    QPointer<PropertyViewModel> self(this);
    co_await repository.deleteProperty(propertyId);
    if (!self)
        co_return;
    // Reached only when the deletion did not throw, so a failed one keeps the selection. Clearing
    // before the reload means that even a failed reload does not leave the deleted property
    // selected.
    if (_selectedPropertyId == propertyId)
        _selectedPropertyId.reset();
    co_await loadAllData();
}

// Keeps the order of addProperty: fill, check, save, reload. An error at the check or the save
// leaves the loaded lists as they were.
QCoro::Task<void> PropertyViewModel::addBuilding(NewBuilding input)
{
    const QDateTime now = Platform::clock().now();
    Building building;
    building.id = IdGenerator::building();
    building.propertyId = input.propertyId;
    building.name = input.name;
    building.buildingNumber = input.buildingNumber;
    building.totalFloors = input.totalFloors;
    building.description = input.description;
    building.createdAt = now;
    building.updatedAt = now;
    BuildingRepository &repository = _buildingRepository;
    QPointer<PropertyViewModel> self(this);
    TextLimits::require(building);
    co_await repository.saveBuilding(building);
    if (self)
        co_await loadAllData();
}

QCoro::Task<void> PropertyViewModel::updateBuilding(Building building)
{
    const Building changed = building.copyWith({ .updatedAt = Platform::clock().now() });
    BuildingRepository &repository = _buildingRepository;
    QPointer<PropertyViewModel> self(this);
    TextLimits::require(changed);
    co_await repository.saveBuilding(changed);
    if (self)
        co_await loadAllData();
}

QCoro::Task<Unit> PropertyViewModel::addUnit(NewUnit input)
{
    const QDateTime now = Platform::clock().now();
    Unit unit;
    unit.id = input.id.isEmpty() ? IdGenerator::unit() : input.id;
    // filteredUnits compares ids exactly, so a unit stored under " p1" would not appear for
    // property "p1".
    unit.propertyId = input.propertyId.trimmed();
    unit.buildingId = normalisedBuilding(input.buildingId);
    unit.unitNumber = input.unitNumber.trimmed();
    unit.floor = input.floor;
    unit.unitType = input.unitType;
    unit.bedrooms = input.bedrooms;
    unit.bathrooms = input.bathrooms;
    unit.areaSqFt = input.areaSqFt;
    unit.furnishingStatus = input.furnishingStatus;
    unit.monthlyRent = input.monthlyRent;
    unit.securityDeposit = input.securityDeposit;
    unit.status = input.status;
    unit.description = input.description;
    // Has to follow the choice of unit.id above, since the services are bound to that final id.
    unit.services = stampedServices(input.services, unit.id);
    unit.createdAt = now;
    unit.updatedAt = now;
    UnitRepository &repository = _unitRepository;
    QPointer<PropertyViewModel> self(this);
    TextLimits::require(unit);
    co_await repository.saveUnit(unit);
    if (self)
        co_await loadAllData();
    // The unit lives in the coroutine, so the caller gets it with its final id even when the view
    // model is gone.
    co_return unit;
}

QCoro::Task<void> PropertyViewModel::updateUnit(Unit unit)
{
    // Services are bound again on each change, so one added with a blank or different unit id is
    // saved under this unit.
    Unit changed = unit.copyWith({ .services = stampedServices(unit.services, unit.id),
        .updatedAt = Platform::clock().now() });
    // A copy with changes cannot clear the building; a blank one removes it here.
    changed.buildingId = normalisedBuilding(unit.buildingId);
    UnitRepository &repository = _unitRepository;
    QPointer<PropertyViewModel> self(this);
    TextLimits::require(changed);
    co_await repository.saveUnit(changed);
    if (self)
        co_await loadAllData();
}
