/*
 * Reads users and writes them with a single upsert statement, either on a connection of its own or
 * inside the caller's unit of work. The SQL texts are shared, so both ways read and write the same
 * columns. Neither save adds a sync queue entry.
 */
#include "data/repositories/sqlite_user_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"

using namespace Qt::StringLiterals;

namespace {

// An upsert rather than INSERT OR REPLACE: the existing row is overwritten in place.
const QString &upsertSql()
{
    // Built once from the column list, so a column added to User::columns() enters both the insert
    // and the update part.
    static const QString sql = [] {
        QStringList assignments;
        for (const QString &column : User::columns()) {
            // The id is what the conflict is found by, so it is not reassigned. Columns "id" and
            // "name", for example, would give only "name = excluded.name", where "excluded" is the
            // row that was to be inserted.
            if (column != u"id"_s)
                assignments << column + u" = excluded."_s + column;
        }
        return SqlRows::insert(u"users"_s, User::columns()) + u" ON CONFLICT(id) DO UPDATE SET "_s
            + assignments.join(u", "_s);
    }();
    return sql;
}

const QString kById = u"SELECT * FROM users WHERE id = ?"_s;

} // namespace

QCoro::Task<RecordList<User>> SqliteUserRepository::getAllUsers()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM users ORDER BY name ASC"_s);
    co_return SqlRows::records<User>(rows);
}

QCoro::Task<std::optional<User>> SqliteUserRepository::getUserById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(kById, id);
    co_return SqlRows::first<User>(rows);
}

QCoro::Task<void> SqliteUserRepository::saveUser(User user)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    co_await db.execute(upsertSql(), SqlRows::values(user.toMap(), User::columns()));
}

std::optional<User> SqliteUserRepository::getUserById(WriteScope &scope, const QString &id)
{
    // Runs on the unit's own transaction, so it also sees what the unit has written so far.
    return SqlRows::first<User>(SqliteWriteScope::of(scope).tx.query(kById, { id }));
}

void SqliteUserRepository::saveUser(WriteScope &scope, const User &user)
{
    SqliteWriteScope::of(scope).tx.execute(
        upsertSql(), SqlRows::values(user.toMap(), User::columns()));
}
