/*
 * Registers a factory for each shared view model without making any of them. When a factory runs,
 * it dereferences the repositories and services it needs, so AppServices must be filled by then
 * and outlive the context. Models that need the session or other models get them from the context
 * passed to the factory.
 */
#include "app/app_models.h"

#include "app/app_services.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/reports/reports_view_model.h"
#include "features/services/service_view_model.h"
#include "features/settings/settings_view_model.h"
#include "features/tenant_portal/tenant_portal_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/context/app_context.h"

namespace AppModels {

void registerDefaults(AppContext &context, AppServices &s)
{
    // s is itself a reference, so capturing it by reference reaches the caller's AppServices and
    // stays valid after this function returns.
    context.setFactory<MockAuthProvider>([&s](AppContext &) {
        return std::make_unique<MockAuthProvider>(*s.tenants, *s.users, *s.userDatabase);
    });
    context.setFactory<SettingsViewModel>([&s](AppContext &) {
        return std::make_unique<SettingsViewModel>(*s.settings, *s.userDatabase);
    });
    context.setFactory<ServiceViewModel>(
        [&s](AppContext &) { return std::make_unique<ServiceViewModel>(*s.services); });
    context.setFactory<PropertyViewModel>([&s](AppContext &) {
        return std::make_unique<PropertyViewModel>(*s.buildings, *s.properties, *s.units);
    });
    context.setFactory<TenantViewModel>([&s](AppContext &) {
        return std::make_unique<TenantViewModel>(*s.tenants, *s.users, *s.unitOfWork);
    });
    context.setFactory<AgreementViewModel>([&s](AppContext &) {
        return std::make_unique<AgreementViewModel>(*s.agreements, *s.units, *s.unitOfWork);
    });
    // The session is requested when the model is made, not at registration, so this can run before
    // the session factory is set, as AppServicesContext does.
    context.setFactory<TenantPortalViewModel>([&s](AppContext &c) {
        return std::make_unique<TenantPortalViewModel>(
            *s.agreements, *s.bills, *s.payments, *s.properties, *s.tenants, *s.units, c.session());
    });
    // The billing engine and payment service were built over these same bills and this unit of
    // work, so the model and both services work on the same objects.
    context.setFactory<BillingViewModel>([&s](AppContext &) {
        return std::make_unique<BillingViewModel>(
            *s.bills, *s.billingEngine, *s.payments, *s.paymentService, *s.unitOfWork);
    });
    context.setFactory<DashboardViewModel>([&s](AppContext &) {
        return std::make_unique<DashboardViewModel>(DashboardViewModel::Repositories {
            *s.bills, *s.payments, *s.properties, *s.tenants, *s.units });
    });
    // Takes the context's own models instead of repositories, so reports read the same instances
    // as the other screens. Those three factories ask the context for nothing, which keeps this
    // chain free of a cycle.
    context.setFactory<ReportsViewModel>([](AppContext &c) {
        return std::make_unique<ReportsViewModel>(
            c.model<BillingViewModel>(), c.model<PropertyViewModel>(), c.model<TenantViewModel>());
    });
}

} // namespace AppModels
