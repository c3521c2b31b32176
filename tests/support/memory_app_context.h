#pragma once

#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "shared/context/app_context.h"
#include "support/fake_sync_service.h"
#include "support/memory_repositories.h"

namespace TestSupport {

// An app context whose view models (and sign-in session) stand on in-memory repositories, for
// screen and dialog tests: fill `repos` first, then ask the context for a model, which loads it.
//
//     MemoryAppContext app;
//     app.repos.tenants.tenants << tenant;
//     TenantListScreen screen(app.context);
struct MemoryAppContext
{
    MemoryAppContext();
    ~MemoryAppContext();
    MemoryAppContext(const MemoryAppContext &) = delete;
    MemoryAppContext &operator=(const MemoryAppContext &) = delete;

    // Makes every view model now and waits until their first loads have ended.
    void loadAll();

    MemoryRepositories repos;
    BillingEngine billingEngine;
    PaymentService paymentService;
    FakeSyncService sync;
    AppContext context;
};

} // namespace TestSupport
