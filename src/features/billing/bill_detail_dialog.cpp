/*
 * Shows one bill in full in a dialog and, once that has closed, opens the dialog the user chose to
 * go on to. The static entry point opens it, waits for its result and then reads the chosen next
 * step and the bill as it stood at closing. While it is open, one rebuild path reads the bill and
 * its payments from the billing view model and makes title, content and actions from them, so the
 * section builders work only on what they are handed and on the lease's parties. The buttons here
 * do not change the bill: they print, copy, close, or note the next step and accept.
 */
#include "features/billing/bill_detail_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/errors/error_handler.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "domain/services/money_math.h"
#include "features/billing/bill_actions.h"
#include "features/billing/bill_texts.h"
#include "features/billing/billing_figures.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/edit_bill_dialog.h"
#include "features/billing/widgets/billing_widgets.h"
#include "features/payments/record_payment_dialog.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/theme/theme_controller.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A value that does something when clicked (the bill reference).
class TapLabel final : public ThemedLabel
{
public:
    // `onTap` has to hold a callable: it is called without a check, and calling an empty
    // std::function throws.
    TapLabel(const QString &text, std::function<void()> onTap)
        : ThemedLabel(text, &AppTypography::labelLarge, TextRole::accent)
        , _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Other buttons do nothing here, and the base handler is not called for any of them.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// Without `border` the outline is the theme's border colour at 0.9 opacity. The box is returned
// without a parent; the layout it is added to takes it over.
TintBox *outlinedBox(std::function<QColor()> border = {})
{
    // The colours go in as a function and not as values, so each call reads the theme in force at
    // that moment. `border` is copied into it because the function outlives this call.
    auto *box = new TintBox([border] {
        const ColorRoles &roles = ThemeController::roles();
        return TintBox::Colors { .fill = roles.cardFill,
            .border = border ? border() : AppColors::withAlpha(roles.border, 0.9) };
    });
    return box;
}

// `name` is for headings that have to be found by object name; without it the label stays unnamed.
// It is read as Latin-1, so keep it to plain ASCII.
QWidget *sectionHeader(const QString &icon, const QString &title, const char *name = nullptr)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconGlyph(icon, 18, TextRole::primary));
    auto *label = new ThemedLabel(title, &AppTypography::titleSmall, TextRole::text);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    row->addWidget(label, 1);
    return header;
}

QWidget *infoItem(const QString &label, QWidget *value, const char *name)
{
    return BillingWidgets::captioned(label, value, name);
}

// The text form of the item: a single elided line, so a long value is cut rather than widening its
// cell. `color` replaces the text role's colour only when one is given.
QWidget *infoItem(const QString &label, const QString &value, const char *name,
    std::optional<QColor> color = std::nullopt)
{
    auto *text = new ThemedLabel(value, &AppTypography::labelLarge, TextRole::text);
    text->setElide(true);
    if (color)
        text->setCustomColor(*color);
    // A ThemedLabel pointer converts to QWidget * but not to QString, so this picks the overload
    // above and does not call itself.
    return infoItem(label, text, name);
}

// `bold` marks the sum lines and changes label and figure together: the title font, and 16 at
// weight 700 instead of 14 at 500. `color` reaches the figure only, and so does the object name;
// the label keeps the text colour.
QWidget *amountRow(const QString &label, double amount, const char *name,
    std::optional<QColor> color = std::nullopt, bool bold = false)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new ThemedLabel(
        label, bold ? &AppTypography::titleSmall : &AppTypography::bodyMedium, TextRole::text);
    layout->addWidget(text, 1);
    auto *value = new CurrencyDisplay({ .amount = amount,
        .fontSize = bold ? 16.0 : 14.0,
        .fontWeight = bold ? 700 : 500,
        .color = color });
    value->setObjectName(QString::fromLatin1(name));
    layout->addWidget(value);
    return row;
}

// font() gives read access only, so the font is copied, changed and set again; family and size
// stay as they were.
void italic(QWidget *label)
{
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
}

// Statuses without a case of their own share the clock icon. Because of the default, a status
// added to the enum later lands there without a compiler warning.
QString statusIcon(BillStatus status)
{
    switch (status) {
    case BillStatus::paid:
        return u"check_circle"_s;
    case BillStatus::overdue:
        return u"warning"_s;
    case BillStatus::cancelled:
    case BillStatus::waived:
        return u"info_outline"_s;
    default:
        return u"schedule"_s;
    }
}

} // namespace

