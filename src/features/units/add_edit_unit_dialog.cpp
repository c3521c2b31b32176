/*
 * Builds the form that creates or edits a unit, and saves it with its ticked services. The
 * constructor lays out the fields; once the event loop runs, _start launches two independent
 * actions, one for the property's buildings and one for the service rows. Saving stays blocked
 * until the rows exist, because the saved services are read from them. Dropdown picks are kept in
 * the `_selected` members, while texts are read from their fields in save. After the unit is
 * stored, billing is asked to generate its service dues.
 */
#include "features/units/add_edit_unit_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/id_generator.h"
#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/services/add_edit_service_dialog.h"
#include "features/services/service_view_model.h"
#include "features/units/unit_form_values.h"
#include "features/units/widgets/unit_service_row.h"
#include "shared/components/app_button.h"
#include "shared/components/divider.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Stored amounts open exactly ("12500", "12500.75"), so an untouched edit saves what was read.
const auto editText = &MoneyField::editText;

template<typename E> QList<AppDropdown::Item> enumItems()
{
    // Each value is the enumerator's integer, which enumField casts back on a pick.
    QList<AppDropdown::Item> items;
    for (const E value : Enums::values<E>())
        items << AppDropdown::Item { .value = int(value), .text = Enums::label(value) };
    return items;
}

// A dropdown of an enumeration whose pick is stored in `target`; a none pick is ignored.
template<typename E> AppDropdown *enumField(const QString &label, E *target, const char *objectName)
{
    // The callback writes straight through `target`, so the variable must live as long as the
    // field. The callers here pass members of the dialog that holds the field.
    auto *field = new AppDropdown({ .label = label,
        .value = int(*target),
        .items = enumItems<E>(),
        .onChanged = [target](const QVariant &value) {
            if (value.isValid())
                *target = E(value.toInt());
        } });
    field->setObjectName(QString::fromLatin1(objectName));
    return field;
}

AppTextField *numberField(const QString &label, const QString &hint, const QString &text,
    const char *objectName,
    AppTextField::KeyboardType keyboard = AppTextField::KeyboardType::number)
{
    // The keyboard type is the only number setting passed here; the text is turned into a number
    // in save().
    auto *field = new AppTextField(
        { .label = label, .hint = hint, .text = text, .keyboardType = keyboard });
    field->setObjectName(QString::fromLatin1(objectName));
    return field;
}

