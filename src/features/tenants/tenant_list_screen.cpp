/*
 * Shows the filtered tenants as a paged list of cards under a header and two filter controls. The
 * list asks for cards by index, through callbacks that read `_shown` and `_assignedUnits`, so both
 * must be current before the list is told to refresh. A change in the tenants, agreements or
 * properties leads to _refresh, which rebuilds both and then updates the list. Filter edits are
 * stored in the tenant view model through _changeFilter, which also sends the list back to its
 * first page.
 */
#include "features/tenants/tenant_list_screen.h"

#include "core/constants/enum_meta.h"
#include "domain/entities/first_by_id.h"
#include "features/agreements/agreement_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/add_edit_tenant_dialog.h"
#include "features/tenants/tenant_card.h"
#include "features/tenants/tenant_detail_screen.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/app_button.h"
#include "shared/components/app_header.h"
#include "shared/components/card_key.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/load_error_state.h"
#include "shared/components/paged_list_view.h"
#include "shared/context/app_context.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/view_models/unreadable_notice.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Dropdown value for "no status filter". It must stay outside the integer values of TenantStatus,
// because the dropdown's callback compares with it before casting the number back to a status.
constexpr int allStatuses = -1;

} // namespace

TenantListScreen::TenantListScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _tenants(context.model<TenantViewModel>())
    , _agreements(context.model<AgreementViewModel>())
    , _properties(context.model<PropertyViewModel>())
{
    setObjectName(QStringLiteral("tenantListScreen"));
    UnreadableNotice::watch(this, { &_tenants, &_agreements });
    // Filled before the list is made: its callbacks index into `_shown` and look units up in
    // `_assignedUnits`.
    _shown = _tenants.filteredTenants();
    _assignedUnits = assignedUnits(_agreements, _properties);

    _list = new PagedListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize },
            .itemLabel = QStringLiteral("tenants"),
            .onRetry = [this] { LoadErrorState::retry({ &_tenants, &_agreements, &_properties }); },
            .count = [this] { return int(_shown.size()); },
            .makeCard = [this](int index) { return new TenantCard(_cardParams(_shown.at(index))); },
            .cardKey =
                [this](int index) {
                    // The key covers all that the card shows from outside the tenant too: a new
                    // lease changes the unit text while the tenant stays equal. A tenant without a
                    // unit gets an invalid QVariant, which differs from a text.
                    const Tenant &tenant = _shown.at(index);
                    const std::optional<QString> unit = _assignedUnit(tenant.id);
                    return QVariant(QVariantList { CardKey::of(tenant),
                        unit ? QVariant(*unit) : QVariant() });
                },
            .renewCard =
                [this](QWidget *card, int index) {
                    // A card of the right type takes the new values in place; for another kind of
                    // widget the cast gives null and the callback reports false.
                    auto *shown = qobject_cast<TenantCard *>(card);
                    if (shown)
                        shown->setParams(_cardParams(_shown.at(index)));
                    return shown != nullptr;
                },
            .empty = {
                .icon = QStringLiteral("people_alt"),
                .title = QStringLiteral("No tenants found"),
                .message = QStringLiteral("Add tenant profiles to assign them to rented units."),
                .actionLabel = QStringLiteral("Add Tenant"),
                .onAction = [this] { _openAdd(); },
            },
            .spacing = 12,
        },
        this);
    _list->viewport()->setAutoFillBackground(false);

    // The header and the filters scroll with the rows, so a short window keeps room for them.
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("tenantListTop"));
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(20);
    auto *add = AppButton::filled(QStringLiteral("Add Tenant"), QStringLiteral("person_add"));
    add->setObjectName(QStringLiteral("addTenantButton"));
    connect(add, &QPushButton::clicked, this, &TenantListScreen::_openAdd);
    column->addWidget(new PageHeader(
        {
            .title = QStringLiteral("Tenants"),
            .subtitle = QStringLiteral("Manage tenant profiles, contact info, and lease records"),
            .action = add,
        },
        top));
    column->addWidget(_buildFilters(top));
    _list->setLeadingWidget(top);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_list);

    // Agreements and properties count as well as tenants, because the unit text on a card is put
    // together from an agreement, its unit and its property.
    for (ViewModel *model :
        std::initializer_list<ViewModel *> { &_tenants, &_agreements, &_properties })
        connect(model, &ViewModel::changed, this, &TenantListScreen::_refresh);
    _refresh();
    _updateLayoutForWidth();
}

