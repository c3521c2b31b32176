#pragma once

#include "domain/entities/bill.h"
#include "shared/dialogs/form_dialog.h"

#include <QDate>

class AppContext;
class AppDatePicker;
class AppDropdown;
class AppTextField;
class BillingViewModel;
class MeterReadingPanel;
class MoneyField;
class QCheckBox;
class ThemedLabel;

// Edits one open bill: status, due date, meter readings, base amount, adjustments and notes. A
// bill that is paid, or has nothing left to pay, is locked: show() then opens a view that only
// explains the lock.
class EditBillDialog final : public FormDialog
{
    Q_OBJECT

public:
    EditBillDialog(QWidget *context, BillingViewModel &billing, Bill bill);

    using QWidget::show;
    // Completes when the dialog (or the lock view) has closed.
    static QCoro::Task<void> show(QWidget *context, AppContext &app, Bill bill);
    static bool isLocked(const Bill &bill);
    // The due date saved for a picked day: the stored moment on its own day, else the picked
    // day at the stored time of day (its first moment when that day lacks that time).
    static QDateTime dueMoment(const QDateTime &stored, const QDate &picked);

    BillStatus status() const { return _status; }
    QDate dueDate() const { return _dueDate; }
    bool isMeterOn() const { return _meterOn; }
    AppDropdown *statusField() const { return _statusField; }
    AppDatePicker *dueDateField() const { return _dueDateField; }
    QCheckBox *meterToggle() const { return _meterToggle; }
    MeterReadingPanel *meterPanel() const { return _meter; }
    MoneyField *baseField() const { return _base; }
    MoneyField *adjustmentsField() const { return _adjustments; }
    AppTextField *notesField() const { return _notes; }

protected:
    std::optional<QString> checkBeforeSave() override;
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    QWidget *_buildTitle() const;
    QWidget *_buildInfo() const;
    void _setMeterOn(bool on);
    void _recalculate();

    BillingViewModel &_billing;
    Bill _bill;
    BillStatus _status;
    QDate _dueDate;
    bool _meterOn = false;
    AppDropdown *_statusField;
    AppDatePicker *_dueDateField;
    QCheckBox *_meterToggle;
    MeterReadingPanel *_meter;
    MoneyField *_base;
    MoneyField *_adjustments;
    AppTextField *_notes;
};
