/*
 * Shows one tenancy agreement in a dialog and runs what the user can do with it: print the
 * contract or a statement, edit it, or look at its bills. A change in the agreement, tenant or
 * property models, a finished read of the unit's services, and a switch between compact and wide
 * all end in `_rebuild`, which makes the title and the content anew instead of updating labels.
 * The section builders read `_narrow`, `_unitServices` and `_isLoadingServices`, so these have to
 * be set before `_rebuild` is called. The buttons are made once and stay through rebuilds, and
 * with them their busy state. Work that waits checks that the dialog still exists before it
 * touches members again.
 */
#include "features/agreements/agreement_detail_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/errors/error_handler.h"
#include "core/errors/started_task.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/report_engine.h"
#include "features/agreements/agreement_lookup.h"
#include "features/agreements/agreement_texts.h"
#include "features/agreements/agreement_view_model.h"
#include "features/agreements/create_agreement_dialog.h"
#include "features/agreements/widgets/agreement_service_row.h"
#include "features/agreements/widgets/agreement_tiles.h"
#include "features/agreements/widgets/clamped_label.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/context/navigator.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shown in place of starting the report when the parties lookup is not complete.
const QString contractMissing
    = QStringLiteral("Required tenant or property details missing to generate PDF.");
const QString statementMissing = QStringLiteral("Required details missing for statement.");

