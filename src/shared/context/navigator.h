#pragma once

#include "core/models/app_update_model.h"
#include "domain/entities/tenancy_agreement.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// The pages and dialogs a screen opens that belong to another area: the screens ask for them
// here instead of including each other. The application's context holds the navigator that
// opens the real ones from its start; a test installs a recording one. Each call completes
// once what it opened is gone; what the opened page or dialog throws reaches the caller.
class Navigator
{
public:
    // What the agreement form opens for: an agreement to edit, or a new agreement with an
    // optional property and unit chosen in advance.
    struct AgreementForm
    {
        std::optional<TenancyAgreement> agreement {};
        std::optional<QString> initialPropertyId {};
        std::optional<QString> initialUnitId {};
    };

    virtual ~Navigator() = default;

    // The bills page of one agreement, pushed on the page stack that holds `from`: true when
    // the user came back to where it was opened (the page was popped), false when the page went
    // otherwise (another route, the window closed) or `from` stands in no page stack.
    virtual QCoro::Task<bool> openAgreementBills(QWidget *from, TenancyAgreement agreement) = 0;
    virtual QCoro::Task<void> openAgreementDetails(QWidget *from, TenancyAgreement agreement) = 0;
    virtual QCoro::Task<void> openAgreementForm(QWidget *from, AgreementForm form) = 0;
    // The modal dialog that offers, downloads and starts a release.
    virtual QCoro::Task<void> openUpdateDialog(
        QWidget *from, QString currentVersion, AppUpdateModel update)
        = 0;
};