// A tinted box of text lines.
QWidget *guideBox()
{
    auto *box = new OutlineBox({ .tint = ThemeController::roles().brandAccent,
        .border = AppColors::withAlpha(ThemeController::roles().brandAccent, 0.25) });
    box->setObjectName(QStringLiteral("intervalGuide"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(
        new IconGlyph(QStringLiteral("info"), 20, TextRole::accent, box), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(new ThemedLabel(QStringLiteral("Costing Interval Guide:"),
        PortfolioWidgets::weighted(&AppTypography::bodySmall, 700), TextRole::text, box));
    // The bullet takes three bytes in these narrow literals, so they are read with fromUtf8;
    // fromLatin1 would show three wrong characters instead.
    for (const char *line : { "\u2022 /month: Creates recurring monthly service due bills",
             "\u2022 /annual: Creates a recurring annual due bill once a year",
             "\u2022 /included in the unit cost: Bundled inside the base unit rent (no separate "
             "due)" }) {
        auto *label = new ThemedLabel(
            QString::fromUtf8(line), &AppTypography::bodySmall, TextRole::muted, box);
        label->setWordWrap(true);
        lines->addWidget(label);
    }
    row->addLayout(lines, 1);
    return box;
}

} // namespace

QCoro::Task<void> AddEditUnitDialog::show(QWidget *parent, AppContext &context,
    std::optional<QString> propertyId, std::optional<Unit> unit)
{
    // Editing or adding is decided by whether `unit` holds a value. The dialog is handed to
    // FormDialog::present, and this coroutine ends when that wait does.
    auto *dialog = new AddEditUnitDialog(parent, context, std::move(propertyId), std::move(unit));
    co_await FormDialog::present(dialog);
}

// With a unit the form edits it and `propertyId` is ignored, as the unit names its own property.
// Without one, `propertyId` is the first choice and the other picks start at fixed defaults. The
// base class is built before the members, so its titles can still test `unit` before it is moved
// into `_unit`.
AddEditUnitDialog::AddEditUnitDialog(QWidget *parent, AppContext &context,
    std::optional<QString> propertyId, std::optional<Unit> unit)
    : FormDialog(parent,
        { .title
            = unit ? QStringLiteral("Edit Rentable Unit") : QStringLiteral("Add Rentable Unit"),
            .submitLabel = unit ? QStringLiteral("Save Changes") : QStringLiteral("Create Unit"),
            .maxWidth = 620 })
    , _context(context)
    , _properties(context.model<PropertyViewModel>())
    , _unit(std::move(unit))
    , _selectedPropertyId(_unit ? std::optional<QString>(_unit->propertyId) : propertyId)
    , _selectedBuildingId(_unit ? _unit->buildingId : std::nullopt)
    , _selectedUnitType(_unit ? _unit->unitType : UnitType::bhk2)
    , _selectedFurnishing(_unit ? _unit->furnishingStatus : FurnishingStatus::semiFurnished)
    , _selectedStatus(_unit ? _unit->status : UnitStatus::available)
{
    setObjectName(QStringLiteral("addEditUnitDialog"));
    setTitleWidget(_buildTitle());
    formLayout()->setSpacing(14);

    // Made without items or a value; _syncProperties fills in both, now and whenever the
    // properties change. The pick goes through _onPropertySelected, because a new property also
    // needs new buildings.
    _propertyField = new AppDropdown({ .label = QStringLiteral("Select Property"),
        .onChanged =
            [this](const QVariant &value) {
                std::optional<QString> id;
                if (value.isValid())
                    id = value.toString();
                _onPropertySelected(id);
            },
        .validator = [](const QVariant &value) -> std::optional<QString> {
            if (!value.isValid() || value.toString().isEmpty())
                return QStringLiteral("Please select a registered property");
            return std::nullopt;
        },
        .isRequired = true });
    _propertyField->setObjectName(QStringLiteral("unitPropertyField"));
    formLayout()->addWidget(_propertyField);

    _buildingsProgress = new QProgressBar;
    _buildingsProgress->setObjectName(QStringLiteral("buildingsProgress"));
    // Equal bounds make Qt show a busy bar without a percentage, as the length of the read is not
    // known.
    _buildingsProgress->setRange(0, 0);
    _buildingsProgress->setTextVisible(false);
    _buildingsProgress->setFixedHeight(4);
    _buildingsProgress->hide();
    formLayout()->addWidget(_buildingsProgress);
    // Starts hidden and is shown by _syncBuildingControl once there are buildings to choose from.
    // The "None" entry carries an empty text, which the callback turns into no building.
    _buildingField = new AppDropdown({ .label = QStringLiteral("Building / Block (Optional)"),
        .onChanged = [this](const QVariant &value) {
            const QString id = value.toString().trimmed();
            if (id.isEmpty())
                _selectedBuildingId.reset();
            else
                _selectedBuildingId = id;
        } });
    _buildingField->setObjectName(QStringLiteral("unitBuildingField"));
    _buildingField->hide();
    formLayout()->addWidget(_buildingField);

    // For a new unit this is a default Unit, so `start` can be read without a check. The number
    // fields still ask `_unit`, so that a new form opens with its own starting texts instead of
    // the defaults of Unit.
    const Unit start = _unit.value_or(Unit());
    _unitNumberField = new AppTextField({ .label = QStringLiteral("Unit Number / Identifier"),
        .hint = QStringLiteral("e.g. Flat A-101 / Shop 2"),
        .text = _unit ? start.unitNumber : QString(),
        .validator = [](const QString &text) { return Validators::requiredField(text); },
        .isRequired = true,
        .maxLength = TextLimits::code });
    _unitNumberField->setObjectName(QStringLiteral("unitNumberField"));
    // A new unit starts at floor "0", the same number save() passes along when it parses this
    // field.
    _floorField = numberField(QStringLiteral("Floor"), QStringLiteral("0"),
        _unit ? QString::number(start.floor) : QStringLiteral("0"), "unitFloorField");
    formLayout()->addWidget(
        new AdaptiveFormRow({ .children = { _unitNumberField, _floorField }, .flexes = { 3, 2 } }));

    // These fields write their picks into the members themselves, so save() reads the members and
    // not the fields.
    _unitTypeField = enumField(QStringLiteral("Unit Type"), &_selectedUnitType, "unitTypeField");
    _furnishingField = enumField(
        QStringLiteral("Furnishing Status"), &_selectedFurnishing, "unitFurnishingField");
    formLayout()->addWidget(
        new AdaptiveFormRow({ .children = { _unitTypeField, _furnishingField } }));

    // The starting texts "1", "1" and "0" of this row match the second arguments with which save()
    // parses the three fields.
    _bedroomsField = numberField(QStringLiteral("Bedrooms"), QString(),
        _unit ? QString::number(start.bedrooms) : QStringLiteral("1"), "unitBedroomsField");
    _bathroomsField = numberField(QStringLiteral("Bathrooms"), QString(),
        _unit ? QString::number(start.bathrooms) : QStringLiteral("1"), "unitBathroomsField");
    // Stored values are shown exactly, so an untouched edit saves what was read.
    _areaField = numberField(QStringLiteral("Area (Sq. Ft)"), QString(),
        _unit ? editText(start.areaSqFt) : QStringLiteral("0"), "unitAreaField",
        AppTextField::KeyboardType::decimal);
    formLayout()->addWidget(new AdaptiveFormRow(
        { .children = { _bedroomsField, _bathroomsField, _areaField }, .breakpoint = 540 }));

    // Rent and deposit open empty for a new unit, unlike the area with its "0", so these required
    // fields have to be filled in by the user.
    _rentField = new MoneyField({ .label = QStringLiteral("Monthly Base Rent"),
        .text = _unit ? editText(start.monthlyRent) : QString(),
        .isRequired = true });
    _rentField->setObjectName(QStringLiteral("unitRentField"));
    _depositField = new MoneyField({ .label = QStringLiteral("Security Deposit"),
        .text = _unit ? editText(start.securityDeposit) : QString(),
        .isRequired = true });
    _depositField->setObjectName(QStringLiteral("unitDepositField"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _rentField, _depositField } }));

    _statusField
        = enumField(QStringLiteral("Availability Status"), &_selectedStatus, "unitStatusField");
    formLayout()->addWidget(_statusField);

    _descriptionField = new AppTextField({ .label = QStringLiteral("Unit Notes / Description"),
        .hint = QStringLiteral("Optional notes on unit condition, view, balcony..."),
        .text = start.description.value_or(QString()),
        .maxLines = 2,
        .maxLength = TextLimits::notes });
    _descriptionField->setObjectName(QStringLiteral("unitDescriptionField"));
    formLayout()->addWidget(_descriptionField);

    formLayout()->addWidget(new Divider);
    formLayout()->addWidget(_buildServicesSection());

    // Until the service rows exist a save would pass no services and drop the unit's own.
    submitButton()->setEnabled(false);
    // Called once by hand, because the signal reports later changes only. The properties may
    // already be loaded when the dialog opens.
    _syncProperties();
    connect(&_properties, &ViewModel::changed, this, &AddEditUnitDialog::_syncProperties);
    // The property default, its buildings and the service rows follow the first frame.
    QTimer::singleShot(0, this, &AddEditUnitDialog::_start);
}

