/*
 * Edits one existing bill, or shows a notice with a Close button when the bill is paid or has
 * nothing left to pay. The static show() makes that choice and presents the form on its own copy
 * of the bill. Status and due date are written into members by their fields' callbacks, while
 * amounts, readings and notes stay in their widgets until they are read. Meter edits reach the
 * base amount field through _recalculate(). checkBeforeSave() and save() each parse the fields
 * themselves and must read them the same way, before save() hands the values to the view model.
 */
#include "features/billing/edit_bill_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "domain/entities/text_limits.h"
#include "domain/services/money_math.h"
#include "features/billing/billing_form.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/widgets/meter_reading_panel.h"
#include "shared/components/app_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/tint_box.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/dialogs/responsive_dialog.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The dialog writes "₹" whatever the setting.
QString rupees(double amount)
{
    return CurrencyFormatter::format(amount, QStringLiteral("₹"));
}

// The refusal checkBeforeSave() returns for a locked bill; the lock view carries its own, longer
// wording.
const QString kLockedSentence = QStringLiteral(
    "Paid bills cannot be edited. Paid transactions are locked for financial audit integrity.");
// Two labels for the same field: the first while the amount is typed by hand, the second while the
// meter panel fills it.
const QString kBaseLabel = QStringLiteral("Base Charge Amount");
const QString kCalculatedLabel = QStringLiteral("Calculated Base Amount");