TenantListScreen::~TenantListScreen() = default;

QHash<QString, QString> TenantListScreen::assignedUnits(
    const AgreementViewModel &agreements, const PropertyViewModel &properties)
{
    // Lookups by id, so each agreement costs two hash reads instead of two list searches. An
    // unknown id gives a null pointer, which the texts below check for.
    const QHash<QString, const Unit *> units = firstById(properties.units());
    const QHash<QString, const Property *> propertiesById = firstById(properties.properties());
    QHash<QString, QString> assigned;
    for (const TenancyAgreement &agreement : agreements.agreements()) {
        // The first active agreement of a tenant in list order wins; later ones are skipped, so
        // the order of the agreements decides which unit is shown.
        if (agreement.status != AgreementStatus::active || assigned.contains(agreement.tenantId))
            continue;
        const Unit *unit = units.value(agreement.unitId);
        const Property *property = propertiesById.value(agreement.propertyId);
        // Unit "A-101" in property "Lakeview" gives "A-101 (Lakeview)"; if the unit is not loaded
        // and its id is "u7", the text is "u7 (Lakeview)". Passing both texts to one arg() call
        // keeps a "%2" inside a unit number from being taken for the second marker.
        assigned.insert(agreement.tenantId,
            QStringLiteral("%1 (%2)").arg(
                unit ? unit->unitNumber : agreement.unitId, property ? property->name : QString()));
    }
    // An active lease whose row could not be read still names its tenant and unit.
    for (const AgreementViewModel::UnreadableLease &lease : agreements.unreadableLeases()) {
        // Readable agreements were entered first, so an unreadable lease only fills a gap. One
        // without a tenant id is passed over, as the id is the key of the result.
        if (!lease.active || lease.tenantId.isEmpty() || assigned.contains(lease.tenantId))
            continue;
        const Unit *unit = units.value(lease.unitId);
        const Property *property = propertiesById.value(lease.propertyId);
        assigned.insert(lease.tenantId,
            QStringLiteral("%1 (%2)").arg(
                unit ? unit->unitNumber : lease.unitId, property ? property->name : QString()));
    }
    return assigned;
}

std::optional<QString> TenantListScreen::_assignedUnit(const QString &tenantId) const
{
    // The iterator tells a missing tenant from one with a stored text, which value() with its
    // empty default would not.
    const auto found = _assignedUnits.constFind(tenantId);
    if (found == _assignedUnits.cend())
        return std::nullopt;
    return *found;
}

bool TenantListScreen::filtersSideBySide() const
{
    // Asks the layout for its present arrangement instead of comparing widths again, so the answer
    // follows what is on screen.
    return _filterLayout->isRow();
}

QWidget *TenantListScreen::_buildFilters(QWidget *parent)
{
    _filterBar = new QWidget(parent);
    _filterBar->setObjectName(QStringLiteral("tenantFilters"));
    auto *layout = new AdaptiveLayout(_filterBar);
    layout->setBreakpoint(filterBreakpoint);
    layout->setRowSpacing(16);
    layout->setColumnSpacing(10);
    layout->setRowAlignment(Qt::AlignVCenter);
    _filterLayout = layout;

    // The field shows the search the list is filtered by, also after coming back.
    _search = new AppTextField(
        {
            .hint = QStringLiteral("Search by tenant name, phone, email..."),
            .text = _tenants.searchQuery(),
            .prefixIcon = new IconGlyph(QStringLiteral("search"), 18, TextRole::muted),
            .onChanged =
                [this](const QString &text) {
                    _changeFilter([this, text] { _tenants.setSearchQuery(text); });
                },
        },
        _filterBar);
    _search->setObjectName(QStringLiteral("tenantSearchField"));
    layout->addWidget(_search, 1);

    QList<AppDropdown::Item> statuses { { .value = allStatuses,
        .text = QStringLiteral("All Statuses") } };
    for (const TenantStatus status : Enums::values<TenantStatus>())
        statuses.append({ .value = int(status), .text = Enums::label(status) });
    // The dropdown opens on the status the view model already filters by, so a newly built screen
    // agrees with its rows.
    const std::optional<TenantStatus> kept = _tenants.statusFilter();
    _statusFilter = new AppDropdown(
        {
            .value = kept ? int(*kept) : allStatuses,
            .items = statuses,
            .onChanged =
                [this](const QVariant &value) {
                    // The reverse of the item values above: -1 becomes an empty filter, any other
                    // number is cast back to its TenantStatus.
                    const int choice = value.toInt();
                    const std::optional<TenantStatus> status = choice == allStatuses
                        ? std::nullopt
                        : std::optional(TenantStatus(choice));
                    _changeFilter([this, status] { _tenants.setStatusFilter(status); });
                },
        },
        _filterBar);
    _statusFilter->setObjectName(QStringLiteral("tenantStatusFilter"));
    _statusFilter->setFixedWidth(220);
    layout->addWidget(_statusFilter, 0, Qt::AlignLeft);
    return _filterBar;
}

