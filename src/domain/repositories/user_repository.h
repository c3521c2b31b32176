#pragma once

#include "domain/entities/user.h"
#include "domain/repositories/record_list.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// Users stay local: nothing here is queued for sync.
class UserRepository
{
public:
    virtual ~UserRepository() = default;

    virtual QCoro::Task<RecordList<User>> getAllUsers() = 0;
    virtual QCoro::Task<std::optional<User>> getUserById(QString id) = 0;
    // Inserts, or overwrites every column of the row with the same identifier.
    virtual QCoro::Task<void> saveUser(User user) = 0;
};