// A null text and one of blanks alone, such as " \n", both count as no content, so the dialog
// leaves the whole section out instead of showing an empty box.
bool hasContent(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// Takes size and family from the body style and replaces only its weight: 700 when bold, otherwise
// 500.
TextStyle valueStyle(const QColor &color, bool bold)
{
    TextStyle style = AppTypography::bodyMedium(color);
    style.weight = bold ? 700 : 500;
    return style;
}

// A bordered, rounded box with the section's header line, a divider and its content.
class SectionBox final : public QWidget
{
public:
    // The colours are read at paint time, so a theme change needs nothing but a repaint.
    // `qOverload<>` picks the `update()` without arguments, since the name alone is ambiguous to
    // `connect`.
    explicit SectionBox(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeController::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.roles.border, 1));
        p.setBrush(t.roles.raisedFill);
        // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel. In
        // a box 100 pixels wide it runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to
        // 100; on the bare rect half of the stroke would fall outside the widget and be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Returned without a parent; `_specTile` takes it over, so pass the result there or give it an
// owner.
ThemedLabel *valueLabel(const QString &text)
{
    auto *label = new ThemedLabel(text, &AppTypography::titleSmall, TextRole::text);
    label->setObjectName(QStringLiteral("agreementSpecValue"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The agreement comes by value because this is a coroutine: a reference to the caller's object
// could dangle once the task waits. The dialog is not owned by the task; it deletes itself when it
// closes. `open()` returns at once, and the wait for the result is what keeps the task running
// until the dialog is done. The result itself is dropped.
QCoro::Task<void> AgreementDetailDialog::show(
    QWidget *parent, AppContext &context, TenancyAgreement agreement)
{
    auto *dialog = new AgreementDetailDialog(parent, context, std::move(agreement));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await awaitDialogResult(dialog);
}

AgreementDetailDialog::AgreementDetailDialog(
    QWidget *parent, AppContext &context, TenancyAgreement agreement)
    : ResponsiveDialog(parent)
    , _context(context)
    , _agreements(context.model<AgreementViewModel>())
    , _properties(context.model<PropertyViewModel>())
    , _tenants(context.model<TenantViewModel>())
    , _billing(context.model<BillingViewModel>())
    , _agreement(std::move(agreement))
{
    setObjectName(QStringLiteral("agreementDetailDialog"));
    setMaxWidth(maxDialogWidth);
    setDismissOnBarrierTap(true);
    // Set before the first `_rebuild`, whose builders choose columns and spacing by it.
    _narrow = isCompact();
    _buildActions();
    _rebuild();
    // Any of these models can change a text shown here. The billing model is left out because its
    // bills are not shown; they are read when a statement is printed. With `this` as the receiver
    // the connections end with the dialog.
    for (ViewModel *model :
        std::initializer_list<ViewModel *> { &_agreements, &_tenants, &_properties })
        connect(model, &ViewModel::changed, this, &AgreementDetailDialog::_rebuild);
    // Started last: a coroutine can run straight through to its `_rebuild` if the read does not
    // have to wait, and by then the buttons, title and content must exist.
    StartedTask::logFailures(
        _loadServices(), QStringLiteral("[AgreementDetailDialog] Loading the unit's services"));
}

AgreementDetailDialog::~AgreementDetailDialog() = default;

// Asks the lookup on each call, with the agreement the dialog was opened with as the starting
// point. Rebuilds, prints, the edit dialog and the bills page go through here instead of using
// `_agreement`, so they agree on what they show.
TenancyAgreement AgreementDetailDialog::shownAgreement() const
{
    return AgreementLookup::current(_agreements, _agreement);
}

// Follows the width only where it matters to the content: `_narrow` holds the form last built, and
// a pass that leaves it unchanged does nothing more. While a rebuild is queued further passes
// return early, so dragging the window across the limit several times before the timer fires costs
// one rebuild.
void AgreementDetailDialog::layoutPanel()
{
    ResponsiveDialog::layoutPanel();
    const bool narrow = isCompact();
    if (narrow == _narrow || _rebuildQueued)
        return;
    // Rebuilt after this layout pass, not inside it.
    _rebuildQueued = true;
    // With `this` as the context the timer call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a layout pass it sets off can queue another one if
        // the form changes again.
        _rebuildQueued = false;
        // Read anew, as the width may have changed, or changed back, since the rebuild was queued.
        _narrow = isCompact();
        _rebuild();
    });
}

// Replaces title and content whole, so pointers to widgets inside them must not be kept across a
// call. The action buttons are not touched.
void AgreementDetailDialog::_rebuild()
{
    const TenancyAgreement agreement = shownAgreement();
    setAccessibleName(AgreementTexts::agreementNumber(agreement.id));
    // Taken before the content is replaced, as the new content may reset the bar. It is put back
    // afterwards so that a model change in the background does not throw the reader to the top.
    // The bar limits the value to its range: 300 becomes 200 if 200 is then the maximum.
    const int scrolled = scrollArea()->verticalScrollBar()->value();
    setTitleWidget(_buildTitle(agreement));
    setContent(_buildContent(agreement));
    scrollArea()->verticalScrollBar()->setValue(scrolled);
}

// Icon on the left, then a column with the number and badge on one line and the creation date
// under it.
QWidget *AgreementDetailDialog::_buildTitle(const TenancyAgreement &agreement)
{
    auto *title = new QWidget;
    title->setObjectName(QStringLiteral("agreementDetailTitle"));
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AgreementTiles::TintedIcon(QStringLiteral("description"), 44, 10, title), 0,
        Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    auto *number = new ThemedLabel(
        AgreementTexts::agreementNumber(agreement.id), &AppTypography::titleLarge, TextRole::text);
    number->setObjectName(QStringLiteral("agreementNumber"));
    // The number takes the spare width and is cut when there is too little, so the badge beside it
    // stays whole.
    number->setElide(true);
    line->addWidget(number, 1);
    auto *badge = StatusBadge::fromAgreementStatus(agreement.status, title);
    badge->setObjectName(QStringLiteral("agreementStatusBadge"));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(line);
    auto *created = new ThemedLabel(
        QStringLiteral("Created on ") + AppDateUtils::formatDate(agreement.createdAt),
        &AppTypography::bodySmall, TextRole::muted);
    created->setObjectName(QStringLiteral("agreementCreatedOn"));
    column->addWidget(created);
    // The number and date labels were made without a parent. They become children of `title` here,
    // when the nested layouts join the one installed on it.
    row->addLayout(column, 1);
    return title;
}

// Stacks the sections from top to bottom. Terms and notes appear only when they have content, and
// the checks also cover the dereference of the optional texts.
QWidget *AgreementDetailDialog::_buildContent(const TenancyAgreement &agreement)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("agreementDetailContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(_buildParties(agreement));
    column->addWidget(_buildFinancials(agreement));
    column->addWidget(_buildValidity(agreement));
    // Takes no agreement: the services come from `_unitServices`, which `_loadServices` fills on
    // its own schedule.
    column->addWidget(_buildServices());
    if (hasContent(agreement.termsText))
        column->addWidget(
            _buildTextSection(QStringLiteral("gavel"), QStringLiteral("Covenants & Terms of Lease"),
                *agreement.termsText, false, QStringLiteral("agreementTermsSection")));
    if (hasContent(agreement.notes))
        column->addWidget(_buildTextSection(QStringLiteral("sticky_note_2"),
            QStringLiteral("Special Notes & Remarks"), *agreement.notes, true,
            QStringLiteral("agreementNotesSection")));
    // Takes up the spare height, so that short content keeps its sections together at the top
    // instead of spreading them over the panel.
    column->addStretch(1);
    return content;
}

// The frame shared by all sections: a head line, a divider, then the content. It becomes the
// parent of `content` and of `trailing`, which callers may therefore make without one. `trailing`
// may be null, `content` may not.
QWidget *AgreementDetailDialog::_sectionCard(
    const QString &icon, const QString &title, QWidget *content, QWidget *trailing)
{
    auto *box = new SectionBox;
    // Keeps the full title on the box, whereas the heading label may be cut on a narrow panel.
    box->setProperty("sectionTitle", title);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconGlyph(icon, 18, TextRole::primary, box));
    auto *heading = new ThemedLabel(title, &AppTypography::titleSmall, TextRole::text, box);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setElide(true);
    head->addWidget(heading, 1);
    if (trailing) {
        trailing->setParent(box);
        head->addWidget(trailing);
    }
    column->addLayout(head);
    column->addWidget(new Divider(box));
    content->setParent(box);
    column->addWidget(content);
    return box;
}

// A small caption over any value widget, which the tile takes over as its child. Callers put the
// tiles in a flow, so the tile sets no width of its own.
QWidget *AgreementDetailDialog::_specTile(const QString &caption, QWidget *value)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("agreementSpecTile"));
    tile->setProperty("caption", caption);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new ThemedLabel(caption, &AppTypography::labelSmall, TextRole::muted, tile));
    value->setParent(tile);
    column->addWidget(value);
    return tile;
}