TenantCard::Params TenantListScreen::_cardParams(const Tenant &tenant)
{
    // The callbacks own copies. `_shown` is replaced on each refresh, so a reference into it could
    // outlive the tenant it names. Opening needs just the id; editing hands the form the tenant as
    // the card showed it.
    const QString id = tenant.id;
    return {
        .tenant = tenant,
        .assignedUnit = _assignedUnit(id),
        .onOpen = [this, id] { _openDetail(id); },
        .onEdit = [this, tenant] { _openEdit(tenant); },
    };
}

void TenantListScreen::_refresh()
{
    // Both sources of the cards are renewed before the first call on the list below, which may ask
    // for cards again.
    _shown = _tenants.filteredTenants();
    // Once per change of the lists, not once per card: every shown card asks on each refresh.
    _assignedUnits = assignedUnits(_agreements, _properties);
    // The spinner only stands in while nothing was read yet: a reload keeps the rows in place.
    _list->setLoading(_tenants.isLoading() && _tenants.tenants().isEmpty());
    // Unlike the spinner above, this is set during a reload with rows present. The spinner's test
    // looks at all tenants, not the filtered ones, so a search without hits does not bring it up.
    _list->setReloading(_tenants.isLoading());
    _list->setLoadError(LoadErrorState::errorOf({ &_tenants, &_agreements, &_properties }));
    // A new search or filter starts again at the first page.
    if (_resetOnRefresh) {
        _resetOnRefresh = false;
        _list->resetPaging();
    } else {
        _list->refresh();
    }
}

void TenantListScreen::_changeFilter(const std::function<void()> &change)
{
    // Set before the change runs, because the view model's notice may call _refresh from inside
    // change(). _refresh then clears the flag and resets the paging itself, and the check below
    // finds nothing left to do, so the paging is reset once.
    _resetOnRefresh = true;
    change();
    // No notice came (nothing changed): start again at the first page all the same.
    if (_resetOnRefresh) {
        _resetOnRefresh = false;
        _list->resetPaging();
    }
}

void TenantListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _updateLayoutForWidth();
}

void TenantListScreen::_updateLayoutForWidth()
{
    // Measured on the whole window, not on this widget: a window 599 wide gets margins of 12, one
    // of 600 gets 24. The list must exist by now, so the constructor calls this last.
    const int margin = window()->width() < compactBreakpoint ? 12 : 24;
    _list->widget()->layout()->setContentsMargins(margin, margin, margin, margin);
}

void TenantListScreen::_openAdd()
{
    // Nothing is touched after the wait, so the guard stays unnamed. The rows are refreshed by the
    // view models' change notices, not from here.
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            co_await AddEditTenantDialog::show(this, _context);
        },
        { .name = QStringLiteral("Add tenant") });
}

void TenantListScreen::_openEdit(const Tenant &tenant)
{
    // The tenant is captured by value, since the caller's reference may belong to a card that a
    // refresh replaces while the dialog is open.
    UiAction::run(this,
        [this, tenant](UiAction::Guard) -> QCoro::Task<void> {
            co_await AddEditTenantDialog::show(this, _context, tenant);
        },
        { .name = QStringLiteral("Edit tenant") });
}

void TenantListScreen::_openDetail(const QString &tenantId)
{
    TenantDetailScreen::open(this, _context, tenantId);
}
