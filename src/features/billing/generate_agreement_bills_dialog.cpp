/*
 * Creates bills for one tenancy agreement, either by asking the view model for the scheduled dues
 * of the coming months or from a category, amount and set of months chosen by hand. Both pages are
 * built once and setMode() shows one of them. On the manual page meter edits set the amount, the
 * amount feeds the months panel, and changes of month or date end in _refresh(), which rewrites
 * the due note and the submit button. save() branches on the mode and turns the number of bills
 * written into the closing message.
 */
#include "features/billing/generate_agreement_bills_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "domain/entities/text_limits.h"
#include "features/billing/billing_form.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/widgets/billing_months_panel.h"
#include "features/billing/widgets/meter_reading_panel.h"
#include "features/billing/widgets/segmented_switch.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/amount_entry.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Two labels for the one amount field: typed by hand under the first, filled from the meter panel
// under the second.
const QString kAmountLabel = QStringLiteral("Amount (Per Month)");
const QString kCalculatedLabel = QStringLiteral("Calculated Total (₹)");
} // namespace

GenerateAgreementBillsDialog::GenerateAgreementBillsDialog(
    QWidget *context, BillingViewModel &billing, TenancyAgreement agreement)
    : FormDialog(context,
        { .title = QStringLiteral("Generate Bills for Agreement"),
            .submitLabel = QStringLiteral("Generate Scheduled Dues"),
            .maxWidth = 540 })
    , _billing(billing)
    , _agreement(std::move(agreement))
{
    setObjectName(QStringLiteral("generateAgreementBillsDialog"));
    // The date comes from the platform clock rather than from Qt directly, as it does for the
    // months panel, so both start from the same source.
    const QDate today = Platform::clock().now().date();
    // Must be set before _buildManual(), which passes _dueDate to the date picker as its starting
    // value.
    _dueDate
        = AppDateUtils::calculateDueDate(_agreement.rentDueDay, today.month(), today.year()).date();

    _modeSwitch = new SegmentedSwitch(
        { QStringLiteral("Scheduled Rent & Services"), QStringLiteral("Manual / One-off Bill") });
    _modeSwitch->setObjectName(QStringLiteral("billModeSwitch"));
    formLayout()->addWidget(_modeSwitch);
    _scheduledPage = _buildScheduled();
    _manualPage = _buildManual();
    formLayout()->addWidget(_scheduledPage);
    formLayout()->addWidget(_manualPage);
    // Index 0 means scheduled and anything else manual, the reverse of the mapping in setMode().
    connect(_modeSwitch, &SegmentedSwitch::currentChanged, this,
        [this](int index) { setMode(index == 0 ? Mode::scheduled : Mode::manual); });
    // The "Billed" marks follow the bills as they are reloaded.
    connect(&_billing, &ViewModel::changed, _months, &BillingMonthsPanel::refreshMarks);
    // Comes last because it shows and hides both pages and refreshes the note and button, all of
    // which must exist by then.
    setMode(Mode::scheduled);
}

QCoro::Task<void> GenerateAgreementBillsDialog::show(
    QWidget *context, AppContext &app, TenancyAgreement agreement)
{
    auto *dialog
        = new GenerateAgreementBillsDialog(context, app.model<BillingViewModel>(), agreement);
    co_await FormDialog::present(dialog);
}

QWidget *GenerateAgreementBillsDialog::_buildScheduled()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *about = new ThemedLabel(
        QStringLiteral("Automatically generate upcoming monthly rent dues and unit service charges "
                       "for this tenancy lease according to the agreed terms."),
        &AppTypography::bodyMedium, TextRole::muted);
    about->setWordWrap(true);
    column->addWidget(about);
    // The dropdown opens on the default held in _monthsAhead and writes each choice back there,
    // where save() picks it up.
    _scope = new AppDropdown({ .label = QStringLiteral("Generate For Scope"),
        .value = _monthsAhead,
        .items = BillingForm::monthsAheadItems(),
        .onChanged = [this](const QVariant &value) { _monthsAhead = value.toInt(); } });
    _scope->setObjectName(QStringLiteral("agreementBillsScope"));
    column->addWidget(_scope);
    return page;
}

