/*
 * Builds the billing desk's widgets once and then refreshes them from four shared view models. A
 * model change leads to _rebuild, which takes the active agreements, filters them by the search
 * text and updates both the figures and the cards; a change of the search text goes through
 * _applySearch, which leaves the figures alone. Both must call _refilter before the count and the
 * cards are set, because those read _filtered. _deskFigures and _showCards keep the lists they
 * last worked from and return early while nothing they read has changed. Dialogs and pages are
 * opened from coroutines started through UiAction::run.
 */
#include "features/billing/billing_screen.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_typography.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/agreement_bills_screen.h"
#include "features/billing/billing_agreement_card.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/generate_agreement_bills_dialog.h"
#include "features/billing/generate_dues_dialog.h"
#include "features/billing/record_utility_bill_dialog.h"
#include "features/billing/widgets/billing_widgets.h"
#include "features/billing/widgets/tile_grid.h"
#include "features/payments/record_payment_dialog.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_header.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/load_error_state.h"
#include "shared/components/card_list_view.h"
#include "shared/components/stat_card.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/context/navigator.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSubtitle = u"Select an active tenancy agreement to view bills, manage dues, record "
                          u"payments, and print invoices"_s;

// One header button with its wide and compact wording. The name becomes the object name and also
// decides in _buildHeaderActions which button is filled.
struct HeaderAction
{
    QString label;
    QString compactLabel;
    QString icon;
    const char *name;
};

// The order is part of the contract: _buildHeaderActions connects the buttons by index 0, 1 and 2,
// and _applyCompact takes each label by the same index. Moving an entry without moving its
// connection would put its label on another action.
const HeaderAction kHeaderActions[] = {
    { u"Generate All Dues"_s, u"Generate Dues"_s, u"autorenew"_s, "generateAllDuesButton" },
    { u"Record Utility"_s, u"Utility"_s, u"flash_on"_s, "recordUtilityButton" },
    { u"Record Payment"_s, u"Payment"_s, u"payment"_s, "recordPaymentButton" },
};

} // namespace

// The steps depend on each other: _rows exists before the delegate and the list that take it, and
// the header, figures and search row exist before the first _rebuild, which writes to them without
// null checks.
BillingScreen::BillingScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _agreements(context.model<AgreementViewModel>())
    , _billing(context.model<BillingViewModel>())
    , _properties(context.model<PropertyViewModel>())
    , _tenants(context.model<TenantViewModel>())
{
    setObjectName(u"billingScreen"_s);
    UnreadableNotice::watch(this, { &_agreements, &_billing });
    // Taken before _refilter, which starts from _active. _activeFrom is still empty here, so the
    // _rebuild at the end takes the active agreements once more and records their source.
    _active = activeAgreements();
    _refilter();
    _rows = new BillingAgreementCardDelegate::Rows(&BillingAgreementCardDelegate::readOut, this);
    // Turns a card action into a callback that starts it as a named UiAction. The agreement is
    // captured and passed on by value, so the action's coroutine has its own copy while a dialog
    // is open, even if the models replace their lists meanwhile.
    const auto run = [this](const QString &name, auto action) {
        return [this, name, action](const TenancyAgreement &agreement) {
            UiAction::run(this,
                [this, action, agreement](UiAction::Guard) -> QCoro::Task<void> {
                    co_await action(this, agreement);
                },
                { .name = name });
        };
    };
    _cards = new BillingAgreementCardDelegate(*_rows,
        { .details = run(u"Agreement details"_s,
              [](BillingScreen *self, TenancyAgreement agreement) -> QCoro::Task<void> {
                  Navigator &navigator = self->_context.navigator();
                  co_await navigator.openAgreementDetails(self, agreement);
              }),
            .edit = run(u"Edit agreement"_s,
                [](BillingScreen *self, TenancyAgreement agreement) -> QCoro::Task<void> {
                    const Navigator::AgreementForm form { .agreement = agreement };
                    Navigator &navigator = self->_context.navigator();
                    co_await navigator.openAgreementForm(self, form);
                }),
            .generate = run(u"Generate agreement bills"_s,
                [](BillingScreen *self, TenancyAgreement agreement) -> QCoro::Task<void> {
                    co_await GenerateAgreementBillsDialog::show(self, self->_context, agreement);
                }),
            .bills = [this](const TenancyAgreement &agreement) { _openBills(agreement); } },
        this);
    _list = new CardListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize },
            .itemLabel = u"agreements"_s,
            .onRetry = [this] { LoadErrorState::retry({ &_agreements, &_billing }); },
            .spacing = 14,
        },
        _rows, _cards, this);
    _list->setObjectName(u"billingAgreementList"_s);

    // Built where it stays: a tree that moves under another parent is restyled widget by widget.
    auto *top = new QWidget(_list->viewport());
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(18);
    _header = new PageHeader(
        { .title = u"Billing & Dues"_s, .subtitle = kSubtitle, .action = _buildHeaderActions() },
        top);
    _header->setObjectName(u"billingHeader"_s);
    column->addWidget(_header);
    // The widest limit is tested first and the first match wins: a width of 700 fails the 1050
    // test and gets { 2, 104, 14 }, while 339 fails all three and gets the last shape.
    _figures = new TileGrid([](int width) {
        if (width >= 1050)
            return TileGrid::Shape { 4, 108, 14 };
        if (width >= 600)
            return TileGrid::Shape { 2, 104, 14 };
        if (width >= 340)
            return TileGrid::Shape { 2, 102, 10 };
        return TileGrid::Shape { 1, 96, 10 };
    });
    _figures->setObjectName(u"billingFigures"_s);
    column->addWidget(_figures);
    column->addWidget(_buildSearchRow());
    _list->setLeadingWidget(top);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_list);

    // Connected only after the widgets are built, since _rebuild uses the count label, the tile
    // grid and the list.
    BillingWidgets::rebuildOnChange(
        this, { &_agreements, &_billing, &_properties, &_tenants }, [this] { _rebuild(); });
    // The tiles take their colours when made: all made again in another theme.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        [this] { _updateFigures(true); });
    _updateEmptyState();
    _count->setText(QString::number(_filtered.size()) + u" Active Agreement(s)"_s);
    _rebuild();
}