// What a locked bill shows instead of the form: the reason, and Close.
QCoro::Task<void> showLocked(QWidget *context)
{
    auto *box = new TintBox(TextRole::error);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconGlyph(QStringLiteral("lock"), 22, TextRole::error), 0, Qt::AlignTop);
    auto *text = new ThemedLabel(
        QStringLiteral("This bill is marked as PAID and cannot be modified. Paid bills are "
                       "protected from changes to ensure accounting and audit compliance."),
        &AppTypography::bodyMedium, TextRole::error);
    text->setObjectName(QStringLiteral("editBillLockedText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    box->contentLayout()->addLayout(row);
    auto *close = AppButton::filled(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("editBillLockedClose"));
    auto *dialog = new ResponsiveDialog(context,
        { .title = QStringLiteral("Edit Bill"),
            .content = box,
            .actions = { close },
            .maxWidth = 480 });
    dialog->setObjectName(QStringLiteral("editBillLockedDialog"));
    dialog->setAccessibleName(QStringLiteral("Edit Bill"));
    dialog->setDismissOnBarrierTap(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog frees itself once closed, so the pointer must not be used after the co_await
    // below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so it is the co_await that holds the caller until the dialog has
    // finished.
    dialog->open();
    co_await awaitDialogResult(dialog);
}

// An absent reading becomes "0" rather than an empty text, so the panel has a number to start from
// in both fields.
QString readingText(const std::optional<double> &reading)
{
    return reading ? MoneyMath::fixed(*reading, 1) : QStringLiteral("0");
}
} // namespace

// With a stored moment of 5 March 18:30, picking 5 March returns it untouched and picking 9 March
// gives 9 March 18:30.
QDateTime EditBillDialog::dueMoment(const QDateTime &stored, const QDate &picked)
{
    // The stored moment stays as it is on its own day (on a day whose clocks skip midnight it is
    // not midnight); another day keeps its time of day where that day has it.
    if (stored.isValid() && stored.date() == picked)
        return stored;
    if (stored.isValid()) {
        const QDateTime moved(picked, stored.time());
        // A time that a clock change skips can come back invalid or shifted, so date and time are
        // compared with what was asked for. If 02:30 does not exist on the picked day, the result
        // falls through to the start of that day.
        if (moved.isValid() && moved.date() == picked && moved.time() == stored.time())
            return moved;
    }
    // Also reached when the stored moment is invalid. startOfDay() gives the first moment that
    // exists, which is later than 00:00 where clocks skip midnight.
    return picked.startOfDay();
}

// The amount counts as well as the status: a bill marked due with 0.00 remaining is locked, while
// a waived bill with money outstanding can still be edited.
bool EditBillDialog::isLocked(const Bill &bill)
{
    return bill.status == BillStatus::paid || !MoneyMath::isPositive(bill.remainingAmount);
}

QCoro::Task<void> EditBillDialog::show(QWidget *context, AppContext &app, Bill bill)
{
    if (isLocked(bill)) {
        co_await showLocked(context);
        co_return;
    }
    auto *dialog = new EditBillDialog(context, app.model<BillingViewModel>(), std::move(bill));
    co_await FormDialog::present(dialog);
}

// _status and _dueDate are read from _bill, not from the parameter, which has been moved from by
// then. This relies on _bill being declared before both of them in the class.
EditBillDialog::EditBillDialog(QWidget *context, BillingViewModel &billing, Bill bill)
    : FormDialog(context, { .submitLabel = QStringLiteral("Save Changes"), .maxWidth = 540 })
    , _billing(billing)
    , _bill(std::move(bill))
    , _status(_bill.status)
    , _dueDate(_bill.dueDate.date())
{
    setObjectName(QStringLiteral("editBillDialog"));
    const QString name = _bill.serviceName.value_or(Enums::label(_bill.billingType));
    // Has to be set before _buildTitle(), which takes the visible title from accessibleName().
    setAccessibleName(QStringLiteral("Update %1 Bill").arg(name));
    setTitleWidget(_buildTitle());
    formLayout()->addWidget(_buildInfo());

    // Paid is not among the choices, so picking a status here cannot settle the bill.
    QList<AppDropdown::Item> statuses;
    for (const BillStatus status : { BillStatus::due, BillStatus::overdue, BillStatus::upcoming,
             BillStatus::waived, BillStatus::cancelled })
        statuses.append({ .value = QVariant::fromValue(status), .text = Enums::label(status) });
    // A status that is not offered (partially paid) shows no choice and stays unless one is picked.
    _statusField = new AppDropdown({ .label = QStringLiteral("Bill Status"),
        .value = QVariant::fromValue(_status),
        .items = statuses,
        .onChanged = [this](const QVariant &value) { _status = value.value<BillStatus>(); },
        .isRequired = true });
    _statusField->setObjectName(QStringLiteral("editBillStatus"));
    // The picker handles the day only; save() joins it with the stored time of day through
    // dueMoment().
    _dueDateField = new AppDatePicker({ .label = QStringLiteral("Due Date"),
        .value = _dueDate,
        .onChanged = [this](const QDate &date) { _dueDate = date; } });
    _dueDateField->setObjectName(QStringLiteral("editBillDueDate"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _statusField, _dueDateField } }));

    _meterToggle = new QCheckBox(QStringLiteral("Update Meter Reading Range (Previous ➔ Current)"));
    _meterToggle->setObjectName(QStringLiteral("editBillMeterToggle"));
    formLayout()->addWidget(_meterToggle);
    // The bill's own rate comes before the default for its type, so a bill priced at another rate
    // is recalculated with that rate.
    _meter = new MeterReadingPanel(
        { .title = Enums::label(_bill.billingType) + QStringLiteral(" Meter Reading Range"),
            .icon = BillingForm::meterIcon(_bill.billingType),
            .previous = readingText(_bill.meterPreviousReading),
            .current = readingText(_bill.meterCurrentReading),
            .rate = _bill.meterRatePerUnit ? MoneyMath::fixed(*_bill.meterRatePerUnit, 2)
                                           : BillingForm::defaultRate(_bill.billingType) });
    formLayout()->addWidget(_meter);

    _base = new MoneyField(
        { .label = kBaseLabel, .text = MoneyMath::fixed(_bill.baseAmount, 2), .isRequired = true });
    _base->setObjectName(QStringLiteral("editBillBase"));
    _adjustments = new MoneyField({ .label = QStringLiteral("Adjustments / Late Fee (+/-)"),
        .text = MoneyMath::fixed(_bill.adjustments, 2),
        .isRequired = true });
    _adjustments->setObjectName(QStringLiteral("editBillAdjustments"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _base, _adjustments } }));

    // Shown for a partly paid bill. The same paid amount is the lower limit that checkBeforeSave()
    // sets for the new total.
    if (MoneyMath::isPositive(_bill.paidAmount)) {
        auto *paid = new ThemedLabel(QStringLiteral("Note: %1 has already been paid on this bill.")
                                         .arg(rupees(_bill.paidAmount)),
            &AppTypography::labelMedium, TextRole::success);
        paid->setObjectName(QStringLiteral("editBillPaidNote"));
        paid->setWordWrap(true);
        formLayout()->addWidget(paid);
    }

    _notes = new AppTextField({ .label = QStringLiteral("Notes / Description"),
        .hint = QStringLiteral("e.g. Sub-meter reading adjustment, corrected meter cycle..."),
        .text = _bill.notes.value_or(QString()),
        .maxLines = 2,
        .maxLength = TextLimits::notes });
    _notes->setObjectName(QStringLiteral("editBillNotes"));
    formLayout()->addWidget(_notes);

    // Both connections are made after the fields have their starting texts, so filling the form
    // does not trigger a recalculation.
    connect(_meterToggle, &QCheckBox::toggled, this, [this](bool on) { _setMeterOn(on); });
    connect(_meter, &MeterReadingPanel::edited, this, [this] { _recalculate(); });
    // The stored base amount stands until a meter entry changes or the section is switched on.
    const bool metered = _bill.meterPreviousReading || _bill.meterCurrentReading
        || _bill.meterUnitsConsumed || BillingForm::isMetered(_bill.billingType);
    {
        // Without the blocker, ticking the box would run _setMeterOn(true), and its recalculation
        // would replace the stored base amount as soon as the form opens.
        const QSignalBlocker quiet(_meterToggle);
        _meterToggle->setChecked(metered);
    }
    // These three lines repeat what _setMeterOn() does apart from recalculating, so a change there
    // is needed here too.
    _meterOn = metered;
    _meter->setVisible(metered);
    _base->setLabel(metered ? kCalculatedLabel : kBaseLabel);
}

