#include "features/billing/record_utility_bill_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "domain/entities/text_limits.h"
#include "domain/services/money_math.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_figures.h"
#include "features/billing/billing_form.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/widgets/meter_reading_panel.h"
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

using namespace Qt::StringLiterals;

namespace {
constexpr int kDueDayWithoutAgreement = 10;
const QString kNoAgreement = QStringLiteral("Please select an active tenant tenancy agreement.");
} // namespace

QStringList RecordUtilityBillDialog::availablePeriods()
{
    const QDate today = Platform::clock().now().date();
    const QDate first(today.year(), today.month(), 1);
    QStringList periods;
    for (int i = -6; i <= 6; ++i)
        periods << AppDateUtils::toIsoPeriod(first.addMonths(i));
    return periods;
}

RecordUtilityBillDialog::RecordUtilityBillDialog(
    QWidget *context, Models models, std::optional<TenancyAgreement> initialAgreement)
    : FormDialog(context,
        { .title = QStringLiteral("Record Utility / Custom Charge"),
            .submitLabel = QStringLiteral("Save & Issue Bill"),
            .maxWidth = 540 })
    , _models(models)
    , _initial(std::move(initialAgreement))
{
    setObjectName(QStringLiteral("recordUtilityBillDialog"));
    if (_initial)
        _chosenId = _initial->id;
    const QDate today = Platform::clock().now().date();
    _period = AppDateUtils::toIsoPeriod(today);
    _dueDate = AppDateUtils::calculateDueDate(_dueDay(), today.month(), today.year()).date();

    _agreementField = new AppDropdown({ .label = QStringLiteral("Select Tenant & Unit"),
        .onChanged = [this](const QVariant &value) { _chosenId = value.toString(); },
        .isRequired = true });
    _agreementField->setObjectName(QStringLiteral("utilityAgreement"));
    formLayout()->addWidget(_agreementField);

    _chargeTypeField = new AppDropdown({ .label = QStringLiteral("Charge / Utility Type"),
        .value = QVariant::fromValue(_chargeType),
        .items = BillingForm::billingTypeItems(),
        .onChanged
        = [this](const QVariant &value) { _chooseChargeType(value.value<BillingType>()); } });
    _chargeTypeField->setObjectName(QStringLiteral("utilityChargeType"));
    QList<AppDropdown::Item> periods;
    for (const QString &period : availablePeriods())
        periods.append({ .value = period, .text = AppDateUtils::formatPeriod(period) });
    _periodField = new AppDropdown({ .label = QStringLiteral("Billing Period"),
        .value = _period,
        .items = periods,
        .onChanged = [this](const QVariant &value) { _choosePeriod(value.toString()); } });
    _periodField->setObjectName(QStringLiteral("utilityPeriod"));
    formLayout()->addWidget(
        new AdaptiveFormRow({ .children = { _chargeTypeField, _periodField } }));

    _dueDateField = new AppDatePicker({ .label = QStringLiteral("Due Date"),
        .value = _dueDate,
        .onChanged = [this](const QDate &date) { _dueDate = date; } });
    _dueDateField->setObjectName(QStringLiteral("utilityDueDate"));
    formLayout()->addWidget(new AdaptiveFormRow({ .children = { _dueDateField, new QWidget } }));

    _meter = new MeterReadingPanel({ .title = QStringLiteral("Meter Consumption Calculator"),
        .icon = QStringLiteral("calculate"),
        .previousLabel = QStringLiteral("Prev Reading"),
        .currentLabel = QStringLiteral("Curr Reading"),
        .showsConsumption = false });
    formLayout()->addWidget(_meter);
    _total = new MoneyField({ .label = QStringLiteral("Total Bill Amount"),
        .text = QStringLiteral("0"),
        .isRequired = true });
    _total->setObjectName(QStringLiteral("utilityTotal"));
    formLayout()->addWidget(_total);
    _notes = new AppTextField({ .label = QStringLiteral("Notes / Remarks"),
        .hint = QStringLiteral("e.g. Sub-meter reading for AC and lighting..."),
        .maxLength = TextLimits::notes });
    _notes->setObjectName(QStringLiteral("utilityNotes"));
    formLayout()->addWidget(_notes);

    connect(_meter, &MeterReadingPanel::edited, this, [this] { _recalculate(); });
    for (ViewModel *model :
        QList<ViewModel *> { &_models.agreements, &_models.tenants, &_models.properties })
        connect(model, &ViewModel::changed, this, [this] { _rebuildAgreements(); });
    _rebuildAgreements();
    _meter->setVisible(BillingForm::isMetered(_chargeType));
    _recalculate();
}

QCoro::Task<void> RecordUtilityBillDialog::show(
    QWidget *context, AppContext &app, std::optional<TenancyAgreement> initialAgreement)
{
    const Models models { app.model<BillingViewModel>(), app.model<AgreementViewModel>(),
        app.model<TenantViewModel>(), app.model<PropertyViewModel>() };
    auto *dialog = new RecordUtilityBillDialog(context, models, std::move(initialAgreement));
    co_await FormDialog::present(dialog);
}

int RecordUtilityBillDialog::_dueDay() const
{
    return _initial ? _initial->rentDueDay : kDueDayWithoutAgreement;
}

