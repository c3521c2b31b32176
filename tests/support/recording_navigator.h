#pragma once

#include "shared/context/navigator.h"

#include <QStringList>
#include <functional>

namespace TestSupport {

// A navigator that writes down what it was asked to open ("bills AGR_1", "details AGR_1",
// "form AGR_1", "form new PROP_1 UNIT_1", "update 2.0.0") and completes at once, unless a test
// gives it an answer of its own for the bills page or the update dialog.
class RecordingNavigator final : public Navigator
{
public:
    QStringList opened;
    std::function<QCoro::Task<bool>(TenancyAgreement)> billsPage; // none: true at once
    std::function<QCoro::Task<void>(AppUpdateModel)> updateDialog; // none: closes at once

    QCoro::Task<bool> openAgreementBills(QWidget *, TenancyAgreement agreement) override
    {
        opened << QStringLiteral("bills ") + agreement.id;
        if (!billsPage)
            co_return true;
        const bool cameBack = co_await billsPage(std::move(agreement));
        co_return cameBack;
    }
    QCoro::Task<void> openAgreementDetails(QWidget *, TenancyAgreement agreement) override
    {
        opened << QStringLiteral("details ") + agreement.id;
        co_return;
    }
    QCoro::Task<void> openAgreementForm(QWidget *, AgreementForm form) override
    {
        if (form.agreement)
            opened << QStringLiteral("form ") + form.agreement->id;
        else
            opened << QStringLiteral("form new %1 %2")
                          .arg(form.initialPropertyId.value_or(QString()),
                              form.initialUnitId.value_or(QString()))
                          .trimmed();
        co_return;
    }
    QCoro::Task<void> openUpdateDialog(QWidget *, QString, AppUpdateModel update) override
    {
        opened << QStringLiteral("update ") + update.versionName;
        if (updateDialog)
            co_await updateDialog(std::move(update));
    }
};

} // namespace TestSupport
