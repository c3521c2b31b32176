/*
 * Runs the form that creates a lease or edits one, together with the services of its unit. The
 * constructor fills the fields and leaves the service rows to a coroutine, which runs again when
 * the user picks a unit; submission stays disabled while rows are being built. Dropdowns are
 * rebuilt from the stored selection whenever a view model changes. On submission checkBeforeSave
 * examines that selection, then save copies the input, calls the agreement view model and reports
 * the outcome. In edit mode tenant, property and unit are fixed and have no dropdowns, so several
 * methods branch on it.
 */
#include "features/agreements/create_agreement_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/errors/started_task.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_icons.h"
#include "core/utils/lease_calendar.h"
#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/agreements/agreement_form_openers.h"
#include "features/agreements/agreement_lookup.h"
#include "features/agreements/agreement_texts.h"
#include "features/agreements/agreement_view_model.h"
#include "features/agreements/widgets/agreement_service_row.h"
#include "features/agreements/widgets/agreement_tiles.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/services/service_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString defaultTerms = QStringLiteral("11-month lease agreement. Rent due on 5th of each "
                                            "month. 1-month notice period for termination.");
const QString infoText
    = QStringLiteral("Services selected will be billed to this tenant according to interval:\n"
                     "\u2022 Monthly: Auto-generates recurring due bill every month\n"
                     "\u2022 Annual: Generates annual recurring bill once per year\n"
                     "\u2022 Included in Rent: Bundled into standard monthly rent");

// An amount that must not be left empty although the form does not mark it required.
class RequiredAmountField final : public MoneyField
{
public:
    using MoneyField::MoneyField;

protected:
    std::optional<QString> runRule() const override { return check(text(), label(), true); }
};

// The fallback applies only when the text does not parse as an amount. A parsed zero counts as a
// value and is kept.
double amountOf(const QString &text, double fallback)
{
    return MoneyField::parse(text).value_or(fallback);
}

// Spaces around the number are ignored, but the rest must be a whole number: " 7 " gives 7, while
// "7 days" or an empty field gives the fallback.
int wholeNumberOf(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Text of nothing but spaces becomes an absent value, so the record does not end up with an empty
// string where it means "none".
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// 17 March 2026 gives the start of 1 March 2026. startOfDay returns the first moment that exists
// on that day, which matters in time zones where a clock change skips midnight.
QDateTime firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1).startOfDay();
}

// A picked date keeps the stored moment when it names the same day, so an untouched edit
// writes the dates back unchanged.
QDateTime pickedMoment(const QDateTime &current, const QDate &picked)
{
    // Only the day is compared. With 1 March 09:30 stored, picking 1 March keeps 09:30, while
    // picking 2 March gives the start of that day. An invalid stored moment is replaced in either
    // case.
    if (current.isValid() && current.date() == picked)
        return current;
    return picked.startOfDay();
}

// What the user is told when the save went through but its dues could not be generated.
QString duesFailedNotice(const QString &saved, const QString &reason)
{
    return saved + QStringLiteral(" Its dues could not be generated: ") + reason;
}

QWidget *row(QList<QWidget *> children, int breakpoint = AdaptiveFormRow::defaultBreakpoint)
{
    return new AdaptiveFormRow({ .children = std::move(children), .breakpoint = breakpoint });
}

} // namespace

QCoro::Task<void> CreateAgreementDialog::show(QWidget *parent, AppContext &context, Options options)
{
    auto *dialog = new CreateAgreementDialog(parent, context, std::move(options));
    co_await FormDialog::present(dialog);
}

