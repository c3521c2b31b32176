/*
 * Runs a synchronous body of repository writes in one transaction, and turns the abstract scope
 * that body passes around back into the SQLite one.
 */
#include "data/repositories/sqlite_unit_of_work.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"

#include <stdexcept>

QCoro::Task<void> SqliteUnitOfWork::_run(std::function<void(WriteScope &)> work)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QDateTime now = Platform::clock().now();
    const auto body = [work = std::move(work), now](Transaction &tx) {
        // Lives only while the body runs, so the body must not keep a reference to it.
        SqliteWriteScope scope(tx, now);
        work(scope);
    };
    co_await db.transaction(body);
}

SqliteWriteScope &SqliteWriteScope::of(WriteScope &scope)
{
    auto *sqlite = dynamic_cast<SqliteWriteScope *>(&scope);
    if (!sqlite)
        throw std::logic_error("a SQLite repository was handed a unit of work of another kind");
    return *sqlite;
}
