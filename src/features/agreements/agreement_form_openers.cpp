/*
 * Forwards each request to the matching add/edit dialog and hands its task straight back, so
 * callers await the dialog's own result without including its header.
 */
#include "features/agreements/agreement_form_openers.h"

#include "features/services/add_edit_service_dialog.h"
#include "features/tenants/add_edit_tenant_dialog.h"

namespace AgreementFormOpeners {

QCoro::Task<std::optional<Tenant>> newTenant(QWidget *from, AppContext &context)
{
    return AddEditTenantDialog::show(from, context);
}

QCoro::Task<std::optional<CustomService>> newService(QWidget *from, AppContext &context)
{
    return AddEditServiceDialog::show(from, context);
}

} // namespace AgreementFormOpeners