// The base class is initialised before the members, so options.agreement is still filled while the
// title and the submit label are chosen. It is moved out by the member initialisers; from then on
// only _agreement tells whether this is an edit. The initial property and unit in options are not
// moved and can still be read in the body.
CreateAgreementDialog::CreateAgreementDialog(QWidget *parent, AppContext &context, Options options)
    : FormDialog(parent,
        { .title = options.agreement ? QStringLiteral("Edit Agreement & Assigned Services")
                                     : QStringLiteral("Create Tenancy / Lease Agreement"),
            .submitLabel = options.agreement ? QStringLiteral("Save Changes")
                                             : QStringLiteral("Activate Agreement"),
            .maxWidth = 620 })
    , _context(context)
    , _agreements(context.model<AgreementViewModel>())
    , _properties(context.model<PropertyViewModel>())
    , _tenants(context.model<TenantViewModel>())
    , _services(context.model<ServiceViewModel>())
    , _billing(context.model<BillingViewModel>())
    , _agreement(std::move(options.agreement))
{
    setObjectName(QStringLiteral("createAgreementDialog"));
    // Starting values for a new lease. Picking a unit later replaces the rent and the deposit with
    // that unit's amounts, and an edit replaces all of these with what the agreement holds.
    QString rent = QStringLiteral("15000");
    QString deposit = QStringLiteral("30000");
    QString dueDay;
    QString grace = QStringLiteral("5");
    QString lateFee = QStringLiteral("500");
    QString terms = defaultTerms;
    if (_agreement) {
        const TenancyAgreement &a = *_agreement;
        _selectedPropertyId = a.propertyId;
        _selectedUnitId = a.unitId;
        _selectedTenantId = a.tenantId;
        _startDate = a.startDate;
        _endDate = a.endDate;
        rent = AgreementServiceConfigs::costText(a.monthlyRent);
        deposit = AgreementServiceConfigs::costText(a.securityDeposit);
        dueDay = QString::number(a.rentDueDay);
        grace = QString::number(a.gracePeriodDays);
        lateFee = AgreementServiceConfigs::costText(a.lateFeeAmount);
        terms = a.termsText.value_or(QString());
    } else {
        // On 17 March 2026 the proposed lease runs from 1 March 2026 to 1 March 2027, and the due
        // day starts as 1.
        const QDate today = Platform::clock().today();
        _startDate = firstOfMonth(today);
        _endDate = firstOfMonth(today.addYears(1));
        _selectedPropertyId = options.initialPropertyId;
        _selectedUnitId = options.initialUnitId;
        dueDay = QString::number(_startDate.date().day());
    }
    // The texts as the form opened. save compares against them to tell an untouched field from a
    // changed one, so an amount is not altered merely by being turned into text and parsed back.
    _openedRent = rent;
    _openedDeposit = deposit;
    _openedLateFee = lateFee;
    _openedTerms = terms;

    _buildTitle();
    QVBoxLayout *form = formLayout();
    // Only one of the two is built. An edit therefore has no dropdowns and no shared-unit notice,
    // and a new lease has no edit lines; code that uses these widgets must check the mode or the
    // pointer first.
    form->addWidget(_isEdit() ? _buildEditCard() : _buildPartiesSection());

    _startField = new AppDatePicker({ .label = QStringLiteral("Start Date"),
        .value = _startDate.date(),
        .onChanged = [this](const QDate &date) { pickStartDate(date); } });
    _startField->setObjectName(QStringLiteral("agreementStartDate"));
    // The validator ignores the field's text and checks the two stored moments as a pair. It sees
    // the current choice only because pickStartDate and pickEndDate update _startDate and
    // _endDate.
    _endField = new AppDatePicker({ .label = QStringLiteral("End Date"),
        .value = _endDate.date(),
        .onChanged = [this](const QDate &date) { pickEndDate(date); },
        .validator
        = [this](const QString &) { return LeaseCalendar::checkDates(_startDate, _endDate); } });
    _endField->setObjectName(QStringLiteral("agreementEndDate"));
    form->addWidget(row({ _startField, _endField }));

    _rentController = new MoneyField(
        { .label = QStringLiteral("Agreed Monthly Rent"), .text = rent, .isRequired = true });
    _rentController->setObjectName(QStringLiteral("agreementRent"));
    _depositController = new RequiredAmountField(
        { .label = QStringLiteral("Security Deposit"), .text = deposit, .isRequired = true });
    _depositController->setObjectName(QStringLiteral("agreementDeposit"));
    form->addWidget(row({ _rentController, _depositController }));

    _dueDayController = new AppTextField({ .label = QStringLiteral("Rent Due Day (1-31)"),
        .hint = QStringLiteral("5"),
        .text = dueDay,
        .validator = &Validators::dayOfMonth,
        .keyboardType = AppTextField::KeyboardType::number,
        .isRequired = true });
    _dueDayController->setObjectName(QStringLiteral("agreementDueDay"));
    _gracePeriodController = new AppTextField({ .label = QStringLiteral("Grace Period (Days)"),
        .hint = QStringLiteral("5"),
        .text = grace,
        .keyboardType = AppTextField::KeyboardType::number,
        .isRequired = true });
    _gracePeriodController->setObjectName(QStringLiteral("agreementGracePeriod"));
    _lateFeeController = new RequiredAmountField(
        { .label = QStringLiteral("Late Payment Fee"), .text = lateFee, .isRequired = true });
    _lateFeeController->setObjectName(QStringLiteral("agreementLateFee"));
    form->addWidget(row({ _dueDayController, _gracePeriodController, _lateFeeController }, 540));

    _termsController = new AppTextField({ .label = QStringLiteral("Terms & Conditions"),
        .text = terms,
        .maxLines = 2,
        .maxLength = TextLimits::terms });
    _termsController->setObjectName(QStringLiteral("agreementTerms"));
    form->addWidget(_termsController);

    form->addWidget(_buildServicesSection());
    form->addWidget(_buildInfoBox());

    // The service view model is left out on purpose of the list: a catalogue reload does not touch
    // the rows or what the user has entered in them.
    for (ViewModel *model :
        std::initializer_list<ViewModel *> { &_agreements, &_properties, &_tenants })
        connect(model, &ViewModel::changed, this, &CreateAgreementDialog::_refreshChoices);
    // The colour of units already let is stored in the dropdown items as a fixed value, so a new
    // theme needs the items built again. In edit mode the slot returns at once.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &CreateAgreementDialog::_refreshUnitItems);
    connect(this, &FormDialog::savingChanged, this, &CreateAgreementDialog::_updateSubmitEnabled);
    // The signals report later changes only, so the data the view models already hold has to be
    // fetched once by hand. All fields exist by now, which the refresh relies on.
    _refreshChoices();
    _updateSubmitEnabled();

    // Once the dialog has shown its first frame.
    QTimer::singleShot(0, this, [this] {
        // The dialog is the timer's context object, so this does not run if the dialog is
        // destroyed first. Nobody waits for the task, which is why its failures go to the log.
        StartedTask::logFailures(
            _initializeServices(), QStringLiteral("[CreateAgreementDialog] Building service rows"));
    });
}

