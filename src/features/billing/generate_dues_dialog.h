#pragma once

#include "shared/dialogs/form_dialog.h"

class AppContext;
class AppDropdown;
class BillingViewModel;

// Makes the missing rent and service dues of every active agreement, for the current month and
// up to three months ahead.
class GenerateDuesDialog final : public FormDialog
{
    Q_OBJECT

public:
    GenerateDuesDialog(QWidget *context, BillingViewModel &billing);

    using QWidget::show;
    // Completes when the dialog has closed.
    static QCoro::Task<void> show(QWidget *context, AppContext &app);

    int monthsAhead() const { return _monthsAhead; }
    AppDropdown *scopeField() const { return _scope; }

protected:
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    BillingViewModel &_billing;
    AppDropdown *_scope;
    int _monthsAhead = 1;
};