BillingScreen::~BillingScreen() = default;

// Filters the model's present list at each call; _active is the copy the screen keeps between
// changes.
QList<TenancyAgreement> BillingScreen::activeAgreements() const
{
    return BillingFigures::activeAgreements(_agreements.agreements());
}

// Works the figures out afresh at each call, from _active and the present clock. The tiles use
// _deskFigures instead, which can return an earlier result.
BillingFigures::DeskFigures BillingScreen::figures() const
{
    QStringList unreadableActive;
    for (const AgreementViewModel::UnreadableLease &lease : _agreements.unreadableLeases()) {
        if (lease.active)
            unreadableActive << lease.id;
    }
    return BillingFigures::deskFigures(
        _active, _billing, Platform::clock().now(), unreadableActive);
}

QWidget *BillingScreen::_buildHeaderActions()
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 8, 8);
    for (const HeaderAction &action : kHeaderActions) {
        // Wrapped as QLatin1String so that the characters are compared; == on two const char
        // pointers would compare addresses.
        const bool raised = QLatin1String(action.name) == QLatin1String("recordPaymentButton");
        auto *button = raised ? AppButton::filled(action.label, action.icon)
                              : AppButton::outlined(action.label, action.icon);
        button->setObjectName(QString::fromLatin1(action.name));
        flow->addWidget(button);
        _headerButtons << button;
    }
    connect(_headerButtons.at(0), &QPushButton::clicked, this, [this] {
        UiAction::run(this,
            [this](UiAction::Guard) -> QCoro::Task<void> {
                co_await GenerateDuesDialog::show(this, _context);
            },
            { .name = u"Generate dues"_s });
    });
    connect(_headerButtons.at(1), &QPushButton::clicked, this, [this] {
        UiAction::run(this,
            [this](UiAction::Guard) -> QCoro::Task<void> {
                co_await RecordUtilityBillDialog::show(this, _context);
            },
            { .name = u"Record utility"_s });
    });
    connect(_headerButtons.at(2), &QPushButton::clicked, this, [this] {
        UiAction::run(this,
            [this](UiAction::Guard) -> QCoro::Task<void> {
                co_await RecordPaymentDialog::show(this, _context);
            },
            { .name = u"Record payment"_s });
    });
    return box;
}

