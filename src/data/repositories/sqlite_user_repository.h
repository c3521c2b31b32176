#pragma once

#include "domain/repositories/user_repository.h"

class SqliteUserRepository final : public UserRepository
{
public:
    QCoro::Task<RecordList<User>> getAllUsers() override;
    QCoro::Task<std::optional<User>> getUserById(QString id) override;
    QCoro::Task<void> saveUser(User user) override;
};
