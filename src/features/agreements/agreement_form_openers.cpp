#include "features/agreements/agreement_form_openers.h"

#include <QDebug>

namespace AgreementFormOpeners {

QCoro::Task<std::optional<Tenant>> newTenant(QWidget *from, AppContext &context)
{
    Q_UNUSED(from);
    Q_UNUSED(context);
    qDebug("[CreateAgreementDialog] The tenant form is not available yet");
    co_return std::nullopt;
}

QCoro::Task<std::optional<CustomService>> newService(QWidget *from, AppContext &context)
{
    Q_UNUSED(from);
    Q_UNUSED(context);
    qDebug("[CreateAgreementDialog] The service form is not available yet");
    co_return std::nullopt;
}

} // namespace AgreementFormOpeners
