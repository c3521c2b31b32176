/*
 * Builds the payment form, keeps its list of payable bills in step with the billing, tenant and
 * property models, and turns the fields into one payment request. A rebuild takes the billing
 * model's open bills into _listedFrom, fills _offered with pointers to them and spells one
 * dropdown line for each pointer. The choice is held as an identifier in _selectedId, so it
 * outlives the records a rebuild replaces. Model changes during a save only set _billsStale, which
 * is looked at when the save ends. The pointers in _offered hold only while _listedFrom and
 * _preselected stay as they are.
 */
#include "features/payments/record_payment_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/release_off_thread.h"
#include "domain/entities/text_limits.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/bill_texts.h"
#include "features/billing/billing_figures.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/amount_entry.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/shell/shell_session.h"

#include <QStringBuilder>
#include <QVBoxLayout>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Reference and notes pass through here, so a field with nothing but spaces is sent as no value,
// not as an empty string.
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
} // namespace

RecordPaymentDialog::RecordPaymentDialog(
    QWidget *context, Models models, std::optional<Bill> preselectedBill)
    : FormDialog(context,
        { .title = QStringLiteral("Record Rent / Bill Payment"),
            .submitLabel = QStringLiteral("Record Payment"),
            .maxWidth = 500 })
    , _models(models)
    , _preselected(std::move(preselectedBill))
    , _paymentDate(Platform::clock().now())
{
    setObjectName(QStringLiteral("recordPaymentDialog"));
    // Set before the first listing, so that _rebuildBills already shows this bill as the chosen
    // one.
    if (_preselected)
        _selectedId = _preselected->id;

    // The handler uses _amount, which is created after this field, so it must not run before that;
    // items and value are set only by _rebuildBills at the end of the constructor.
    _billField = new AppDropdown({ .label = QStringLiteral("Select Pending Bill"),
        .onChanged =
            [this](const QVariant &value) {
                // The identifier is stored first because selectedBill searches by it. The new
                // bill's balance then replaces any amount already typed.
                _selectedId = value.toString();
                if (const std::optional<Bill> bill = selectedBill())
                    _amount->setText(AmountEntry::textFor(bill->remainingAmount));
            },
        .isRequired = true });
    _billField->setObjectName(QStringLiteral("paymentBill"));
    formLayout()->addWidget(_billField);

    _amount = new MoneyField({ .label = QStringLiteral("Payment Amount"),
        .text = _preselected ? AmountEntry::textFor(_preselected->remainingAmount) : QString(),
        .isRequired = true });
    _amount->setObjectName(QStringLiteral("paymentAmount"));
    // The picker gives a date without a time, so the time of day from the dialog's opening is
    // kept: opened at 14:30 and moved to 3 March, the payment is dated 3 March, 14:30.
    _dateField = new AppDatePicker({ .label = QStringLiteral("Payment Date"),
        .value = _paymentDate.date(),
        .onChanged
        = [this](const QDate &date) { _paymentDate = QDateTime(date, _paymentDate.time()); } });
    _dateField->setObjectName(QStringLiteral("paymentDate"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _amount, _dateField } }));

    QList<AppDropdown::Item> methods;
    // The items carry PaymentMethod itself in the variant, which is the type the handler below
    // takes out again.
    for (const PaymentMethod method : Enums::values<PaymentMethod>())
        methods.append({ .value = QVariant::fromValue(method), .text = Enums::label(method) });
    _methodField = new AppDropdown({ .label = QStringLiteral("Payment Mode"),
        .value = QVariant::fromValue(_method),
        .items = methods,
        .onChanged = [this](const QVariant &value) { _method = value.value<PaymentMethod>(); } });
    _methodField->setObjectName(QStringLiteral("paymentMethod"));
    _reference = new AppTextField({ .label = QStringLiteral("UPI Ref / Cheque #"),
        .hint = QStringLiteral("e.g. UPI/2026/001"),
        .maxLength = TextLimits::reference });
    _reference->setObjectName(QStringLiteral("paymentReference"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _methodField, _reference } }));
    _notes = new AppTextField({ .label = QStringLiteral("Notes / Remarks"),
        .hint = QStringLiteral("e.g. Paid via PhonePe..."),
        .maxLength = TextLimits::notes });
    _notes->setObjectName(QStringLiteral("paymentNotes"));
    formLayout()->addWidget(_notes);

    // A bill line draws on all three: the bill from billing, the name from tenants and the unit
    // number from properties.
    for (ViewModel *model :
        QList<ViewModel *> { &_models.billing, &_models.tenants, &_models.properties })
        connect(model, &ViewModel::changed, this, &RecordPaymentDialog::_modelsChanged);
    // A save that fails leaves the dialog open: the bills are listed again then.
    connect(this, &FormDialog::savingChanged, this, [this](bool saving) {
        if (!saving && _billsStale && isVisible())
            _rebuildBills();
    });
    _rebuildBills();
}