// Like `_specTile`, but for plain text, and it makes the value label itself. Bold marks the
// leading row of a column, the tenant's and the property's name.
QWidget *AgreementDetailDialog::_labelValue(const QString &caption, const QString &value, bool bold)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("agreementLabelValue"));
    box->setProperty("caption", caption);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new ThemedLabel(caption, &AppTypography::labelSmall, TextRole::muted, box));
    // `bold` is captured by value because the label can ask for its style after this method has
    // returned.
    auto *text = new ClampedLabel(
        value, [bold](const QColor &c) { return valueStyle(c, bold); }, TextRole::text, 2, box);
    text->setObjectName(QStringLiteral("agreementLabelValueText"));
    column->addWidget(text);
    return box;
}

// Looks the tenant, property and unit up and has the texts made from whatever was found. Unlike
// the two print methods it does not ask for complete parties, so the section is still built when
// one is missing.
QWidget *AgreementDetailDialog::_buildParties(const TenancyAgreement &agreement)
{
    const AgreementLookup::Parties found
        = AgreementLookup::parties(agreement, _tenants, _properties);
    const AgreementTexts::PartiesSheet sheet
        = AgreementTexts::partiesSheet(agreement, found.tenant, found.property, found.unit);

    auto *tenantColumn = new QWidget;
    auto *tenantLayout = new QVBoxLayout(tenantColumn);
    tenantLayout->setContentsMargins(0, 0, 0, 0);
    tenantLayout->setSpacing(10);
    tenantLayout->addWidget(_labelValue(QStringLiteral("Tenant Name"), sheet.tenantName, true));
    tenantLayout->addWidget(_labelValue(QStringLiteral("Phone Number"), sheet.phone));
    tenantLayout->addWidget(_labelValue(QStringLiteral("Email Address"), sheet.email));
    // The rows from here on are optional. The identity row needs both its caption and its number;
    // with one of them alone it is left out.
    if (sheet.dateOfBirth)
        tenantLayout->addWidget(_labelValue(QStringLiteral("Date of Birth"), *sheet.dateOfBirth));
    if (sheet.idCaption && sheet.idNumber)
        tenantLayout->addWidget(_labelValue(*sheet.idCaption, *sheet.idNumber));
    // Side by side both columns get the same height, so the stretch keeps the rows of the shorter
    // one at the top.
    tenantLayout->addStretch(1);

    auto *premisesColumn = new QWidget;
    auto *premisesLayout = new QVBoxLayout(premisesColumn);
    premisesLayout->setContentsMargins(0, 0, 0, 0);
    premisesLayout->setSpacing(10);
    premisesLayout->addWidget(
        _labelValue(QStringLiteral("Property Name"), sheet.propertyName, true));
    premisesLayout->addWidget(_labelValue(QStringLiteral("Unit Number"), sheet.unitNumber));
    premisesLayout->addWidget(_labelValue(QStringLiteral("Address"), sheet.address));
    premisesLayout->addWidget(_labelValue(QStringLiteral("Specs"), sheet.specs));
    premisesLayout->addWidget(_labelValue(QStringLiteral("Furnishing"), sheet.furnishing));
    premisesLayout->addStretch(1);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("agreementParties"));
    // Stacked with a divider between them when narrow; otherwise side by side, where the equal
    // stretch factors give each column half of the width left after the 24 pixel gap.
    if (_narrow) {
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(tenantColumn);
        column->addWidget(new Divider(body));
        column->addWidget(premisesColumn);
    } else {
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        row->addWidget(tenantColumn, 1);
        row->addWidget(premisesColumn, 1);
    }
    return _sectionCard(
        QStringLiteral("people_alt"), QStringLiteral("Tenant & Leased Premises"), body);
}

