/*
 * Shows one tenant on a page of its own: profile, active agreement and bills, with an edit button
 * in the title bar. The screen keeps just the tenant's id and looks the data up in three view
 * models whenever it builds the page. A change in a model or the theme, or a window crossing the
 * compact width, goes through _queueRebuild, which gathers requests into one later _rebuild. That
 * replaces the whole content widget, so pointers to widgets inside the page do not survive it.
 * Editing opens a dialog and does not touch the page directly.
 */
#include "features/tenants/tenant_detail_screen.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_icons.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/lease_calendar.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_view_model.h"
#include "features/tenants/add_edit_tenant_dialog.h"
#include "features/tenants/tenant_card.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_card.h"
#include "shared/components/avatar.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/empty_state.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_button.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// fromRgba takes the alpha from the top byte, here FF for opaque. Both colours are constants and
// stay the same in each theme.
const QColor owedRed = QColor::fromRgba(0xFFEF4444);
const QColor settledGreen = QColor::fromRgba(0xFF10B981);

TextStyle nameStyle(const QColor &color)
{
    TextStyle style = AppTypography::titleLarge(color);
    style.weight = 700;
    return style;
}

TextStyle valueStyle(const QColor &color)
{
    TextStyle style = AppTypography::bodyMedium(color);
    style.weight = 600;
    return style;
}

// Wrapping matters here because the page's horizontal scroll bar is off: long text has to grow
// downwards.
ThemedLabel *plain(const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
{
    auto *label = new ThemedLabel(text, std::move(style), role, parent);
    label->setWordWrap(true);
    return label;
}

// A caption over its value, for the agreement's figures.
QWidget *figure(const QString &caption, QWidget *value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new ThemedLabel(caption, &AppTypography::labelSmall, TextRole::muted, box));
    // Callers create the value without a parent; from here the box owns it and deletes it with the
    // page.
    value->setParent(box);
    column->addWidget(value);
    return box;
}

} // namespace

// The constructor has already built the page when push() is called, so the screen is pushed with
// its content in place.
TenantDetailScreen *TenantDetailScreen::open(QWidget *from, AppContext &context, QString tenantId)
{
    auto *screen = new TenantDetailScreen(from, context, std::move(tenantId));
    screen->push();
    return screen;
}

// The context and the models are used for as long as the screen lives, so they have to outlive it.
// An id that matches no tenant is accepted and leads to the "no longer available" page.
TenantDetailScreen::TenantDetailScreen(QWidget *from, AppContext &context, QString tenantId)
    : PushedScreen(from)
    , _context(context)
    , _tenants(context.model<TenantViewModel>())
    , _agreements(context.model<AgreementViewModel>())
    , _billing(context.model<BillingViewModel>())
    , _tenantId(std::move(tenantId))
{
    setObjectName(QStringLiteral("tenantDetailScreen"));
    titleLabel()->setObjectName(QStringLiteral("tenantDetailTitle"));
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("tenantDetailScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    setBody(_scroll);

    // The list type is spelled out because the three pointers have different types and only share
    // the base ViewModel.
    for (ViewModel *model :
        std::initializer_list<ViewModel *> { &_tenants, &_agreements, &_billing })
        connect(model, &ViewModel::changed, this, &TenantDetailScreen::_queueRebuild);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &TenantDetailScreen::_queueRebuild);
    // Has to be set before the first _rebuild, which picks margins, sizes and directions by it. It
    // is also the value resizeEvent compares with.
    _compact = window()->width() < compactBreakpoint;
    _rebuild();
}

TenantDetailScreen::~TenantDetailScreen() = default;

// Searches afresh on each call, so the result reflects the model as it is now. Empty when the
// tenant has gone from the list.
std::optional<Tenant> TenantDetailScreen::tenant() const
{
    for (const Tenant &t : _tenants.tenants()) {
        if (t.id == _tenantId)
            return t;
    }
    return std::nullopt;
}

// Takes the first active agreement in the model's order, should there be more than one. Leases the
// model could not read are not looked at here; _buildAgreement checks for them.
std::optional<TenancyAgreement> TenantDetailScreen::activeAgreementOf(
    const QString &tenantId, const AgreementViewModel &agreements)
{
    for (const TenancyAgreement &agreement : agreements.agreements()) {
        if (agreement.tenantId == tenantId && agreement.status == AgreementStatus::active)
            return agreement;
    }
    return std::nullopt;
}

