#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/bill.h"
#include "shared/dialogs/form_dialog.h"

#include <QDateTime>
#include <QHash>
#include <optional>
#include <vector>

namespace BillingFigures {
class PartyFinder;
}

class AppContext;
class AppDatePicker;
class AppDropdown;
class AppTextField;
class BillingViewModel;
class MockAuthProvider;
class MoneyField;
class PropertyViewModel;
class TenantViewModel;

// The one place where a payment against a bill is entered. Offers the bills that still await
// money (and the bill it was opened for), proposes the chosen bill's remaining amount, and
// records the payment as the signed-in user.
class RecordPaymentDialog final : public FormDialog
{
    Q_OBJECT

public:
    struct Models
    {
        BillingViewModel &billing;
        TenantViewModel &tenants;
        PropertyViewModel &properties;
        MockAuthProvider &auth;
    };

    RecordPaymentDialog(
        QWidget *context, Models models, std::optional<Bill> preselectedBill = std::nullopt);
    ~RecordPaymentDialog() override;

    using QWidget::show;
    // Completes when the dialog has closed.
    static QCoro::Task<void> show(
        QWidget *context, AppContext &app, std::optional<Bill> preselectedBill = std::nullopt);

    // Open bills with something left to pay, oldest period first; the preselected bill in front
    // when it is not among them. Listed again whenever the models change (after the save, when
    // it failed and the dialog stays open).
    QList<Bill> offeredBills() const;
    // The chosen bill when it is offered, else the first offered one.
    std::optional<Bill> selectedBill() const;
    PaymentMethod paymentMethod() const { return _method; }
    QDateTime paymentDate() const { return _paymentDate; }

    AppDropdown *billField() const { return _billField; }
    MoneyField *amountField() const { return _amount; }
    AppDatePicker *dateField() const { return _dateField; }
    AppDropdown *methodField() const { return _methodField; }
    AppTextField *referenceField() const { return _reference; }
    AppTextField *notesField() const { return _notes; }

protected:
    std::optional<QString> checkBeforeSave() override;
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    // What the bill lines of one listing share: periods and amounts spelt once.
    struct LineParts
    {
        // The offered bills come period by period: the last one is asked first.
        QString lastPeriod;
        QString lastPeriodText;
        QHash<QString, QString> periods;
        QHash<double, QString> amounts;
        // "Tenant (unit)" of each agreement, with the identifiers it was worked out for.
        struct Party
        {
            QString tenantId;
            QString unitId;
            QString text;
        };
        QHash<QString, Party> parties;
    };
    void _modelsChanged();
    void _rebuildBills();
    void _listOffered();
    // The chosen bill when it is among the offered ones, else the first of them.
    const Bill *_selected() const;
    static QString _billLine(
        const Bill &bill, const BillingFigures::PartyFinder &parties, LineParts &parts);

    Models _models;
    std::optional<Bill> _preselected;
    std::optional<QString> _selectedId;
    // The billing model's open bills as last listed, held so the offered bills can point into
    // it.
    QList<Bill> _listedFrom;
    std::vector<const Bill *> _offered;
    bool _billsStale = false;
    QDateTime _paymentDate;
    PaymentMethod _method = PaymentMethod::upi;

    AppDropdown *_billField;
    MoneyField *_amount;
    AppDatePicker *_dateField;
    AppDropdown *_methodField;
    AppTextField *_reference;
    AppTextField *_notes;
};
