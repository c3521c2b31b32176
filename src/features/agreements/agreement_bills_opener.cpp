#include "features/agreements/agreement_bills_opener.h"

#include <QDebug>

namespace AgreementBillsOpener {

namespace {

Opener &installed()
{
    static Opener opener;
    return opener;
}

} // namespace

void install(Opener opener)
{
    installed() = std::move(opener);
}

bool isInstalled()
{
    return bool(installed());
}

QCoro::Task<bool> open(QWidget *from, AppContext &context, TenancyAgreement agreement)
{
    // A copy, so that installing another opener meanwhile cannot pull this one from under us.
    const Opener opener = installed();
    if (!opener) {
        qDebug().noquote() << "[AgreementBillsOpener] No bills page is installed; agreement"
                           << agreement.id;
        co_return false;
    }
    QCoro::Task<bool> shown = opener(from, context, std::move(agreement));
    const bool back = co_await std::move(shown);
    co_return back;
}

} // namespace AgreementBillsOpener
