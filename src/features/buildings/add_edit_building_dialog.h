#pragma once

#include "domain/entities/building.h"
#include "shared/dialogs/form_dialog.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class AppTextField;
class PropertyViewModel;

// The form that adds a building or block to a property, or edits one: name, block code, total
// floors and description.
class AddEditBuildingDialog final : public FormDialog
{
    Q_OBJECT

public:
    using QWidget::show;
    // Opens the form over `parent`'s window (a tap outside does not close it); completes once it
    // has closed.
    static QCoro::Task<void> show(QWidget *parent, AppContext &context, QString propertyId,
        std::optional<Building> building = std::nullopt);

    AddEditBuildingDialog(QWidget *parent, PropertyViewModel &properties, QString propertyId,
        std::optional<Building> building);

    bool isEditing() const { return _building.has_value(); }
    // The floors typed: a whole number, else 1.
    static int floorsFrom(const QString &text);

protected:
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    PropertyViewModel &_properties;
    QString _propertyId;
    std::optional<Building> _building;
    AppTextField *_nameField;
    AppTextField *_numberField;
    AppTextField *_floorsField;
    AppTextField *_descriptionField;
};