// The tiles flow from left to right and wrap as the width requires, so only the gap depends on
// `_narrow`: 16 pixels when narrow, 28 when wide. `_buildValidity` uses the same gaps to keep the
// two sections alike.
QWidget *AgreementDetailDialog::_buildFinancials(const TenancyAgreement &agreement)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("agreementFinancials"));
    auto *flow = new FlowLayout(body, _narrow ? 16 : 28, 14);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignLeft);
    flow->addWidget(_specTile(QStringLiteral("Agreed Monthly Rent"),
        new CurrencyDisplay(
            { .amount = agreement.monthlyRent, .fontSize = 14, .fontWeight = 700 })));
    flow->addWidget(_specTile(QStringLiteral("Security Deposit"),
        new CurrencyDisplay(
            { .amount = agreement.securityDeposit, .fontSize = 13, .fontWeight = 600 })));
    flow->addWidget(_specTile(
        QStringLiteral("Deposit Status"), valueLabel(Enums::label(agreement.depositStatus))));
    flow->addWidget(_specTile(
        QStringLiteral("Rent Due Day"), valueLabel(AgreementTexts::dueDay(agreement.rentDueDay))));
    flow->addWidget(_specTile(QStringLiteral("Grace Period"),
        valueLabel(QString::number(agreement.gracePeriodDays) + QStringLiteral(" days"))));
    // Amount first, then the kind of fee in brackets, since the amount alone does not say how it
    // is applied.
    flow->addWidget(_specTile(QStringLiteral("Late Payment Fee"),
        valueLabel(CurrencyFormatter::format(agreement.lateFeeAmount) + QStringLiteral(" (")
            + Enums::label(agreement.lateFeeType) + QLatin1Char(')'))));
    flow->addWidget(_specTile(QStringLiteral("Rent Increase Escalation"),
        valueLabel(AgreementTexts::escalation(
            agreement.rentIncreasePercent, agreement.rentIncreaseInterval))));
    return _sectionCard(
        QStringLiteral("payments"), QStringLiteral("Financial Schedule & Rental Terms"), body);
}

QWidget *AgreementDetailDialog::_buildValidity(const TenancyAgreement &agreement)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("agreementValidity"));
    auto *flow = new FlowLayout(body, _narrow ? 16 : 28, 14);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignLeft);
    flow->addWidget(_specTile(
        QStringLiteral("Start Date"), valueLabel(AppDateUtils::formatDate(agreement.startDate))));
    flow->addWidget(_specTile(
        QStringLiteral("End Date"), valueLabel(AppDateUtils::formatDate(agreement.endDate))));
    // Worked out from the two dates on each build, not stored. The tilde marks it as approximate:
    // a result of 11 reads "~11 Months".
    const int months = AgreementTexts::leaseMonths(agreement.startDate, agreement.endDate);
    flow->addWidget(_specTile(
        QStringLiteral("Contract Duration"), valueLabel(QStringLiteral("~%1 Months").arg(months))));
    return _sectionCard(
        QStringLiteral("date_range"), QStringLiteral("Lease Validity & Duration"), body);
}