// Sets _searchRow, _search, _clear and _count, so it has to run before anything that filters,
// counts or resizes.
QWidget *BillingScreen::_buildSearchRow()
{
    auto *row = new QWidget;
    row->setObjectName(u"billingSearchRow"_s);
    auto *flow = new QBoxLayout(QBoxLayout::LeftToRight, row);
    _searchRow = flow;
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(12);
    // The field and its clear button sit in one box so that their width is set together.
    // resizeEvent reaches this box as the parent widget of _search; putting the field in another
    // container would make it resize that one instead.
    auto *fieldBox = new QWidget;
    auto *fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(4);
    _search = new AppTextField({
        .hint = u"Search by tenant, unit, or property..."_s,
        .prefixIcon = new IconGlyph(u"search"_s, 18, TextRole::muted),
        .onChanged = [this](const QString &text) { _applySearch(text); },
    });
    _search->setObjectName(u"billingSearchField"_s);
    fieldRow->addWidget(_search, 1);
    _clear = AppButton::textButton(QString(), u"clear"_s);
    _clear->setObjectName(u"billingSearchClear"_s);
    _clear->setToolTip(u"Clear search"_s);
    _clear->setAccessibleName(u"Clear search"_s);
    _clear->setCompact(true);
    _clear->hide();
    connect(_clear, &QPushButton::clicked, this, [this] {
        // The search is applied directly as well, so clearing does not depend on setText reporting
        // the change through onChanged. Should it run twice, the second run with empty text ends
        // in the same state.
        _search->setText(QString());
        _applySearch(QString());
    });
    fieldRow->addWidget(_clear);
    // Makes 360, the same width resizeEvent gives the box in a window that is not compact.
    fieldBox->setFixedWidth(320 + 40);
    flow->addWidget(fieldBox, 0, Qt::AlignVCenter | Qt::AlignLeft);
    _count = new ThemedLabel(QString(), &AppTypography::labelLarge, TextRole::muted);
    _count->setObjectName(u"billingAgreementCount"_s);
    flow->addWidget(_count, 0, Qt::AlignVCenter | Qt::AlignLeft);
    flow->addStretch(1);
    return row;
}

// Narrows the cards only. The figures cover the active agreements whatever the search says, so
// they are not updated here.
void BillingScreen::_applySearch(const QString &text)
{
    _searchText = text.trimmed();
    // Judged by the text as typed, not the trimmed query: a field holding two spaces filters
    // nothing, yet it still has something to clear.
    _clear->setVisible(!text.isEmpty());
    _refilter();
    _updateEmptyState();
    _count->setText(QString::number(_filtered.size()) + u" Active Agreement(s)"_s);
    // Done for a search but not in _rebuild, so a mere model change does not ask the list to start
    // its paging again.
    _list->resetPaging();
    _showCards();
}

// Starts from the whole of _active each time, so shortening the query brings back agreements that
// a longer one had removed. The order of _active is kept.
void BillingScreen::_refilter()
{
    // A QList copy shares its data until it is changed. With an empty query _filtered stays shared
    // with _active, which lets _showCards see without comparing elements that the selection is the
    // same.
    _filtered = _active;
    if (_searchText.isEmpty())
        return;
    // One index serves the whole pass. It is built after the return above because an unfiltered
    // list needs no parties.
    const BillingFigures::PartyFinder parties(_tenants, _properties);
    _filtered.removeIf([&](const TenancyAgreement &agreement) {
        return !BillingFigures::matchesDeskSearch(_searchText, parties.of(agreement));
    });
}

void BillingScreen::_rebuild()
{
    // While the model's list shares its data with _activeFrom, its content is unchanged and
    // _active is kept, along with the data _filtered may share. An empty _activeFrom, as on the
    // first call, has the active agreements taken in any case.
    if (_activeFrom.isEmpty() || !_activeFrom.isSharedWith(_agreements.agreements())) {
        // Held as a list because the extra reference makes the model's next change detach to new
        // data, which the test above then notices.
        _activeFrom = _agreements.agreements();
        _active = activeAgreements();
    }
    _refilter();
    _updateEmptyState();
    _count->setText(QString::number(_filtered.size()) + u" Active Agreement(s)"_s);
    // Worked out again when a list, the day or the time an open bill falls overdue moves on;
    // the tiles are made again only when a figure differs.
    _updateFigures(false);
    // Loading and errors are judged by the agreements and the bills alone. If tenants or
    // properties arrive later, a card may first be made with parties missing; it is made again
    // once their lists change.
    _list->setLoading(_agreements.isLoading() || _billing.isLoading());
    _list->setReloading(_agreements.isLoading() || _billing.isLoading());
    _list->setLoadError(LoadErrorState::errorOf({ &_agreements, &_billing }));
    _showCards();
}

