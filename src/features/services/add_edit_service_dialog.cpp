/*
 * Builds the service form, fills it from the service being edited or with defaults, and turns the
 * fields back into a service on save. The static show() creates the dialog, waits until it closes
 * and hands back what save() stored. The two meet in a shared optional to which each holds its own
 * pointer, so the result does not depend on the dialog still existing. The active state lives in
 * _isActive, and _setActive() keeps the switch and the line beside it in step with that field.
 */
#include "features/services/add_edit_service_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_theme.h"
#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/services/service_view_model.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/surface_painter.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/forms/toggle_switch.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The rounded, lightly filled box that holds the active switch.
class SwitchBox final : public QWidget
{
public:
    explicit SwitchBox(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // The colours are looked up on each paint, so a theme change needs no more than a repaint.
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &theme = ThemeController::current();
        QPainter painter(this);
        // Half a pixel is taken off each side: a box 300 wide is drawn from 0.5 to 299.5, where an
        // outline one pixel wide, centred on the edge, stays inside the widget.
        SurfacePainter::paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
            { .fill = theme.isDark() ? theme.roles.raisedFill : theme.pageBackground,
                .border = theme.roles.border,
                .radius = 12 },
            theme.brightness);
    }
};

// Both texts go in through one arg() call, so a percent sign inside the label is not taken for a
// place marker.
QString intervalText(ServiceCostingInterval interval)
{
    return QStringLiteral("%1 (%2)").arg(Enums::label(interval), Enums::suffix(interval));
}

QString activeLineFor(bool active)
{
    return active ? QStringLiteral("Available to assign to units")
                  : QStringLiteral("Disabled (hidden from new units)");
}

} // namespace

// The result pointer is copied out before the wait, because the dialog may be gone once present()
// completes. The optional stays empty unless save() got past its call to the view model, so
// closing the form or a failed save gives none.
QCoro::Task<std::optional<CustomService>> AddEditServiceDialog::show(
    QWidget *parent, AppContext &context, std::optional<CustomService> service)
{
    auto *dialog = new AddEditServiceDialog(parent, context.model<ServiceViewModel>(), service);
    const std::shared_ptr<std::optional<CustomService>> result = dialog->_result;
    co_await FormDialog::present(dialog);
    const std::optional<CustomService> saved = *result;
    co_return saved;
}

// The base is initialised first and reads the parameter before it is moved into _service. Later
// members must read _service instead, as _isActive does; it is declared after _service, so that is
// filled by then. A new service starts active.
AddEditServiceDialog::AddEditServiceDialog(
    QWidget *parent, ServiceViewModel &services, std::optional<CustomService> service)
    : FormDialog(parent,
        { .title = service ? QStringLiteral("Edit Custom Service")
                           : QStringLiteral("Add Custom Service"),
            .submitLabel
            = service ? QStringLiteral("Save Changes") : QStringLiteral("Create Service"),
            .maxWidth = 500 })
    , _services(services)
    , _service(std::move(service))
    , _result(std::make_shared<std::optional<CustomService>>())
    , _isActive(_service ? _service->isActive : true)
{
    setObjectName(QStringLiteral("addEditServiceDialog"));
    setTitleWidget(_buildTitle());

    QWidget *form = this->form();
    _nameField = new AppTextField(
        {
            .label = QStringLiteral("Service Name"),
            .hint = QStringLiteral("e.g. High-Speed WiFi, Gym Access, Maintenance"),
            .text = _service ? _service->name : QString(),
            .validator =
                [](const QString &text) {
                    return Validators::requiredField(
                        text, QStringLiteral("Service name is required"));
                },
            .prefixIcon = new IconGlyph(QStringLiteral("label_outline"), 18, TextRole::muted),
            .isRequired = true,
            .maxLength = TextLimits::name,
        },
        form);
    _nameField->setObjectName(QStringLiteral("serviceNameField"));
    formLayout()->addWidget(_nameField);

    // Made here but not yet laid out: it joins the interval dropdown in one row further down,
    // where the two get the weights 5 and 6.
    _costField = new MoneyField(
        {
            .label = QStringLiteral("Standard Cost"),
            .text = _service ? MoneyField::editText(_service->cost) : QString(),
            .isRequired = true,
        },
        form);
    _costField->setObjectName(QStringLiteral("serviceCostField"));

    // Each item carries the enum value as an int; save() casts the chosen int back to
    // ServiceCostingInterval, so the two conversions must stay matched.
    QList<AppDropdown::Item> intervals;
    for (const ServiceCostingInterval interval : Enums::values<ServiceCostingInterval>())
        intervals.append({ .value = int(interval), .text = intervalText(interval) });
    _intervalField = new AppDropdown(
        {
            .label = QStringLiteral("Default Costing Interval"),
            .value = int(_service ? _service->defaultInterval : ServiceCostingInterval::monthly),
            .items = intervals,
            .isRequired = true,
        },
        form);
    _intervalField->setObjectName(QStringLiteral("serviceIntervalField"));
    formLayout()->addWidget(new AdaptiveFormRow(
        { .children = { _costField, _intervalField }, .flexes = { 5, 6 } }, form));

    // A missing description shows as an empty field, and save() turns an empty field back into
    // none, so an untouched form does not invent an empty description.
    _descField = new AppTextField(
        {
            .label = QStringLiteral("Description / Coverage"),
            .hint = QStringLiteral("Optional details about what this service charge covers"),
            .text = _service ? _service->description.value_or(QString()) : QString(),
            .maxLines = 2,
            .maxLength = TextLimits::notes,
        },
        form);
    _descField->setObjectName(QStringLiteral("serviceDescriptionField"));
    formLayout()->addWidget(_descField);
    formLayout()->addWidget(_buildActiveBox());
}

