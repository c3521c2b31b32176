/*
 * Passes each navigation request, with the stored context, to the static opener of the matching
 * screen or dialog. Most methods return the opener's task directly; the agreement form is a
 * coroutine because it has options to keep alive.
 */
#include "app/app_navigator.h"

#include "features/agreements/agreement_detail_dialog.h"
#include "features/agreements/create_agreement_dialog.h"
#include "features/billing/agreement_bills_screen.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/app_update_dialog.h"

AppNavigator::AppNavigator(AppContext &context)
    : _context(context)
{ }

QCoro::Task<bool> AppNavigator::openAgreementBills(QWidget *from, TenancyAgreement agreement)
{
    return AgreementBillsScreen::open(from, _context, std::move(agreement));
}

QCoro::Task<void> AppNavigator::openAgreementDetails(QWidget *from, TenancyAgreement agreement)
{
    return AgreementDetailDialog::show(from, _context, std::move(agreement));
}

QCoro::Task<void> AppNavigator::openAgreementForm(QWidget *from, AgreementForm form)
{
    AppContext &context = _context;
    // These options live in the coroutine frame until the awaited dialog ends. Returning the task
    // directly, as the other methods do, would destroy them as soon as this function returned.
    const CreateAgreementDialog::Options options {
        .agreement = std::move(form.agreement),
        .initialPropertyId = std::move(form.initialPropertyId),
        .initialUnitId = std::move(form.initialUnitId),
    };
    co_await CreateAgreementDialog::show(from, context, options);
}

QCoro::Task<void> AppNavigator::openUpdateDialog(
    QWidget *from, QString currentVersion, AppUpdateModel update)
{
    return AppUpdateDialog::show(from, std::move(currentVersion), std::move(update));
}