CreateAgreementDialog::~CreateAgreementDialog() = default;

void CreateAgreementDialog::_buildTitle()
{
    auto *title = new QWidget;
    auto *layout = new QHBoxLayout(title);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The icon is created without a parent; adding it to the layout makes the title widget its
    // owner.
    layout->addWidget(
        new IconGlyph(_isEdit() ? QStringLiteral("edit_note") : QStringLiteral("history_edu"), 26,
            TextRole::primary));
    auto *text = new ThemedLabel(_isEdit() ? QStringLiteral("Edit Agreement & Assigned Services")
                                           : QStringLiteral("Create Tenancy / Lease Agreement"),
        &AppTypography::titleLarge, TextRole::text);
    text->setObjectName(QStringLiteral("agreementDialogTitle"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    setTitleWidget(title);
}

// Builds the choices of tenant, property and unit for a new lease, and the notice for a unit that
// is already let. The dropdowns are created without items; the constructor fills them through
// _refreshChoices after the remaining fields have been made.
QWidget *CreateAgreementDialog::_buildPartiesSection()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *tenantLine = new QWidget(box);
    auto *tenantRow = new QHBoxLayout(tenantLine);
    tenantRow->setContentsMargins(0, 0, 0, 0);
    tenantRow->setSpacing(8);
    _tenantField = new AppDropdown({ .label = QStringLiteral("Tenant"),
        .onChanged =
            [this](const QVariant &value) {
                // An invalid variant stands for "nothing chosen" and clears the stored tenant.
                selectTenant(value.isValid() ? std::optional(value.toString()) : std::nullopt);
            },
        .hint = QStringLiteral("Select a tenant"),
        .isRequired = true });
    _tenantField->setObjectName(QStringLiteral("agreementTenant"));
    tenantRow->addWidget(_tenantField, 1);
    _addTenantButton = new QToolButton(tenantLine);
    _addTenantButton->setObjectName(QStringLiteral("addNewTenantButton"));
    _addTenantButton->setToolTip(QStringLiteral("Add New Tenant"));
    _addTenantButton->setAccessibleName(QStringLiteral("Add New Tenant"));
    _addTenantButton->setAutoRaise(true);
    _addTenantButton->setCursor(Qt::PointingHandCursor);
    _addTenantButton->setIconSize(QSize(24, 24));
    // The icon is drawn in the theme's primary colour at this moment, so it has to be made again
    // when the theme changes. The connection below uses the button as its context and ends when
    // the button is destroyed.
    const auto paintIcon = [this] {
        _addTenantButton->setIcon(
            AppIcons::icon(QStringLiteral("person_add"), ThemeController::current().primary, 24));
    };
    paintIcon();
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, _addTenantButton, paintIcon);
    connect(_addTenantButton, &QToolButton::clicked, this, &CreateAgreementDialog::_openNewTenant);
    tenantRow->addWidget(_addTenantButton, 0, Qt::AlignBottom);
    column->addWidget(tenantLine);

    _propertyField = new AppDropdown({ .label = QStringLiteral("Property"),
        .onChanged =
            [this](const QVariant &value) {
                selectProperty(value.isValid() ? std::optional(value.toString()) : std::nullopt);
            },
        .hint = QStringLiteral("Select a property"),
        .isRequired = true });
    _propertyField->setObjectName(QStringLiteral("agreementProperty"));
    _unitField = new AppDropdown({ .label = QStringLiteral("Rentable Unit"),
        .onChanged =
            [this](const QVariant &value) {
                // An empty value is passed over, so the unit picked before stays selected.
                // Choosing a property is what clears it.
                if (value.isValid())
                    _onUnitSelected(value.toString());
            },
        .hint = QStringLiteral("Select a unit"),
        .isRequired = true });
    _unitField->setObjectName(QStringLiteral("agreementUnit"));
    column->addWidget(row({ _propertyField, _unitField }));

    _sharedNotice = AgreementTiles::tintBox(TextRole::primary, box);
    _sharedNotice->setObjectName(QStringLiteral("sharedUnitNotice"));
    auto *noticeRow = new QHBoxLayout(_sharedNotice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->setSpacing(10);
    noticeRow->addWidget(
        new IconGlyph(QStringLiteral("groups"), 18, TextRole::primary, _sharedNotice), 0,
        Qt::AlignTop);
    _sharedNoticeText
        = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::primary, _sharedNotice);
    _sharedNoticeText->setObjectName(QStringLiteral("sharedUnitNoticeText"));
    _sharedNoticeText->setWordWrap(true);
    noticeRow->addWidget(_sharedNoticeText, 1);
    // Stays hidden until _refreshSharedNotice finds an active agreement on the selected unit.
    _sharedNotice->hide();
    column->addWidget(_sharedNotice);
    return box;
}

