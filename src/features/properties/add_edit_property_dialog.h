#pragma once

#include "domain/entities/property.h"
#include "shared/dialogs/form_dialog.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class AppDropdown;
class AppTextField;
class PropertyViewModel;

// The form that adds a property or edits one: name, type, address, city, state, PIN code,
// landmark and description. A new property is owned by the signed-in user.
class AddEditPropertyDialog final : public FormDialog
{
    Q_OBJECT

public:
    using QWidget::show;
    // Opens the form over `parent`'s window (a tap outside does not close it); completes once it
    // has closed.
    static QCoro::Task<void> show(
        QWidget *parent, AppContext &context, std::optional<Property> property = std::nullopt);

    AddEditPropertyDialog(QWidget *parent, PropertyViewModel &properties, QString ownerId,
        std::optional<Property> property);

    bool isEditing() const { return _property.has_value(); }

protected:
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    PropertyViewModel &_properties;
    QString _ownerId;
    std::optional<Property> _property;
    AppTextField *_nameField;
    AppDropdown *_typeField;
    AppTextField *_addressField;
    AppTextField *_cityField;
    AppTextField *_stateField;
    AppTextField *_pinCodeField;
    AppTextField *_landmarkField;
    AppTextField *_descriptionField;
    PropertyType _selectedType;
};
