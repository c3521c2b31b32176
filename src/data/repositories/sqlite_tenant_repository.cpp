#include "data/repositories/sqlite_tenant_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"tenants"_s;
}

QCoro::Task<QList<Tenant>> SqliteTenantRepository::getAllTenants()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    co_return co_await SqlRows::readAll<Tenant>(
        db, u"SELECT * FROM tenants ORDER BY full_name ASC"_s);
}

QCoro::Task<std::optional<Tenant>> SqliteTenantRepository::getTenantById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM tenants WHERE id = ?"_s, id);
    co_return SqlRows::first<Tenant>(rows);
}

QCoro::Task<std::optional<Tenant>> SqliteTenantRepository::getTenantByUserId(QString userId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows
        = co_await db.query(u"SELECT * FROM tenants WHERE user_id = ? LIMIT 1"_s, userId);
    co_return SqlRows::first<Tenant>(rows);
}

QCoro::Task<void> SqliteTenantRepository::saveTenant(Tenant tenant)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = tenant.toMap();
    const bool inserted = co_await SqlRows::saveInPlace(db, kTable, Tenant::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, tenant.id, kTable);
}
