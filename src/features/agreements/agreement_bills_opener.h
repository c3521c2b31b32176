#pragma once

#include "domain/entities/tenancy_agreement.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class AppContext;
class QWidget;

// How the agreement screens reach the bills page of one agreement ("View Bills") without
// depending on the billing screens, which open the agreement dialogs themselves. The billing
// screens install the opener once at start-up; until then "View Bills" does nothing.
//
// The opener shows the page over the window of `from` (a pushed detail page) and
// completes once the page is gone: true when the user came back to where it was opened (the
// user went back), false when it went away otherwise (what opened it or the window closed).
namespace AgreementBillsOpener {

using Opener = std::function<QCoro::Task<bool>(
    QWidget *from, AppContext &context, TenancyAgreement agreement)>;

// Replaces the opener; an empty one removes it.
void install(Opener opener);
bool isInstalled();
// Runs the installed opener; without one it logs and completes at once with false. What the
// opener throws reaches the caller, whose action reports it.
QCoro::Task<bool> open(QWidget *from, AppContext &context, TenancyAgreement agreement);

} // namespace AgreementBillsOpener
