#pragma once

#include "domain/entities/building.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/unit.h"
#include "shared/dialogs/form_dialog.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class AppDropdown;
class AppTextField;
class MoneyField;
class PropertyViewModel;
class QProgressBar;
class QVBoxLayout;
class UnitServiceRow;

// The form that adds a rentable unit to a property or edits one, with the catalogue services the
// unit is charged for at its own cost and interval. After the save it asks for the unit's service
// dues of its active agreements and says how many were made.
//
// The property's buildings and the service rows are prepared once the dialog shows; the main
// button stays disabled until the rows exist, so a save never passes an empty list that would
// drop the unit's services.
class AddEditUnitDialog final : public FormDialog
{
    Q_OBJECT

public:
    using QWidget::show;
    // Opens the form over `parent`'s window (a tap outside does not close it); completes once it
    // has closed. `propertyId` is the property a new unit belongs to, if any.
    static QCoro::Task<void> show(QWidget *parent, AppContext &context,
        std::optional<QString> propertyId, std::optional<Unit> unit = std::nullopt);

    AddEditUnitDialog(QWidget *parent, AppContext &context, std::optional<QString> propertyId,
        std::optional<Unit> unit);

    bool isEditing() const { return _unit.has_value(); }
    bool servicesInitialized() const { return _servicesInitialized; }
    bool isLoadingBuildings() const { return _isLoadingBuildings; }
    const std::optional<QString> &selectedPropertyId() const { return _selectedPropertyId; }
    const std::optional<QString> &selectedBuildingId() const { return _selectedBuildingId; }
    const QList<UnitServiceRow *> &serviceRows() const { return _rows; }

    // A ticked row for a service the rows do not have yet.
    void addNewServiceConfig(const CustomService &service);

protected:
    std::optional<QString> checkBeforeSave() override;
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    QWidget *_buildTitle();
    QWidget *_buildServicesSection();
    void _start();
    QCoro::Task<void> _initPropertyAndBuildings(UiAction::Guard guard);
    QCoro::Task<void> _loadBuildingsForProperty(QString propertyId, UiAction::Guard guard);
    QCoro::Task<void> _initServiceConfigs(UiAction::Guard guard);
    void _onPropertySelected(std::optional<QString> propertyId);
    void _syncProperties();
    void _syncBuildingControl();
    void _appendRow(UnitServiceRow *row);
    void _newService();
    QList<UnitService> _unitServices(const QString &unitId) const;

    AppContext &_context;
    PropertyViewModel &_properties;
    std::optional<Unit> _unit;
    std::optional<QString> _selectedPropertyId;
    std::optional<QString> _selectedBuildingId;
    QList<Building> _buildings;
    bool _isLoadingBuildings = false;
    quint64 _buildingsRead = 0;
    bool _servicesInitialized = false;
    bool _started = false;

    AppDropdown *_propertyField;
    QProgressBar *_buildingsProgress;
    AppDropdown *_buildingField;
    AppTextField *_unitNumberField;
    AppTextField *_floorField;
    AppDropdown *_unitTypeField;
    AppDropdown *_furnishingField;
    AppTextField *_bedroomsField;
    AppTextField *_bathroomsField;
    AppTextField *_areaField;
    MoneyField *_rentField;
    MoneyField *_depositField;
    AppDropdown *_statusField;
    AppTextField *_descriptionField;
    QVBoxLayout *_rowsLayout;
    QWidget *_noServices;
    QList<UnitServiceRow *> _rows;
    UnitType _selectedUnitType;
    FurnishingStatus _selectedFurnishing;
    UnitStatus _selectedStatus;
};
