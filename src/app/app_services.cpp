/*
 * Builds the object graph from the bottom up, handing each constructor references to objects made
 * on earlier lines, so a line cannot move above what it dereferences. The objects live on the
 * heap, so those references stay valid when the struct is returned.
 */
#include "app/app_services.h"

AppServices AppServices::build()
{
    AppServices s;
    s.unitOfWork = std::make_unique<SqliteUnitOfWork>();
    s.userDatabase = std::make_unique<AppUserDatabase>();
    s.users = std::make_unique<SqliteUserRepository>();
    s.syncQueue = std::make_unique<SqliteSyncQueueRepository>();
    // Refers to the heap object, not to the local struct, so the repositories can keep it after s
    // has moved.
    SqliteSyncQueueRepository &queue = *s.syncQueue;
    s.properties = std::make_unique<SqlitePropertyRepository>(queue);
    s.buildings = std::make_unique<SqliteBuildingRepository>(queue);
    s.units = std::make_unique<SqliteUnitRepository>(queue);
    s.tenants = std::make_unique<SqliteTenantRepository>(queue);
    s.agreements = std::make_unique<SqliteAgreementRepository>(queue);
    s.bills = std::make_unique<SqliteBillRepository>(queue);
    s.payments = std::make_unique<SqlitePaymentRepository>(queue);
    s.settings = std::make_unique<SqliteSettingsRepository>();
    s.services = std::make_unique<SqliteServiceRepository>(queue);
    s.billingEngine
        = std::make_unique<BillingEngine>(*s.bills, *s.agreements, *s.units, *s.unitOfWork);
    // Has to precede the payment service, which dereferences it.
    s.audit = std::make_unique<SqliteAuditRepository>();
    s.paymentService
        = std::make_unique<PaymentService>(*s.payments, *s.bills, *s.audit, *s.unitOfWork);
    s.syncService = std::make_unique<SyncService>(*s.syncQueue);
    return s;
}