// Made without a parent, for setTitleWidget() to place. The text is the dialog's accessible name,
// so that has to be set before this runs.
QWidget *AddEditServiceDialog::_buildTitle()
{
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconGlyph(QStringLiteral("room_service"), 24, TextRole::accent, title));
    auto *text
        = new ThemedLabel(accessibleName(), &AppTypography::titleLarge, TextRole::text, title);
    text->setObjectName(QStringLiteral("serviceDialogTitle"));
    text->setElide(true);
    row->addWidget(text, 1);
    return title;
}

// Creates _activeLine and _activeSwitch, which _setActive() uses without a null check; it must
// therefore run before any change of the active state.
QWidget *AddEditServiceDialog::_buildActiveBox()
{
    auto *box = new SwitchBox(form());
    box->setObjectName(QStringLiteral("serviceActiveBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(
        QStringLiteral("Active Status"), &AppTypography::titleSmall, TextRole::text, box));
    _activeLine = new ThemedLabel(
        activeLineFor(_isActive), &AppTypography::bodySmall, TextRole::muted, box);
    _activeLine->setObjectName(QStringLiteral("serviceActiveLine"));
    _activeLine->setWordWrap(true);
    texts->addWidget(_activeLine);
    row->addLayout(texts, 1);
    _activeSwitch = new ToggleSwitch(box);
    _activeSwitch->setObjectName(QStringLiteral("serviceActiveSwitch"));
    _activeSwitch->setAccessibleName(QStringLiteral("Active Status"));
    _activeSwitch->setOn(_isActive);
    row->addWidget(_activeSwitch, 0, Qt::AlignVCenter);
    // A click flips _isActive, not the state of the switch. Clicks during a save are ignored:
    // save() has already read the value, so a flip would show a state other than the one being
    // written.
    connect(_activeSwitch, &ToggleSwitch::clicked, this, [this] {
        if (!isSaving())
            _setActive(!_isActive);
    });
    return box;
}

void AddEditServiceDialog::_setActive(bool active)
{
    _isActive = active;
    _activeSwitch->setOn(active);
    _activeLine->setText(activeLineFor(active));
}

// Adds or updates depending on whether the form was opened with a service, and completes with the
// success text. The result is written after the wait, so a call that throws leaves it empty.
QCoro::Task<QString> AddEditServiceDialog::save(UiAction::Guard guard)
{
    // The guard can go unread because the code after each wait touches locals alone, not the
    // dialog or its fields.
    Q_UNUSED(guard);
    // Everything is read before the first wait: the dialog may be gone after it.
    ServiceViewModel &services = _services;
    // This copy of the pointer keeps the optional alive for the write after the wait, even without
    // the dialog.
    const std::shared_ptr<std::optional<CustomService>> result = _result;
    const QString name = _nameField->text().trimmed();
    // A field without an amount counts as 0.
    const double cost = _costField->amount().value_or(0.0);
    const auto interval = ServiceCostingInterval(
        _intervalField->valueAs<int>().value_or(int(ServiceCostingInterval::monthly)));
    // Trimmed first, so a description of spaces alone is stored as none.
    const QString description = _descField->text().trimmed();
    const std::optional<QString> maybeDescription
        = description.isEmpty() ? std::nullopt : std::optional(description);

    if (!_service) {
        ServiceViewModel::NewService service {
            .name = name,
            .cost = cost,
            .defaultInterval = interval,
            .description = maybeDescription,
            .isActive = _isActive,
        };
        // The service handed back is the one addService() returned, not the values sent to it.
        const CustomService created = co_await services.addService(std::move(service));
        *result = created;
        co_return QStringLiteral("Service \"%1\" created successfully.").arg(name);
    }

    // Made before the wait, since _service belongs to the dialog.
    const CustomService edited = _service->copyWith({
        .name = name,
        .cost = cost,
        .defaultInterval = interval,
        .description = maybeDescription,
        .isActive = _isActive,
    });
    // What this call returns is not used; the caller gets the copy made above.
    co_await services.updateService(edited);
    *result = edited;
    co_return QStringLiteral("Service \"%1\" updated successfully.").arg(name);
}