// The filtered agreements as the list's rows, with what each card shows of its bills: the
// cards whose agreement, parties or dues changed are painted again.
void BillingScreen::_showCards()
{
    RowsSeen seen { .lists = _listsNow(),
        .unreadableBills = _unreadableBillAgreements(),
        .filtered = _filtered };
    // The lists are compared by shared data, the unreadable bills by value, and the filtered
    // agreements first by sharing, then by value. The last step matters during a search: going
    // from "ra" to "ram" builds a new _filtered, but if the same agreements still match, the rows
    // stay as they are.
    if (_rowsSeen && _rowsSeen->lists.sameAs(seen.lists)
        && _rowsSeen->unreadableBills == seen.unreadableBills
        && (_rowsSeen->filtered.isSharedWith(seen.filtered) || _rowsSeen->filtered == seen.filtered))
        return;
    _rowsSeen = std::move(seen);
    const BillingFigures::PartyFinder parties(_tenants, _properties);
    QList<BillingAgreementCardDelegate::Row> rows;
    rows.reserve(_filtered.size());
    for (const TenancyAgreement &agreement : std::as_const(_filtered)) {
        // The bills come as pointers and are read within this turn of the loop; the row keeps only
        // their count and the chip made from them. With two readable bills and one unreadable,
        // billCount is 2 and unreadableBills is 1, and the chip receives both facts.
        const QList<const Bill *> bills = _billing.billsOfAgreement(agreement.id);
        const double balance = _billing.getTotalBalanceForAgreement(agreement.id);
        const int unreadable = _billing.unreadableBillsOf(agreement.id);
        rows.append({ .agreement = agreement,
            .parties = parties.of(agreement),
            .billCount = int(bills.size()),
            .dues = BillingFigures::duesChip(bills, balance, unreadable),
            .balance = balance,
            .unreadableBills = unreadable });
    }
    _rows->setRows(std::move(rows));
}

// Compares which data is held, not what it contains. Lists with equal content in separate storage
// count as changed, so the cost of a mismatch is repeated work, not an outdated result.
bool BillingScreen::ListsSeen::sameAs(const ListsSeen &other) const
{
    return agreements.isSharedWith(other.agreements) && bills.isSharedWith(other.bills)
        && payments.isSharedWith(other.payments) && tenants.isSharedWith(other.tenants)
        && properties.isSharedWith(other.properties) && units.isSharedWith(other.units);
}

// Cheap enough for each refresh, since copying a QList shares its elements. The copies must be
// kept with the result worked out from them for sameAs to be meaningful later.
BillingScreen::ListsSeen BillingScreen::_listsNow() const
{
    return { .agreements = _agreements.agreements(),
        .bills = _billing.bills(),
        .payments = _billing.payments(),
        .tenants = _tenants.tenants(),
        .properties = _properties.properties(),
        .units = _properties.units() };
}

// Gives one entry per unreadable bill and keeps duplicates on purpose of the comparison in
// _showCards: when a second bill of agreement A becomes unreadable, the list goes from A to A, A
// and the rows are made again. A row without an agreement_id adds an empty string.
QStringList BillingScreen::_unreadableBillAgreements() const
{
    QStringList agreements;
    for (const UnreadableRow &row : _billing.unreadableRows()) {
        if (row.table == u"bills"_s)
            agreements << row.row.value(u"agreement_id"_s).toString();
    }
    return agreements;
}