RecordPaymentDialog::~RecordPaymentDialog()
{
    // The pointers are dropped before the list they point into is moved away.
    _offered.clear();
    releaseOffThread(std::move(_listedFrom));
}

QCoro::Task<void> RecordPaymentDialog::show(
    QWidget *context, AppContext &app, std::optional<Bill> preselectedBill)
{
    // The struct holds references, so the view models and the auth provider must outlive the
    // dialog.
    const Models models { app.model<BillingViewModel>(), app.model<TenantViewModel>(),
        app.model<PropertyViewModel>(), app.authProvider() };
    auto *dialog = new RecordPaymentDialog(context, models, std::move(preselectedBill));
    co_await FormDialog::present(dialog);
}

// Hands out copies, which stay valid after the next rebuild, unlike the pointers in _offered.
QList<Bill> RecordPaymentDialog::offeredBills() const
{
    QList<Bill> offered;
    offered.reserve(qsizetype(_offered.size()));
    for (const Bill *bill : _offered)
        offered.append(*bill);
    return offered;
}

// Keeps the model's order and adds the preselected bill only if its identifier is missing, so it
// is not offered twice. With A and B open and C preselected the result is C, A, B; with B
// preselected it stays A, B.
void RecordPaymentDialog::_listOffered()
{
    // The billing model's list of open bills, in the order offered, is held here so the offered
    // bills can point into it: a portfolio's open bills are thousands. The list it replaces may
    // be the last hold on its records.
    releaseOffThread(std::exchange(_listedFrom, _models.billing.billsAwaitingPayment()));
    // From the exchange up to this line the pointers refer to the replaced list, so nothing may
    // read _offered in between.
    _offered.clear();
    _offered.reserve(size_t(_listedFrom.size()) + 1);
    bool listed = false;
    // QList shares its data, and a non-const loop over a shared list would first copy every bill;
    // as_const avoids that.
    for (const Bill &bill : std::as_const(_listedFrom)) {
        _offered.push_back(&bill);
        listed = listed || (_preselected && bill.id == _preselected->id);
    }
    // This entry points to the dialog's own copy, so it keeps the figures the dialog was opened
    // with.
    if (_preselected && !listed)
        _offered.insert(_offered.begin(), &*_preselected);
}

std::optional<Bill> RecordPaymentDialog::selectedBill() const
{
    const Bill *selected = _selected();
    if (!selected)
        return std::nullopt;
    return *selected;
}

// An unset identifier and one that is no longer offered both lead to the first bill; null means
// that nothing is offered. The pointer is good only until the next _listOffered.
const Bill *RecordPaymentDialog::_selected() const
{
    if (_selectedId) {
        for (const Bill *bill : _offered) {
            if (bill->id == *_selectedId)
                return bill;
        }
    }
    return _offered.empty() ? nullptr : _offered.front();
}