// Creates the fields first, then connects them, then passes on the starting amount, since the
// handlers reach across several of these widgets.
QWidget *GenerateAgreementBillsDialog::_buildManual()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    _categoryField = new AppDropdown({ .label = QStringLiteral("Bill Category"),
        .value = QVariant::fromValue(_category),
        .items = BillingForm::billingTypeItems(),
        .onChanged
        = [this](const QVariant &value) { _chooseCategory(value.value<BillingType>()); } });
    _categoryField->setObjectName(QStringLiteral("billCategory"));
    // Starts with the monthly rent because rent is the initial category.
    _amount = new MoneyField({ .label = kAmountLabel,
        .text = AmountEntry::textFor(_agreement.monthlyRent),
        .isRequired = true });
    _amount->setObjectName(QStringLiteral("billAmount"));
    column->addWidget(new AdaptiveFormRow({ .children = { _categoryField, _amount } }));

    _meterToggle = new QCheckBox(QStringLiteral("Record Meter Reading Range (Previous ➔ Current)"));
    _meterToggle->setObjectName(QStringLiteral("meterToggle"));
    column->addWidget(_meterToggle);
    _meter = new MeterReadingPanel(
        { .title = Enums::label(_category) + QStringLiteral(" Meter Reading Range"),
            .icon = BillingForm::meterIcon(_category) });
    column->addWidget(_meter);

    _months = new BillingMonthsPanel(Platform::clock().now().date().year(),
        { AppDateUtils::toIsoPeriod(Platform::clock().now()) });
    // The test reads _category at the moment the panel asks, so the marks go stale when the
    // category changes until refreshMarks() is called.
    _months->setBilledTest([this](const QString &period) { return _isBilled(period); });
    column->addWidget(_months);

    // Goes through _setDueDate() rather than storing the date directly, so the note below follows
    // it.
    _dueDateField = new AppDatePicker({ .label = QStringLiteral("Due Date"),
        .value = _dueDate,
        .onChanged = [this](const QDate &date) { _setDueDate(date); } });
    _dueDateField->setObjectName(QStringLiteral("billDueDate"));
    _dueNote = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::muted);
    _dueNote->setObjectName(QStringLiteral("billDueNote"));
    _dueNote->setWordWrap(true);
    column->addWidget(new AdaptiveFormRow({ .children = { _dueDateField, _dueNote } }));

    _notes = new AppTextField({ .label = QStringLiteral("Notes / Description"),
        .hint = QStringLiteral("e.g. Maintenance penalty, parking charge, extra repair"),
        .maxLines = 2,
        .maxLength = TextLimits::notes });
    _notes->setObjectName(QStringLiteral("billNotes"));
    column->addWidget(_notes);

    connect(_meterToggle, &QCheckBox::toggled, this, [this](bool on) { _setMeterOn(on); });
    connect(_meter, &MeterReadingPanel::edited, this, [this] { _recalculate(); });
    // textChanged also fires when code sets the text, so amounts from the meter or from a category
    // change reach the months panel without a further call.
    connect(_amount->lineEdit(), &QLineEdit::textChanged, this,
        [this] { _months->setAmountPerBill(_enteredAmount()); });
    // Of these three signals only this one can move the due date; the other two just refresh the
    // note and the button.
    connect(_months, &BillingMonthsPanel::tileToggled, this, [this] { _onTileToggled(); });
    connect(_months, &BillingMonthsPanel::selectionChanged, this, [this] { _refresh(); });
    // The year matters because the note for several months builds its example date from the year
    // on display.
    connect(_months, &BillingMonthsPanel::shownYearChanged, this, [this] { _refresh(); });
    // The amount was filled in before its signal was connected, so the first value is passed on by
    // hand.
    _months->setAmountPerBill(_enteredAmount());
    // Hides the panel and sets the plain label; passing false skips the recalculation, which
    // leaves the rent in the amount field.
    _setMeterOn(false);
    return page;
}

