/*
 * Puts AppDatabase's static functions behind the UserDatabase interface, keeping no state of its
 * own.
 */
#pragma once

#include "domain/repositories/user_database.h"

// The user database of AppDatabase.
class AppUserDatabase final : public UserDatabase
{
public:
    QCoro::Task<void> switchUser(QString userId) override;
    QCoro::Task<void> close() override;
    QCoro::Task<QString> path() override;
};
