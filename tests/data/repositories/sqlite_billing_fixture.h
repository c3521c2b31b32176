#pragma once

#include "support/fake_platform.h"

#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_audit_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "data/repositories/sqlite_user_repository.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"

#include <QObject>

namespace RepositoryFixture {

// The SQLite repositories with the billing engine and the payment service over them, wired as the
// app wires them. A test class derives from it and uses the members by name; the fake clock is
// made first, so everything after it reads that clock.
class SqliteBillingFixture : public QObject
{
protected:
    TestSupport::FakePlatform _platform;
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteBuildingRepository _buildings { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteUserRepository _users;
    SqliteTenantRepository _tenants { _queue };
    SqliteAgreementRepository _agreements { _queue };
    SqliteBillRepository _bills { _queue };
    SqlitePaymentRepository _payments { _queue };
    SqliteAuditRepository _audit;
    SqliteUnitOfWork _work;
    BillingEngine _engine { _bills, _agreements, _units, _work };
    PaymentService _paymentService { _payments, _bills, _audit, _work };
};

} // namespace RepositoryFixture