// Serves both the switch and outside callers, so it also moves the switch to match. _mode is
// stored first because _refresh() reads it.
void GenerateAgreementBillsDialog::setMode(Mode mode)
{
    _mode = mode;
    _modeSwitch->setCurrent(mode == Mode::scheduled ? 0 : 1);
    _scheduledPage->setVisible(mode == Mode::scheduled);
    _manualPage->setVisible(mode == Mode::manual);
    _refresh();
}

void GenerateAgreementBillsDialog::_chooseCategory(BillingType category)
{
    _category = category;
    _meter->setHeading(Enums::label(category) + QStringLiteral(" Meter Reading Range"),
        BillingForm::meterIcon(category));
    if (BillingForm::isMetered(category)) {
        // The rate goes in before the section is switched on, so that the calculation uses the new
        // category's rate.
        _meter->setRate(BillingForm::defaultRate(category));
        _meterToggle->setChecked(true);
        _setMeterOn(true); // recalculates even when it was on already
    } else {
        // If the box was ticked, its toggled signal runs _setMeterOn(false); if it was not, the
        // section is off already.
        _meterToggle->setChecked(false);
        // Rent alone brings its own amount. Other unmetered categories keep what the field holds,
        // so a calculated 840 stays until it is edited.
        if (category == BillingType::rent)
            _amount->setText(AmountEntry::textFor(_agreement.monthlyRent));
    }
    // A month billed for the old category may be free for the new one, and the other way round.
    _months->refreshMarks();
}

void GenerateAgreementBillsDialog::_setMeterOn(bool on)
{
    // Stored before the recalculation below, which is skipped while this is false.
    _meterOn = on;
    _meter->setVisible(on);
    _amount->setLabel(on ? kCalculatedLabel : kAmountLabel);
    if (on)
        _recalculate();
}

// Setting the text also passes the new amount to the months panel, through the textChanged
// connection.
void GenerateAgreementBillsDialog::_recalculate()
{
    if (_meterOn)
        _amount->setText(_meter->calculation().amountText());
}

void GenerateAgreementBillsDialog::_setDueDate(const QDate &date)
{
    _dueDate = date;
    // When the picker itself reports the change its value is already equal, so it is not set
    // again. A date derived from a month tile differs and has to be pushed into the picker.
    if (_dueDateField->value() != date)
        _dueDateField->setValue(date);
    _refresh();
}

// Selecting exactly one month replaces the due date with the one the agreement gives for that
// month, including a date picked by hand earlier.
void GenerateAgreementBillsDialog::_onTileToggled()
{
    const QStringList periods = _months->selectedPeriods();
    // With no month or several there is no single month to derive a date from, so the current one
    // stays.
    if (periods.size() != 1)
        return;
    // The pair holds year then month, while calculateDueDate() takes month then year: {2025, 3} is
    // passed on as 3, 2025.
    const std::optional<std::pair<int, int>> month = BillingViewModel::periodMonth(periods.first());
    if (month)
        _setDueDate(
            AppDateUtils::calculateDueDate(_agreement.rentDueDay, month->second, month->first)
                .date());
}

// Agreement, category and period must all match, so a rent bill does not mark the month for
// another category. The bill's status plays no part.
bool GenerateAgreementBillsDialog::_isBilled(const QString &period) const
{
    for (const Bill &bill : _billing.bills()) {
        if (bill.agreementId == _agreement.id && bill.billingType == _category
            && bill.billingPeriod == period)
            return true;
    }
    return false;
}

// Empty or unreadable text gives 0.0, which checkBeforeSave() refuses in manual mode.
double GenerateAgreementBillsDialog::_enteredAmount() const
{
    return MoneyField::parse(_amount->text()).value_or(0.0);
}