// Agreement and bill are taken by value because the coroutine keeps its parameters across the
// wait, when the caller's own objects may be gone. `app` is only a reference and has to outlive
// the whole run, follow-up dialog included.
QCoro::Task<void> BillDetailDialog::show(
    QWidget *context, AppContext &app, TenancyAgreement agreement, Bill bill)
{
    // The page can be destroyed while the dialog is open; the QPointer turns null then, where the
    // raw pointer would dangle.
    QPointer<QWidget> from(context);
    auto *dialog = new BillDetailDialog(context, app, std::move(agreement), std::move(bill));
    // The answer lives outside the dialog, which deletes itself on closing. The handler and this
    // coroutine share it, so it stays valid whichever of them ends first.
    auto next = std::make_shared<std::pair<FollowUp, Bill>>(FollowUp::none, Bill {});
    // QDialog emits finished for accept and reject alike, while the dialog still exists, so this
    // is the moment to read from it. The connection has to be made before open().
    connect(dialog, &QDialog::finished, dialog, [dialog, next] {
        *next = { dialog->followUp(), dialog->shownBill() };
    });
    // From here on the dialog frees itself, so `dialog` must not be used after the wait below;
    // what is needed later goes through `next`.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await awaitDialogResult(dialog);
    // With the page gone there is no window to open over, so a chosen follow-up is dropped.
    if (!from)
        co_return;
    // The next dialog stands over the page's window, not over the dialog that just closed.
    QWidget *window = from->window();
    // This is the bill as read at closing, not the one passed in. If its amounts changed while the
    // dialog was open, the follow-up starts from the new ones. With FollowUp::none neither branch
    // runs and the coroutine ends.
    const Bill shown = next->second;
    if (next->first == FollowUp::edit) {
        co_await EditBillDialog::show(window, app, shown);
    } else if (next->first == FollowUp::recordPayment) {
        std::optional<Bill> preselected = shown;
        co_await RecordPaymentDialog::show(window, app, std::move(preselected));
    }
}

// The first _rebuild() comes after the members are set, since it reads the agreement, the bill and
// the models. The three models registered are the ones the builders read: billing for the bill and
// its payments, the other two for the names in the dates section. A builder that starts reading
// another model needs it added to that list, or the dialog would go on showing old values.
BillDetailDialog::BillDetailDialog(
    QWidget *context, AppContext &app, TenancyAgreement agreement, Bill bill)
    : ResponsiveDialog(context)
    , _app(app)
    , _billing(app.model<BillingViewModel>())
    , _properties(app.model<PropertyViewModel>())
    , _tenants(app.model<TenantViewModel>())
    , _agreement(std::move(agreement))
    , _bill(std::move(bill))
{
    setObjectName(u"billDetailDialog"_s);
    setMaxWidth(580);
    setDismissOnBarrierTap(true);
    _rebuild();
    BillingWidgets::rebuildOnChange(
        this, { &_billing, &_properties, &_tenants }, [this] { _rebuild(); });
}

// The view model's copy wins, so changes made since opening show up. When it has no bill with this
// id, the copy given at opening is used, so callers get a bill either way. `_bill` itself is not
// updated; its id is the lookup key.
Bill BillDetailDialog::shownBill() const
{
    return _billing.findBill(_bill.id).value_or(_bill);
}

// The bill is read once and handed to each builder, so title, content and buttons agree within one
// pass. Every pass makes new widgets: do not keep a pointer to one from an earlier pass, and
// capture values, not `bill`, in handlers, because it is a local here.
void BillDetailDialog::_rebuild()
{
    const Bill bill = shownBill();
    const QList<Payment> payments = _billing.getPaymentsForBill(bill.id);
    setAccessibleName(BillTexts::name(bill) + u" Bill"_s);
    setTitleWidget(_buildTitle(bill));
    setContent(_buildContent(bill, payments));
    setActions(_buildActions(bill));
}

