#include "features/buildings/add_edit_building_dialog.h"

#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/properties/property_view_model.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_text_field.h"

#include <QVBoxLayout>

namespace {

std::optional<QString> blankAsNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

TextRule required()
{
    return [](const QString &value) { return Validators::requiredField(value); };
}

} // namespace

QCoro::Task<void> AddEditBuildingDialog::show(
    QWidget *parent, AppContext &context, QString propertyId, std::optional<Building> building)
{
    auto *dialog = new AddEditBuildingDialog(
        parent, context.model<PropertyViewModel>(), std::move(propertyId), std::move(building));
    co_await FormDialog::present(dialog);
}

AddEditBuildingDialog::AddEditBuildingDialog(QWidget *parent, PropertyViewModel &properties,
    QString propertyId, std::optional<Building> building)
    : FormDialog(parent,
        { .title = building ? QStringLiteral("Edit Building / Block")
                            : QStringLiteral("Add Building / Block"),
            .submitLabel
            = building ? QStringLiteral("Save Changes") : QStringLiteral("Add Building"),
            .maxWidth = 440 })
    , _properties(properties)
    , _propertyId(std::move(propertyId))
    , _building(std::move(building))
{
    setObjectName(QStringLiteral("addEditBuildingDialog"));
    formLayout()->setSpacing(14);

    _nameField = new AppTextField({ .label = QStringLiteral("Building / Block Name"),
        .hint = QStringLiteral("e.g. Block A (Rose Wing)"),
        .text = _building ? _building->name : QString(),
        .validator = required(),
        .isRequired = true,
        .maxLength = TextLimits::name });
    _nameField->setObjectName(QStringLiteral("buildingNameField"));
    formLayout()->addWidget(_nameField);

    _numberField = new AppTextField({ .label = QStringLiteral("Block Code / Number"),
        .hint = QStringLiteral("e.g. A"),
        .text = _building ? _building->buildingNumber.value_or(QString()) : QString(),
        .maxLength = TextLimits::code });
    _numberField->setObjectName(QStringLiteral("buildingNumberField"));
    // Written as a whole number, so an untouched edit reads back the same floors.
    _floorsField = new AppTextField({ .label = QStringLiteral("Total Floors"),
        .hint = QStringLiteral("e.g. 5"),
        .text = QString::number(_building ? _building->totalFloors : 1),
        .validator = required(),
        .keyboardType = AppTextField::KeyboardType::number,
        .isRequired = true });
    _floorsField->setObjectName(QStringLiteral("buildingFloorsField"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _numberField, _floorsField } }));

    _descriptionField = new AppTextField({ .label = QStringLiteral("Description"),
        .hint = QStringLiteral("Notes on this building..."),
        .text = _building ? _building->description.value_or(QString()) : QString(),
        .maxLines = 2,
        .maxLength = TextLimits::notes });
    _descriptionField->setObjectName(QStringLiteral("buildingDescriptionField"));
    formLayout()->addWidget(_descriptionField);
}

int AddEditBuildingDialog::floorsFrom(const QString &text)
{
    bool ok = false;
    const int floors = text.trimmed().toInt(&ok);
    return ok ? floors : 1;
}

QCoro::Task<QString> AddEditBuildingDialog::save(UiAction::Guard)
{
    PropertyViewModel &properties = _properties;
    const int floors = floorsFrom(_floorsField->text());
    const QString name = _nameField->text().trimmed();
    const std::optional<QString> number = blankAsNone(_numberField->text());
    const std::optional<QString> description = blankAsNone(_descriptionField->text());

    if (!_building) {
        PropertyViewModel::NewBuilding added;
        added.propertyId = _propertyId;
        added.name = name;
        added.buildingNumber = number;
        added.totalFloors = floors;
        added.description = description;
        co_await properties.addBuilding(std::move(added));
        co_return QStringLiteral("Building / Block added.");
    }
    // A blank code or description keeps the stored one: a copy cannot clear a field.
    const Building edited = _building->copyWith({ .name = name,
        .buildingNumber = number,
        .totalFloors = floors,
        .description = description });
    co_await properties.updateBuilding(edited);
    co_return QStringLiteral("Building updated.");
}