// figures(), worked out again only when what it reads changed: a list, what could not be read,
// the day, or the clock passing the due moment of an owed bill.
BillingFigures::DeskFigures BillingScreen::_deskFigures()
{
    const QDateTime now = Platform::clock().now();
    FiguresSeen seen { .lists = _listsNow(), .unreadableBills = _billing.unreadableCount(u"bills"_s) };
    for (const AgreementViewModel::UnreadableLease &lease : _agreements.unreadableLeases()) {
        if (lease.active)
            seen.unreadableActive << lease.id;
    }
    seen.day = now.date();
    // The kept result holds from the moment it was worked out up to and including until. Worked
    // out at 10:00 with the next owed bill due at 15:00, it still serves at 15:00 and is replaced
    // just after. The lower bound covers a clock set back, when a bill counted as overdue may not
    // be due yet. Without an until, time within the day changes nothing.
    if (_figuresSeen && _figuresSeen->lists.sameAs(seen.lists)
        && _figuresSeen->unreadableActive == seen.unreadableActive
        && _figuresSeen->unreadableBills == seen.unreadableBills && _figuresSeen->day == seen.day
        && _figuresSeen->from <= now && (!_figuresSeen->until || now <= *_figuresSeen->until))
        return _figuresSeen->figures;
    seen.from = now;
    // Works from the agreements held in seen, not from _active, so the figures match the lists
    // stored beside them. The call also fills seen.until, so seen is complete only afterwards.
    seen.figures = BillingFigures::deskFigures(
        BillingFigures::activeAgreements(seen.lists.agreements), _billing, now,
        seen.unreadableActive, &seen.until);
    _figuresSeen = std::move(seen);
    return _figuresSeen->figures;
}

// Avoids work in two steps: equal figures leave all tiles alone, and otherwise only tiles with a
// changed key are replaced. With remake set both steps are skipped, as a theme change needs new
// tiles for the same figures.
void BillingScreen::_updateFigures(bool remake)
{
    const BillingFigures::DeskFigures f = _deskFigures();
    // _shownFigures is empty before the first call and an empty optional equals no value, so the
    // first call goes on to make the tiles.
    if (!remake && _shownFigures == f)
        return;
    _shownFigures = f;
    const bool outstanding = MoneyMath::isPositive(f.totalOutstanding);
    const bool overdue = MoneyMath::isPositive(f.overdueAmount);
    // Bills that could not be read owe an unknown amount: the figures never claim all is clear.
    const bool unknown = f.unreadableBills > 0;
    const QString unreadable = BillingFigures::unreadableBillsText(f.unreadableBills);
    // The two owed tiles rank their subtitles differently. With 2 overdue bills of a positive
    // amount and 1 unreadable bill, Total Outstanding reads "1 bill could not be read" while
    // Overdue Dues reads "2 overdue notice(s)"; both are owedRed. The green wording needs a figure
    // that is not positive and no unreadable bill.
    const QList<std::pair<StatCard::Params, const char *>> tiles {
        { { .title = u"Active Leases"_s,
              .value = QString::number(f.activeLeases),
              .subtitle = QString::number(f.openBills) + u" active due bill(s)"_s
                  + (f.unreadableLeases > 0
                          ? u", "_s + BillingFigures::unreadableLeasesText(f.unreadableLeases)
                          : QString()),
              .icon = u"assignment"_s,
              .color = BillingWidgets::brandBlue },
            "figureActiveLeases" },
        { { .title = u"Total Outstanding"_s,
              .value = CurrencyFormatter::format(f.totalOutstanding),
              .subtitle = unknown ? unreadable
                  : outstanding   ? QString::number(f.overdueBills) + u" bill(s) overdue"_s
                                  : u"All dues clear"_s,
              .icon = outstanding || unknown ? u"warning"_s : u"check_circle"_s,
              .color
              = outstanding || unknown ? BillingWidgets::owedRed : BillingWidgets::settledGreen },
            "figureTotalOutstanding" },
        { { .title = u"Overdue Dues"_s,
              .value = CurrencyFormatter::format(f.overdueAmount),
              .subtitle = overdue ? QString::number(f.overdueBills) + u" overdue notice(s)"_s
                  : unknown       ? unreadable
                                  : u"Zero overdue payments"_s,
              .icon = overdue ? u"error"_s : (unknown ? u"warning"_s : u"verified"_s),
              .color
              = overdue || unknown ? BillingWidgets::owedRed : BillingWidgets::settledGreen },
            "figureOverdueDues" },
        { { .title = u"Total Collected"_s,
              .value = CurrencyFormatter::format(f.collected),
              .subtitle = u"Recorded rent & utilities"_s,
              .icon = u"payments"_s,
              .color = BillingWidgets::settledGreen },
            "figureTotalCollected" },
    };
    const auto make = [](const std::pair<StatCard::Params, const char *> &tile) {
        auto *card = new StatCard(tile.first);
        card->setObjectName(QString::fromLatin1(tile.second));
        return card;
    };
    // Holds the parts of a tile that depend on the figures; the title is fixed. A further part
    // that starts to vary must be added here, or its tile would keep the old content.
    const auto keyOf = [](const StatCard::Params &p) {
        return QVariant(QVariantList { p.value, p.subtitle, p.icon, p.color });
    };
    // A save changes a figure or two: only their tiles are made again.
    if (!remake && _tileKeys.size() == tiles.size()) {
        // Index i means the same tile in tiles, in _tileKeys and in the grid, so the three must
        // keep one order.
        for (int i = 0; i < tiles.size(); ++i) {
            const QVariant key = keyOf(tiles.at(i).first);
            if (key == _tileKeys.at(i))
                continue;
            _tileKeys[i] = key;
            _figures->replaceTile(i, make(tiles.at(i)));
        }
        return;
    }
    // Reached on a remake and on the first call, when there are 0 keys against 4 tiles. The keys
    // are collected anew along with the tiles, so later calls can compare them one by one.
    _tileKeys.clear();
    QList<QWidget *> made;
    for (const auto &tile : tiles) {
        _tileKeys << keyOf(tile.first);
        made << make(tile);
    }
    _figures->setTiles(made);
}