// The first bill of a period or amount supplies the text for the others: 3,000 bills over 12
// periods and 40 amounts take 12 calls to BillTexts::period and 40 to the currency formatter for
// these two parts.
QString RecordPaymentDialog::_billLine(
    const Bill &bill, const BillingFigures::PartyFinder &parties, LineParts &parts)
{
    // Thousands of lines share a few periods and amounts, and each agreement's bills one tenant
    // and unit: each is spelt once.
    if (bill.billingPeriod != parts.lastPeriod || parts.lastPeriodText.isNull()) {
        // The null check lets the first bill in even if its period is empty, which would compare
        // equal to the initial lastPeriod.
        auto period = parts.periods.constFind(bill.billingPeriod);
        if (period == parts.periods.cend())
            period = parts.periods.insert(bill.billingPeriod, BillTexts::period(bill));
        parts.lastPeriod = bill.billingPeriod;
        parts.lastPeriodText = *period;
    }
    auto amount = parts.amounts.constFind(bill.remainingAmount);
    if (amount == parts.amounts.cend())
        amount = parts.amounts.insert(
            bill.remainingAmount, CurrencyFormatter::format(bill.remainingAmount, u"₹"_s));
    // For an agreement not met before, operator[] adds an empty Party, whose null text leads into
    // the branch below.
    LineParts::Party &party = parts.parties[bill.agreementId];
    if (party.text.isNull() || party.tenantId != bill.tenantId || party.unitId != bill.unitId) {
        // Also reached when a bill names another tenant or unit than the agreement's previous one.
        // A tenant that is not found is shown by identifier, and a missing unit leaves the
        // brackets empty.
        const Tenant *tenant = parties.tenant(bill.tenantId);
        const Unit *unit = parties.unit(bill.unitId);
        party = { bill.tenantId, bill.unitId,
            (tenant ? tenant->fullName : bill.tenantId) % u" ("_s
                % (unit ? unit->unitNumber : QString()) % u')' };
    }
    // Two bills of one kind differ by their period.
    return BillTexts::name(bill) % u" • "_s % parts.lastPeriodText % u" • "_s % party.text
        % u" • "_s % *amount % u" due"_s;
}

void RecordPaymentDialog::_modelsChanged()
{
    // While a save runs the list would only be made for the dialog to close over it.
    if (isSaving()) {
        _billsStale = true;
        return;
    }
    _rebuildBills();
}

void RecordPaymentDialog::_rebuildBills()
{
    _billsStale = false;
    // Every open bill of a large portfolio is offered: the names are found by identifier.
    const BillingFigures::PartyFinder parties(_models.tenants, _models.properties);
    // Lives for one rebuild only, so a renamed tenant or unit is spelt anew the next time.
    LineParts parts;
    _listOffered();
    QList<AppDropdown::Item> items;
    items.reserve(qsizetype(_offered.size()));
    for (const Bill *bill : _offered)
        items.append({ .value = bill->id, .text = _billLine(*bill, parties, parts) });
    _billField->setItems(items);
    // The dropdown is given the bill that save would pay, even when the chosen one has left the
    // list; an invalid variant stands for no bill.
    const Bill *selected = _selected();
    _billField->setValue(selected ? QVariant(selected->id) : QVariant());
}

// Fails only when no bill is offered, since _selected otherwise falls back to the first. save
// depends on this check: its value() call throws on an empty optional.
std::optional<QString> RecordPaymentDialog::checkBeforeSave()
{
    if (!selectedBill())
        return QStringLiteral("Please select a bill to pay.");
    return std::nullopt;
}

// Everything is read from the fields before the co_await and no member is used after it, so the
// rest does not depend on the dialog's state.
QCoro::Task<QString> RecordPaymentDialog::save(UiAction::Guard)
{
    BillingViewModel &billing = _models.billing;
    PaymentService::Request request;
    request.billId = selectedBill().value().id;
    request.amount = MoneyField::parse(_amount->text()).value_or(0.0);
    request.paymentDate = _paymentDate;
    request.paymentMethod = _method;
    request.referenceNumber = trimmedOrNone(_reference->text());
    request.notes = trimmedOrNone(_notes->text());
    const std::optional<User> &user = _models.auth.currentUser();
    request.recordedBy = user ? user->id : ShellSession::nobodySignedInId;
    // The service may cut a small excess to the balance: the notice names what was recorded.
    const Payment payment = co_await billing.recordPayment(std::move(request));
    co_return u"Payment of "_s + CurrencyFormatter::format(payment.amount, u"₹"_s)
        + u" recorded successfully."_s;
}
