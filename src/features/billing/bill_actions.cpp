/*
 * Starts the actions on one bill as coroutines handed to UiAction::run, so the callers do not wait
 * for a dialog to close. Details, edit and payment show a dialog; waive and cancel ask first and
 * then change the bill through BillingViewModel; the invoice goes to ReportEngine and its outcome
 * to a notice. Each works on a copy of the bill, as it stood when the action began.
 */
#include "features/billing/bill_actions.h"

#include "core/errors/error_handler.h"
#include "domain/services/report_engine.h"
#include "features/billing/bill_detail_dialog.h"
#include "features/billing/bill_texts.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/edit_bill_dialog.h"
#include "features/payments/record_payment_dialog.h"
#include "shared/actions/ui_action.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/confirm_dialog.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace BillActions {

void openDetails(QWidget *owner, AppContext &context, TenancyAgreement agreement, Bill bill)
{
    // The agreement and bill are captured by copy because the coroutine goes on after this
    // function has returned. The context is captured by reference, so it has to outlive the
    // dialog.
    UiAction::run(owner,
        [owner, &context, agreement, bill](UiAction::Guard) -> QCoro::Task<void> {
            co_await BillDetailDialog::show(owner, context, agreement, bill);
        },
        { .name = u"Bill details"_s });
}

void edit(QWidget *owner, AppContext &context, Bill bill)
{
    UiAction::run(owner,
        [owner, &context, bill](UiAction::Guard) -> QCoro::Task<void> {
            co_await EditBillDialog::show(owner, context, bill);
        },
        { .name = u"Edit bill"_s });
}

void recordPayment(QWidget *owner, AppContext &context, Bill bill)
{
    UiAction::run(owner,
        [owner, &context, bill](UiAction::Guard) -> QCoro::Task<void> {
            // Captures are const in a lambda that is not mutable, so the bill is copied into a
            // local that can be moved.
            std::optional<Bill> preselected = bill;
            co_await RecordPaymentDialog::show(owner, context, std::move(preselected));
        },
        { .name = u"Record payment"_s });
}

void waive(QWidget *owner, AppContext &context, Bill bill)
{
    UiAction::run(owner,
        [owner, &context, bill](UiAction::Guard guard) -> QCoro::Task<void> {
            BillingViewModel &billing = context.model<BillingViewModel>();
            ConfirmDialog::Options options;
            options.title = u"Waive Charge"_s;
            options.message = BillTexts::waiveMessage(bill);
            const bool confirmed = co_await ConfirmDialog::show(owner, std::move(options));
            // The page may have gone while the question was open, so the guard is tested after the
            // wait and before the bill is changed. Declining leaves the bill as it was.
            if (!guard || !confirmed)
                co_return;
            co_await billing.waiveBill(bill.id);
        },
        { .name = u"Waive bill"_s });
}

void cancel(QWidget *owner, AppContext &context, Bill bill)
{
    UiAction::run(owner,
        [owner, &context, bill](UiAction::Guard guard) -> QCoro::Task<void> {
            BillingViewModel &billing = context.model<BillingViewModel>();
            ConfirmDialog::Options options;
            options.title = u"Cancel Bill"_s;
            options.message = BillTexts::cancelMessage();
            options.isDestructive = true;
            const bool confirmed = co_await ConfirmDialog::show(owner, std::move(options));
            if (!guard || !confirmed)
                co_return;
            co_await billing.cancelBill(bill.id);
        },
        { .name = u"Cancel bill"_s });
}

void printInvoice(QWidget *owner, Bill bill, QList<Payment> payments,
    BillingFigures::LeaseParties parties, QString missingMessage)
{
    // Tested before the action starts, because the input below dereferences property, tenant and
    // unit without a further check.
    if (!parties.complete()) {
        ErrorHandler::showErrorSnackBar(missingMessage);
        return;
    }
    UiAction::run(owner,
        [bill, payments, parties](UiAction::Guard) -> QCoro::Task<void> {
            ReportEngine::InvoiceInput input { .bill = bill,
                .payments = payments,
                .property = *parties.property,
                .tenant = *parties.tenant,
                .unit = *parties.unit };
            const DocumentOutcome outcome
                = co_await ReportEngine::printBillInvoice(std::move(input));
            ErrorHandler::showDocumentSaved(outcome);
        },
        { .name = u"Print invoice"_s });
}

} // namespace BillActions
