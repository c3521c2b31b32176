/*
 * Forwards each call to a static AppDatabase function, so a caller's await finishes only once that
 * function's task has.
 */
#include "data/database/app_user_database.h"

#include "data/database/app_database.h"

QCoro::Task<void> AppUserDatabase::switchUser(QString userId)
{
    co_await AppDatabase::switchUser(userId);
}

QCoro::Task<void> AppUserDatabase::close()
{
    co_await AppDatabase::close();
}

QCoro::Task<QString> AppUserDatabase::path()
{
    const QString path = co_await AppDatabase::getDatabasePath();
    co_return path;
}