// Chosen by _active, not _filtered: while active agreements exist, an empty result comes from the
// search, so the message speaks of the query. Without them it offers to create an agreement.
void BillingScreen::_updateEmptyState()
{
    const bool forSearch = !_active.isEmpty();
    // The check of emptyState() makes sure a message is really set before the call is skipped.
    // Only the search message is skipped this way; the other is set at each call.
    if (forSearch && _emptyForSearch && _list->emptyState())
        return;
    _emptyForSearch = forSearch;
    if (forSearch) {
        _list->setEmptyState({ .icon = u"search_off"_s,
            .title = u"No matching active agreements"_s,
            .message = u"Try adjusting your search query."_s });
        return;
    }
    _list->setEmptyState({ .icon = u"assignment"_s,
        .title = u"No active agreements found"_s,
        .message
        = u"Create a tenancy agreement first to link tenants to units and manage billing."_s,
        .actionLabel = u"Create Agreement"_s,
        .onAction = [this] {
            UiAction::run(this,
                [this](UiAction::Guard) -> QCoro::Task<void> {
                    // Left without an agreement, unlike the form of the card's edit action, which
                    // carries the agreement to change.
                    const Navigator::AgreementForm form;
                    Navigator &navigator = _context.navigator();
                    co_await navigator.openAgreementForm(this, form);
                },
                { .name = u"Create agreement"_s });
        } });
}

// Starts its own UiAction, which is why the constructor hands it to the cards without the run
// helper. The agreement is captured by value, because the coroutine can outlast the reference
// passed in.
void BillingScreen::_openBills(const TenancyAgreement &agreement)
{
    UiAction::run(this,
        [this, agreement](UiAction::Guard) -> QCoro::Task<void> {
            co_await AgreementBillsScreen::open(this, _context, agreement);
        },
        { .name = u"Agreement bills"_s });
}

void BillingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 650 is still wide and 649 is compact. At 600 the margin is 12 and the search box
    // gets 600 - 24 = 576; at 210 the remaining 186 is raised to the minimum of 200.
    const bool compact = event->size().width() < compactWidth;
    const int margin = compact ? 12 : 20;
    _list->setContentMargins(QMargins(margin, margin, margin, margin));
    _search->parentWidget()->setFixedWidth(
        compact ? std::max(200, event->size().width() - 2 * margin) : 360);
    // Margins and search width follow each resize, but labels, layout direction and cards change
    // only when the limit is crossed. _compact starts as false, matching the wide labels the
    // buttons are built with, so a first narrow size is applied too.
    if (compact != _compact) {
        _compact = compact;
        _applyCompact();
        _cards->setCompact(compact);
    }
}

// Reads _compact, so resizeEvent stores the new value before calling it.
void BillingScreen::_applyCompact()
{
    // The count goes under the full-width search field on a narrow window.
    _searchRow->setDirection(_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (_header->subtitleLabel())
        _header->subtitleLabel()->setVisible(!_compact);
    // Relies on _headerButtons having been filled in the order of kHeaderActions.
    for (int i = 0; i < _headerButtons.size(); ++i)
        _headerButtons.at(i)->setText(
            _compact ? kHeaderActions[i].compactLabel : kHeaderActions[i].label);
}
