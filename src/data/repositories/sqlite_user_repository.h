/*
 * Declares the SQLite form of UserRepository: coroutines for single calls, and plain overloads
 * that work within a unit of work's transaction.
 */
#pragma once

#include "domain/repositories/user_repository.h"

class SqliteUserRepository final : public UserRepository
{
public:
    QCoro::Task<RecordList<User>> getAllUsers() override;
    QCoro::Task<std::optional<User>> getUserById(QString id) override;
    QCoro::Task<void> saveUser(User user) override;
    std::optional<User> getUserById(WriteScope &scope, const QString &id) override;
    void saveUser(WriteScope &scope, const User &user) override;
};
