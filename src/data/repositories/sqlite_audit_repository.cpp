/*
 * Writes audit records with one shared statement, either as a request of its own or inside a
 * caller's WriteScope. Neither path adds a sync entry.
 */
#include "data/repositories/sqlite_audit_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"

using namespace Qt::StringLiterals;

namespace {

const QString &insertSql()
{
    // The true asks for INSERT OR REPLACE: a record whose key is already present replaces the
    // stored row instead of failing.
    static const QString sql = SqlRows::insert(u"audit_records"_s, AuditRecord::columns(), true);
    return sql;
}

} // namespace

QCoro::Task<void> SqliteAuditRepository::recordAudit(AuditRecord record)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    co_await db.execute(insertSql(), SqlRows::values(record.toMap(), AuditRecord::columns()));
}

void SqliteAuditRepository::recordAudit(WriteScope &scope, const AuditRecord &record)
{
    SqliteWriteScope::of(scope).tx.execute(
        insertSql(), SqlRows::values(record.toMap(), AuditRecord::columns()));
}