// Brings the due note and the submit button in line with the mode, the selected months and the due
// date. Anything that changes one of these has to end here.
void GenerateAgreementBillsDialog::_refresh()
{
    const int count = _months->selectedCount();
    if (count > 1) {
        // For several months only the day of the chosen date counts, matching save(), which then
        // sends no exact date. With 12 May chosen the note speaks of Day 12 and shows a January
        // example.
        const int day = _dueDate.day();
        const QDate example = AppDateUtils::calculateDueDate(day, 1, _months->shownYear()).date();
        _dueNote->setText(QStringLiteral("Bills will be due on Day %1 of the next month (e.g. for "
                                         "Jan bill, due on %2).")
                              .arg(day)
                              .arg(AppDateUtils::formatDate(example)));
    } else {
        _dueNote->setText(
            QStringLiteral("Due in next month on %1.").arg(AppDateUtils::formatDate(_dueDate)));
    }
    if (_mode == Mode::scheduled) {
        setSubmitLabel(QStringLiteral("Generate Scheduled Dues"));
        // Scheduled bills do not depend on the months panel, so an empty selection there must not
        // block them.
        setSubmitAllowed(true);
    } else {
        setSubmitLabel(count > 1 ? QStringLiteral("Create %1 Bills").arg(count)
                                 : QStringLiteral("Create Bill"));
        // Zero months disables the button, and checkBeforeSave() refuses the same case with a
        // message.
        setSubmitAllowed(count > 0);
    }
}

std::optional<QString> GenerateAgreementBillsDialog::checkBeforeSave()
{
    // The manual fields are hidden in this mode, so their contents must not hold up the save.
    if (_mode == Mode::scheduled)
        return std::nullopt;
    if (_months->selectedCount() == 0)
        return QStringLiteral("Please select at least one billing month.");
    if (_enteredAmount() <= 0)
        return QStringLiteral("Bill amount must be greater than zero.");
    return std::nullopt;
}

QCoro::Task<QString> GenerateAgreementBillsDialog::save(UiAction::Guard)
{
    BillingViewModel &billing = _billing;
    if (_mode == Mode::scheduled) {
        // Copied into the coroutine so that the awaited call does not depend on the dialog's
        // members while it is suspended.
        const TenancyAgreement agreement = _agreement;
        const int monthsAhead = _monthsAhead;
        const int made = co_await billing.generateDuesForAgreement(agreement, monthsAhead);
        // Zero is an ordinary outcome, not a failure, and gets its own message.
        if (made == 0)
            co_return u"Dues for this agreement are already up to date for the selected period."_s;
        co_return u"Successfully generated %1 bill(s) for this agreement."_s.arg(made);
    }

    BillingViewModel::PeriodBills request;
    request.agreement = _agreement;
    request.periods = _months->selectedPeriods();
    request.billingType = _category;
    request.dueDay = _dueDate.day();
    request.amount = _enteredAmount();
    // One month can carry the exact date picked. For several, the date stays unset and dueDay
    // alone is sent.
    if (request.periods.size() == 1)
        request.customDueDate = _dueDate.startOfDay();
    // The readings go along with the amount, which came from the same panel but may have been
    // edited since.
    if (_meterOn)
        request.meter = _meter->readings();
    const QString notes = _notes->text().trimmed();
    if (!notes.isEmpty())
        request.notes = notes;
    // Counted now because request is moved away in the next statement and its periods cannot be
    // relied on afterwards.
    const int selected = int(request.periods.size());

    const int written = co_await billing.createBillsForMultiplePeriods(std::move(request));
    if (written == 0)
        co_return u"Bills for the selected months are already generated and up to date."_s;
    const QString bills = written == 1 ? u"1 bill"_s : u"%1 bills"_s.arg(written);
    // With 5 months selected and 3 bills written, the message reports 3 bills and 2 skipped; when
    // the counts match, the skipped part is left out.
    const int skipped = selected - written;
    const QString skippedText
        = skipped > 0 ? u" (%1 existing paid bill(s) skipped)"_s.arg(skipped) : QString();
    co_return u"Successfully generated "_s + bills + u" for this agreement"_s + skippedText
        + u"."_s;
}
