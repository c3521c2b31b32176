/*
 * Shows one unit found by its id in the shared view models, with its rent, specifications,
 * services and active agreements. Every change of the property, agreement or tenant model leads to
 * _rebuild, which looks the unit up afresh, collects its occupants and swaps in a whole new body;
 * the widgets are not updated in place. _narrow is read while the body is built, so crossing the
 * width breakpoint also needs a rebuild. Edits, new leases and terminations run as coroutines
 * through UiAction. They copy what they need out of the screen's state first, because a rebuild
 * can replace that state while a dialog is open.
 */
#include "features/units/unit_detail_screen.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/lease_calendar.h"
#include "features/agreements/agreement_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "features/units/add_edit_unit_dialog.h"
#include "features/units/widgets/occupant_card.h"
#include "features/units/widgets/unit_figures.h"
#include "shared/actions/ui_action.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/empty_state.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/status_badge.h"
#include "shared/context/app_context.h"
#include "shared/context/navigator.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

using PortfolioWidgets::weighted;
using UnitFigures::amountFigure;
using UnitFigures::figure;
using UnitFigures::money;

// The second line of a service row, telling how the charge reaches the tenant. The switch has no
// default, so a compiler that checks enum switches can point here when an interval is added.
QString intervalLine(ServiceCostingInterval interval)
{
    switch (interval) {
    case ServiceCostingInterval::monthly:
        return QStringLiteral("Billed as separate monthly recurring due");
    case ServiceCostingInterval::annual:
        return QStringLiteral("Billed as separate annual recurring due");
    case ServiceCostingInterval::includedInRent:
        return QStringLiteral("Included in unit monthly base rent");
    }
    // Reached only by a value outside the enumerators above; the row then shows an empty line.
    return QString();
}

