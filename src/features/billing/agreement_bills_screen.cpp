#include "features/billing/agreement_bills_screen.h"

#include "core/constants/enum_meta.h"
#include "core/errors/error_handler.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/lease_calendar.h"
#include "domain/services/money_math.h"
#include "domain/services/report_engine.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/bill_card.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/generate_agreement_bills_dialog.h"
#include "features/billing/record_utility_bill_dialog.h"
#include "features/billing/widgets/billing_widgets.h"
#include "features/billing/widgets/tile_grid.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/avatar.h"
#include "shared/components/currency_display.h"
#include "shared/components/fit_label.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_text.h"
#include "shared/components/load_error_state.h"
#include "shared/components/card_list_view.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/context/app_context.h"
#include "shared/context/navigator.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAllEntries = -1;

// Resumes its awaiter once the object is gone (from the event loop, never inside the
// destructor of what is being torn down).
class DestroyedAwaitable
{
public:
    explicit DestroyedAwaitable(QObject *object)
        : _object(object)
    { }
    bool await_ready() const noexcept { return !_object; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(_object, &QObject::destroyed, [handle] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept { }

private:
    QPointer<QObject> _object;
};

QWidget *term(const QString &label, QWidget *value, const char *name)
{
    return BillingWidgets::captioned(label, value, name, 18);
}

QWidget *term(const QString &label, const QString &value, const char *name)
{
    return term(label, new ThemedLabel(value, &AppTypography::labelLarge, TextRole::text), name);
}

// One lease-card figure: its label with the icon at the right and the value in the accent.
QWidget *kpiTile(const QColor &accent, const QString &icon, const QString &label,
    const QString &value, bool highlight, const char *name)
{
    auto *tile = new TintBox(
        [accent, highlight] {
            const ColorRoles &roles = ThemeController::roles();
            if (highlight)
                return TintBox::Colors { .fill = AppColors::withAlpha(accent, 0.08),
                    .border = AppColors::withAlpha(accent, 0.3) };
            return TintBox::Colors { .fill = roles.raisedFill, .border = roles.border };
        },
        12);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setProperty("highlighted", highlight);
    tile->contentLayout()->setContentsMargins(12, 8, 12, 8);
    tile->contentLayout()->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *caption = new ThemedLabel(label, &AppTypography::labelSmall, TextRole::muted);
    caption->setElide(true);
    top->addWidget(caption, 1);
    auto *glyph = new IconGlyph(icon, 16);
    glyph->setObjectName(u"kpiIcon"_s);
    if (accent.isValid())
        glyph->setColor(accent);
    else
        glyph->setRole(TextRole::muted);
    top->addWidget(glyph);
    tile->contentLayout()->addLayout(top);
    auto *text = new FitLabel(value, &AppTypography::titleMedium, TextRole::text);
    text->setObjectName(u"kpiValue"_s);
    if (accent.isValid())
        text->setCustomColor(accent);
    tile->contentLayout()->addWidget(text);
    return tile;
}

// The lease card's figures: invoiced, collected, outstanding (red while anything is owed) and
// the number of invoices.
QList<QWidget *> figureTiles(const BillingFigures::LeaseFigures &sums)
{
    const bool owed = MoneyMath::isPositive(sums.outstanding);
    // Bills that could not be read owe what nobody knows: never a settled green.
    const bool unknown = !owed && sums.unreadableBills > 0;
    const QColor outstandingColour = owed ? BillingWidgets::owedRed
        : unknown                         ? QColor(0xB4, 0x53, 0x09)
                                          : BillingWidgets::settledGreen;
    return {
        kpiTile(BillingWidgets::brandBlue, u"receipt"_s, u"Total Invoiced"_s,
            CurrencyFormatter::format(sums.invoiced), false, "kpiInvoiced"),
        kpiTile(BillingWidgets::settledGreen, u"check_circle"_s, u"Total Collected"_s,
            CurrencyFormatter::format(sums.collected), false, "kpiCollected"),
        kpiTile(outstandingColour, owed || unknown ? u"warning"_s : u"verified"_s,
            u"Outstanding Balance"_s,
            BillingFigures::balanceText(sums.outstanding, sums.unreadableBills), owed || unknown,
            "kpiOutstanding"),
        kpiTile(QColor(), u"inventory"_s, u"Total Invoices"_s, QString::number(sums.invoices),
            false, "kpiInvoices"),
    };
}

} // namespace

AgreementBillsScreen::AgreementBillsScreen(
    QWidget *from, AppContext &context, TenancyAgreement agreement)
    : PushedScreen(from)
    , _context(context)
    , _billing(context.model<BillingViewModel>())
    , _agreements(context.model<AgreementViewModel>())
    , _properties(context.model<PropertyViewModel>())
    , _tenants(context.model<TenantViewModel>())
    , _agreement(std::move(agreement))
{
    setObjectName(u"agreementBillsScreen"_s);
    UnreadableNotice::watch(this, { &_billing });
    _filtered
        = BillingFigures::filterBills(agreementBills(), _searchQuery, _typeFilter, _statusFilter);
    _readParties();

    _rows = new BillCardDelegate::Rows(&BillCardDelegate::readOut, this);
    _cards = new BillCardDelegate(*_rows, _context, this, this);
    _list = new CardListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize, .clampToTotal = false },
            .itemLabel = u"bills"_s,
            .onRetry = [this] { LoadErrorState::retry({ &_billing, &_agreements }); },
            .empty = {
                .icon = u"receipt_long"_s,
                .title = u"No bills found for this agreement"_s,
                .message = u"Use the \"Generate Bills\" button above to generate scheduled rent and utility dues."_s,
                .actionLabel = u"Generate Bills"_s,
                .onAction =
                    [this] {
                        _run(u"Generate bills"_s, [](AgreementBillsScreen *self) -> QCoro::Task<void> {
                            const TenancyAgreement opening = self->_agreement;
                            co_await GenerateAgreementBillsDialog::show(self, self->_context, opening);
                        });
                    },
            },
            .spacing = 12,
        },
        _rows, _cards, this);
    _list->setObjectName(u"agreementBillsList"_s);

    // Built where it stays: a tree that moves under another parent is restyled widget by widget.
    auto *top = new QWidget(_list->viewport());
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(16);
    _leaseHolder = new QVBoxLayout;
    _leaseHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_leaseHolder);
    _heading = new ThemedLabel(QString(), &AppTypography::titleMedium, TextRole::text);
    _heading->setObjectName(u"agreementBillsHeading"_s);
    column->addWidget(_heading);
    column->addWidget(_buildFilters(top));
    _list->setLeadingWidget(top);

    _buildTitleActions();
    setBody(_list);

    BillingWidgets::rebuildOnChange(
        this, { &_billing, &_properties, &_tenants, &_agreements }, [this] { _rebuild(); });
    // The lease card takes its colours when made: made again in another theme.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &AgreementBillsScreen::_rebuildLeaseCard);
    _rebuild();
}

