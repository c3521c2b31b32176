/*
 * Shows the filtered agreements as a paged list of cards and starts the dialogs that create, open,
 * edit or terminate one. The view models hold the data and the chosen status; the screen keeps a
 * copy of the filtered rows, which the list's callbacks read by index. A change in the agreement,
 * property or tenant model leads to _refresh, which replaces that copy, passes on the loading and
 * error state and then updates the list. The user's actions run as coroutines through UiAction,
 * and termination reloads the properties once it has finished.
 */
#include "features/agreements/agreement_list_screen.h"

#include "core/constants/enum_meta.h"
#include "features/agreements/agreement_card.h"
#include "features/agreements/agreement_detail_dialog.h"
#include "features/agreements/agreement_lookup.h"
#include "features/agreements/agreement_view_model.h"
#include "features/agreements/create_agreement_dialog.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_header.h"
#include "shared/components/card_key.h"
#include "shared/components/load_error_state.h"
#include "shared/components/paged_list_view.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/forms/app_dropdown.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The dropdown value that means no filter. Real statuses travel through the same dropdown as their
// enum numbers, so this one must stay outside that range.
constexpr int allStatuses = -1;

} // namespace

AgreementListScreen::AgreementListScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _agreements(context.model<AgreementViewModel>())
    , _properties(context.model<PropertyViewModel>())
    , _tenants(context.model<TenantViewModel>())
{
    setObjectName(QStringLiteral("agreementListScreen"));
    UnreadableNotice::watch(this, { &_agreements });
    // The list's callbacks index into this copy, so it is filled before the list that may call
    // them exists.
    _shown = _agreements.filteredAgreements();

    _list = new PagedListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize },
            .itemLabel = QStringLiteral("agreements"),
            .onRetry = [this] { LoadErrorState::retry({ &_agreements, &_properties, &_tenants }); },
            .count = [this] { return int(_shown.size()); },
            .makeCard = [this](int index) { return _makeCard(_shown.at(index)); },
            .cardKey =
                [this](int index) {
                    // The card is built from all four records, so the key covers all four. A
                    // renamed tenant then changes the key although the agreement itself stayed the
                    // same.
                    const TenancyAgreement &agreement = _shown.at(index);
                    const AgreementLookup::Parties found
                        = AgreementLookup::parties(agreement, _tenants, _properties);
                    return QVariant(QVariantList { CardKey::of(agreement),
                        CardKey::of(found.tenant), CardKey::of(found.property),
                        CardKey::of(found.unit) });
                },
            .renewCard =
                [this](QWidget *card, int index) {
                    // Returning false reports that this widget could not be renewed, as it is not
                    // an AgreementCard. Otherwise the new parameters replace the callbacks too, so
                    // the buttons act on the current row's agreement.
                    auto *shown = qobject_cast<AgreementCard *>(card);
                    if (shown)
                        shown->setParams(_cardParams(_shown.at(index)));
                    return shown != nullptr;
                },
            .empty = {
                .icon = QStringLiteral("history_edu"),
                .title = QStringLiteral("No agreements found"),
                .message = QStringLiteral("Create lease agreements to link tenants to units and "
                                          "enable automatic rent dues."),
                .actionLabel = QStringLiteral("Create Agreement"),
                .onAction = [this] { _openNew(); },
            },
            .spacing = 12,
        },
        this);
    _list->viewport()->setAutoFillBackground(false);

    // The header and the filter scroll with the rows, so a short window keeps room for them.
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("agreementListTop"));
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(20);
    auto *add = AppButton::filled(QStringLiteral("New Agreement"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("newAgreementButton"));
    connect(add, &QPushButton::clicked, this, &AgreementListScreen::_openNew);
    column->addWidget(new PageHeader(
        {
            .title = QStringLiteral("Rental Agreements"),
            .subtitle = QStringLiteral("Active leases, historical contracts, rent terms, and "
                                       "conditions"),
            .action = add,
        },
        top));

    QList<AppDropdown::Item> statuses { { .value = allStatuses,
        .text = QStringLiteral("All Statuses") } };
    for (const AgreementStatus status : Enums::values<AgreementStatus>())
        statuses.append({ .value = int(status), .text = Enums::label(status) });
    // The filter lives in the view model, so a newly built screen opens with the status already in
    // force there, not with the "all" entry.
    const std::optional<AgreementStatus> kept = _agreements.statusFilter();
    _statusFilter = new AppDropdown(
        {
            .value = kept ? int(*kept) : allStatuses,
            .items = statuses,
            .onChanged = [this](const QVariant &value) { _chooseStatus(value); },
        },
        top);
    _statusFilter->setObjectName(QStringLiteral("agreementStatusFilter"));
    _statusFilter->setFixedWidth(220);
    column->addWidget(_statusFilter, 0, Qt::AlignLeft);
    _list->setLeadingWidget(top);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_list);

    // The cards join records of all three models, so a tenant or property that arrives after the
    // agreements must also redraw rows that first showed bare identifiers.
    for (ViewModel *model :
        std::initializer_list<ViewModel *> { &_agreements, &_properties, &_tenants })
        connect(model, &ViewModel::changed, this, &AgreementListScreen::_refresh);
    // A theme change touches none of the records the card keys are made from, so the cards are
    // remade outright instead of refreshed.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        [this] { _list->remakeAll(); });
    // The signals report later changes only; this first call brings in whatever the models hold
    // already, along with their loading and error state.
    _refresh();
    _applyMargins();
}

AgreementListScreen::~AgreementListScreen() = default;

void AgreementListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyMargins();
}

void AgreementListScreen::_applyMargins()
{
    // The window's width, not the screen's: the docked sidebar takes room from the screen.
    const int margin = window()->width() < compactBreakpoint ? 12 : 24;
    // Resizing calls this often, so the layout is touched only when the margin switches, for
    // example from 24 to 12 as the window goes from 600 to 599 wide. The field starts at -1, which
    // matches neither value, so the first call gets through.
    if (margin == _margin)
        return;
    _margin = margin;
    if (QLayout *content = _list->widget()->layout())
        content->setContentsMargins(margin, margin, margin, margin);
}

QWidget *AgreementListScreen::_makeCard(const TenancyAgreement &agreement)
{
    return new AgreementCard(_cardParams(agreement));
}

AgreementCard::Params AgreementListScreen::_cardParams(const TenancyAgreement &agreement)
{
    const AgreementLookup::Parties found
        = AgreementLookup::parties(agreement, _tenants, _properties);
    // Each callback captures its own copy of the agreement. The reference passed in can point into
    // _shown, which the next _refresh replaces while the card and its buttons live on.
    return {
        .agreement = agreement,
        .tenant = found.tenant,
        .property = found.property,
        .unit = found.unit,
        .onOpen = [this, agreement] { _openDetail(agreement); },
        .onEdit = [this, agreement] { _openEdit(agreement); },
        .onTerminate = [this, agreement] { _terminate(agreement); },
    };
}

void AgreementListScreen::_refresh()
{
    // Replaced before the list is told anything, because its count, key and card callbacks all
    // read these rows.
    _shown = _agreements.filteredAgreements();
    // The spinner only stands in while nothing was read yet: a reload keeps the rows in place.
    _list->setLoading(_agreements.isLoading() && _agreements.agreements().isEmpty());
    _list->setReloading(_agreements.isLoading());
    _list->setLoadError(LoadErrorState::errorOf({ &_agreements, &_properties, &_tenants }));
    // The request for the first page is used up by one refresh. Later reloads take the other
    // branch, so a background update does not throw the user back to the top.
    if (_resetOnRefresh) {
        _resetOnRefresh = false;
        _list->resetPaging();
    } else {
        _list->refresh();
    }
}

void AgreementListScreen::_resetPagination()
{
    // Only leaves a note for the next _refresh; the paging itself must wait until the newly
    // filtered rows are in _shown.
    _resetOnRefresh = true;
}

void AgreementListScreen::_chooseStatus(const QVariant &choice)
{
    const int value = choice.toInt();
    // The "all" entry becomes an empty optional; any other value is turned back into the status
    // whose number the constructor put in the dropdown.
    const std::optional<AgreementStatus> status
        = value == allStatuses ? std::nullopt : std::optional(AgreementStatus(value));
    // Must come before the filter is set: the model's changed signal runs _refresh, which would
    // otherwise find no request and keep the old paging for the new rows.
    _resetPagination();
    _agreements.setStatusFilter(status);
}

void AgreementListScreen::_openNew()
{
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            // Options without an agreement ask for a new one; _openEdit uses the same dialog with
            // that field set.
            const CreateAgreementDialog::Options fresh;
            co_await CreateAgreementDialog::show(this, context, fresh);
        },
        { .name = QStringLiteral("New agreement") });
}

void AgreementListScreen::_openDetail(const TenancyAgreement &agreement)
{
    UiAction::run(this,
        [this, agreement](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            // Captures belong to the lambda object, while locals belong to the coroutine's own
            // frame. Copying the agreement into a local keeps it alive for as long as the dialog
            // is awaited.
            const TenancyAgreement shown = agreement;
            co_await AgreementDetailDialog::show(this, context, shown);
        },
        { .name = QStringLiteral("Open agreement") });
}

void AgreementListScreen::_openEdit(const TenancyAgreement &agreement)
{
    UiAction::run(this,
        [this, agreement](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            CreateAgreementDialog::Options edit;
            edit.agreement = agreement;
            co_await CreateAgreementDialog::show(this, context, std::move(edit));
        },
        { .name = QStringLiteral("Edit agreement") });
}

void AgreementListScreen::_terminate(const TenancyAgreement &agreement)
{
    // Only the two identifiers are needed after the question, so they are copied and the caller's
    // agreement may go away in the meantime.
    const QString agreementId = agreement.id;
    const QString unitId = agreement.unitId;
    UiAction::run(this,
        [this, agreementId, unitId](UiAction::Guard guard) -> QCoro::Task<void> {
            // Taken before the first await, so that the later steps need not go through the screen
            // to reach the models.
            AgreementViewModel &agreements = _agreements;
            PropertyViewModel &properties = _properties;
            ConfirmDialog::Options question;
            question.title = QStringLiteral("Terminate Agreement");
            question.message = QStringLiteral("Are you sure you want to terminate this active "
                                              "lease? The unit will be marked as Available.");
            question.isDestructive = true;
            const bool confirmed = co_await ConfirmDialog::show(this, question);
            // The screen can go away while the question is open, so the guard is tested after each
            // await. A declined question ends here too, with nothing changed.
            if (!guard || !confirmed)
                co_return;
            // Awaited to the end before the reload below, which would otherwise read the unit's
            // old status. An exception here leaves the coroutine and skips that reload.
            co_await agreements.terminateAgreement(agreementId, unitId);
            if (!guard)
                co_return;
            // Unit screens show the unit's new status.
            co_await properties.loadAllData();
        },
        { .name = QStringLiteral("Terminate agreement") });
}