QWidget *BillDetailDialog::_buildTitle(const Bill &bill) const
{
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const BillTexts::TypeLook look = BillTexts::typeLook(bill.billingType, true);
    // The tint is copied into the function because `look` is gone when this method returns, while
    // the box keeps the function.
    auto *tile = new TintBox([tint = look.tint] { return TintBox::Colors { .fill = tint }; }, 10);
    tile->contentLayout()->setContentsMargins(9, 9, 9, 9);
    auto *glyph = new IconGlyph(look.icon, 22);
    glyph->setObjectName(u"billDetailTypeIcon"_s);
    glyph->setColor(look.color);
    tile->contentLayout()->addWidget(glyph);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ThemedLabel(
        BillTexts::name(bill) + u" Bill"_s, &AppTypography::titleLarge, TextRole::text);
    name->setObjectName(u"billDetailTitle"_s);
    name->setWordWrap(true);
    auto *period = new ThemedLabel(
        u"Period: "_s + BillTexts::period(bill), &AppTypography::labelMedium, TextRole::muted);
    period->setObjectName(u"billDetailPeriod"_s);
    texts->addWidget(name);
    texts->addWidget(period);
    // The texts take the spare width, so a long name wraps between tile and badge; both of those
    // are aligned to the top and stay level with its first line.
    row->addLayout(texts, 1);
    row->addWidget(StatusBadge::fromBillStatus(bill.status), 0, Qt::AlignTop);
    return title;
}

QWidget *BillDetailDialog::_buildContent(const Bill &bill, const QList<Payment> &payments)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_buildBanner(bill));
    column->addWidget(sectionHeader(u"account_balance_wallet"_s, u"Financial Breakdown"_s));
    column->addWidget(_buildBreakdown(bill));
    column->addWidget(sectionHeader(u"notes"_s, u"Description & Notes"_s));
    column->addWidget(_buildNotes(bill));
    // Heading and box are added under the same condition, so a bill without a meter to show leaves
    // no empty section behind.
    if (BillTexts::showsMeter(bill)) {
        column->addWidget(sectionHeader(BillTexts::meterIcon(bill.billingType),
            Enums::label(bill.billingType) + u" Meter Consumption"_s, "billDetailMeterTitle"));
        column->addWidget(_buildMeter(bill));
    }
    // Either field is enough. A bill with only the id "7" still gets the section, reading "Custom
    // Service" and "#7".
    if (bill.serviceName || bill.serviceId) {
        column->addWidget(sectionHeader(u"room_service"_s, u"Service Details"_s));
        column->addWidget(_buildService(bill));
    }
    column->addWidget(sectionHeader(u"event"_s, u"Dates & Lease Information"_s));
    column->addWidget(_buildDates(bill));
    // The count is taken from the same list the section below draws, so three tiles stand under
    // "Recorded Payments (3)".
    column->addWidget(sectionHeader(u"payments"_s, u"Recorded Payments (%1)"_s.arg(payments.size()),
        "billDetailPaymentsTitle"));
    column->addWidget(_buildPayments(payments));
    return content;
}