AgreementBillsScreen::~AgreementBillsScreen() = default;

QCoro::Task<bool> AgreementBillsScreen::open(
    QWidget *from, AppContext &context, TenancyAgreement agreement)
{
    auto *page = new AgreementBillsScreen(from, context, std::move(agreement));
    auto wentBack = std::make_shared<bool>(false);
    QObject::connect(page, &PushedScreen::wentBack, page, [wentBack] { *wentBack = true; });
    page->push();
    co_await DestroyedAwaitable(page);
    const bool result = *wentBack;
    co_return result;
}

TenancyAgreement AgreementBillsScreen::currentAgreement() const
{
    for (const TenancyAgreement &agreement : _agreements.agreements()) {
        if (agreement.id == _agreement.id)
            return agreement;
    }
    return _agreement;
}

BillingFigures::LeaseParties AgreementBillsScreen::parties() const
{
    return BillingFigures::partiesOf(currentAgreement(), _tenants, _properties);
}

QList<Bill> AgreementBillsScreen::agreementBills() const
{
    return _billing.getBillsForAgreement(currentAgreement().id);
}

BillingFigures::LeaseFigures AgreementBillsScreen::figures() const
{
    return BillingFigures::leaseFigures(agreementBills());
}

void AgreementBillsScreen::_buildTitleActions()
{
    titleLabel()->setObjectName(u"agreementBillsTitle"_s);
    subtitleLabel()->setObjectName(u"agreementBillsSubtitle"_s);
    auto *refresh = AppButton::textButton(QString(), u"refresh"_s);
    refresh->setObjectName(u"refreshBillsButton"_s);
    refresh->setToolTip(u"Refresh Bills"_s);
    refresh->setAccessibleName(u"Refresh Bills"_s);
    connect(refresh, &QPushButton::clicked, this, [this] { _billing.startLoad(); });
    addTitleAction(refresh);
}