// Both values go into one arg() call, which fills the two places in a single pass; text from the
// first value is not searched for further place marks.
QString TenantDetailScreen::billSubtitle(const Bill &bill)
{
    // The rest of the page writes "₹" whatever the setting.
    return QStringLiteral("Due: %1 \u2022 Paid: %2")
        .arg(AppDateUtils::formatDate(bill.dueDate),
            CurrencyFormatter::format(bill.paidAmount, QStringLiteral("\u20B9")));
}

void TenantDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width of the whole window decides, not that of this screen. A rebuild is asked for only
    // when the limit is crossed, so dragging the window's edge does not recreate the page at each
    // step.
    const bool compact = window()->width() < compactBreakpoint;
    if (compact != _compact) {
        _compact = compact;
        _queueRebuild();
    }
}

// If all three models report a change before control returns to the event loop, the first call
// queues a rebuild and the other two return at once. Waiting for the event loop also lets a click
// handler finish before the rebuild deletes the button it came from.
void TenantDetailScreen::_queueRebuild()
{
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so that a change reported while it runs queues another
            // one and is not lost.
            _rebuildQueued = false;
            _rebuild();
        },
        Qt::QueuedConnection);
}

// Builds the new page completely and only then swaps it for the old one. The order of the sections
// is the order of the calls below.
void TenantDetailScreen::_rebuild()
{
    // Read before the swap, because the new content would otherwise leave the reader at another
    // place after each model change.
    const int scrolled = _scroll->verticalScrollBar()->value();
    const std::optional<Tenant> shown = tenant();

    _updateTitleBar(shown);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("tenantDetailContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    const int margin = _compact ? 12 : 24;
    // The top margin is half the others: 12 against 24, or 6 against 12 when compact.
    column->setContentsMargins(margin, margin / 2, margin, margin);
    column->setSpacing(16);
    if (!shown) {
        column->addWidget(_buildMissing(), 1);
    } else {
        const std::optional<TenancyAgreement> agreement = activeAgreementOf(_tenantId, _agreements);
        QList<Bill> bills;
        // Bills keep the model's order; nothing is sorted here.
        for (const Bill &bill : _billing.bills()) {
            if (bill.tenantId == _tenantId)
                bills << bill;
        }
        column->addWidget(_buildProfile(*shown));
        column->addWidget(_buildAgreement(agreement));
        column->addWidget(_buildBills(bills));
        // Takes up spare height below the sections, so that a short page stays at the top and its
        // cards are not stretched.
        column->addStretch(1);
    }
    // takeWidget() gives the old page back without deleting it, so it is deleted here. On the
    // first build it returns null, which delete accepts.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
    _content = content;
    // The scroll bar limits the value to its range, so an old position beyond the end is cut to
    // the maximum.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

void TenantDetailScreen::_updateTitleBar(const std::optional<Tenant> &tenant)
{
    setTitle(tenant ? tenant->fullName : QStringLiteral("Tenant"));
    // The edit action edits the tenant as shown now; a tenant that is gone has none.
    delete _editButton;
    if (!tenant)
        return;
    _editButton = new IconButton(
        QStringLiteral("edit_outlined"), QStringLiteral("Edit Tenant"), TextRole::text, this, 22);
    _editButton->setObjectName(QStringLiteral("tenantDetailEdit"));
    // The lambda holds its own copy of the tenant, since the one passed in is a local of _rebuild
    // and is gone by the time of a click.
    connect(_editButton, &QToolButton::clicked, this, [this, t = *tenant] { _edit(t); });
    addTitleAction(_editButton);
}

// Takes the place of all three sections. Should the tenant return to the model, the next rebuild
// shows the normal page again.
QWidget *TenantDetailScreen::_buildMissing()
{
    auto *empty = new EmptyState({
        .icon = QStringLiteral("person_off"),
        .title = QStringLiteral("This tenant is no longer available."),
        .message = QStringLiteral("The tenant may have been removed or replaced by a sync."),
        .actionLabel = QStringLiteral("Back to Tenants"),
        .onAction = [this] { goBack(); },
    });
    empty->setObjectName(QStringLiteral("tenantDetailMissing"));
    return empty;
}

QWidget *TenantDetailScreen::_buildProfile(const Tenant &tenant)
{
    auto *card = new AppCard(
        { .padding = _compact ? QMargins(14, 14, 14, 14) : QMargins(20, 20, 20, 20) });
    card->setObjectName(QStringLiteral("tenantProfile"));
    auto *row = new QHBoxLayout;
    row->setSpacing(_compact ? 12 : 18);
    auto *avatar = new Avatar(tenant.fullName, _compact ? 48 : 68, card);
    avatar->setObjectName(QStringLiteral("tenantAvatar"));
    // Aligned to the top, so the avatar stays beside the name when the lines below make the column
    // taller.
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto *name = plain(tenant.fullName, &nameStyle, TextRole::text, card);
    name->setObjectName(QStringLiteral("tenantProfileName"));
    // The name takes the spare width and wraps, while the status badge keeps its own size at the
    // right.
    nameRow->addWidget(name, 1);
    auto *status = new StatusBadge(TenantCard::statusChip(tenant.status), card);
    status->setObjectName(QStringLiteral("tenantProfileStatus"));
    nameRow->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(nameRow);
    column->addSpacing(4);
    // Phone and e-mail have a line even when empty; occupation and ID appear only when present and
    // not empty.
    QStringList lines { QStringLiteral("Phone: ") + tenant.phone,
        QStringLiteral("Email: ") + tenant.email };
    if (tenant.occupation && !tenant.occupation->isEmpty())
        lines << QStringLiteral("Occupation: ") + *tenant.occupation;
    if (tenant.idNumber && !tenant.idNumber->isEmpty())
        lines << QStringLiteral("ID: %1 (%2)").arg(Enums::label(tenant.idType), *tenant.idNumber);
    // The lines share one object name, so a lookup by name has to expect several widgets.
    for (const QString &text : lines) {
        auto *line = plain(text, &AppTypography::bodyMedium, TextRole::muted, card);
        line->setObjectName(QStringLiteral("tenantProfileLine"));
        column->addWidget(line);
    }
    row->addLayout(column, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget *TenantDetailScreen::_buildAgreement(const std::optional<TenancyAgreement> &agreement)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedLabel(QStringLiteral("Active Tenancy Agreement"),
        &AppTypography::titleMedium, TextRole::text, section));
    auto *card = new AppCard(
        { .padding = _compact ? QMargins(14, 14, 14, 14) : QMargins(20, 18, 20, 18) });
    card->setObjectName(QStringLiteral("tenantAgreement"));
    column->addWidget(card);
    if (!agreement) {
        // A stored lease that could not be read is not "no lease".
        bool unreadable = false;
        // Both conditions have to hold for the same lease: an unreadable one that is not active,
        // or belongs to another tenant, leaves the plain "no active lease" text.
        for (const AgreementViewModel::UnreadableLease &lease : _agreements.unreadableLeases())
            unreadable |= lease.active && lease.tenantId == _tenantId;
        auto *none = plain(unreadable
                ? QStringLiteral("This tenant's active lease agreement could not be read, so it "
                                 "is not shown.")
                : QStringLiteral("No active lease agreement for this tenant."),
            &AppTypography::bodyMedium, TextRole::muted, card);
        none->setObjectName(QStringLiteral("tenantNoAgreement"));
        card->contentLayout()->addWidget(none);
        return section;
    }
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *title = plain(
        QStringLiteral("Lease Agreement #") + agreement->id, &valueStyle, TextRole::text, card);
    title->setObjectName(QStringLiteral("tenantAgreementTitle"));
    head->addWidget(title, 1);
    head->addWidget(StatusBadge::fromAgreementStatus(agreement->status, card), 0, Qt::AlignTop);
    card->contentLayout()->addLayout(head);
    card->contentLayout()->addSpacing(4);
    card->contentLayout()->addWidget(new Divider(card));
    card->contentLayout()->addSpacing(4);

    auto *values = new QWidget(card);
    values->setObjectName(QStringLiteral("tenantAgreementFigures"));
    // Space between neighbouring figures: 32, or 16 when compact.
    const int gap = _compact ? 16 : 32;
    auto *flow = new FlowLayout(values, gap, 14);
    flow->setAlignment(Qt::AlignLeft);
    flow->addWidget(figure(QStringLiteral("Monthly Rent"),
        new CurrencyDisplay(
            { .amount = agreement->monthlyRent, .fontSize = 16, .fontWeight = 700 }),
        values));
    flow->addWidget(figure(QStringLiteral("Security Deposit"),
        new CurrencyDisplay(
            { .amount = agreement->securityDeposit, .fontSize = 16, .fontWeight = 600 }),
        values));
    flow->addWidget(figure(QStringLiteral("Rent Due Day"),
        new ThemedLabel(
            QStringLiteral("%1 of month").arg(LeaseCalendar::dayOrdinal(agreement->rentDueDay)),
            &valueStyle, TextRole::text),
        values));
    flow->addWidget(figure(QStringLiteral("Grace Period"),
        new ThemedLabel(
            QStringLiteral("%1 Days").arg(agreement->gracePeriodDays), &valueStyle, TextRole::text),
        values));
    flow->addWidget(figure(QStringLiteral("Lease Term"),
        new ThemedLabel(
            QStringLiteral("%1 - %2").arg(AppDateUtils::formatDate(agreement->startDate),
                AppDateUtils::formatDate(agreement->endDate)),
            &valueStyle, TextRole::text),
        values));
    card->contentLayout()->addWidget(values);
    // Only a missing text drops this line; one that is present is shown as it is.
    if (agreement->termsText) {
        auto *terms = plain(QStringLiteral("Terms: ") + *agreement->termsText,
            &AppTypography::bodySmall, TextRole::muted, card);
        terms->setObjectName(QStringLiteral("tenantAgreementTerms"));
        card->contentLayout()->addSpacing(4);
        card->contentLayout()->addWidget(terms);
    }
    return section;
}

// Expects the bills already filtered to this tenant. The heading counts them all, paid ones
// included, so three bills of which two are settled give "Bills & Dues (3)".
QWidget *TenantDetailScreen::_buildBills(const QList<Bill> &bills)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto *heading = new ThemedLabel(QStringLiteral("Bills & Dues (%1)").arg(bills.size()),
        &AppTypography::titleMedium, TextRole::text, section);
    heading->setObjectName(QStringLiteral("tenantBillsHeading"));
    column->addWidget(heading);
    column->addSpacing(2);
    if (bills.isEmpty()) {
        auto *none = plain(QStringLiteral("No billing records found."), &AppTypography::bodyMedium,
            TextRole::muted, section);
        none->setObjectName(QStringLiteral("tenantNoBills"));
        column->addWidget(none);
        return section;
    }
    for (const Bill &bill : bills)
        column->addWidget(_buildBillRow(bill));
    return section;
}

QWidget *TenantDetailScreen::_buildBillRow(const Bill &bill)
{
    auto *card = new AppCard({ .padding = QMargins(14, 10, 14, 10) });
    card->setObjectName(QStringLiteral("tenantBillRow"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = plain(
        QStringLiteral("%1 \u2022 %2")
            .arg(Enums::label(bill.billingType), AppDateUtils::formatPeriod(bill.billingPeriod)),
        &valueStyle, TextRole::text, card);
    title->setObjectName(QStringLiteral("tenantBillTitle"));
    texts->addWidget(title);
    auto *subtitle = plain(billSubtitle(bill), &AppTypography::bodySmall, TextRole::muted, card);
    subtitle->setObjectName(QStringLiteral("tenantBillSubtitle"));
    texts->addWidget(subtitle);
    // The texts take the spare width, which pushes the amount and the badge to the right edge.
    row->addLayout(texts, 1);

    // The colour follows the amount and not the bill's status: 500 left to pay is red, while 0 or
    // a negative remainder is green.
    auto *amount = new CurrencyDisplay({ .amount = bill.remainingAmount,
        .fontSize = qreal(_compact ? 13 : 14),
        .fontWeight = 700,
        .color = bill.remainingAmount > 0 ? owedRed : settledGreen });
    amount->setObjectName(QStringLiteral("tenantBillRemaining"));
    // Created without a parent; the card becomes its parent once the row is added to the card's
    // layout below.
    auto *badge = StatusBadge::fromBillStatus(bill.status);
    // One layout serves both forms: the amount above the badge when compact, beside it otherwise.
    auto *trailing = new QBoxLayout(_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    trailing->setSpacing(_compact ? 4 : 10);
    trailing->addWidget(amount, 0, Qt::AlignRight | Qt::AlignVCenter);
    trailing->addWidget(badge, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->addLayout(trailing);
    card->contentLayout()->addLayout(row);
    return card;
}

// The tenant is captured by value because the reference leads into the edit button's handler, and
// a rebuild while the dialog is open deletes that button. What the dialog returns is not used
// here; the page is refreshed by the models' changed signals.
void TenantDetailScreen::_edit(const Tenant &tenant)
{
    UiAction::run(this,
        [this, tenant](UiAction::Guard) -> QCoro::Task<void> {
            co_await AddEditTenantDialog::show(this, _context, tenant);
        },
        { .name = QStringLiteral("Edit tenant") });
}
