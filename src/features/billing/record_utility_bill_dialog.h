#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/tenancy_agreement.h"
#include "shared/dialogs/form_dialog.h"

#include <QDate>
#include <optional>

class AgreementViewModel;
class AppContext;
class AppDatePicker;
class AppDropdown;
class AppTextField;
class BillingViewModel;
class MeterReadingPanel;
class MoneyField;
class PropertyViewModel;
class TenantViewModel;

// Records one bill of any category (usually a metered utility) for one tenancy agreement and one
// billing period, replacing that period's unpaid bill of the same category.
class RecordUtilityBillDialog final : public FormDialog
{
    Q_OBJECT

public:
    struct Models
    {
        BillingViewModel &billing;
        AgreementViewModel &agreements;
        TenantViewModel &tenants;
        PropertyViewModel &properties;
    };

    RecordUtilityBillDialog(QWidget *context, Models models,
        std::optional<TenancyAgreement> initialAgreement = std::nullopt);

    using QWidget::show;
    // Completes when the dialog has closed.
    static QCoro::Task<void> show(QWidget *context, AppContext &app,
        std::optional<TenancyAgreement> initialAgreement = std::nullopt);

    // The thirteen periods from six months before the current month to six after, oldest first.
    static QStringList availablePeriods();

    // The agreement shown as chosen (and billed); none when there is none to show.
    std::optional<QString> selectedAgreementId() const;
    BillingType chargeType() const { return _chargeType; }
    QString billingPeriod() const { return _period; }
    QDate dueDate() const { return _dueDate; }

    AppDropdown *agreementField() const { return _agreementField; }
    AppDropdown *chargeTypeField() const { return _chargeTypeField; }
    AppDropdown *periodField() const { return _periodField; }
    AppDatePicker *dueDateField() const { return _dueDateField; }
    MeterReadingPanel *meterPanel() const { return _meter; }
    MoneyField *totalField() const { return _total; }
    AppTextField *notesField() const { return _notes; }

protected:
    std::optional<QString> checkBeforeSave() override;
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    // The active agreements, and the initial one when it is not active.
    QList<TenancyAgreement> _offeredAgreements() const;
    void _rebuildAgreements();
    void _chooseChargeType(BillingType type);
    void _choosePeriod(const QString &period);
    void _recalculate();
    int _dueDay() const;
    std::optional<TenancyAgreement> _findAgreement(const QString &id) const;

    Models _models;
    std::optional<TenancyAgreement> _initial;
    std::optional<QString> _chosenId;
    BillingType _chargeType = BillingType::electricity;
    QString _period;
    QDate _dueDate;

    AppDropdown *_agreementField;
    AppDropdown *_chargeTypeField;
    AppDropdown *_periodField;
    AppDatePicker *_dueDateField;
    MeterReadingPanel *_meter;
    MoneyField *_total;
    AppTextField *_notes;
};
