/*
 * Wires an AppContext to in-memory repositories by registering factories for the view models and
 * the sign-in provider. The factories hold references to members of this object, so the models
 * they make work on the same lists and must not outlive it. loadAll() asks the context for models
 * and runs the event loop until their first loads end.
 */
#include "support/memory_app_context.h"

#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/reports/reports_view_model.h"
#include "features/services/service_view_model.h"
#include "features/tenants/tenant_view_model.h"

#include <QTest>

namespace TestSupport {

MemoryAppContext::MemoryAppContext()
    : billingEngine(repos.bills, repos.agreements, repos.units, repos.work)
    , paymentService(repos.payments, repos.bills, repos.audit, repos.work)
    , context(&sync)
{
    // The lambdas outlive this constructor, but r names the member repos itself, so their captures
    // stay good after it returns.
    MemoryRepositories &r = repos;
    context.setFactory<MockAuthProvider>([&r](AppContext &) {
        return std::make_unique<MockAuthProvider>(r.tenants, r.users, r.userDatabase);
    });
    context.setFactory<ServiceViewModel>(
        [&r](AppContext &) { return std::make_unique<ServiceViewModel>(r.services); });
    context.setFactory<PropertyViewModel>([&r](AppContext &) {
        return std::make_unique<PropertyViewModel>(r.buildings, r.properties, r.units);
    });
    context.setFactory<TenantViewModel>([&r](AppContext &) {
        return std::make_unique<TenantViewModel>(r.tenants, r.users, r.work);
    });
    context.setFactory<AgreementViewModel>([&r](AppContext &) {
        return std::make_unique<AgreementViewModel>(r.agreements, r.units, r.work);
    });
    context.setFactory<BillingViewModel>([this](AppContext &) {
        return std::make_unique<BillingViewModel>(
            repos.bills, billingEngine, repos.payments, paymentService, repos.work);
    });
    // Asks the context for the three models it reads instead of making its own.
    context.setFactory<ReportsViewModel>([](AppContext &c) {
        return std::make_unique<ReportsViewModel>(
            c.model<BillingViewModel>(), c.model<PropertyViewModel>(), c.model<TenantViewModel>());
    });
}

// Members go in reverse order of declaration: the context first, then the services and
// repositories that its factories refer to.
MemoryAppContext::~MemoryAppContext() = default;

void MemoryAppContext::loadAll()
{
    const QList<ViewModel *> models = {
        &context.model<ServiceViewModel>(),
        &context.model<PropertyViewModel>(),
        &context.model<TenantViewModel>(),
        &context.model<AgreementViewModel>(),
        &context.model<BillingViewModel>(),
    };
    // qWaitFor keeps processing events, so pending loads can go on. It gives up after 5000 ms.
    const bool settled = QTest::qWaitFor(
        [&] {
            for (const ViewModel *model : models) {
                if (model->isLoading())
                    return false;
            }
            return true;
        },
        5000);
    if (!settled)
        qFatal("MemoryAppContext: the first loads did not end");
}

} // namespace TestSupport