QWidget *AddEditUnitDialog::_buildTitle()
{
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconGlyph(QStringLiteral("door_front"), 24, TextRole::accent, title));
    // The text is the dialog's accessible name, so the visible title and what a screen reader
    // announces stay the same words.
    auto *text
        = new ThemedLabel(accessibleName(), &AppTypography::titleLarge, TextRole::text, title);
    text->setObjectName(QStringLiteral("unitDialogTitle"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return title;
}

// Lays out the frame of the section only. The rows come later from _initServiceConfigs, which
// needs `_rowsLayout` and `_noServices` made here.
QWidget *AddEditUnitDialog::_buildServicesSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("unitServicesSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconGlyph(QStringLiteral("room_service"), 22, TextRole::accent, section),
        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ThemedLabel(QStringLiteral("Custom Services & Amenities Charges"),
        &AppTypography::titleSmall, TextRole::text, section);
    title->setWordWrap(true);
    texts->addWidget(title);
    auto *line = new ThemedLabel(
        QStringLiteral("Select custom service charges and their billing interval for this unit"),
        &AppTypography::bodySmall, TextRole::muted, section);
    line->setWordWrap(true);
    texts->addWidget(line);
    header->addLayout(texts, 1);
    auto *add = AppButton::textButton(QStringLiteral("New Service"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("newServiceButton"));
    add->setCompact(true);
    // Qt makes push buttons in a dialog auto-default, so pressing Return in a text field could
    // otherwise open the new service dialog.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &AddEditUnitDialog::_newService);
    header->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(header);

    // The rows get a container of their own, so appended rows stay above the empty notice and the
    // guide.
    auto *rows = new QWidget(section);
    _rowsLayout = new QVBoxLayout(rows);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(10);
    column->addWidget(rows);
    _noServices = new OutlineBox(section);
    _noServices->setObjectName(QStringLiteral("noServicesBox"));
    auto *emptyRow = new QHBoxLayout(_noServices);
    emptyRow->setContentsMargins(16, 14, 16, 14);
    auto *empty = new ThemedLabel(
        QStringLiteral(
            "No custom services available. Click \"+ New Service\" above to create one."),
        &AppTypography::bodySmall, TextRole::muted, _noServices);
    empty->setWordWrap(true);
    emptyRow->addWidget(empty);
    // Hidden until the services have been looked up; otherwise the notice would claim that there
    // are none while they are still loading.
    _noServices->hide();
    column->addWidget(_noServices);
    column->addWidget(guideBox());
    return section;
}

void AddEditUnitDialog::_syncProperties()
{
    // Rebuilds the choices from the loaded properties; "Sunrise" in Pune reads "Sunrise (Pune)".
    const QList<Property> &properties = _properties.properties();
    QList<AppDropdown::Item> items;
    for (const Property &property : properties)
        items << AppDropdown::Item { .value = property.id,
            .text = property.name + QStringLiteral(" (") + property.city + QLatin1Char(')'),
            .icon = QStringLiteral("apartment") };
    _propertyField->setItems(items);
    _propertyField->comboBox()->setPlaceholderText(properties.isEmpty()
            ? QStringLiteral("No registered properties found")
            : QStringLiteral("Choose property for this unit"));
    // The pick lives in `_selectedPropertyId`, so it is set again after the items were replaced;
    // with none, an invalid value leaves the field unpicked. Should this call report a change,
    // _onPropertySelected ignores it, as the property is already the selected one.
    _propertyField->setValue(_selectedPropertyId ? QVariant(*_selectedPropertyId) : QVariant());
}

void AddEditUnitDialog::_syncBuildingControl()
{
    // The control has three states: while loading only the bar shows, with no buildings neither
    // shows, and with buildings only the dropdown does.
    _buildingsProgress->setVisible(_isLoadingBuildings);
    if (_isLoadingBuildings || _buildings.isEmpty()) {
        _buildingField->hide();
        return;
    }
    QList<AppDropdown::Item> items { { .value = QString(),
        .text = QStringLiteral("None (Standalone / Main Building)") } };
    for (const Building &building : _buildings)
        items << AppDropdown::Item { .value = building.id, .text = building.name };
    _buildingField->setItems(items);
    // No building becomes the empty text, which is the value of the "None" entry.
    _buildingField->setValue(_selectedBuildingId.value_or(QString()));
    _buildingField->show();
}

void AddEditUnitDialog::_start()
{
    // The form is prepared once; a second call would start both reads again.
    if (_started)
        return;
    _started = true;
    // Two separate actions, so slow buildings do not hold up the services. Only the services
    // decide when the form can be submitted.
    UiAction::run(this, [this](UiAction::Guard guard) { return _initPropertyAndBuildings(guard); },
        { .name = QStringLiteral("Unit form buildings") });
    UiAction::run(this, [this](UiAction::Guard guard) { return _initServiceConfigs(guard); },
        { .name = QStringLiteral("Unit form services") });
}

QCoro::Task<void> AddEditUnitDialog::_initPropertyAndBuildings(UiAction::Guard guard)
{
    if ((!_selectedPropertyId || _selectedPropertyId->isEmpty())
        && !_properties.properties().isEmpty()) {
        // The member is set before the field. If setting the field reports a change,
        // _onPropertySelected then sees the same property and does not start a second read of the
        // buildings.
        _selectedPropertyId = _properties.properties().first().id;
        _propertyField->setValue(*_selectedPropertyId);
    }
    // Also reached with a property that was passed in or belongs to the edited unit. With no
    // property at all nothing is read, and the buildings wait for a pick.
    if (_selectedPropertyId && !_selectedPropertyId->isEmpty()) {
        const QString id = *_selectedPropertyId;
        co_await _loadBuildingsForProperty(id, guard);
    }
}

QCoro::Task<void> AddEditUnitDialog::_loadBuildingsForProperty(
    QString propertyId, UiAction::Guard guard)
{
    PropertyViewModel &properties = _properties;
    // Numbers the reads so that late answers can be told apart. If property A is picked as read 1
    // and B as read 2 before A answers, A's answer finds 1 against 2 and is dropped, while B's is
    // kept and ends the loading state.
    const quint64 read = ++_buildingsRead;
    _isLoadingBuildings = true;
    _syncBuildingControl();
    try {
        const QList<Building> buildings = co_await properties.getBuildingsForProperty(propertyId);
        // Only the read of the property picked last is kept.
        if (!guard || read != _buildingsRead)
            co_return;
        _buildings = buildings;
        // A remembered building is kept only if this property has it. That keeps the building of
        // an edited unit selected, while an id missing from the list falls back to "None".
        const bool known = _selectedBuildingId
            && std::any_of(_buildings.cbegin(), _buildings.cend(),
                [id = *_selectedBuildingId](const Building &b) { return b.id == id; });
        if (!known)
            _selectedBuildingId.reset();
    } catch (const std::exception &error) {
        // The form stays usable without the building choice.
        qWarning("Buildings of the unit form not read: %s", error.what());
    }
    // Checked again because a failed read arrives here without passing the test above. The dialog
    // may be gone, or a newer read may be running whose loading state must not be ended early.
    if (!guard || read != _buildingsRead)
        co_return;
    _isLoadingBuildings = false;
    _syncBuildingControl();
}

void AddEditUnitDialog::_onPropertySelected(std::optional<QString> propertyId)
{
    // Picking the same property again must not start a read or lose the chosen building, so it
    // ends here together with empty picks.
    if (!propertyId || propertyId->isEmpty() || propertyId == _selectedPropertyId)
        return;
    _selectedPropertyId = propertyId;
    // The building belonged to the former property and must not be saved with the new one.
    _selectedBuildingId.reset();
    const QString id = *propertyId;
    UiAction::run(this,
        [this, id](UiAction::Guard guard) { return _loadBuildingsForProperty(id, guard); },
        { .name = QStringLiteral("Unit form buildings") });
}

QCoro::Task<void> AddEditUnitDialog::_initServiceConfigs(UiAction::Guard guard)
{
    // The flag is tested here and again after the wait, since another run could have finished in
    // between; the rows are built once.
    if (_servicesInitialized)
        co_return;
    ServiceViewModel &catalogue = _context.model<ServiceViewModel>();
    // The first reader of the catalogue finds it still loading: wait for it, so a new unit is
    // offered the catalogue.
    if (catalogue.services().isEmpty())
        co_await catalogue.loadServices();
    if (!guard || _servicesInitialized)
        co_return;

    // The rows come from two passes: first the active catalogue services, ticked where the unit
    // has them, then those of the unit's own services that the first pass did not offer. If the
    // catalogue is still empty after the wait, the second pass alone supplies the rows.
    const QList<UnitService> own = _unit ? _unit->services : QList<UnitService>();
    QList<UnitServiceRow::Config> configs;
    QSet<QString> offered;
    for (const CustomService &service : catalogue.services()) {
        if (!service.isActive)
            continue;
        const auto match = std::find_if(own.cbegin(), own.cend(),
            [&service](const UnitService &s) { return s.serviceId == service.id; });
        // What the unit agreed on wins over the catalogue: with a catalogue cost of 500 and 450
        // stored for the unit, the row opens ticked at 450. A service the unit lacks opens
        // unticked with the catalogue's cost and interval.
        const bool has = match != own.cend();
        configs << UnitServiceRow::Config { .service = service,
            .selected = has,
            .costText = editText(has ? match->cost : service.cost),
            .interval = has ? match->costingInterval : service.defaultInterval };
        // Only active services get here, so an inactive one that the unit uses is missing from the
        // set and is picked up by the next loop.
        offered.insert(service.id);
    }
    // The unit's services whose catalogue entry is inactive or gone stay offered, ticked.
    for (const UnitService &service : own) {
        if (offered.contains(service.serviceId))
            continue;
        // UnitServiceRow works on a CustomService, so one is put together from the name, cost and
        // interval stored with the unit. Nothing is written to the catalogue.
        CustomService stand;
        stand.id = service.serviceId;
        stand.name = service.serviceName;
        stand.cost = service.cost;
        stand.defaultInterval = service.costingInterval;
        stand.isActive = true;
        stand.createdAt = service.createdAt;
        stand.updatedAt = service.updatedAt;
        configs << UnitServiceRow::Config { .service = stand,
            .selected = true,
            .costText = editText(service.cost),
            .interval = service.costingInterval };
        // Also keeps a service that is listed twice in the unit from getting two rows.
        offered.insert(service.serviceId);
    }
    // deleteLater leaves the old rows alive until control is back in the event loop. Clearing the
    // list right away keeps _unitServices from reading them in the meantime.
    for (UnitServiceRow *row : std::as_const(_rows))
        row->deleteLater();
    _rows.clear();
    for (const UnitServiceRow::Config &config : configs)
        _appendRow(new UnitServiceRow(config));
    _noServices->setVisible(_rows.isEmpty());
    // Set only after the rows are in place, because checkBeforeSave takes it as the sign that they
    // can be read.
    _servicesInitialized = true;
    // The button stays off if a save is running at this moment.
    submitButton()->setEnabled(!isSaving());
}

void AddEditUnitDialog::_appendRow(UnitServiceRow *row)
{
    // `_rows` and the layout grow together, so services are saved in the order they are shown.
    // Adding the row to the layout also gives it the container as its parent, which then owns it.
    _rows << row;
    _rowsLayout->addWidget(row);
}

void AddEditUnitDialog::addNewServiceConfig(const CustomService &service)
{
    // Compared by service id, so a service that already has a row is not offered twice. The
    // existing row keeps its tick, cost and interval.
    const bool present = std::any_of(_rows.cbegin(), _rows.cend(),
        [&service](const UnitServiceRow *row) { return row->service().id == service.id; });
    if (present)
        return;
    // The row opens ticked, as the user made the service for this unit; its cost and interval
    // start from the service's own defaults.
    _appendRow(new UnitServiceRow({ .service = service,
        .selected = true,
        .costText = editText(service.cost),
        .interval = service.defaultInterval }));
    _noServices->hide();
}

void AddEditUnitDialog::_newService()
{
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            const std::optional<CustomService> made
                = co_await AddEditServiceDialog::show(this, context);
            // The guard is tested before any member is used, since this form may have closed while
            // the service dialog was open. An empty result means no service was made, and the rows
            // stay as they are.
            if (!guard || !made)
                co_return;
            addNewServiceConfig(*made);
        },
        { .name = QStringLiteral("New service from the unit form") });
}

