#include "features/payments/record_payment_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "domain/entities/text_limits.h"
#include "domain/services/money_math.h"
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

#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Who records a payment while nobody is signed in.
const QString kUnknownRecorder = QStringLiteral("DKM_PABNF_98");

bool awaitsMoney(const Bill &bill)
{
    return bill.status != BillStatus::paid && bill.status != BillStatus::cancelled
        && bill.status != BillStatus::waived && MoneyMath::isPositive(bill.remainingAmount);
}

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
    if (_preselected)
        _selectedId = _preselected->id;

    _billField = new AppDropdown({ .label = QStringLiteral("Select Pending Bill"),
        .onChanged =
            [this](const QVariant &value) {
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
    _dateField = new AppDatePicker({ .label = QStringLiteral("Payment Date"),
        .value = _paymentDate.date(),
        .onChanged
        = [this](const QDate &date) { _paymentDate = QDateTime(date, _paymentDate.time()); } });
    _dateField->setObjectName(QStringLiteral("paymentDate"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _amount, _dateField } }));

    QList<AppDropdown::Item> methods;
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

    for (ViewModel *model :
        QList<ViewModel *> { &_models.billing, &_models.tenants, &_models.properties })
        connect(model, &ViewModel::changed, this, [this] { _rebuildBills(); });
    _rebuildBills();
}

QCoro::Task<void> RecordPaymentDialog::show(
    QWidget *context, AppContext &app, std::optional<Bill> preselectedBill)
{
    const Models models { app.model<BillingViewModel>(), app.model<TenantViewModel>(),
        app.model<PropertyViewModel>(), app.authProvider() };
    auto *dialog = new RecordPaymentDialog(context, models, std::move(preselectedBill));
    co_await FormDialog::present(dialog);
}

QList<Bill> RecordPaymentDialog::offeredBills() const
{
    QList<Bill> offered;
    for (const Bill &bill : _models.billing.bills()) {
        if (awaitsMoney(bill))
            offered << bill;
    }
    // Oldest period first, so the month that has waited longest is the one proposed.
    std::stable_sort(offered.begin(), offered.end(), [](const Bill &a, const Bill &b) {
        if (a.billingPeriod != b.billingPeriod)
            return a.billingPeriod < b.billingPeriod;
        return a.dueDate < b.dueDate;
    });
    if (_preselected) {
        const bool listed = std::any_of(offered.cbegin(), offered.cend(),
            [this](const Bill &bill) { return bill.id == _preselected->id; });
        if (!listed)
            offered.prepend(*_preselected);
    }
    return offered;
}

std::optional<Bill> RecordPaymentDialog::selectedBill() const
{
    return _selectedAmong(offeredBills());
}

std::optional<Bill> RecordPaymentDialog::_selectedAmong(const QList<Bill> &offered) const
{
    if (_selectedId) {
        for (const Bill &bill : offered) {
            if (bill.id == *_selectedId)
                return bill;
        }
    }
    if (offered.isEmpty())
        return std::nullopt;
    return offered.first();
}

QString RecordPaymentDialog::_billLine(const Bill &bill, const BillingFigures::PartyFinder &parties)
{
    const Tenant *tenant = parties.tenant(bill.tenantId);
    const Unit *unit = parties.unit(bill.unitId);
    // Two bills of one kind differ by their period.
    return QStringLiteral("%1 • %2 • %3 (%4) • %5 due")
        .arg(BillTexts::name(bill), BillTexts::period(bill),
            tenant ? tenant->fullName : bill.tenantId, unit ? unit->unitNumber : QString(),
            CurrencyFormatter::format(bill.remainingAmount, u"₹"_s));
}

void RecordPaymentDialog::_rebuildBills()
{
    // Every open bill of a large portfolio is offered: the names are found by identifier.
    const BillingFigures::PartyFinder parties(_models.tenants, _models.properties);
    QList<AppDropdown::Item> items;
    const QList<Bill> offered = offeredBills();
    items.reserve(offered.size());
    for (const Bill &bill : offered)
        items.append({ .value = bill.id, .text = _billLine(bill, parties) });
    _billField->setItems(items);
    const std::optional<Bill> selected = _selectedAmong(offered);
    _billField->setValue(selected ? QVariant(selected->id) : QVariant());
}

std::optional<QString> RecordPaymentDialog::checkBeforeSave()
{
    if (!selectedBill())
        return QStringLiteral("Please select a bill to pay.");
    return std::nullopt;
}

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
    request.recordedBy = user ? user->id : kUnknownRecorder;
    // The service may cut a small excess to the balance: the notice names what was recorded.
    const Payment payment = co_await billing.recordPayment(std::move(request));
    co_return u"Payment of "_s + CurrencyFormatter::format(payment.amount, u"₹"_s)
        + u" recorded successfully."_s;
}