QWidget *AgreementBillsScreen::_buildFilters(QWidget *parent)
{
    _filterBar = new QWidget(parent);
    _filterBar->setObjectName(u"agreementBillsFilters"_s);
    auto *flow = new FlowLayout(_filterBar, 10, 10);
    flow->setAlignment(Qt::AlignLeft);
    _search = new AppTextField({
        .hint = u"Search period or notes..."_s,
        .prefixIcon = new IconGlyph(u"search"_s, 18, TextRole::muted),
        .onChanged
        = [this](const QString &text) { _changeFilter([this, text] { _searchQuery = text; }); },
    });
    _search->setObjectName(u"billSearchField"_s);
    _search->setFixedWidth(240);
    flow->addWidget(_search);

    QList<AppDropdown::Item> types { { .value = kAllEntries, .text = u"All Bill Types"_s } };
    for (const BillingType type : Enums::values<BillingType>())
        types.append({ .value = int(type), .text = Enums::label(type) });
    _typeField = new AppDropdown({
        .value = kAllEntries,
        .items = types,
        .onChanged =
            [this](const QVariant &value) {
                const int choice = value.toInt();
                const std::optional<BillingType> type
                    = choice == kAllEntries ? std::nullopt : std::optional(BillingType(choice));
                _changeFilter([this, type] { _typeFilter = type; });
            },
    });
    _typeField->setObjectName(u"billTypeFilter"_s);
    _typeField->setFixedWidth(200);
    flow->addWidget(_typeField);

    QList<AppDropdown::Item> statuses { { .value = kAllEntries, .text = u"All Statuses"_s } };
    for (const BillStatus status : Enums::values<BillStatus>())
        statuses.append({ .value = int(status), .text = Enums::label(status) });
    _statusField = new AppDropdown({
        .value = kAllEntries,
        .items = statuses,
        .onChanged =
            [this](const QVariant &value) {
                const int choice = value.toInt();
                const std::optional<BillStatus> status
                    = choice == kAllEntries ? std::nullopt : std::optional(BillStatus(choice));
                _changeFilter([this, status] { _statusFilter = status; });
            },
    });
    _statusField->setObjectName(u"billStatusFilter"_s);
    _statusField->setFixedWidth(190);
    flow->addWidget(_statusField);
    return _filterBar;
}

void AgreementBillsScreen::_changeFilter(const std::function<void()> &store)
{
    // Back to the first page before the new value is applied.
    _list->pager().reset();
    store();
    _filtered
        = BillingFigures::filterBills(agreementBills(), _searchQuery, _typeFilter, _statusFilter);
    _heading->setText(u"Agreement Bills (%1)"_s.arg(_filtered.size()));
    _list->resetPaging();
    _showBills();
}

void AgreementBillsScreen::_rebuild()
{
    _filtered
        = BillingFigures::filterBills(agreementBills(), _searchQuery, _typeFilter, _statusFilter);
    _readParties();
    _updateTitle();
    if (_leaseShownNow() != _leaseShown)
        _rebuildLeaseCard();
    else
        _renewLeaseFigures();
    _heading->setText(u"Agreement Bills (%1)"_s.arg(_filtered.size()));
    _list->setLoading(_billing.isLoading());
    _list->setReloading(_billing.isLoading());
    _list->setLoadError(LoadErrorState::errorOf({ &_billing, &_agreements }));
    _showBills();
}