// Shows one of three states: a spinner while loading, a hint when there are no services, or a line
// per service with the total in the head line.
QWidget *AgreementDetailDialog::_buildServices()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("agreementServices"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Stays null while loading and when the list is empty, so no total is shown then.
    QWidget *trailing = nullptr;
    // Tested before the list, so that an empty list not yet read is not presented as "no
    // services".
    if (_isLoadingServices) {
        auto *spinner = new ProgressSpinner(22, body);
        spinner->setObjectName(QStringLiteral("agreementServicesSpinner"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (_unitServices.isEmpty()) {
        auto *none = new ThemedLabel(
            QStringLiteral("No custom services or add-on charges assigned to this agreement. "
                           "Click \"Edit / Services\" to attach services like WiFi, Parking, "
                           "Maintenance, etc."),
            &AppTypography::bodySmall, TextRole::muted, body);
        none->setObjectName(QStringLiteral("agreementNoServices"));
        none->setWordWrap(true);
        column->addWidget(none);
    } else {
        // `std::as_const` keeps the loop from detaching, and so copying, the shared list.
        for (const UnitService &service : std::as_const(_unitServices)) {
            auto *line = new QWidget(body);
            line->setObjectName(QStringLiteral("agreementServiceLine"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(10);
            row->addWidget(
                new IconGlyph(QStringLiteral("room_service"), 16, TextRole::accent, line));
            auto *name = new ThemedLabel(
                service.serviceName, &AppTypography::bodyMedium, TextRole::text, line);
            name->setObjectName(QStringLiteral("agreementServiceName"));
            name->setElide(true);
            row->addWidget(name, 1);
            auto *chip = new StatusBadge(
                AgreementServiceRow::intervalChipSpec(service.costingInterval), line);
            row->addWidget(chip, 0, Qt::AlignVCenter);
            auto *cost = new ThemedLabel(CurrencyFormatter::format(service.cost),
                &AppTypography::titleSmall, TextRole::text, line);
            cost->setObjectName(QStringLiteral("agreementServiceCost"));
            row->addWidget(cost);
            column->addWidget(line);
        }
        // Made without a parent, as `_sectionCard` adopts it into the head line.
        auto *total = new ThemedLabel(QStringLiteral("Total Add-ons: ")
                + CurrencyFormatter::format(AgreementTexts::totalAddOns(_unitServices)),
            &AppTypography::labelMedium, TextRole::primary);
        total->setObjectName(QStringLiteral("agreementTotalAddOns"));
        trailing = total;
    }
    // The count is that of the list held now, in each of the three states: three services give
    // "(3)", and before the first successful read it follows the list as it stands.
    return _sectionCard(QStringLiteral("room_service"),
        QStringLiteral("Assigned Custom Services (%1)").arg(_unitServices.size()), body, trailing);
}

// `objectName` names the section, and the label gets the same name with "Text" added:
// "agreementNotesSection" holds "agreementNotesSectionText". Italic also makes the text muted.
QWidget *AgreementDetailDialog::_buildTextSection(const QString &icon, const QString &title,
    const QString &text, bool italic, const QString &objectName)
{
    auto *label = new ThemedLabel(
        text, &AppTypography::bodyMedium, italic ? TextRole::muted : TextRole::text);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setWordWrap(true);
    if (italic) {
        // Set again after each theme change, which gives the label its style's font.
        const auto slant = [label] {
            QFont font = label->font();
            font.setItalic(true);
            label->setFont(font);
        };
        slant();
        // The label is the context object, so the connection ends with it. Each rebuild makes a
        // new label, and without this the lambda would be called with a pointer to a deleted one.
        connect(&ThemeController::instance(), &ThemeController::themeChanged, label, slant);
    }
    QWidget *section = _sectionCard(icon, title, label);
    section->setObjectName(objectName);
    return section;
}

// Called once from the constructor. The handlers are connected here and the spinners live inside
// their buttons, so a rebuild during a print leaves the running spinner alone.
void AgreementDetailDialog::_buildActions()
{
    _closeButton = AppButton::textButton(QStringLiteral("Close"));
    _closeButton->setObjectName(QStringLiteral("agreementCloseButton"));
    _billsButton
        = AppButton::outlined(QStringLiteral("View Bills"), QStringLiteral("receipt_long"));
    _billsButton->setObjectName(QStringLiteral("agreementViewBillsButton"));
    _editButton
        = AppButton::outlined(QStringLiteral("Edit / Services"), QStringLiteral("edit_note"));
    _editButton->setObjectName(QStringLiteral("agreementEditButton"));
    _statementButton
        = AppButton::outlined(QStringLiteral("Statement PDF"), QStringLiteral("picture_as_pdf"));
    _statementButton->setObjectName(QStringLiteral("agreementStatementButton"));
    _contractButton = AppButton::filled(QStringLiteral("Print Agreement"), QStringLiteral("print"));
    _contractButton->setObjectName(QStringLiteral("agreementPrintButton"));
    // Push buttons in a `QDialog` are auto-default unless told otherwise, and Enter would then
    // press one of them, which could start a print or close the dialog.
    for (AppButton *button :
        { _closeButton, _billsButton, _editButton, _statementButton, _contractButton })
        button->setAutoDefault(false);

    // Puts a hidden spinner at the left edge of the button, where `_setPrinting` blanks the icon.
    // The 14 pixel margin sets its distance from that edge. The button owns both the layout and
    // the spinner.
    const auto spinnerIn = [](AppButton *button) {
        auto *inside = new QHBoxLayout(button);
        inside->setContentsMargins(14, 0, 0, 0);
        auto *spinner = new ProgressSpinner(16, button);
        spinner->hide();
        inside->addWidget(spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
        return spinner;
    };
    _statementSpinner = spinnerIn(_statementButton);
    _statementSpinner->setObjectName(QStringLiteral("agreementStatementSpinner"));
    _contractSpinner = spinnerIn(_contractButton);
    _contractSpinner->setObjectName(QStringLiteral("agreementPrintSpinner"));

    connect(_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_billsButton, &QPushButton::clicked, this, &AgreementDetailDialog::_viewBills);
    connect(_editButton, &QPushButton::clicked, this, &AgreementDetailDialog::_editServices);
    connect(_statementButton, &QPushButton::clicked, this, &AgreementDetailDialog::_printStatement);
    connect(_contractButton, &QPushButton::clicked, this, &AgreementDetailDialog::_printContract);
    setActions({ _closeButton, _billsButton, _editButton, _statementButton, _contractButton });
}

// Switches a button between its normal and its busy look. The caller passes the icon's name
// because the button's own is cleared while busy and has to be given back at the end.
void AgreementDetailDialog::_setPrinting(
    AppButton *button, ProgressSpinner *spinner, const QString &icon, bool busy)
{
    button->setEnabled(!busy);
    if (busy) {
        // The spinner takes the icon's place; a blank icon keeps the label where it was.
        button->setIconName(QString());
        QPixmap blank(button->iconSize());
        // A new `QPixmap` has undefined content until it is filled.
        blank.fill(Qt::transparent);
        button->setIcon(QIcon(blank));
        spinner->setColor(button->foregroundColor());
        spinner->show();
    } else {
        spinner->hide();
        button->setIconName(icon);
    }
}

// Reads the services and rebuilds, after the dialog opens and again after an edit. It does not set
// `_isLoadingServices`, so during a later read the old list stays visible instead of a spinner.
QCoro::Task<void> AgreementDetailDialog::_loadServices()
{
    // Made before the wait, because the dialog can be closed and deleted while the read runs. What
    // the call needs is taken into locals for the same reason.
    QPointer<AgreementDetailDialog> self(this);
    AgreementViewModel &agreements = _agreements;
    const QString unitId = _agreement.unitId;
    // Tells a failed read from an empty one: after a failure it has no value and the old list
    // stays, while an empty list is a value and replaces it.
    std::optional<QList<UnitService>> read;
    try {
        read = co_await agreements.getServicesForAgreement(unitId);
    } catch (const std::exception &error) {
        // The list shown stays as it was; the spinner ends.
        qDebug().noquote() << QStringLiteral("[AgreementDetailDialog] Services not read: ")
                + QString::fromUtf8(error.what());
    }
    // No member may be touched before this check, and that includes the loading flag.
    if (!self)
        co_return;
    if (read)
        _unitServices = *read;
    _isLoadingServices = false;
    _rebuild();
    // Sent after a failed read too, and after the rebuild, so a listener finds the new content in
    // place.
    emit servicesLoaded();
}

void AgreementDetailDialog::_printContract()
{
    // Ignores a second request while a print runs; the flag is set and cleared by the `busy`
    // callback below.
    if (_isPrintingContract)
        return;
    const TenancyAgreement agreement = shownAgreement();
    const AgreementLookup::Parties found
        = AgreementLookup::parties(agreement, _tenants, _properties);
    // Has to come before the input is filled, which dereferences tenant, property and unit.
    if (!found.complete()) {
        ErrorHandler::showErrorSnackBar(contractMissing);
        return;
    }
    // A snapshot by value: model changes or a closed dialog do not alter the contract being
    // printed. The services are those last read, so a print started before the first read ends
    // goes out with the list as it is then.
    const ReportEngine::ContractInput input { .agreement = agreement,
        .property = *found.property,
        .services = _unitServices,
        .tenant = *found.tenant,
        .unit = *found.unit };
    UiAction::run(this,
        [input](UiAction::Guard) -> QCoro::Task<void> {
            // The captured input is const inside the lambda, so a copy is made that can be moved
            // on. It lives in the coroutine's frame and not in the lambda object.
            ReportEngine::ContractInput contract = input;
            const DocumentOutcome outcome
                = co_await ReportEngine::printAgreementContract(std::move(contract));
            ErrorHandler::showDocumentSaved(outcome);
        },
        { .name = QStringLiteral("Print lease contract"), .busy = [this](bool busy) {
             _isPrintingContract = busy;
             _setPrinting(_contractButton, _contractSpinner, QStringLiteral("print"), busy);
         } });
}

// Goes the same way as `_printContract`, with a flag and spinner of its own, so the two prints do
// not block each other. It needs the bills in place of the services, and takes them from the
// billing model at the moment of the click.
void AgreementDetailDialog::_printStatement()
{
    if (_isPrintingStatement)
        return;
    const TenancyAgreement agreement = shownAgreement();
    const AgreementLookup::Parties found
        = AgreementLookup::parties(agreement, _tenants, _properties);
    if (!found.complete()) {
        ErrorHandler::showErrorSnackBar(statementMissing);
        return;
    }
    const ReportEngine::StatementInput input { .agreement = agreement,
        .bills = _billing.getBillsForAgreement(agreement.id),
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
        { .name = QStringLiteral("Print account statement"), .busy = [this](bool busy) {
             _isPrintingStatement = busy;
             _setPrinting(
                 _statementButton, _statementSpinner, QStringLiteral("picture_as_pdf"), busy);
         } });
}

// Opens the edit dialog over this one with the agreement as now shown. Changed terms reach this
// dialog through the models' `changed` signal; the services are held here and so need the explicit
// read.
void AgreementDetailDialog::_editServices()
{
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            CreateAgreementDialog::Options edit;
            edit.agreement = shownAgreement();
            co_await CreateAgreementDialog::show(this, context, std::move(edit));
            // Saved or cancelled, the unit's services are read again.
            if (!guard)
                co_return;
            co_await _loadServices();
        },
        { .name = QStringLiteral("Edit agreement and services") });
}

// Hides the dialog, opens the bills page and waits for the answer whether the user came back,
// which decides between showing the dialog again and closing it.
void AgreementDetailDialog::_viewBills()
{
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> {
            Navigator &navigator = _context.navigator();
            const TenancyAgreement agreement = shownAgreement();
            QPointer<AgreementDetailDialog> self(this);
            // The bills page stands in the window under this overlay: step aside while it shows,
            // and come back when the user does; leave when the user went elsewhere.
            bool cameBack = true;
            hide();
            // A scope guard, so that the hidden dialog is dealt with however the coroutine ends.
            // If opening the bills throws, `cameBack` is still true and the dialog reappears.
            // `cameBack` is declared before the guard and therefore outlives it, which the capture
            // by reference relies on.
            const auto reappear = qScopeGuard([self, &cameBack] {
                if (!self)
                    return;
                // `QWidget::show` is spelled out because the static `show` of this class hides it.
                // `reject` ends the dialog as its Close button does.
                if (cameBack)
                    self->QWidget::show();
                else
                    self->reject();
            });
            cameBack = co_await navigator.openAgreementBills(this, agreement);
            Q_UNUSED(guard);
        },
        { .name = QStringLiteral("View bills of an agreement") });
}