QList<TenancyAgreement> RecordUtilityBillDialog::_offeredAgreements() const
{
    QList<TenancyAgreement> offered;
    for (const TenancyAgreement &agreement : _models.agreements.agreements()) {
        if (agreement.status == AgreementStatus::active)
            offered << agreement;
    }
    // The agreement the dialog was opened for is billed even when it is no longer active.
    if (_initial) {
        const bool listed = std::any_of(offered.cbegin(), offered.cend(),
            [this](const TenancyAgreement &a) { return a.id == _initial->id; });
        if (!listed)
            offered.prepend(_findAgreement(_initial->id).value_or(*_initial));
    }
    return offered;
}

void RecordUtilityBillDialog::_rebuildAgreements()
{
    QList<AppDropdown::Item> items;
    // Every active agreement of a large portfolio is offered: the names are found by identifier.
    const BillingFigures::PartyFinder parties(_models.tenants, _models.properties);
    for (const TenancyAgreement &agreement : _offeredAgreements()) {
        const Tenant *tenant = parties.tenant(agreement.tenantId);
        const Unit *unit = parties.unit(agreement.unitId);
        items.append({ .value = agreement.id,
            .text = (tenant ? tenant->fullName : agreement.tenantId) + QStringLiteral(" • ")
                + (unit ? unit->unitNumber : agreement.unitId) });
    }
    _agreementField->setItems(items);
    const std::optional<QString> shown = selectedAgreementId();
    _agreementField->setValue(shown ? QVariant(*shown) : QVariant());
}

std::optional<QString> RecordUtilityBillDialog::selectedAgreementId() const
{
    const QList<TenancyAgreement> offered = _offeredAgreements();
    if (_chosenId) {
        for (const TenancyAgreement &agreement : offered) {
            if (agreement.id == *_chosenId)
                return agreement.id;
        }
    }
    if (offered.isEmpty())
        return std::nullopt;
    return offered.first().id;
}

std::optional<TenancyAgreement> RecordUtilityBillDialog::_findAgreement(const QString &id) const
{
    for (const TenancyAgreement &agreement : _models.agreements.agreements()) {
        if (agreement.id == id)
            return agreement;
    }
    return std::nullopt;
}

void RecordUtilityBillDialog::_chooseChargeType(BillingType type)
{
    _chargeType = type;
    _meter->setVisible(BillingForm::isMetered(type));
    if (BillingForm::isMetered(type))
        _meter->setRate(BillingForm::defaultRate(type));
    if (type != BillingType::rent) {
        _recalculate();
        return;
    }
    std::optional<TenancyAgreement> agreement;
    if (const std::optional<QString> id = selectedAgreementId())
        agreement = _findAgreement(*id);
    if (!agreement)
        agreement = _initial;
    if (agreement)
        _total->setText(AmountEntry::textFor(agreement->monthlyRent));
}

void RecordUtilityBillDialog::_choosePeriod(const QString &period)
{
    _period = period;
    if (const std::optional<std::pair<int, int>> month = BillingViewModel::periodMonth(period)) {
        _dueDate = AppDateUtils::calculateDueDate(_dueDay(), month->second, month->first).date();
        _dueDateField->setValue(_dueDate);
    }
}

void RecordUtilityBillDialog::_recalculate()
{
    _total->setText(_meter->calculation().amountText());
}

std::optional<QString> RecordUtilityBillDialog::checkBeforeSave()
{
    const std::optional<QString> id = selectedAgreementId();
    if (!id || !_findAgreement(*id))
        return kNoAgreement;
    // The readings first: a meter that runs backwards is why such an amount is 0.
    if (BillingForm::isMetered(_chargeType)) {
        const MeterReadings readings = _meter->readings();
        if (std::optional<QString> refusal
            = BillingViewModel::checkReadings(readings.previous, readings.current))
            return refusal;
    }
    // A bill of 0 could never be paid and would stand as overdue.
    if (!MoneyMath::isPositive(MoneyField::parse(_total->text()).value_or(0.0)))
        return QStringLiteral("Bill amount must be greater than zero.");
    return std::nullopt;
}

QCoro::Task<QString> RecordUtilityBillDialog::save(UiAction::Guard)
{
    BillingViewModel &billing = _models.billing;
    BillingViewModel::UtilityBill request;
    request.agreement = _findAgreement(selectedAgreementId().value_or(QString())).value();
    request.billingPeriod = _period;
    request.billingType = _chargeType;
    request.dueDate = _dueDate.startOfDay();
    request.amount = MoneyField::parse(_total->text()).value_or(0.0);
    if (BillingForm::isMetered(_chargeType))
        request.meter = _meter->readings();
    const QString notes = _notes->text().trimmed();
    if (!notes.isEmpty())
        request.notes = notes;
    const QString label = Enums::label(_chargeType);
    // The period's open bill of this type, if one is shown, is written over.
    QStringList replaceable;
    for (const Bill &bill : billing.bills()) {
        if (bill.agreementId == request.agreement.id && bill.billingType == request.billingType
            && bill.billingPeriod == request.billingPeriod)
            replaceable << bill.id;
    }
    const QString period = AppDateUtils::formatPeriod(request.billingPeriod);
    const Bill saved = co_await billing.createUtilityBill(std::move(request));
    if (replaceable.contains(saved.id))
        co_return label + u" bill recorded successfully. It replaced the earlier unpaid bill for "_s
            + period + u"."_s;
    co_return label + u" bill recorded successfully."_s;
}
