#pragma once

#include "domain/entities/tenancy_agreement.h"

#include <functional>
#include <qcoro/qcorotask.h>

class AppContext;
class QWidget;

// How the billing screens open the agreement dialogs (details, the agreement form) without
// depending on the agreement screens. The frame installs the openers at start-up; until one is
// installed its action tells the user it is not available.
namespace AgreementDialogOpeners {

// Completes when the dialog has closed.
using DetailOpener
    = std::function<QCoro::Task<void>(QWidget *from, AppContext &context, TenancyAgreement)>;
// The agreement to edit, or none for a new one; completes when the form has closed.
using FormOpener = std::function<QCoro::Task<void>(
    QWidget *from, AppContext &context, std::optional<TenancyAgreement>)>;

void installDetails(DetailOpener opener);
void installForm(FormOpener opener);

QCoro::Task<void> details(QWidget *from, AppContext &context, TenancyAgreement agreement);
QCoro::Task<void> edit(QWidget *from, AppContext &context, TenancyAgreement agreement);
QCoro::Task<void> create(QWidget *from, AppContext &context);

} // namespace AgreementDialogOpeners
