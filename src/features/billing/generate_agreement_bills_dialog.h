/*
 * Keeps the state of a form that creates bills for one agreement. Mode, category, months ahead,
 * meter switch and due date are held as plain values beside the widgets that show them, and the
 * private handlers keep the two in step. The amount, the selected months and the notes live in
 * their widgets alone and are read from there when needed. The getters expose both kinds of state,
 * while setMode() is the one public call that changes the form directly.
 */
#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/tenancy_agreement.h"
#include "shared/dialogs/form_dialog.h"

#include <QDate>

class AppContext;
class AppDatePicker;
class AppDropdown;
class AppTextField;
class BillingMonthsPanel;
class BillingViewModel;
class MeterReadingPanel;
class MoneyField;
class QCheckBox;
class SegmentedSwitch;
class ThemedLabel;

// Bills for one agreement: its scheduled rent and service dues for up to three months ahead, or
// manual bills of any category for any set of months, optionally priced from meter readings.
class GenerateAgreementBillsDialog final : public FormDialog
{
    Q_OBJECT

public:
    enum class Mode { scheduled, manual };

    GenerateAgreementBillsDialog(
        QWidget *context, BillingViewModel &billing, TenancyAgreement agreement);

    using QWidget::show;
    // Completes when the dialog has closed.
    static QCoro::Task<void> show(QWidget *context, AppContext &app, TenancyAgreement agreement);

    Mode mode() const { return _mode; }
    void setMode(Mode mode);
    BillingType category() const { return _category; }
    QDate dueDate() const { return _dueDate; }
    bool isMeterOn() const { return _meterOn; }

    SegmentedSwitch *modeSwitch() const { return _modeSwitch; }
    AppDropdown *scopeField() const { return _scope; }
    AppDropdown *categoryField() const { return _categoryField; }
    MoneyField *amountField() const { return _amount; }
    QCheckBox *meterToggle() const { return _meterToggle; }
    MeterReadingPanel *meterPanel() const { return _meter; }
    BillingMonthsPanel *monthsPanel() const { return _months; }
    AppDatePicker *dueDateField() const { return _dueDateField; }
    ThemedLabel *dueNote() const { return _dueNote; }
    AppTextField *notesField() const { return _notes; }

protected:
    std::optional<QString> checkBeforeSave() override;
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    QWidget *_buildScheduled();
    QWidget *_buildManual();
    void _chooseCategory(BillingType category);
    void _setMeterOn(bool on);
    void _recalculate();
    void _setDueDate(const QDate &date);
    void _onTileToggled();
    void _refresh();
    bool _isBilled(const QString &period) const;
    double _enteredAmount() const;

    // Held by reference, so the view model has to outlive the dialog.
    BillingViewModel &_billing;
    // The dialog's own copy, so later changes to the caller's agreement do not reach an open form.
    TenancyAgreement _agreement;
    Mode _mode = Mode::scheduled;
    int _monthsAhead = 1;
    BillingType _category = BillingType::rent;
    // Decides whether readings are sent and whether panel edits overwrite the amount.
    bool _meterOn = false;
    // Used whole for a single month; for several, only its day is used.
    QDate _dueDate;

    // These three have no initial value; the constructor assigns them before setMode() uses them.
    SegmentedSwitch *_modeSwitch;
    QWidget *_scheduledPage;
    QWidget *_manualPage;
    AppDropdown *_scope = nullptr;
    AppDropdown *_categoryField = nullptr;
    MoneyField *_amount = nullptr;
    QCheckBox *_meterToggle = nullptr;
    MeterReadingPanel *_meter = nullptr;
    BillingMonthsPanel *_months = nullptr;
    AppDatePicker *_dueDateField = nullptr;
    ThemedLabel *_dueNote = nullptr;
    AppTextField *_notes = nullptr;
};
