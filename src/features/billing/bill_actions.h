#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/tenancy_agreement.h"
#include "features/billing/billing_figures.h"

class AppContext;
class QWidget;

// What can be done to one bill from the bill cards and the bill detail. Each runs through the
// interface-action helper with `owner` (the page) as its owner: dialogs open over its window,
// failures become notices, and nothing happens after the page is gone.
namespace BillActions {

void openDetails(QWidget *owner, AppContext &context, TenancyAgreement agreement, Bill bill);
void edit(QWidget *owner, AppContext &context, Bill bill);
void recordPayment(QWidget *owner, AppContext &context, Bill bill);
// Asks first; a failure of the view model shows its notice.
void waive(QWidget *owner, AppContext &context, Bill bill);
void cancel(QWidget *owner, AppContext &context, Bill bill);
// Refused with `missingMessage` unless tenant, property and unit are all known.
void printInvoice(QWidget *owner, Bill bill, QList<Payment> payments,
    BillingFigures::LeaseParties parties, QString missingMessage);

} // namespace BillActions