// Section titles wrap, because the page has no horizontal scroll bar to reach text that runs past
// the edge.
ThemedLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new ThemedLabel(text, &AppTypography::titleMedium, TextRole::text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The constructor already builds the first body, so the screen is pushed with a page, a waiting
// page or the notice in place. The id is moved in and stays the screen's only fixed link to the
// unit; the unit itself is looked up again on each rebuild.
UnitDetailScreen *UnitDetailScreen::open(QWidget *context, AppContext &appContext, QString unitId)
{
    auto *screen = new UnitDetailScreen(context, appContext, std::move(unitId));
    screen->push();
    return screen;
}

// The order matters here: _rebuild shows or hides _editButton and builds for _narrow, so both are
// set before the first call. The models are shared ones taken from the context and are kept by
// reference.
UnitDetailScreen::UnitDetailScreen(QWidget *context, AppContext &appContext, QString unitId)
    : PushedScreen(context)
    , _appContext(appContext)
    , _properties(appContext.model<PropertyViewModel>())
    , _agreements(appContext.model<AgreementViewModel>())
    , _tenants(appContext.model<TenantViewModel>())
    , _unitId(std::move(unitId))
{
    setObjectName(QStringLiteral("unitDetailScreen"));
    _editButton = new IconButton(
        QStringLiteral("edit"), QStringLiteral("Edit Unit"), TextRole::text, this, 22);
    _editButton->setObjectName(QStringLiteral("editUnitButton"));
    connect(_editButton, &QToolButton::clicked, this, &UnitDetailScreen::_editUnit);
    addTitleAction(_editButton);
    // The screen has not been laid out yet, so its own width says little; the window's width is
    // the better first guess. resizeEvent then measures the screen itself and rebuilds if the
    // guess was wrong.
    _narrow = (window() ? window()->width() : width()) < narrowBreakpoint;

    // Any of the three models can alter the page: units and properties come from the first,
    // occupants from the second and their names from the third. Listing them as base pointers lets
    // one connect serve them all.
    for (ViewModel *model :
        std::initializer_list<ViewModel *> { &_properties, &_agreements, &_tenants })
        connect(model, &ViewModel::changed, this, &UnitDetailScreen::_rebuild);
    // The models may already hold their data and emit nothing more, so the first page is built by
    // hand.
    _rebuild();
}

// occupantCount includes the occupant being terminated. With 1 the unit is left empty and the text
// says so; with 2 one other remains, and the second wording is used. A tenant that is not loaded
// is called "this tenant".
QString UnitDetailScreen::terminationMessage(const std::optional<Tenant> &tenant, int occupantCount)
{
    return QStringLiteral("Are you sure you want to terminate the agreement for ")
        + (tenant ? tenant->fullName : QStringLiteral("this tenant")) + QStringLiteral("? ")
        + (occupantCount < 2 ? QStringLiteral("The unit will become vacant/available.")
                             : QStringLiteral("Other occupants will remain active in this unit."));
}

// Forwards to the occupant card's own formatting, so the period reads the same through either
// class.
QString UnitDetailScreen::leasePeriod(const TenancyAgreement &agreement)
{
    return OccupantCard::leasePeriod(agreement);
}

// Only crossing the breakpoint costs a rebuild: going from 640 to 610 changes nothing, while going
// from 610 to 599 does, as 600 itself still counts as wide.
void UnitDetailScreen::resizeEvent(QResizeEvent *event)
{
    PushedScreen::resizeEvent(event);
    const bool narrow = event->size().width() < narrowBreakpoint;
    if (narrow != _narrow) {
        _narrow = narrow;
        // Without this, _rebuild would return early during a reload and leave the page in the old
        // layout, and no later resize on the same side of the breakpoint would put it right.
        _built = false;
        _rebuild();
    }
}

// Returns a copy, so the result stays valid when the tenant list is reloaded. It is empty when no
// loaded tenant has the agreement's tenantId, and callers must handle that.
std::optional<Tenant> UnitDetailScreen::_tenantOf(const TenancyAgreement &agreement) const
{
    for (const Tenant &tenant : _tenants.tenants()) {
        if (tenant.id == agreement.tenantId)
            return tenant;
    }
    return std::nullopt;
}

// Refreshes _unit, _property and _occupants together, then picks one of three bodies: the unit's
// page, a waiting page while properties load, or the notice that the unit is gone. The property
// and the occupants depend on the unit, so without a unit both stay empty.
void UnitDetailScreen::_rebuild()
{
    // Any one model loading holds back a page that is already built. On the first load _built is
    // still false, so the page appears as soon as the unit is known, even if agreements or tenants
    // are still on their way; it is completed by the change that finds all three idle.
    const bool loading = _properties.isLoading() || _agreements.isLoading() || _tenants.isLoading();
    // While a reload runs the lists are the last ones received: keep what is shown.
    if (loading && _built)
        return;
    // Cleared before the search, so a unit that has left the list does not linger as a stale copy.
    // The handlers test _unit and do nothing while it is empty.
    _unit.reset();
    for (const Unit &unit : _properties.units()) {
        if (unit.id == _unitId) {
            _unit = unit;
            break;
        }
    }
    _property.reset();
    if (_unit) {
        for (const Property &property : _properties.properties()) {
            if (property.id == _unit->propertyId) {
                _property = property;
                break;
            }
        }
    }
    // Only active agreements count as occupants. The list keeps the model's order, and its size
    // drives the heading, the shared chip, the revenue bar and the termination text.
    _occupants.clear();
    for (const TenancyAgreement &agreement : _agreements.agreements()) {
        if (_unit && agreement.unitId == _unit->id && agreement.status == AgreementStatus::active)
            _occupants << agreement;
    }

    if (_unit) {
        setTitle(_unit->unitNumber);
        _editButton->show();
        setBody(_buildPage(*_unit));
        // From here on, reloads leave this page standing until they finish. The waiting page below
        // does not set the flag, so the next change can replace it even while loading goes on.
        _built = true;
    } else if (_properties.isLoading()) {
        // The unit's number is not known yet, so the title is blank, and the edit button is hidden
        // because _editUnit would have nothing to open.
        setTitle(QString());
        _editButton->hide();
        setBody(PortfolioWidgets::waitingPage(this));
    } else {
        // Properties have finished loading and the id is not among the units, so the unit is
        // treated as gone. If a later reload brings it back, the next _rebuild finds it and shows
        // its page again.
        setTitle(QStringLiteral("Unit"));
        _editButton->hide();
        setBody(PortfolioWidgets::missingPage(this,
            { .objectName = QStringLiteral("unitMissing"),
                .icon = QStringLiteral("door_front"),
                .text = QStringLiteral("This unit is no longer available."),
                .backLabel = QStringLiteral("Back to Units") }));
        _built = true;
    }
}

// Stacks header, specifications, services and occupants in one column inside a scroll area.
// `content` starts without a parent and passes to the scroll area in setWidget, so replacing the
// scroll area as the body takes the whole page with it.
QWidget *UnitDetailScreen::_buildPage(const Unit &unit)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("unitDetailPage"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    const int margin = _narrow ? 12 : 24;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(14);
    column->addWidget(_buildHeader(unit, content));
    column->addSpacing(6);

    column->addWidget(heading(QStringLiteral("Unit Specifications"), content));
    column->addWidget(_buildSpecs(unit, content));
    column->addSpacing(6);

    auto *servicesRow = new QHBoxLayout;
    servicesRow->setSpacing(12);
    auto *servicesTitle = heading(
        QStringLiteral("Offered Custom Services & Charges (%1)").arg(unit.services.size()),
        content);
    servicesTitle->setObjectName(QStringLiteral("servicesHeading"));
    servicesRow->addWidget(servicesTitle, 1);
    // The button is made without a parent; adding servicesRow to the page's column gives it one.
    // Services are part of the unit's form, so it opens the same dialog as the edit button in the
    // title.
    auto *configure
        = AppButton::textButton(QStringLiteral("Configure Services"), QStringLiteral("tune"));
    configure->setObjectName(QStringLiteral("configureServicesButton"));
    configure->setCompact(true);
    connect(configure, &QPushButton::clicked, this, &UnitDetailScreen::_editUnit);
    servicesRow->addWidget(configure, 0, Qt::AlignVCenter);
    column->addLayout(servicesRow);
    column->addWidget(_buildServices(unit, content));
    column->addSpacing(6);

    column->addWidget(_buildOccupants(content));
    // The stretch takes the spare height, which keeps a short page at the top instead of spreading
    // its sections apart.
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("unitDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so labels wrap or elide to fit. With the
    // horizontal bar off below, anything wider than the viewport would be cut off with no way to
    // reach it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// Builds two complete arrangements of the same facts and lets WidthSwitch choose between them.
// This choice goes by the card's width and is separate from _narrow, so it needs no rebuild. A
// fact added to one face must be added to the other too.
QWidget *UnitDetailScreen::_buildHeader(const Unit &unit, QWidget *parent)
{
    // The property can be missing while its unit is loaded, so the line has a fallback in place of
    // name and city.
    const QString propertyLine = _property
        ? _property->name + QStringLiteral(" \u2022 ") + _property->city
        : QStringLiteral("Unknown property");

    auto *wide = new QWidget;
    {
        auto *row = new QHBoxLayout(wide);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(PortfolioWidgets::tile(QStringLiteral("door_front"), 60, 30, std::nullopt,
                           IconTile::Shape::rounded, wide),
            0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto *numberRow = new QHBoxLayout;
        numberRow->setSpacing(10);
        auto *number
            = new ThemedLabel(unit.unitNumber, &AppTypography::titleLarge, TextRole::text, wide);
        number->setObjectName(QStringLiteral("unitHeaderNumber"));
        number->setElide(true);
        // Preferred width together with the stretch at the end of the row keeps the status badge
        // right beside the number. An Ignored policy would drop the number's natural width and let
        // the stretch compete for the space.
        number->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        number->setMinimumWidth(0);
        numberRow->addWidget(number, 0);
        numberRow->addWidget(StatusBadge::fromUnitStatus(unit.status, wide), 0, Qt::AlignVCenter);
        numberRow->addStretch(1);
        texts->addLayout(numberRow);
        auto *property
            = new ThemedLabel(propertyLine, &AppTypography::bodyMedium, TextRole::muted, wide);
        property->setObjectName(QStringLiteral("unitHeaderProperty"));
        property->setElide(true);
        // With its own width ignored, a long property name elides within the column instead of
        // pushing the rent off the card.
        property->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(property);
        row->addLayout(texts, 1);
        auto *rent = new QVBoxLayout;
        rent->setSpacing(2);
        auto *caption = new ThemedLabel(
            QStringLiteral("Monthly Rent"), &AppTypography::labelMedium, TextRole::muted, wide);
        caption->setAlignment(Qt::AlignRight);
        rent->addWidget(caption);
        // Both faces exist at the same time, so the rent has a different object name in each; a
        // lookup by name then finds exactly the one that is meant.
        QWidget *amount = money(unit.monthlyRent, 20, 700, "unitHeaderRent");
        rent->addWidget(amount, 0, Qt::AlignRight);
        row->addLayout(rent);
    }
    auto *narrow = new QWidget;
    {
        auto *column = new QVBoxLayout(narrow);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(PortfolioWidgets::tile(QStringLiteral("door_front"), 44, 22, std::nullopt,
                           IconTile::Shape::rounded, narrow),
            0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *numberRow = new QHBoxLayout;
        numberRow->setSpacing(8);
        auto *number
            = new ThemedLabel(unit.unitNumber, &AppTypography::titleLarge, TextRole::text, narrow);
        number->setElide(true);
        // Here the number takes all the width the badge leaves and elides within it, as the narrow
        // face has no trailing stretch.
        number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        numberRow->addWidget(number, 1);
        numberRow->addWidget(StatusBadge::fromUnitStatus(unit.status, narrow), 0, Qt::AlignVCenter);
        texts->addLayout(numberRow);
        auto *property
            = new ThemedLabel(propertyLine, &AppTypography::bodySmall, TextRole::muted, narrow);
        property->setElide(true);
        property->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(property);
        row->addLayout(texts, 1);
        column->addLayout(row);
        column->addWidget(new Divider(narrow));
        auto *rent = new QHBoxLayout;
        rent->addWidget(new ThemedLabel(QStringLiteral("Monthly Rent"), &AppTypography::labelMedium,
                            TextRole::muted, narrow),
            1);
        rent->addWidget(money(unit.monthlyRent, 18, 700, "unitHeaderRentNarrow"));
        column->addLayout(rent);
    }
    // headerBreakpoint is meant for the whole card, while the faces only get what is left inside
    // it. Padding takes 20 + 20 = 40, so the switch is set at 560 - 40 = 520, less the shadow's
    // left and right margins. The same padding must go to the card below, or the two would
    // disagree.
    const QMargins padding(20, 18, 20, 18);
    const QMargins shadow = AppCard::shadowMargins();
    const int inside = padding.left() + padding.right() + shadow.left() + shadow.right();
    auto *faces = new WidthSwitch(headerBreakpoint - inside, wide, narrow);
    auto *card = new AppCard({ .child = faces, .padding = padding }, parent);
    card->setObjectName(QStringLiteral("unitHeaderCard"));
    return card;
}

// Lays the figures out in a flow, 32 apart across and 16 down, so they move to further lines as
// the box narrows and need no separate narrow version.
QWidget *UnitDetailScreen::_buildSpecs(const Unit &unit, QWidget *parent)
{
    auto *box = new OutlineBox(parent);
    box->setObjectName(QStringLiteral("unitSpecs"));
    auto *flow = new FlowLayout(box, 32, 16);
    flow->setAlignment(Qt::AlignLeft);
    flow->setContentsMargins(18, 16, 18, 16);
    // Names each figure and adds it in one step; the order of the calls is the order on the page.
    const auto add = [&](QWidget *item, const char *objectName) {
        item->setObjectName(QString::fromLatin1(objectName));
        flow->addWidget(item);
    };
    add(figure(QStringLiteral("Unit Type"), Enums::label(unit.unitType), box), "specUnitType");
    add(figure(QStringLiteral("Floor"), QStringLiteral("Floor %1").arg(unit.floor), box),
        "specFloor");
    add(figure(QStringLiteral("Bedrooms"), QStringLiteral("%1 BHK").arg(unit.bedrooms), box),
        "specBedrooms");
    add(figure(QStringLiteral("Bathrooms"), QStringLiteral("%1 Baths").arg(unit.bathrooms), box),
        "specBathrooms");
    // Halves away from zero, as the other rounded figures.
    const qint64 area = std::llround(unit.areaSqFt);
    add(figure(QStringLiteral("Super Area"), QStringLiteral("%1 Sq. Ft").arg(area), box),
        "specArea");
    add(figure(QStringLiteral("Furnishing"), Enums::label(unit.furnishingStatus), box),
        "specFurnishing");
    // The deposit is an amount widget and not plain text, so it goes through amountFigure. The
    // amount and the figure around it carry separate object names.
    add(amountFigure(QStringLiteral("Security Deposit"),
            money(unit.securityDeposit, 14, 600, "specDepositAmount"), box),
        "specDeposit");
    return box;
}

// Shows either a hint on how to attach services or one row for each service, in the unit's own
// order.
QWidget *UnitDetailScreen::_buildServices(const Unit &unit, QWidget *parent)
{
    auto *box = new OutlineBox(parent);
    box->setObjectName(QStringLiteral("unitServices"));
    auto *column = new QVBoxLayout(box);
    if (unit.services.isEmpty()) {
        column->setContentsMargins(18, 16, 18, 16);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new IconGlyph(QStringLiteral("room_service"), 24, TextRole::muted, box), 0,
            Qt::AlignTop);
        auto *hint = new ThemedLabel(
            QStringLiteral("No custom services or add-on charges configured for this unit. Click "
                           "\"Configure Services\" to attach services like WiFi, Parking, Gym, "
                           "or Maintenance."),
            &AppTypography::bodyMedium, TextRole::muted, box);
        hint->setObjectName(QStringLiteral("noServicesHint"));
        hint->setWordWrap(true);
        row->addWidget(hint, 1);
        column->addLayout(row);
        return box;
    }
    column->setContentsMargins(16, 6, 16, 6);
    // The rows bring their own 12 above and below, so extra spacing here would only push the
    // dividers away from them.
    column->setSpacing(0);
    for (qsizetype i = 0; i < unit.services.size(); ++i) {
        // Dividers go between rows and not around them: three services get two.
        if (i > 0)
            column->addWidget(new Divider(box));
        column->addWidget(_serviceRow(unit.services.at(i), box));
    }
    return box;
}

// Creates the five parts once, then arranges them for the width the page was built for. The accent
// from the billing interval colours both the icon and the chip, so the two match.
QWidget *UnitDetailScreen::_serviceRow(const UnitService &service, QWidget *parent)
{
    const QColor accent = PortfolioWidgets::intervalColor(service.costingInterval);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("unitServiceRow"));
    row->setAccessibleName(service.serviceName);
    auto *icon = new IconGlyph(QStringLiteral("check_circle"), 22, TextRole::custom, row);
    icon->setObjectName(QStringLiteral("serviceIcon"));
    icon->setColor(accent);
    auto *name = new ThemedLabel(
        service.serviceName, weighted(&AppTypography::titleSmall, 700), TextRole::text, row);
    name->setObjectName(QStringLiteral("serviceName"));
    auto *line = new ThemedLabel(
        intervalLine(service.costingInterval), &AppTypography::bodySmall, TextRole::muted, row);
    line->setObjectName(QStringLiteral("serviceLine"));
    QWidget *cost = money(service.cost, 14, 700, "serviceCost");
    auto *chip = new Chip(Enums::suffix(service.costingInterval), accent, row);
    chip->setObjectName(QStringLiteral("serviceChip"));

    // Wide: one line, with the name and billing text taking the free width and the cost and chip
    // at the right. The return keeps the second layout from being put on the same row widget.
    if (!_narrow) {
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 12, 0, 12);
        layout->setSpacing(12);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(name);
        texts->addWidget(line);
        layout->addLayout(texts, 1);
        layout->addWidget(cost, 0, Qt::AlignVCenter);
        layout->addWidget(chip, 0, Qt::AlignVCenter);
        return row;
    }
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(icon, 0, Qt::AlignVCenter);
    name->setElide(true);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    layout->addLayout(top);
    line->setWordWrap(true);
    // 32 is the icon's 22 plus the spacing of 10 in the top line, so this text starts under the
    // name. The cost line below uses the same indent; change the icon size or the spacing and both
    // must follow.
    line->setContentsMargins(32, 0, 0, 0);
    layout->addWidget(line);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(32, 2, 0, 0);
    bottom->setSpacing(10);
    bottom->addWidget(cost);
    bottom->addWidget(chip, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    return row;
}

// The section has three forms. With no occupants it shows the vacant state, with one just that
// occupant's card, and with several also the shared chip and a bar with the total rent. The
// heading and the add button are there in each.
QWidget *UnitDetailScreen::_buildOccupants(QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("occupantsSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const int count = int(_occupants.size());
    auto *head = new QWidget(section);
    auto *headLayout = new AdaptiveLayout(head);
    headLayout->setBreakpoint(520);
    headLayout->setRowAlignment(Qt::AlignVCenter);
    headLayout->setColumnSpacing(10);
    auto *titleBox = new QWidget(head);
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    auto *title
        = heading(QStringLiteral("Current Tenancies & Occupants (%1)").arg(count), titleBox);
    title->setObjectName(QStringLiteral("occupantsHeading"));
    // The heading takes the free width, so it wraps only when the row is really short.
    titleRow->addWidget(title, 1);
    if (count > 1) {
        auto *shared = new Chip(QStringLiteral("Shared / PG"), titleBox);
        shared->setObjectName(QStringLiteral("sharedChip"));
        titleRow->addWidget(shared, 0, Qt::AlignVCenter);
    }
    headLayout->addWidget(titleBox, 1);
    auto *add = AppButton::outlined(count > 0 ? QStringLiteral("Add Occupant / Lease")
                                              : QStringLiteral("Assign Tenant / Lease"),
        QStringLiteral("person_add"));
    add->setObjectName(QStringLiteral("addOccupantButton"));
    add->setCompact(true);
    // No agreement is passed, so the form opens for a new lease with this unit filled in. The
    // vacant state's button further down does the same.
    connect(add, &QPushButton::clicked, this, [this] { _openAgreementForm(std::nullopt); });
    headLayout->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(head);

    if (count == 0) {
        EmptyState::Params vacant { .icon = QStringLiteral("person_off"),
            .title = QStringLiteral("Unit is currently vacant"),
            .message = QStringLiteral("No active tenancy agreement is linked to this unit. You "
                                      "can assign a tenant to generate rent dues.") };
        vacant.actionLabel = QStringLiteral("Assign Tenant");
        vacant.onAction = [this] { _openAgreementForm(std::nullopt); };
        auto *empty = new EmptyState(vacant, section);
        empty->setObjectName(QStringLiteral("vacantState"));
        column->addWidget(empty);
        // Leaves early, as there are neither cards nor a total to show.
        return section;
    }
    if (count > 1) {
        // The total adds up the occupants' own agreements and does not use the unit's monthlyRent.
        // Three beds at 6000, 6500 and 7000 give 19500. With a single occupant it would only
        // repeat the card, hence the test above.
        double revenue = 0;
        for (const TenancyAgreement &agreement : _occupants)
            revenue += agreement.monthlyRent;
        auto *bar = new OutlineBox(
            { .tint = ThemeController::roles().brandAccent,
                .border = AppColors::withAlpha(ThemeController::roles().brandAccent, 0.25) },
            section);
        bar->setObjectName(QStringLiteral("roomRevenueBar"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 12, 16, 12);
        auto *label
            = new ThemedLabel(QStringLiteral("Total Room Revenue (%1 Occupants):").arg(count),
                weighted(&AppTypography::bodyMedium, 600), TextRole::text, bar);
        label->setObjectName(QStringLiteral("roomRevenueLabel"));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        row->addWidget(money(revenue, 16, 700, "roomRevenueAmount"), 0, Qt::AlignVCenter);
        column->addWidget(bar);
    }
    for (const TenancyAgreement &agreement : _occupants)
        column->addWidget(_occupantCard(agreement, section));
    return section;
}

// The handlers hold their own copy of the agreement. The parameter refers to an element of
// _occupants, and _rebuild clears that list, so a captured reference would dangle.
QWidget *UnitDetailScreen::_occupantCard(const TenancyAgreement &agreement, QWidget *parent)
{
    const OccupantCard::Params params {
        .agreement = agreement,
        .tenant = _tenantOf(agreement),
        .onEdit = [this, agreement] { _openAgreementForm(agreement); },
        .onTerminate = [this, agreement] { _terminate(agreement); },
    };
    return OccupantCard::build(params, parent);
}

// Opens the unit's form, both for the title's edit button and for Configure Services.
void UnitDetailScreen::_editUnit()
{
    if (!_unit)
        return;
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _appContext;
            // Copied into the coroutine, where it lives until the dialog closes. A reload in the
            // meantime resets _unit, and the form must go on with the unit it was opened for.
            const std::optional<Unit> unit = _unit;
            const std::optional<QString> propertyId = unit->propertyId;
            co_await AddEditUnitDialog::show(this, context, propertyId, unit);
        },
        { .name = QStringLiteral("Edit unit") });
}

// With an agreement the form edits it; without one it starts a new lease.
void UnitDetailScreen::_openAgreementForm(std::optional<TenancyAgreement> agreement)
{
    if (!_unit)
        return;
    UiAction::run(this,
        [this, agreement](UiAction::Guard) -> QCoro::Task<void> {
            Navigator &navigator = _appContext.navigator();
            Navigator::AgreementForm form;
            form.agreement = agreement;
            // Only a new lease needs the property and unit preset; an existing agreement is passed
            // whole.
            if (!agreement) {
                form.initialPropertyId = _unit->propertyId;
                form.initialUnitId = _unit->id;
            }
            co_await navigator.openAgreementForm(this, std::move(form));
        },
        { .name = QStringLiteral("Agreement form") });
}

// Asks first, then terminates, then reloads the properties. The text and both ids are settled
// before the question appears, so they describe the occupant who was clicked.
void UnitDetailScreen::_terminate(const TenancyAgreement &agreement)
{
    if (!_unit)
        return;
    const QString message = terminationMessage(_tenantOf(agreement), int(_occupants.size()));
    // Plain copies, because `agreement` belongs to the card's handler and a rebuild during the
    // question can replace that card.
    const QString agreementId = agreement.id;
    const QString unitId = _unit->id;
    UiAction::run(this,
        [this, message, agreementId, unitId](UiAction::Guard guard) -> QCoro::Task<void> {
            // Taken before the first wait, so the later steps reach the models without going
            // through the screen's members.
            AgreementViewModel &agreements = _agreements;
            PropertyViewModel &properties = _properties;
            const ConfirmDialog::Options question { .title = QStringLiteral("Terminate Agreement?"),
                .message = message,
                .confirmLabel = QStringLiteral("Terminate"),
                .isDestructive = true };
            const bool confirmed = co_await ConfirmDialog::show(this, question);
            // Each co_await gives control back to the event loop, and the screen may close before
            // it returns. So the guard is tested after the question and again after the
            // termination, before anything more is started.
            if (!guard || !confirmed)
                co_return;
            co_await agreements.terminateAgreement(agreementId, unitId);
            if (!guard)
                co_return;
            // The unit's status follows here and on the unit list.
            co_await properties.loadAllData();
        },
        { .name = QStringLiteral("Terminate agreement") });
}