// The filtered bills as the list's rows: the cards whose bill, payments or lease changed are
// painted again.
void AgreementBillsScreen::_showBills()
{
    const QDate today = Platform::clock().today();
    if (!_cardLease || _cardLease->parties != _cardParties || _cardLease->agreement != _agreement)
        _cardLease = BillCardDelegate::shareLease({ .parties = _cardParties, .agreement = _agreement });
    QList<BillCardDelegate::Row> rows;
    rows.reserve(_filtered.size());
    for (const Bill &bill : std::as_const(_filtered))
        rows.append({ .bill = bill,
            .payments = _billing.getPaymentsForBill(bill.id),
            .lease = _cardLease,
            .day = today });
    _rows->setRows(std::move(rows));
}

void AgreementBillsScreen::_updateTitle()
{
    const TenancyAgreement agreement = currentAgreement();
    const BillingFigures::LeaseParties &found = _cardParties;
    setTitle((found.tenant ? found.tenant->fullName : u"Tenant"_s) + u" • Unit "_s
        + (found.unit ? found.unit->unitNumber : QString()));
    setSubtitle((found.property ? found.property->name : QString()) + u" • Agreement #"_s
        + agreement.id.left(8).toUpper());
}

// Everything _buildLeaseCard reads but the sums, which _renewLeaseFigures follows.
AgreementBillsScreen::LeaseShown AgreementBillsScreen::_leaseShownNow() const
{
    return { currentAgreement(), _cardParties, _isPrintingStatement };
}

void AgreementBillsScreen::_rebuildLeaseCard()
{
    _leaseShown = _leaseShownNow();
    if (_leaseCard) {
        _leaseCard->hide();
        _leaseCard->deleteLater();
    }
    _leaseCard = _buildLeaseCard();
    _leaseHolder->addWidget(_leaseCard);
}

// A payment or a new bill changes the lease's sums alone: only the figure tiles are made again,
// in the card that stays.
void AgreementBillsScreen::_renewLeaseFigures()
{
    BillingFigures::LeaseFigures sums = BillingFigures::leaseFigures(agreementBills());
    sums.unreadableBills = _billing.unreadableBillsOf(_agreement.id);
    if (!_leaseFigures || sums == _leaseSums)
        return;
    _leaseSums = sums;
    _leaseFigures->setTiles(figureTiles(sums));
}

