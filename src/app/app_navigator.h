#pragma once

#include "shared/context/navigator.h"

class AppContext;

// The application's navigator: the real agreement bills page, agreement dialogs and update
// dialog, over the context's view models.
class AppNavigator final : public Navigator
{
public:
    explicit AppNavigator(AppContext &context);

    QCoro::Task<bool> openAgreementBills(QWidget *from, TenancyAgreement agreement) override;
    QCoro::Task<void> openAgreementDetails(QWidget *from, TenancyAgreement agreement) override;
    QCoro::Task<void> openAgreementForm(QWidget *from, AgreementForm form) override;
    QCoro::Task<void> openUpdateDialog(
        QWidget *from, QString currentVersion, AppUpdateModel update) override;

private:
    AppContext &_context;
};
