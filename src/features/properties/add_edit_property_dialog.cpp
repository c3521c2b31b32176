/*
 * Shows one form for two jobs: without a property it creates one for the given owner, and with one
 * it saves an edited copy. The constructor fills the fields from the stored property or a default
 * one, so both jobs share the layout code. On saving, the trimmed texts go to the property view
 * model through addProperty or updateProperty, depending on whether _property holds a value. The
 * type takes another path: its dropdown writes _selectedType on each change, and save reads that
 * member.
 */
#include "features/properties/add_edit_property_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/properties/property_view_model.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/shell/shell_session.h"

#include <QVBoxLayout>

namespace {

// Used for the two optional fields: "  Near Metro " becomes "Near Metro", and text made only of
// spaces becomes no value.
std::optional<QString> blankAsNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The constructor fills this by position, so the order of the members matters. Label, hint and
// text are all strings, and swapping two of them would still compile while showing a hint as the
// field's content.
struct FieldSpec
{
    const char *objectName;
    QString label;
    QString hint;
    QString text;
    bool required = false;
    int maxLines = 1;
    AppTextField::KeyboardType keyboard = AppTextField::KeyboardType::text;
};

// The field is made without a parent; the caller has to place it in the form's layout or in a row.
AppTextField *textField(const FieldSpec &spec, int maxLength)
{
    // Stays empty for an optional field, which is then not checked for content. For a required
    // one, the rule and the isRequired flag are both set from the same member.
    TextRule rule;
    if (spec.required)
        rule = [](const QString &value) { return Validators::requiredField(value); };
    auto *field = new AppTextField({ .label = spec.label,
        .hint = spec.hint,
        .text = spec.text,
        .validator = rule,
        .keyboardType = spec.keyboard,
        .maxLines = spec.maxLines,
        .isRequired = spec.required,
        .maxLength = maxLength });
    field->setObjectName(QString::fromLatin1(spec.objectName));
    return field;
}

} // namespace

QCoro::Task<void> AddEditPropertyDialog::show(
    QWidget *parent, AppContext &context, std::optional<Property> property)
{
    const std::optional<ShellSession::User> user = context.session().currentUser();
    // A missing user and a user with an empty identifier are treated alike. The owner matters only
    // when a property is created, because an edit does not pass it to copyWith.
    const QString ownerId = user && !user->id.isEmpty() ? user->id : ShellSession::nobodySignedInId;
    auto *dialog = new AddEditPropertyDialog(
        parent, context.model<PropertyViewModel>(), ownerId, std::move(property));
    co_await FormDialog::present(dialog);
}

// The base class is initialised before the members, so the title and button texts are chosen while
// the parameter still holds the property; only then is it moved into _property. _selectedType
// reads _property and therefore has to stay declared after it.
AddEditPropertyDialog::AddEditPropertyDialog(QWidget *parent, PropertyViewModel &properties,
    QString ownerId, std::optional<Property> property)
    : FormDialog(parent,
        { .title = property ? QStringLiteral("Edit Property") : QStringLiteral("Add New Property"),
            .submitLabel
            = property ? QStringLiteral("Save Changes") : QStringLiteral("Create Property"),
            .maxWidth = 540 })
    , _properties(properties)
    , _ownerId(std::move(ownerId))
    , _property(std::move(property))
    , _selectedType(_property ? _property->type : PropertyType::apartment)
{
    setObjectName(QStringLiteral("addEditPropertyDialog"));
    formLayout()->setSpacing(14);
    // With a default property standing in for a new one, the fields below need no separate case
    // for adding.
    const Property start = _property.value_or(Property());

    _nameField = textField({ "propertyNameField", QStringLiteral("Property Name"),
                               QStringLiteral("e.g. Green Valley Apartments"), start.name, true },
        TextLimits::name);
    formLayout()->addWidget(_nameField);

    QList<AppDropdown::Item> types;
    // The type travels through the variant as an int, so this conversion and the one back in the
    // handler must be changed together.
    for (const PropertyType type : Enums::values<PropertyType>())
        types << AppDropdown::Item { .value = int(type), .text = Enums::label(type) };
    _typeField = new AppDropdown({ .label = QStringLiteral("Property Type"),
        .value = int(_selectedType),
        .items = types,
        .onChanged = [this](const QVariant &value) {
            // An invalid variant would turn into 0 and select whichever type has that number, so
            // it is ignored and the last type stays.
            if (value.isValid())
                _selectedType = PropertyType(value.toInt());
        } });
    _typeField->setObjectName(QStringLiteral("propertyTypeField"));
    formLayout()->addWidget(_typeField);

    _addressField = textField({ "propertyAddressField", QStringLiteral("Address / Street"),
                                  QStringLiteral("e.g. Plot 42, Sector 15"), start.address, true },
        TextLimits::address);
    formLayout()->addWidget(_addressField);

    _cityField = textField({ "propertyCityField", QStringLiteral("City"),
                               QStringLiteral("e.g. Ghaziabad"), start.city, true },
        TextLimits::place);
    _stateField = textField({ "propertyStateField", QStringLiteral("State"),
                                QStringLiteral("e.g. Uttar Pradesh"), start.state, true },
        TextLimits::place);
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _cityField, _stateField } }));

    // The line count of 1 is the default but has to be written out, because positional values
    // cannot skip a member to reach the keyboard type.
    _pinCodeField = textField(
        { "propertyPinCodeField", QStringLiteral("PIN Code"), QStringLiteral("e.g. 201014"),
            start.pinCode, true, 1, AppTextField::KeyboardType::number },
        TextLimits::code);
    _landmarkField
        = textField({ "propertyLandmarkField", QStringLiteral("Landmark (Optional)"),
                        QStringLiteral("e.g. Near Metro"), start.landmark.value_or(QString()) },
            TextLimits::place);
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _pinCodeField, _landmarkField } }));

    _descriptionField
        = textField({ "propertyDescriptionField", QStringLiteral("Description / Notes"),
                        QStringLiteral("Additional property details..."),
                        start.description.value_or(QString()), false, 2 },
            TextLimits::notes);
    formLayout()->addWidget(_descriptionField);
}

// All fields are read before either co_await, and only a fixed message is returned after it, so
// edits made while the save runs do not reach the stored property.
QCoro::Task<QString> AddEditPropertyDialog::save(UiAction::Guard)
{
    PropertyViewModel &properties = _properties;
    const QString name = _nameField->text().trimmed();
    const QString address = _addressField->text().trimmed();
    const QString city = _cityField->text().trimmed();
    const QString state = _stateField->text().trimmed();
    const QString pinCode = _pinCodeField->text().trimmed();
    const std::optional<QString> landmark = blankAsNone(_landmarkField->text());
    const std::optional<QString> description = blankAsNone(_descriptionField->text());

    if (!_property) {
        PropertyViewModel::NewProperty added;
        added.name = name;
        added.type = _selectedType;
        added.address = address;
        added.city = city;
        added.state = state;
        added.pinCode = pinCode;
        added.landmark = landmark;
        added.description = description;
        added.ownerId = _ownerId;
        co_await properties.addProperty(std::move(added));
        co_return QStringLiteral("Property created successfully.");
    }
    // A blank landmark or description keeps the stored one: a copy cannot clear a field.
    const Property edited = _property->copyWith({ .name = name,
        .type = _selectedType,
        .address = address,
        .city = city,
        .state = state,
        .pinCode = pinCode,
        .landmark = landmark,
        .description = description });
    // The edited copy is a local of the coroutine, so it lives until the update has finished.
    co_await properties.updateProperty(edited);
    co_return QStringLiteral("Property updated successfully.");
}
