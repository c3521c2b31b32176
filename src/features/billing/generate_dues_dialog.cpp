#include "features/billing/generate_dues_dialog.h"

#include "features/billing/billing_form.h"
#include "features/billing/billing_view_model.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/forms/app_dropdown.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

GenerateDuesDialog::GenerateDuesDialog(QWidget *context, BillingViewModel &billing)
    : FormDialog(context,
        { .title = QStringLiteral("Generate Recurring Rent Dues"),
            .submitLabel = QStringLiteral("Run Billing Engine"),
            .maxWidth = 440 })
    , _billing(billing)
{
    setObjectName(QStringLiteral("generateDuesDialog"));
    // A tap outside closes it, except while the run is going.
    setDismissOnBarrierTap(true);
    connect(this, &FormDialog::savingChanged, this,
        [this](bool saving) { setDismissOnBarrierTap(!saving); });

    auto *about = new ThemedLabel(
        QStringLiteral("The Billing Engine will scan all active tenancy agreements and "
                       "automatically create rent bills for the selected time window. Duplicate "
                       "records are prevented."),
        &AppTypography::bodyMedium, TextRole::muted);
    about->setWordWrap(true);
    formLayout()->addWidget(about);
    _scope = new AppDropdown({ .label = QStringLiteral("Generate For"),
        .value = _monthsAhead,
        .items = BillingForm::monthsAheadItems(),
        .onChanged = [this](const QVariant &value) { _monthsAhead = value.toInt(); } });
    _scope->setObjectName(QStringLiteral("generateDuesScope"));
    formLayout()->addWidget(_scope);
}

QCoro::Task<void> GenerateDuesDialog::show(QWidget *context, AppContext &app)
{
    auto *dialog = new GenerateDuesDialog(context, app.model<BillingViewModel>());
    co_await FormDialog::present(dialog);
}

QCoro::Task<QString> GenerateDuesDialog::save(UiAction::Guard)
{
    BillingViewModel &billing = _billing;
    const int monthsAhead = _monthsAhead;
    const int made = co_await billing.generateUpcomingDues(monthsAhead);
    if (made < 1)
        co_return u"All active agreements already have current and upcoming dues generated."_s;
    co_return u"Successfully generated %1 upcoming rent due(s)."_s.arg(made);
}