QWidget *EditBillDialog::_buildTitle() const
{
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconGlyph(QStringLiteral("edit_note"), 24, TextRole::primary));
    auto *label = new ThemedLabel(accessibleName(), &AppTypography::titleLarge, TextRole::text);
    label->setObjectName(QStringLiteral("editBillTitle"));
    label->setElide(true);
    row->addWidget(label, 1);
    return title;
}

QWidget *EditBillDialog::_buildInfo() const
{
    auto *box = new TintBox(TextRole::primary);
    box->contentLayout()->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *period = new ThemedLabel(
        QStringLiteral("Period: ") + AppDateUtils::formatPeriod(_bill.billingPeriod),
        &AppTypography::labelLarge, TextRole::text);
    period->setObjectName(QStringLiteral("editBillPeriod"));
    period->setWordWrap(true);
    // Only the first eight characters are shown, in capitals: "3f9a12bc-77d0" reads "3F9A12BC".
    // save() still sends the full id.
    auto *id = new ThemedLabel(QStringLiteral("Bill ID: #") + _bill.id.left(8).toUpper(),
        &AppTypography::labelMedium, TextRole::muted);
    id->setObjectName(QStringLiteral("editBillId"));
    id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(period, 1);
    row->addWidget(id, 0);
    box->contentLayout()->addLayout(row);
    return box;
}

// Switching on replaces the base amount at once. Switching off leaves the last calculated amount
// in the field, where it can be edited as a plain charge.
void EditBillDialog::_setMeterOn(bool on)
{
    // Set first, because _recalculate() does nothing while this is false.
    _meterOn = on;
    _meter->setVisible(on);
    _base->setLabel(on ? kCalculatedLabel : kBaseLabel);
    if (on)
        _recalculate();
}

void EditBillDialog::_recalculate()
{
    // The guard keeps an amount typed by hand from being overwritten while the meter section is
    // off.
    if (_meterOn)
        _base->setText(_meter->calculation().amountText());
}

// Returns the first refusal found, or nullopt when the bill may be saved. The lock is tested
// first, then the readings, then the total.
std::optional<QString> EditBillDialog::checkBeforeSave()
{
    // show() has tested this already, but the public constructor can build the form without that
    // test.
    if (isLocked(_bill))
        return kLockedSentence;
    // Readings in a hidden panel are not checked, just as save() does not send them.
    if (_meterOn) {
        const MeterReadings readings = _meter->readings();
        if (std::optional<QString> refusal
            = BillingViewModel::checkReadings(readings.previous, readings.current))
            return refusal;
    }
    // Text that does not parse counts as 0.0, here and in save(), so the total tested matches the
    // amounts sent.
    const double base = MoneyField::parse(_base->text()).value_or(0.0);
    const double adjustments = MoneyField::parse(_adjustments->text()).value_or(0.0);
    // Rounded before the comparison so that a stray binary fraction does not decide it. A base of
    // 500 with adjustments of -50 gives 450, which is refused if 460 has been collected and
    // accepted if 450 has.
    const double total = MoneyMath::roundCents(base + adjustments);
    if (!MoneyMath::atLeast(total, _bill.paidAmount))
        return QStringLiteral("Total bill amount (%1) cannot be less than collected payment (%2).")
            .arg(rupees(total), rupees(_bill.paidAmount));
    return std::nullopt;
}

// Gathers everything from the widgets before the co_await; after it, neither the dialog nor its
// fields are touched. The returned text is the success message.
QCoro::Task<QString> EditBillDialog::save(UiAction::Guard)
{
    BillingViewModel &billing = _billing;
    BillingViewModel::BillDetails details;
    details.billId = _bill.id;
    details.baseAmount = MoneyField::parse(_base->text()).value_or(0.0);
    details.adjustments = MoneyField::parse(_adjustments->text()).value_or(0.0);
    details.dueDate = dueMoment(_bill.dueDate, _dueDate);
    details.status = _status;
    // With the section off, the three meter fields of details keep their defaults, whatever the
    // hidden panel contains.
    if (_meterOn) {
        const MeterReadings readings = _meter->readings();
        details.meterPreviousReading = readings.previous;
        details.meterCurrentReading = readings.current;
        details.meterRatePerUnit = readings.ratePerUnit;
    }
    const QString notes = _notes->text().trimmed();
    if (!notes.isEmpty())
        details.notes = notes;
    co_await billing.updateBillDetails(std::move(details));
    co_return u"Bill updated successfully."_s;
}
