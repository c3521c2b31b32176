#include "data/repositories/sqlite_audit_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

QCoro::Task<void> SqliteAuditRepository::recordAudit(AuditRecord record)
{
    static const QString sql = SqlRows::insert(u"audit_records"_s, AuditRecord::columns(), true);
    const DatabaseConnection db = co_await AppDatabase::database();
    co_await db.execute(sql, SqlRows::values(record.toMap(), AuditRecord::columns()));
}
