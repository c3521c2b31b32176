#pragma once

#include "core/services/sync/sync_service.h"
#include "data/database/app_user_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_audit_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_settings_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "data/repositories/sqlite_user_repository.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"

#include <memory>

// The process-wide objects start-up makes once, in this order, and shares by reference for the
// whole run. The eight sync-aware repositories hold the one sync-queue repository; the unit of
// work is how an action that writes several records commits them as one.
struct AppServices
{
    std::unique_ptr<SqliteUnitOfWork> unitOfWork;
    std::unique_ptr<AppUserDatabase> userDatabase;
    std::unique_ptr<SqliteUserRepository> users;
    std::unique_ptr<SqliteSyncQueueRepository> syncQueue;
    std::unique_ptr<SqlitePropertyRepository> properties;
    std::unique_ptr<SqliteBuildingRepository> buildings;
    std::unique_ptr<SqliteUnitRepository> units;
    std::unique_ptr<SqliteTenantRepository> tenants;
    std::unique_ptr<SqliteAgreementRepository> agreements;
    std::unique_ptr<SqliteBillRepository> bills;
    std::unique_ptr<SqlitePaymentRepository> payments;
    std::unique_ptr<SqliteSettingsRepository> settings;
    std::unique_ptr<SqliteServiceRepository> services;
    std::unique_ptr<BillingEngine> billingEngine;
    std::unique_ptr<SqliteAuditRepository> audit;
    std::unique_ptr<PaymentService> paymentService;
    std::unique_ptr<SyncService> syncService;

    // Makes every object above in the order of the start-up table.
    static AppServices build();
};
