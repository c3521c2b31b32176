#pragma once

#include "domain/repositories/unit_of_work.h"

#include <QDateTime>

class Transaction;

// A unit of work as one transaction on the database worker: BEGIN IMMEDIATE, the body, COMMIT;
// a throw in the body rolls every write of it back, its sync entries included.
class SqliteUnitOfWork final : public UnitOfWork
{
protected:
    QCoro::Task<void> _run(std::function<void(WriteScope &)> work) override;
};

// What the SQLite repositories' in-unit operations work with: the transaction, and the time
// the unit began (read on the event loop; the worker never reads the clock), which stamps what
// they write and queue.
class SqliteWriteScope final : public WriteScope
{
public:
    SqliteWriteScope(Transaction &tx, QDateTime now)
        : tx(tx)
        , now(std::move(now))
    { }

    // The scope as the SQLite repositories need it; a scope of another kind is a programming
    // error and throws.
    static SqliteWriteScope &of(WriteScope &scope);

    Transaction &tx;
    const QDateTime now;
};