QWidget *AgreementBillsScreen::_buildLeaseCard()
{
    const TenancyAgreement agreement = currentAgreement();
    const BillingFigures::LeaseParties &found = _cardParties;
    auto *card = new AppCard(_leaseHolder->parentWidget());
    card->setObjectName(u"leaseCard"_s);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(12);

    auto *who = new QHBoxLayout;
    who->setSpacing(14);
    auto *avatar = new Avatar(found.tenant ? found.tenant->fullName : QString(), 52);
    avatar->setObjectName(u"leaseAvatar"_s);
    who->addWidget(avatar, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto *name = new ThemedLabel(found.tenant ? found.tenant->fullName : u"Unknown Tenant"_s,
        &AppTypography::titleMedium, TextRole::text);
    name->setObjectName(u"leaseTenantName"_s);
    nameRow->addWidget(name, 0);
    nameRow->addWidget(StatusBadge::fromAgreementStatus(agreement.status));
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    const QString phone
        = found.tenant && !found.tenant->phone.isEmpty() ? found.tenant->phone : u"-"_s;
    const QString email
        = found.tenant && !found.tenant->email.isEmpty() ? found.tenant->email : u"-"_s;
    auto *contact = new QWidget;
    contact->setObjectName(u"leaseContact"_s);
    auto *contactRow = new QHBoxLayout(contact);
    contactRow->setContentsMargins(0, 0, 0, 0);
    contactRow->setSpacing(8);
    auto *phoneText
        = new IconText(u"phone"_s, phone, &AppTypography::bodySmall, TextRole::muted, contact);
    phoneText->setObjectName(u"leasePhone"_s);
    auto *emailText
        = new IconText(u"email"_s, email, &AppTypography::bodySmall, TextRole::muted, contact);
    emailText->setObjectName(u"leaseEmail"_s);
    emailText->label()->setElide(true);
    contactRow->addWidget(phoneText);
    contactRow->addWidget(
        new ThemedLabel(u"•"_s, &AppTypography::bodySmall, TextRole::muted, contact));
    contactRow->addWidget(emailText, 1);
    lines->addWidget(contact);
    auto *location = new IconText(u"place"_s,
        (found.property ? found.property->name : QString()) + u" • Unit "_s
            + (found.unit ? found.unit->unitNumber : QString()) + u" ("_s
            + (found.property ? found.property->fullAddress() : QString()) + u")"_s,
        &AppTypography::bodySmall, TextRole::muted);
    location->setObjectName(u"leaseLocation"_s);
    location->label()->setWordWrap(true);
    location->label()->setMaximumHeight(int(location->label()->fontMetrics().lineSpacing() * 2.4));
    lines->addWidget(location);
    who->addLayout(lines, 1);
    column->addLayout(who);

    if (found.unit && !found.unit->services.isEmpty()) {
        auto *chips = new QWidget;
        chips->setObjectName(u"leaseServiceChips"_s);
        auto *flow = new FlowLayout(chips, 8, 8);
        flow->setAlignment(Qt::AlignLeft);
        for (const UnitService &service : found.unit->services) {
            const QString text = service.serviceName + u": "_s
                + CurrencyFormatter::format(service.cost) + u" ("_s
                + Enums::suffix(service.costingInterval) + u")"_s;
            flow->addWidget(TintBox::chip(
                u"room_service"_s, text, QColor(0x03, 0x69, 0xA1), QColor(0xE0, 0xF2, 0xFE)));
        }
        column->addWidget(chips);
    }

    auto *buttons = new QWidget;
    buttons->setObjectName(u"leaseButtons"_s);
    auto *buttonFlow = new FlowLayout(buttons, 8, 8);
    buttonFlow->setAlignment(Qt::AlignLeft);
    const auto addButton = [&](AppButton *button, const char *objectName,
                               std::function<QCoro::Task<void>(AgreementBillsScreen *)> action) {
        button->setObjectName(QString::fromLatin1(objectName));
        button->setCompact(true);
        const QString label = button->text();
        connect(
            button, &QPushButton::clicked, this, [this, label, action] { _run(label, action); });
        buttonFlow->addWidget(button);
    };
    addButton(AppButton::outlined(u"Lease Details"_s, u"description"_s), "leaseDetailsButton",
        [](AgreementBillsScreen *self) -> QCoro::Task<void> {
            const TenancyAgreement current = self->currentAgreement();
            Navigator &navigator = self->_context.navigator();
            co_await navigator.openAgreementDetails(self, current);
        });
    addButton(AppButton::outlined(u"Edit / Services"_s, u"edit"_s), "leaseEditButton",
        [](AgreementBillsScreen *self) -> QCoro::Task<void> {
            const Navigator::AgreementForm form { .agreement = self->currentAgreement() };
            Navigator &navigator = self->_context.navigator();
            co_await navigator.openAgreementForm(self, form);
        });
    addButton(AppButton::filled(u"Generate Bills"_s, u"autorenew"_s), "leaseGenerateButton",
        [](AgreementBillsScreen *self) -> QCoro::Task<void> {
            const TenancyAgreement current = self->currentAgreement();
            co_await GenerateAgreementBillsDialog::show(self, self->_context, current);
        });
    addButton(AppButton::outlined(u"Record Utility"_s, u"flash_on"_s), "leaseUtilityButton",
        [](AgreementBillsScreen *self) -> QCoro::Task<void> {
            std::optional<TenancyAgreement> current = self->currentAgreement();
            co_await RecordUtilityBillDialog::show(self, self->_context, std::move(current));
        });
    auto *statement = AppButton::outlined(u"Print Statement"_s, u"print"_s);
    statement->setObjectName(u"leaseStatementButton"_s);
    statement->setCompact(true);
    connect(statement, &QPushButton::clicked, this, &AgreementBillsScreen::printStatement);
    if (_isPrintingStatement) {
        statement->setBusy(true);
        statement->busySpinner()->setObjectName(u"statementSpinner"_s);
    }
    buttonFlow->addWidget(statement);
    column->addWidget(buttons);

    auto *terms = new QWidget;
    terms->setObjectName(u"leaseTerms"_s);
    auto *termFlow = new FlowLayout(terms, 10, 10);
    termFlow->setAlignment(Qt::AlignLeft);
    termFlow->addWidget(term(u"Monthly Rent"_s,
        new CurrencyDisplay({ .amount = agreement.monthlyRent, .fontSize = 14, .fontWeight = 700 }),
        "leaseRent"));
    termFlow->addWidget(term(u"Rent Due Day"_s,
        LeaseCalendar::dayOrdinal(agreement.rentDueDay) + u" of month"_s, "leaseDueDay"));
    termFlow->addWidget(term(
        u"Grace Period"_s, QString::number(agreement.gracePeriodDays) + u" days"_s, "leaseGrace"));
    termFlow->addWidget(term(u"Security Deposit"_s,
        new CurrencyDisplay({ .amount = agreement.securityDeposit, .fontSize = 14 }),
        "leaseDeposit"));
    termFlow->addWidget(term(u"Lease Validity"_s,
        AppDateUtils::formatDate(agreement.startDate) + u" - "_s
            + AppDateUtils::formatDate(agreement.endDate),
        "leaseValidity"));
    column->addWidget(terms);

    _leaseSums = BillingFigures::leaseFigures(agreementBills());
    _leaseSums.unreadableBills = _billing.unreadableBillsOf(_agreement.id);
    auto *grid = new TileGrid([](int width) {
        const int columns = width >= 900 ? 4 : width >= 480 ? 2 : 1;
        return width >= 600 ? TileGrid::Shape { columns, 72, 12 }
                            : TileGrid::Shape { columns, 68, 8 };
    });
    grid->setObjectName(u"leaseFigures"_s);
    grid->setTiles(figureTiles(_leaseSums));
    _leaseFigures = grid;
    column->addWidget(grid);
    return card;
}

void AgreementBillsScreen::_readParties()
{
    _cardParties = parties();
}

void AgreementBillsScreen::printStatement()
{
    const BillingFigures::LeaseParties found = parties();
    if (!found.complete()) {
        ErrorHandler::showErrorSnackBar(u"Required lease details missing for statement."_s);
        return;
    }
    if (_isPrintingStatement)
        return;
    ReportEngine::StatementInput input { .agreement = currentAgreement(),
        .bills = agreementBills(),
        .property = *found.property,
        .tenant = *found.tenant,
        .unit = *found.unit };
    UiAction::run(this,
        [input](UiAction::Guard) -> QCoro::Task<void> {
            ReportEngine::StatementInput statement = input;
            const DocumentOutcome outcome
                = co_await ReportEngine::printAgreementStatement(std::move(statement));
            ErrorHandler::showDocumentSaved(outcome);
        },
        { .name = u"Print statement"_s, .busy = [this](bool busy) {
             _isPrintingStatement = busy;
             _rebuildLeaseCard();
         } });
}

void AgreementBillsScreen::_run(
    const QString &name, std::function<QCoro::Task<void>(AgreementBillsScreen *)> action)
{
    UiAction::run(this,
        [this, action](UiAction::Guard) -> QCoro::Task<void> { co_await action(this); },
        { .name = name });
}

void AgreementBillsScreen::resizeEvent(QResizeEvent *event)
{
    PushedScreen::resizeEvent(event);
    const bool compact = event->size().width() < compactWidth;
    const int margin = compact ? 12 : 20;
    _list->setContentMargins(QMargins(margin, margin, margin, margin));
    _search->setFixedWidth(compact ? std::max(200, event->size().width() - 2 * margin - 8) : 240);
    if (compact != _compact) {
        _compact = compact;
        _cards->setNarrow(compact);
    }
}