QWidget *BillDetailDialog::_buildBanner(const Bill &bill) const
{
    const BillStatus status = bill.status;
    // The status is copied in and fixed for this banner, while the theme is read at each call, so
    // fill and border can follow a switch between light and dark. A changed status gets a new
    // banner through the rebuild.
    auto *banner = new TintBox([status] {
        const ColorRoles &roles = ThemeController::roles();
        return TintBox::Colors { .fill
            = BillTexts::statusBannerColor(status, ThemeController::current().isDark()),
            .border = AppColors::withAlpha(roles.border, 0.5) };
    });
    banner->setObjectName(u"billStatusBanner"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new IconGlyph(statusIcon(status), 24, TextRole::primary);
    icon->setObjectName(u"billStatusIcon"_s);
    // Only paid and overdue have a colour of their own; the other statuses keep the primary role
    // set above.
    if (status == BillStatus::paid)
        icon->setColor(BillingWidgets::settledGreen);
    else if (status == BillStatus::overdue)
        icon->setColor(BillingWidgets::owedRed);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *line = new ThemedLabel(
        u"Status: "_s + Enums::label(status).toUpper(), &AppTypography::titleSmall, TextRole::text);
    line->setObjectName(u"billStatusLine"_s);
    auto *explanation = new ThemedLabel(
        BillTexts::statusExplanation(bill), &AppTypography::bodySmall, TextRole::text);
    explanation->setObjectName(u"billStatusExplanation"_s);
    explanation->setWordWrap(true);
    texts->addWidget(line);
    texts->addWidget(explanation);
    row->addLayout(texts, 1);
    banner->contentLayout()->addLayout(row);
    return banner;
}

// The figures are shown as the bill holds them; nothing is added up here. The remaining balance is
// `remainingAmount`, not total minus paid worked out again.
QWidget *BillDetailDialog::_buildBreakdown(const Bill &bill) const
{
    auto *box = outlinedBox();
    box->setObjectName(u"billBreakdown"_s);
    QVBoxLayout *column = box->contentLayout();
    column->addWidget(amountRow(u"Base Charge Amount"_s, bill.baseAmount, "billBaseAmount"));
    // The row is left out when there is nothing to adjust, so base and total then stand directly
    // one after the other.
    if (!MoneyMath::isZero(bill.adjustments))
        column->addWidget(amountRow(u"Adjustments"_s, bill.adjustments, "billAdjustments"));
    column->addWidget(new Divider);
    column->addWidget(amountRow(
        u"Total Billed Amount"_s, bill.totalAmount, "billTotalAmount", std::nullopt, true));
    column->addWidget(amountRow(
        u"Paid Amount"_s, bill.paidAmount, "billPaidAmount", BillingWidgets::settledGreen));
    column->addWidget(new Divider);
    // Red only while something is left to pay: a remaining 600 is red, while 0 or a negative
    // balance is green.
    const bool owed = MoneyMath::isPositive(bill.remainingAmount);
    column->addWidget(
        amountRow(u"Remaining Balance Due"_s, bill.remainingAmount, "billRemainingAmount",
            owed ? BillingWidgets::owedRed : BillingWidgets::settledGreen, true));
    return box;
}

QWidget *BillDetailDialog::_buildNotes(const Bill &bill)
{
    // Missing, empty and blank notes all end up as an empty string here and get the same
    // placeholder. The trimmed text is also what is shown and copied.
    const QString notes = bill.notes.value_or(QString()).trimmed();
    // Written notes get the accent outline at 0.3 opacity; the placeholder keeps the plain one.
    TintBox *box = notes.isEmpty() ? outlinedBox() : outlinedBox([] {
        return AppColors::withAlpha(ThemeController::roles().brandAccent, 0.3);
    });
    box->setObjectName(u"billNotesBox"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (notes.isEmpty()) {
        row->addWidget(new IconGlyph(u"info_outline"_s, 18, TextRole::muted), 0, Qt::AlignTop);
        auto *none
            = new ThemedLabel(u"No specific notes or custom description entered for this bill."_s,
                &AppTypography::bodySmall, TextRole::muted);
        italic(none);
        // The placeholder and the real notes carry the same object name, so a lookup finds
        // whichever of the two was built.
        none->setObjectName(u"billNotesText"_s);
        none->setWordWrap(true);
        row->addWidget(none, 1);
    } else {
        row->addWidget(new IconGlyph(u"notes"_s, 18, TextRole::primary), 0, Qt::AlignTop);
        auto *text = new ThemedLabel(notes, &AppTypography::bodyMedium, TextRole::text);
        text->setObjectName(u"billNotesText"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        auto *copy = AppButton::textButton(QString(), u"content_copy"_s);
        copy->setObjectName(u"billCopyNotes"_s);
        copy->setToolTip(u"Copy description"_s);
        copy->setCompact(true);
        // The text is captured by value: the click comes long after the `bill` this builder was
        // given has gone. It copies exactly what this box shows.
        connect(copy, &QPushButton::clicked, this, [notes] {
            QGuiApplication::clipboard()->setText(notes);
            ErrorHandler::showSuccessSnackBar(u"Description copied to clipboard."_s);
        });
        row->addWidget(copy, 0, Qt::AlignTop);
    }
    box->contentLayout()->addLayout(row);
    return box;
}

QWidget *BillDetailDialog::_buildMeter(const Bill &bill) const
{
    // Only electricity gets the amber outline; other metered types use the plain box.
    TintBox *box = bill.billingType == BillingType::electricity
        ? outlinedBox([] { return AppColors::withAlpha(BillingWidgets::meterAmber, 0.5); })
        : outlinedBox();
    box->setObjectName(u"billMeterBox"_s);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // A missing reading becomes "-" and not 0, so it cannot be taken for a meter that really
    // stands at zero.
    const auto units = [](const std::optional<double> &value) {
        return value ? BillTexts::reading(value) + u" units"_s : u"-"_s;
    };
    grid->addWidget(infoItem(u"Previous Reading"_s, units(bill.meterPreviousReading),
                        "billMeterPrevious", BillingWidgets::brandBlue),
        0, 0);
    grid->addWidget(infoItem(u"Current Reading"_s, units(bill.meterCurrentReading),
                        "billMeterCurrent", BillingWidgets::brandBlue),
        0, 1);
    grid->addWidget(infoItem(u"Units Consumed"_s, units(bill.meterUnitsConsumed), "billMeterUnits",
                        BillingWidgets::brandBlue),
        0, 2);
    // The rate is checked before it is dereferenced. A rate of 8.5 reads "₹8.50"; without one the
    // cell shows "-".
    const QString rate
        = bill.meterRatePerUnit ? u"₹"_s + MoneyMath::fixed(*bill.meterRatePerUnit, 2) : u"-"_s;
    grid->addWidget(infoItem(u"Rate / Unit"_s, rate, "billMeterRate"), 0, 3);
    box->contentLayout()->addLayout(grid);
    // The divider belongs to the calculation line and is added only with it, so the box does not
    // end in a bare rule when there is no calculation.
    if (const std::optional<QString> calculation = BillTexts::consumptionCalculation(bill)) {
        box->contentLayout()->addWidget(new Divider);
        auto *row = new QHBoxLayout;
        row->addWidget(new ThemedLabel(u"Consumption Calculation:"_s, &AppTypography::labelMedium,
                           TextRole::muted),
            1);
        auto *value = new ThemedLabel(*calculation, &AppTypography::titleSmall, TextRole::custom);
        value->setCustomColor(BillingWidgets::brandBlue);
        value->setObjectName(u"billMeterCalculation"_s);
        row->addWidget(value);
        box->contentLayout()->addLayout(row);
    }
    return box;
}

QWidget *BillDetailDialog::_buildService(const Bill &bill) const
{
    auto *box = outlinedBox();
    box->setObjectName(u"billServiceBox"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    // An unset name and an empty one are treated alike. The presence test has to come first, since
    // the second test dereferences the optional.
    const QString name = bill.serviceName && !bill.serviceName->isEmpty() ? *bill.serviceName
                                                                          : u"Custom Service"_s;
    row->addWidget(infoItem(u"Service Name"_s, name, "billServiceName"), 1);
    if (bill.serviceId)
        row->addWidget(infoItem(u"Service ID"_s, u"#"_s + *bill.serviceId, "billServiceId"), 1);
    box->contentLayout()->addLayout(row);
    return box;
}

QWidget *BillDetailDialog::_buildDates(const Bill &bill)
{
    // The parties are looked up on each build, so a renamed tenant or property appears with the
    // next rebuild.
    const BillingFigures::LeaseParties parties
        = BillingFigures::partiesOf(_agreement, _tenants, _properties);
    auto *box = outlinedBox();
    box->setObjectName(u"billDatesBox"_s);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The due date turns red only when BillTexts counts the bill as late; nullopt leaves the
    // normal text colour.
    grid->addWidget(
        infoItem(u"Due Date"_s, AppDateUtils::formatDate(bill.dueDate), "billDetailDueDate",
            BillTexts::isLate(bill) ? std::optional(BillingWidgets::owedRed) : std::nullopt),
        0, 0);
    grid->addWidget(infoItem(u"Billing Period"_s, AppDateUtils::formatPeriod(bill.billingPeriod),
                        "billDetailBillingPeriod"),
        0, 1);
    // Without a tenant record the bill's own id stands in: tenant id "12" reads "Tenant #12".
    const QString tenant
        = parties.tenant ? parties.tenant->fullName : u"Tenant #"_s + bill.tenantId;
    grid->addWidget(infoItem(u"Tenant"_s, tenant, "billDetailTenant"), 1, 0);
    // Unit and property can be missing independently, so each is tested before use and left blank
    // by itself.
    const QString place = (parties.unit ? parties.unit->unitNumber : QString()) + u" • "_s
        + (parties.property ? parties.property->name : QString());
    grid->addWidget(infoItem(u"Unit & Property"_s, place, "billDetailPlace"), 1, 1);
    grid->addWidget(infoItem(u"Generated On"_s, AppDateUtils::formatDateTime(bill.createdAt),
                        "billDetailCreated"),
        2, 0);
    // The label shows the form made by referenceId(), but the clipboard gets the bill's id itself.
    // The handler holds its own copy, as it runs after `bill` is gone.
    const QString id = bill.id;
    auto *reference = new TapLabel(BillTexts::referenceId(id), [id] {
        QGuiApplication::clipboard()->setText(id);
        ErrorHandler::showSuccessSnackBar(u"Bill ID copied to clipboard."_s);
    });
    reference->setToolTip(u"Copy bill ID"_s);
    grid->addWidget(infoItem(u"Bill Reference ID"_s, reference, "billDetailReference"), 2, 1);
    box->contentLayout()->addLayout(grid);
    return box;
}

// Payments appear in the order of the list; nothing is sorted here. An empty list returns early
// with a single line of text.
QWidget *BillDetailDialog::_buildPayments(const QList<Payment> &payments) const
{
    auto *box = outlinedBox();
    box->setObjectName(u"billPaymentsBox"_s);
    QVBoxLayout *column = box->contentLayout();
    if (payments.isEmpty()) {
        auto *none = new ThemedLabel(u"No payments have been recorded for this bill yet."_s,
            &AppTypography::bodySmall, TextRole::muted);
        italic(none);
        none->setObjectName(u"billNoPayments"_s);
        column->addWidget(none);
        return box;
    }
    for (int i = 0; i < payments.size(); ++i) {
        // Dividers go between tiles only: three payments get two, and none stands before the
        // first.
        if (i > 0)
            column->addWidget(new Divider);
        const Payment &payment = payments.at(i);
        auto *tile = new QWidget;
        // The tiles and their labels repeat the same object names, so a lookup by name can match
        // one per payment.
        tile->setObjectName(u"billPaymentTile"_s);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *check = new IconGlyph(u"check_circle"_s, 20);
        check->setColor(BillingWidgets::settledGreen);
        row->addWidget(check, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *amount = new ThemedLabel(
            BillTexts::paymentAmountLine(payment), &AppTypography::titleSmall, TextRole::text);
        amount->setObjectName(u"billPaymentAmount"_s);
        auto *when = new ThemedLabel(
            BillTexts::paymentDateLine(payment), &AppTypography::labelSmall, TextRole::muted);
        when->setObjectName(u"billPaymentDate"_s);
        texts->addWidget(amount);
        texts->addWidget(when);
        row->addLayout(texts, 1);
        column->addWidget(tile);
    }
    return box;
}

// Print and Close are there for every bill; edit and pay depend on what BillTexts offers for its
// state. As this runs on each rebuild, a button goes away once the bill no longer allows it. The
// order of the list is the order handed to the dialog.
QList<QWidget *> BillDetailDialog::_buildActions(const Bill &bill)
{
    QList<QWidget *> actions;
    auto *print = AppButton::textButton(QString(), u"print"_s);
    print->setObjectName(u"billDetailPrint"_s);
    // The button has only an icon, so the tooltip and the accessible name carry its meaning.
    print->setToolTip(u"Print Invoice"_s);
    print->setAccessibleName(u"Print Invoice"_s);
    connect(print, &QPushButton::clicked, this, &BillDetailDialog::_printInvoice);
    actions << print;
    if (BillTexts::offersEdit(bill)) {
        auto *edit = AppButton::outlined(u"Edit Bill / Readings"_s, u"edit"_s);
        edit->setObjectName(u"billDetailEdit"_s);
        connect(edit, &QPushButton::clicked, this, [this] { _leaveFor(FollowUp::edit); });
        actions << edit;
    }
    if (BillTexts::offersPayment(bill)) {
        auto *pay = AppButton::filled(u"Record Payment"_s, u"payment"_s);
        pay->setObjectName(u"billDetailPay"_s);
        connect(pay, &QPushButton::clicked, this, [this] { _leaveFor(FollowUp::recordPayment); });
        actions << pay;
    }
    auto *close = AppButton::textButton(u"Close"_s);
    close->setObjectName(u"billDetailClose"_s);
    // Rejecting leaves `_followUp` untouched, so closing this way does not ask for another dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions << close;
    return actions;
}

// The choice has to be stored before accept(): that call emits finished, and the handler set up in
// show() reads followUp() right then. In the other order the choice would be lost. The next dialog
// is opened by show(), after this one has closed.
void BillDetailDialog::_leaveFor(FollowUp followUp)
{
    _followUp = followUp;
    accept();
}

// Bill, payments and parties are read again at the click, so the invoice does not depend on what
// was on display when the button was built. The dialog stays open, as neither accept() nor
// reject() is called.
void BillDetailDialog::_printInvoice()
{
    const Bill bill = shownBill();
    QList<Payment> payments = _billing.getPaymentsForBill(bill.id);
    BillActions::printInvoice(this, bill, std::move(payments),
        BillingFigures::partiesOf(_agreement, _tenants, _properties),
        u"Required lease details missing for invoice."_s);
}
