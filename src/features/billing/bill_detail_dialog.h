#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/tenancy_agreement.h"
#include "shared/dialogs/responsive_dialog.h"

#include <memory>
#include <qcoro/qcorotask.h>

class AppContext;
class BillingViewModel;
class PropertyViewModel;
class TenantViewModel;

// One bill in full, read-only: its status in words, the amounts, notes, meter readings, service,
// dates and payments. It follows the billing, property and tenant data while open. From it the
// user prints the invoice, or leaves it to edit the bill or to record a payment.
class BillDetailDialog final : public ResponsiveDialog
{
    Q_OBJECT

public:
    // What the dialog was closed to open next.
    enum class FollowUp { none, edit, recordPayment };

    BillDetailDialog(QWidget *context, AppContext &app, TenancyAgreement agreement, Bill bill);

    using QWidget::show;
    // Completes when the dialog has closed (and the follow-up dialog it was left for, which
    // opens over the window of `context`).
    static QCoro::Task<void> show(
        QWidget *context, AppContext &app, TenancyAgreement agreement, Bill bill);

    // The bill as the billing data holds it now, else the one the dialog was opened with.
    Bill shownBill() const;
    FollowUp followUp() const { return _followUp; }

private:
    void _rebuild();
    QWidget *_buildTitle(const Bill &bill) const;
    QWidget *_buildContent(const Bill &bill, const QList<Payment> &payments);
    QWidget *_buildBanner(const Bill &bill) const;
    QWidget *_buildBreakdown(const Bill &bill) const;
    QWidget *_buildNotes(const Bill &bill);
    QWidget *_buildMeter(const Bill &bill) const;
    QWidget *_buildService(const Bill &bill) const;
    QWidget *_buildDates(const Bill &bill);
    QWidget *_buildPayments(const QList<Payment> &payments) const;
    QList<QWidget *> _buildActions(const Bill &bill);
    void _leaveFor(FollowUp followUp);
    void _printInvoice();

    AppContext &_app;
    BillingViewModel &_billing;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;
    TenancyAgreement _agreement;
    Bill _bill;
    FollowUp _followUp = FollowUp::none;
};
