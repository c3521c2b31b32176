/*
 * Keeps one opener for the details and one for the form, each in a function-local static that its
 * install function fills and the opening calls read. Editing and creating share one path and
 * differ in whether an agreement is handed over. Installing again replaces the earlier opener.
 */
#include "features/billing/agreement_dialog_openers.h"

#include "core/errors/error_handler.h"

namespace AgreementDialogOpeners {

namespace {

DetailOpener &detailOpener()
{
    static DetailOpener opener;
    return opener;
}

FormOpener &formOpener()
{
    static FormOpener opener;
    return opener;
}

void notAvailable()
{
    ErrorHandler::showErrorSnackBar(QStringLiteral("Agreement dialogs are not available."));
}

QCoro::Task<void> openForm(
    QWidget *from, AppContext &context, std::optional<TenancyAgreement> agreement)
{
    // The coroutine holds its own copy, so the function being awaited stays alive even if another
    // one is installed while the form is open.
    const FormOpener opener = formOpener();
    if (!opener) {
        notAvailable();
        co_return;
    }
    co_await opener(from, context, std::move(agreement));
}

} // namespace

void installDetails(DetailOpener opener)
{
    detailOpener() = std::move(opener);
}

void installForm(FormOpener opener)
{
    formOpener() = std::move(opener);
}

QCoro::Task<void> details(QWidget *from, AppContext &context, TenancyAgreement agreement)
{
    const DetailOpener opener = detailOpener();
    if (!opener) {
        notAvailable();
        co_return;
    }
    co_await opener(from, context, std::move(agreement));
}

QCoro::Task<void> edit(QWidget *from, AppContext &context, TenancyAgreement agreement)
{
    std::optional<TenancyAgreement> edited = std::move(agreement);
    co_await openForm(from, context, std::move(edited));
}

QCoro::Task<void> create(QWidget *from, AppContext &context)
{
    std::optional<TenancyAgreement> none;
    co_await openForm(from, context, std::move(none));
}

} // namespace AgreementDialogOpeners