std::optional<QString> AddEditUnitDialog::checkBeforeSave()
{
    // A returned text is the reason the form cannot be saved yet; no text means it can go ahead.
    if (!_selectedPropertyId || _selectedPropertyId->trimmed().isEmpty())
        return QStringLiteral("Please select a registered property.");
    // Backs up the disabled submit button: without the rows, _unitServices would return an empty
    // list.
    if (!_servicesInitialized)
        return QStringLiteral("The services of this unit are still loading.");
    return std::nullopt;
}

QList<UnitService> AddEditUnitDialog::_unitServices(const QString &unitId) const
{
    // One time for all services of this save. Unticked rows are left out of the result, which is
    // how a service is taken off the unit.
    const QDateTime now = Platform::clock().now();
    const QList<UnitService> own = _unit ? _unit->services : QList<UnitService>();
    QList<UnitService> services;
    for (const UnitServiceRow *row : _rows) {
        if (!row->isSelected())
            continue;
        UnitService service;
        // A new id is made for each ticked service and replaced below if the unit already has that
        // service.
        service.id = IdGenerator::unitService();
        service.unitId = unitId;
        service.serviceId = row->service().id;
        service.serviceName = row->service().name;
        // The row's own service cost goes along as the second value for the parser, next to the
        // typed text.
        service.cost = UnitFormValues::decimal(row->costText(), row->service().cost);
        service.costingInterval = row->interval();
        service.createdAt = now;
        service.updatedAt = now;
        // A service the unit keeps keeps its identity, and its times when nothing changed, so
        // an untouched edit rewrites the same rows.
        const auto kept = std::find_if(own.cbegin(), own.cend(),
            [&service](const UnitService &s) { return s.serviceId == service.serviceId; });
        // If the stored cost is 450 and the user types 500, the id and creation time stay and only
        // the update time becomes now. With cost, interval and name all equal, the old update time
        // stays too.
        if (kept != own.cend()) {
            service.id = kept->id;
            service.createdAt = kept->createdAt;
            // The name counts because the row carries the catalogue's name, while the unit keeps
            // its own copy: a service renamed in the catalogue is saved as changed. Costs can be
            // compared exactly, since the field opens with the stored amount in full.
            if (kept->cost == service.cost && kept->costingInterval == service.costingInterval
                && kept->serviceName == service.serviceName)
                service.updatedAt = kept->updatedAt;
        }
        services << service;
    }
    return services;
}