// Takes the place of the three dropdowns in an edit, where tenant, property and unit cannot be
// changed. The two lines start empty and get their texts from _refreshEditCard, on opening and
// again when one of the connected view models changes.
QWidget *CreateAgreementDialog::_buildEditCard()
{
    auto *card = AgreementTiles::tintBox(TextRole::primary);
    card->setObjectName(QStringLiteral("agreementEditCard"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(new IconGlyph(QStringLiteral("person_outline"), 22, TextRole::primary, card),
        0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    _editTenantLine = new ThemedLabel(QString(), &AppTypography::titleSmall, TextRole::text, card);
    _editTenantLine->setObjectName(QStringLiteral("agreementEditTenant"));
    _editTenantLine->setElide(true);
    _editUnitLine = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::muted, card);
    _editUnitLine->setObjectName(QStringLiteral("agreementEditUnit"));
    _editUnitLine->setElide(true);
    lines->addWidget(_editTenantLine);
    lines->addWidget(_editUnitLine);
    layout->addLayout(lines, 1);
    return card;
}

// Builds the services part in its waiting state: the spinner shows, while the box for the rows and
// the text for an empty catalogue are hidden. _replaceRows ends that state once the first build
// has its data.
QWidget *CreateAgreementDialog::_buildServicesSection()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("agreementServicesSection"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    _servicesHeading = new ThemedLabel(QString(), &AppTypography::titleSmall, TextRole::text, box);
    _servicesHeading->setObjectName(QStringLiteral("assignedServicesHeading"));
    head->addWidget(_servicesHeading, 1);
    auto *newService = AppButton::textButton(QStringLiteral("New Service"), QStringLiteral("add"));
    newService->setObjectName(QStringLiteral("newServiceButton"));
    newService->setCompact(true);
    // In a Qt dialog an auto-default button can react to the Enter key. With this off, Enter in a
    // text field does not open the form for a new service.
    newService->setAutoDefault(false);
    connect(newService, &QPushButton::clicked, this, &CreateAgreementDialog::_openNewService);
    head->addWidget(newService);
    column->addLayout(head);

    _servicesSpinner = new ProgressSpinner(24, box);
    _servicesSpinner->setObjectName(QStringLiteral("servicesSpinner"));
    column->addWidget(_servicesSpinner, 0, Qt::AlignHCenter);

    _rowsBox = new QWidget(box);
    _rowsLayout = new QVBoxLayout(_rowsBox);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(8);
    _rowsBox->hide();
    column->addWidget(_rowsBox);

    _noServicesText = new ThemedLabel(QStringLiteral("No custom services available. Click \"+ New "
                                                     "Service\" above to create and assign one."),
        &AppTypography::bodySmall, TextRole::muted, box);
    _noServicesText->setObjectName(QStringLiteral("noServicesText"));
    _noServicesText->setWordWrap(true);
    _noServicesText->hide();
    column->addWidget(_noServicesText);
    // No rows exist yet, so the heading starts as "Assigned Services (0)".
    _refreshServiceHeading();
    return box;
}

QWidget *CreateAgreementDialog::_buildInfoBox()
{
    auto *box = AgreementTiles::tintBox(TextRole::accent);
    box->setObjectName(QStringLiteral("agreementServicesInfo"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(
        new IconGlyph(QStringLiteral("info_outline"), 18, TextRole::accent, box), 0, Qt::AlignTop);
    auto *text = new ThemedLabel(infoText, &AppTypography::bodySmall, TextRole::text, box);
    text->setObjectName(QStringLiteral("agreementServicesInfoText"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return box;
}

// The edit branch has to leave first, because the dropdowns used below are not built in that mode.
// For a new lease the items are replaced and the selection is set again from the stored
// identifiers, so a reload in the background does not lose what the user has chosen.
void CreateAgreementDialog::_refreshChoices()
{
    if (_isEdit()) {
        _refreshEditCard();
        return;
    }
    _refreshTenantItems();
    QList<AppDropdown::Item> properties;
    for (const Property &property : _properties.properties())
        properties.append({ .value = property.id, .text = property.name });
    _propertyField->setItems(properties);
    _propertyField->setValue(_selectedPropertyId ? QVariant(*_selectedPropertyId) : QVariant());
    _refreshUnitItems();
}

// Also called by _openNewTenant, to offer a tenant just added without rebuilding the property and
// unit lists.
void CreateAgreementDialog::_refreshTenantItems()
{
    QList<AppDropdown::Item> tenants;
    for (const Tenant &tenant : _tenants.tenants())
        tenants.append({ .value = tenant.id, .text = AgreementTexts::tenantChoice(tenant) });
    _tenantField->setItems(tenants);
    _tenantField->setValue(_selectedTenantId ? QVariant(*_selectedTenantId) : QVariant());
}

void CreateAgreementDialog::_refreshUnitItems()
{
    // A theme change calls this in edit mode too, where there is no unit dropdown.
    if (!_unitField)
        return;
    QList<AppDropdown::Item> units;
    QList<bool> let;
    for (const Unit &unit : _properties.units()) {
        // With no property selected, the units of every property are offered. Units with an active
        // agreement stay in the list, because several tenants may share one.
        if (_selectedPropertyId && unit.propertyId != *_selectedPropertyId)
            continue;
        const int active = AgreementLookup::activeOnUnit(_agreements, unit.id);
        units.append({ .value = unit.id, .text = AgreementTexts::unitChoice(unit, active) });
        // Filled in step with units, so that index i means the same unit in both lists. The
        // colouring loop below relies on this.
        let.append(active > 0);
    }
    _unitField->setItems(units);
    // Units already let to someone stand out in the primary colour.
    const QColor primary = ThemeController::current().primary;
    for (int i = 0; i < let.size(); ++i) {
        // The colour is data on the current items, so it must be set after setItems has put them
        // in. The index assumes that the combo box holds the units in the same order, with no
        // entry in front.
        if (let[i])
            _unitField->comboBox()->setItemData(i, primary, Qt::ForegroundRole);
    }
    _unitField->setValue(_selectedUnitId ? QVariant(*_selectedUnitId) : QVariant());
    // The item texts and the notice both count active agreements, so they are refreshed together
    // and cannot show different numbers.
    _refreshSharedNotice();
}

void CreateAgreementDialog::_refreshSharedNotice()
{
    if (!_sharedNotice)
        return;
    // Without a selected unit the count is 0 and the notice is hidden; from 1 upwards it shows.
    const int active
        = _selectedUnitId ? AgreementLookup::activeOnUnit(_agreements, *_selectedUnitId) : 0;
    _sharedNoticeText->setText(AgreementTexts::sharedUnitNotice(active));
    _sharedNotice->setVisible(active >= 1);
}

// Any of the three records may not be loaded yet. Tenant and unit are then shown by their
// identifiers and the property name is left empty; the next change of a connected view model runs
// this again and fills in the names.
void CreateAgreementDialog::_refreshEditCard()
{
    const TenancyAgreement &a = *_agreement;
    const std::optional<Tenant> tenant = AgreementLookup::tenant(_tenants, a.tenantId);
    const std::optional<Unit> unit = AgreementLookup::unit(_properties, a.unitId);
    const std::optional<Property> property = AgreementLookup::property(_properties, a.propertyId);
    _editTenantLine->setText(tenant ? tenant->fullName : QStringLiteral("Tenant: ") + a.tenantId);
    _editUnitLine->setText(QStringLiteral("Unit: ") + (unit ? unit->unitNumber : a.unitId)
        + QStringLiteral(" \u2022 ") + (property ? property->name : QString()));
}

// An edit has no tenant field, so only the identifier is stored there. It has no effect on the
// saved agreement, because save takes the tenant of an edit from the stored record.
void CreateAgreementDialog::selectTenant(const std::optional<QString> &tenantId)
{
    _selectedTenantId = tenantId;
    if (_tenantField)
        _tenantField->setValue(tenantId ? QVariant(*tenantId) : QVariant());
}

void CreateAgreementDialog::selectProperty(const std::optional<QString> &propertyId)
{
    if (_isEdit())
        return;
    _selectedPropertyId = propertyId;
    // A unit belongs to one property, so the old choice cannot stand. Both identifiers must be set
    // before _refreshUnitItems, which filters by the property and puts the selected unit back.
    _selectedUnitId.reset();
    _propertyField->setValue(propertyId ? QVariant(*propertyId) : QVariant());
    _refreshUnitItems();
}

void CreateAgreementDialog::_onUnitSelected(const QString &unitId)
{
    if (_isEdit())
        return;
    // An identifier that is not among the loaded units, or a unit of a property other than the
    // selected one, changes nothing: selection, amounts and service rows stay as they were.
    std::optional<Unit> unit = AgreementLookup::unit(_properties, unitId);
    if (unit && _selectedPropertyId && unit->propertyId != *_selectedPropertyId)
        unit.reset();
    if (!unit)
        return;
    _selectedUnitId = unit->id;
    // The unit's own rent and deposit replace whatever stands in the two fields, including amounts
    // typed by hand.
    _rentController->setText(AgreementServiceConfigs::costText(unit->monthlyRent));
    _depositController->setText(AgreementServiceConfigs::costText(unit->securityDeposit));
    _unitField->setValue(unit->id);
    _refreshSharedNotice();
    // The rows show the services stored for the unit, so another unit needs another build. If one
    // is still running, this call takes a newer run number and the older build drops its result.
    StartedTask::logFailures(
        _initializeServices(), QStringLiteral("[CreateAgreementDialog] Building service rows"));
}

// The stored moment is what gets saved and what the end field's validator reads, so updating the
// field alone would not be enough. Picking 21 March for a new lease also writes 21 into the due
// day, over anything typed there.
void CreateAgreementDialog::pickStartDate(const QDate &date)
{
    _startDate = pickedMoment(_startDate, date);
    _startField->setValue(date);
    // A new lease is due on the day it starts; an edit keeps its due day.
    if (!_isEdit())
        _dueDayController->setText(QString::number(date.day()));
}

void CreateAgreementDialog::pickEndDate(const QDate &date)
{
    // Built on the previous value, so that picking the day already stored keeps its time of day.
    _endDate = pickedMoment(_endDate, date);
    _endField->setValue(date);
}

// Builds the service rows from the catalogue and the services of the unit, or from the catalogue
// alone while no unit is known. Several calls can be suspended at the same time; each takes its
// own number, and only the newest may change the rows.
QCoro::Task<void> CreateAgreementDialog::_initializeServices()
{
    QPointer<CreateAgreementDialog> self(this);
    // Raised before the first wait, so a build already suspended finds itself outdated when it
    // resumes. The submit button is then worked out again and stays disabled during the build.
    const quint64 run = ++_setupRun;
    _updateSubmitEnabled();
    ServiceViewModel &services = _services;
    AgreementViewModel &agreements = _agreements;
    std::optional<QString> unitId = _selectedUnitId;
    if (!unitId && _agreement)
        unitId = _agreement->unitId;

    // The catalogue is fetched only when the service view model holds none; otherwise what it has
    // already loaded is used.
    if (services.services().isEmpty())
        co_await services.loadServices();
    // The dialog may have been closed during the wait. No member may be touched after a wait until
    // this test has passed, and the same holds after the next one.
    if (!self)
        co_return;
    // A copy taken before the next wait, so a reload of the catalogue in the meantime cannot
    // change the list the rows are built from.
    const QList<CustomService> catalogue = services.services();
    QList<UnitService> unitServices;
    bool unread = false;
    if (unitId) {
        try {
            unitServices = co_await agreements.getServicesForAgreement(*unitId);
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral(
                                      "[CreateAgreementDialog] Error loading services for unit: ")
                    + QString::fromUtf8(error.what());
            // The build goes on as if the unit had no services, so the form remains usable. The
            // flag records that the empty list is not what is stored.
            unread = true;
        }
        if (!self)
            co_return;
    }
    // A build started after this one (another unit picked) sets the rows instead.
    if (run != _setupRun)
        co_return;
    // Set only after the run check, so the flag, the stored services and the rows all describe the
    // same unit. save passes _storedServices on together with the rows.
    _unitServicesUnread = unread;
    _storedServices = unitServices;
    _replaceRows(AgreementServiceConfigs::build(catalogue, unitServices));
    _servicesInitialized = true;
    // The rows and both markers are in place before the button is worked out and the signal is
    // sent, so whoever listens to servicesBuilt finds the build complete.
    _finishedRun = run;
    _updateSubmitEnabled();
    emit servicesBuilt();
}

// Reads the rows as they stand now, with the user's ticks and entries, in the order shown. Before
// the first build the list is empty.
QList<AgreementServiceConfig> CreateAgreementDialog::serviceConfigs() const
{
    QList<AgreementServiceConfig> configs;
    for (const AgreementServiceRow *serviceRow : _rows)
        configs.append(serviceRow->config());
    return configs;
}

// Destroys the old rows immediately and not through the event loop, so it must not be called from
// a signal that one of those rows is sending.
void CreateAgreementDialog::_replaceRows(const QList<AgreementServiceConfig> &configs)
{
    for (AgreementServiceRow *old : std::as_const(_rows))
        delete old;
    // The pointers are invalid after the deletes, so the list is emptied before anything can walk
    // it, such as the count for the heading.
    _rows.clear();
    for (const AgreementServiceConfig &config : configs) {
        auto *serviceRow = new AgreementServiceRow(config, _rowsBox);
        connect(serviceRow, &AgreementServiceRow::selectionChanged, this,
            &CreateAgreementDialog::_refreshServiceHeading);
        _rowsLayout->addWidget(serviceRow);
        _rows.append(serviceRow);
    }
    // Ends the waiting state of the first build; on later calls the spinner is already hidden.
    // From here exactly one of the two shows: the rows, or the text saying there are none.
    _servicesSpinner->hide();
    _rowsBox->setVisible(!_rows.isEmpty());
    _noServicesText->setVisible(_rows.isEmpty());
    _refreshServiceHeading();
}

void CreateAgreementDialog::_addNewServiceConfig(const CustomService &service)
{
    // Service identifiers are unique among the rows. Adding one that is already there leaves its
    // row and the user's entries alone.
    for (const AgreementServiceRow *existing : std::as_const(_rows)) {
        if (existing->config().service.id == service.id)
            return;
    }
    // The current state is read out of the rows before _replaceRows deletes them, so ticks and
    // entries carry over. Four rows become five, with the new service last.
    QList<AgreementServiceConfig> configs = serviceConfigs();
    configs.append(AgreementServiceConfigs::forNewService(service));
    _replaceRows(configs);
}

void CreateAgreementDialog::_refreshServiceHeading()
{
    // Counted afresh from the rows each time, with no running total to keep in step: 3 ticked out
    // of 5 gives "Assigned Services (3)".
    int ticked = 0;
    for (const AgreementServiceRow *serviceRow : std::as_const(_rows))
        ticked += serviceRow->isSelected() ? 1 : 0;
    _servicesHeading->setText(QStringLiteral("Assigned Services (%1)").arg(ticked));
}

void CreateAgreementDialog::_updateSubmitEnabled()
{
    // Needs all three: no save in progress, at least one finished build, and no build running.
    // Each method that changes one of these has to call this afterwards, and savingChanged does it
    // for the first.
    submitButton()->setEnabled(!isSaving() && _servicesInitialized && !isBuildingServices());
}

void CreateAgreementDialog::_openNewTenant()
{
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            const std::optional<Tenant> added
                = co_await AgreementFormOpeners::newTenant(this, context);
            // The guard is tested first, since this dialog may have gone while the tenant form was
            // open. A form closed without a new tenant leaves the selection as it was.
            if (!guard || !added)
                co_return;
            // The tenant list reloads with the new tenant; select it once it is offered.
            _selectedTenantId = added->id;
            _refreshTenantItems();
        },
        { .name = QStringLiteral("Add new tenant from the agreement form") });
}

void CreateAgreementDialog::_openNewService()
{
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            const std::optional<CustomService> added
                = co_await AgreementFormOpeners::newService(this, context);
            if (!guard || !added)
                co_return;
            // Has to be added by hand: changes of the service view model do not rebuild the rows,
            // so the new service would otherwise not appear until the next build.
            _addNewServiceConfig(*added);
        },
        { .name = QStringLiteral("Add new service from the agreement form") });
}

// Returns the first obstacle as a message, or nothing when the save may proceed. save depends on
// this, as it reads the selected unit, and for a new lease the tenant and property, without
// testing that they are set.
std::optional<QString> CreateAgreementDialog::checkBeforeSave()
{
    // Repeats the conditions of the submit button, so a submission that arrives by another way is
    // held back too.
    if (!_servicesInitialized || isBuildingServices())
        return QStringLiteral("Please wait until the services have loaded.");
    if (!_selectedTenantId)
        return QStringLiteral("Please select a tenant.");
    if (!_selectedPropertyId || !_selectedUnitId)
        return QStringLiteral("Please select a property and unit.");
    // An edit replaces the unit's stored services with the rows, and an empty list removes them.
    // Saving after a failed read could therefore delete services the user never saw.
    if (_isEdit() && _unitServicesUnread)
        return QStringLiteral("The unit's services could not be read. Close this form and open it "
                              "again before saving.");
    return std::nullopt;
}

QCoro::Task<QString> CreateAgreementDialog::save(UiAction::Guard guard)
{
    // Everything is read before the first wait: the dialog may be gone after it.
    AgreementViewModel &agreements = _agreements;
    PropertyViewModel &properties = _properties;
    const AgreementViewModel::Dependents dependents { .billing = _billing,
        .properties = _properties };
    const QString unitId = *_selectedUnitId;
    const QDateTime now = Platform::clock().now();
    const QList<UnitService> services
        = AgreementServiceConfigs::selectedServices(serviceConfigs(), unitId, now, _storedServices);
    // Counted now because the notice after the save needs the number, not the list.
    const int serviceCount = int(services.size());
    const QString rentText = _rentController->text();
    const QString depositText = _depositController->text();
    const QString lateFeeText = _lateFeeController->text();
    const QString termsText = _termsController->text();
    // Text that is not a whole number counts as 5, for the due day as well as for the grace
    // period.
    const int dueDay = wholeNumberOf(_dueDayController->text(), 5);
    const int gracePeriod = wholeNumberOf(_gracePeriodController->text(), 5);

    if (!_isEdit()) {
        // The properties may have been reloaded since the unit was picked, so it is looked up
        // again. The building identifier comes from this record, as the form itself has no field
        // for it.
        const std::optional<Unit> unit = AgreementLookup::unit(properties, unitId);
        if (!unit)
            throw NotFoundFailure(
                QStringLiteral("The selected unit could not be found. Please choose it again."));
        // Text that does not parse counts as 0 for the rent and the deposit and as 500 for the
        // late fee. With nothing ticked the service list is empty, which createAgreement takes as
        // leaving the unit's services alone.
        AgreementViewModel::NewAgreement request { .tenantId = *_selectedTenantId,
            .propertyId = *_selectedPropertyId,
            .buildingId = unit->buildingId,
            .unitId = unitId,
            .startDate = _startDate,
            .endDate = _endDate,
            .monthlyRent = amountOf(rentText, 0),
            .securityDeposit = amountOf(depositText, 0),
            .rentDueDay = dueDay,
            .gracePeriodDays = gracePeriod,
            .lateFeeAmount = amountOf(lateFeeText, 500),
            .termsText = trimmedOrNone(termsText),
            .notes = std::nullopt,
            .services = services };
        const AgreementViewModel::SavedWithDues created
            = co_await agreements.createWithDues(std::move(request), dependents);
        const QString done
            = QStringLiteral("Tenancy agreement created with %1 service(s) assigned.")
                  .arg(serviceCount);
        co_return _reportDues(guard, done, created.duesFailure);
    }

    // An edit: a field left as it opened keeps the stored value exactly; emptied terms keep the
    // stored terms, as the copy keeps what it is not given.
    const TenancyAgreement &stored = *_agreement;
    // Only the fields set below can change. Tenant, property, unit, status and the rest carry over
    // from the stored agreement.
    TenancyAgreement::Changes changes;
    changes.startDate = _startDate;
    changes.endDate = _endDate;
    // The comparison is between texts, so a field that was changed and then typed back to its
    // opening text counts as untouched. The deposit and the late fee follow the same rule.
    changes.monthlyRent = rentText == _openedRent ? stored.monthlyRent : amountOf(rentText, 0);
    changes.securityDeposit
        = depositText == _openedDeposit ? stored.securityDeposit : amountOf(depositText, 0);
    // Whole numbers come back from their text exactly, so the due day and the grace period need no
    // comparison with the opening text.
    changes.rentDueDay = dueDay;
    changes.gracePeriodDays = gracePeriod;
    changes.lateFeeAmount
        = lateFeeText == _openedLateFee ? stored.lateFeeAmount : amountOf(lateFeeText, 500);
    if (termsText != _openedTerms)
        changes.termsText = trimmedOrNone(termsText);
    // stored refers to a member of the dialog. The full copy is made before the wait, after which
    // that reference may no longer be valid.
    const TenancyAgreement edited = stored.copyWith(changes);
    const AgreementViewModel::SavedWithDues updated
        = co_await agreements.updateWithDues(edited, services, dependents);
    const QString done
        = QStringLiteral("Agreement and %1 assigned service(s) updated successfully.")
              .arg(serviceCount);
    co_return _reportDues(guard, done, updated.duesFailure);
}

// Turns the outcome of both paths into the text that save returns. It reads no member of the
// dialog, since it runs after the wait.
QString CreateAgreementDialog::_reportDues(
    const UiAction::Guard &guard, const QString &done, const std::optional<QString> &duesFailure)
{
    if (!duesFailure)
        return done;
    // Saved all the same: the form closes, and the notice is an error so the gap is noticed.
    if (guard)
        ErrorHandler::showErrorSnackBar(duesFailedNotice(done, *duesFailure));
    // Left empty because the error notice already begins with the message that the save went
    // through.
    return QString();
}
