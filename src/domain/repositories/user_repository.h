#pragma once

#include "domain/entities/user.h"
#include "domain/repositories/record_list.h"
#include "domain/repositories/unit_of_work.h"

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

    // The same inside a unit of work (see UnitOfWork).
    virtual std::optional<User> getUserById(WriteScope &scope, const QString &id) = 0;
    virtual void saveUser(WriteScope &scope, const User &user) = 0;
};