QCoro::Task<QString> AddEditUnitDialog::save(UiAction::Guard)
{
    PropertyViewModel &properties = _properties;
    BillingViewModel &billing = _context.model<BillingViewModel>();
    const bool editing = _unit.has_value();
    // The id is settled first because each service made in the next line carries it. A new unit
    // therefore gets its id here and not when it is stored.
    const QString unitId = editing ? _unit->id : IdGenerator::unit();
    const QList<UnitService> services = _unitServices(unitId);
    const int ticked = int(services.size());
    // All fields are read before the first wait, so edits made while the save runs cannot mix into
    // it.
    const QString propertyId = _selectedPropertyId.value_or(QString()).trimmed();
    std::optional<QString> buildingId;
    // A blank id counts as no building, so the unit never stores an empty text in its place.
    if (_selectedBuildingId && !_selectedBuildingId->trimmed().isEmpty())
        buildingId = _selectedBuildingId->trimmed();
    const QString unitNumber = _unitNumberField->text().trimmed();
    const int floor = UnitFormValues::wholeNumber(_floorField->text(), 0);
    const int bedrooms = UnitFormValues::wholeNumber(_bedroomsField->text(), 1);
    const int bathrooms = UnitFormValues::wholeNumber(_bathroomsField->text(), 1);
    const double area = UnitFormValues::decimal(_areaField->text(), 0);
    const double rent = UnitFormValues::decimal(_rentField->text(), 0);
    const double deposit = UnitFormValues::decimal(_depositField->text(), 0);
    std::optional<QString> description;
    if (!_descriptionField->text().trimmed().isEmpty())
        description = _descriptionField->text().trimmed();

    Unit saved;
    if (!editing) {
        PropertyViewModel::NewUnit added;
        added.id = unitId;
        added.propertyId = propertyId;
        added.buildingId = buildingId;
        added.unitNumber = unitNumber;
        added.floor = floor;
        added.unitType = _selectedUnitType;
        added.bedrooms = bedrooms;
        added.bathrooms = bathrooms;
        added.areaSqFt = area;
        added.furnishingStatus = _selectedFurnishing;
        added.monthlyRent = rent;
        added.securityDeposit = deposit;
        added.status = _selectedStatus;
        added.description = description;
        added.services = services;
        // The unit returned by the view model, not the form's input, is the one billing gets
        // below.
        saved = co_await properties.addUnit(std::move(added));
    } else {
        // A blank description keeps the stored one: a copy cannot clear a field.
        Unit edited = _unit->copyWith({ .services = services,
            .propertyId = propertyId,
            .unitNumber = unitNumber,
            .floor = floor,
            .unitType = _selectedUnitType,
            .bedrooms = bedrooms,
            .bathrooms = bathrooms,
            .areaSqFt = area,
            .furnishingStatus = _selectedFurnishing,
            .monthlyRent = rent,
            .securityDeposit = deposit,
            .status = _selectedStatus,
            .description = description });
        // "None" removes the building.
        edited.buildingId = buildingId;
        // Ends with an exception if the update fails, so the dues below are only generated for a
        // unit whose update went through.
        co_await properties.updateUnit(edited);
        saved = edited;
    }
    // Runs after the unit is stored and works on its saved state, services included. The result is
    // the number of bills made, which picks the message below.
    const int made = co_await billing.generateServiceDuesForUnit(saved);
    // The most specific message wins. Two ticked services with two new bills report both counts;
    // two services without a new bill report only the services; with nothing ticked and no bill,
    // the text just tells an update from an addition.
    if (made > 0)
        co_return QStringLiteral("Unit saved with %1 service(s). Generated %2 due bill(s) for "
                                 "active agreement.")
            .arg(ticked)
            .arg(made);
    if (ticked > 0)
        co_return QStringLiteral("Unit saved with %1 custom service charge(s). Recurring dues "
                                 "will be created when tenant agreement is active.")
            .arg(ticked);
    if (editing)
        co_return QStringLiteral("Unit updated successfully.");
    co_return QStringLiteral("Unit added successfully.");
}
