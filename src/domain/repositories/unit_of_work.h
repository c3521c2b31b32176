#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

// The open unit of work that a repository's in-unit operations act in. What it holds belongs to
// the implementation (a transaction on the database worker, say); the domain only passes it on.
class WriteScope
{
public:
    virtual ~WriteScope() = default;
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

protected:
    WriteScope() = default;
};

// Runs several repository reads and writes as one unit: every write, with the sync entries it
// queues, is kept together, or none is when anything in it throws (the error then reaches the
// caller unchanged). Reads inside the unit see its own writes, and no other change lands between
// them, so a read-compute-write in it cannot lose an update.
//
//     const auto record = [&bills, billId, now](WriteScope &scope) {
//         const std::optional<Bill> bill = bills.getBillById(scope, billId);
//         ...
//         bills.saveBill(scope, updated);
//         return updated;
//     };
//     const Bill saved = co_await unitOfWork.run(record);
//
// The body may run away from the event loop (on the database worker): it never awaits, never
// touches a widget or a QObject of the interface, and never reads the clock; read the time
// before and capture it.
class UnitOfWork
{
public:
    virtual ~UnitOfWork() = default;

    template<typename Work, typename R = std::invoke_result_t<Work &, WriteScope &>>
    QCoro::Task<R> run(Work work)
    {
        if constexpr (std::is_void_v<R>) {
            const std::function<void(WriteScope &)> body = std::move(work);
            co_await _run(body);
        } else {
            const auto result = std::make_shared<std::optional<R>>();
            const std::function<void(WriteScope &)> body
                = [work = std::move(work), result](
                      WriteScope &scope) mutable { result->emplace(work(scope)); };
            co_await _run(body);
            R value = std::move(**result);
            co_return value;
        }
    }

protected:
    virtual QCoro::Task<void> _run(std::function<void(WriteScope &)> work) = 0;
};
