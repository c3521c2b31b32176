#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

// The shapes that g++ 12 gets wrong when a temporary of them sits inside a co_await: an entity
// with copyWith(Changes), an aggregate, and a closure. Each awaiting call suspends once before it
// reads its argument, as a database or network call does.
namespace CoroutineValues {

inline QString heapText()
{
    // Long enough that QString keeps it on the heap, so a bad destruction shows.
    return QString::fromUtf8("a text long enough to live on the heap of the process");
}

struct Changes
{
    std::optional<QString> name;
    std::optional<int> count;
};

struct Record
{
    QString name;
    int count = 0;

    Record copyWith(Changes changes) const
    {
        return { changes.name.value_or(name), changes.count.value_or(count) };
    }
};

inline QCoro::Task<QString> nameAfterSuspending(Record record)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString name = record.name;
    co_return name;
}

inline QCoro::Task<QString> callAfterSuspending(std::function<QString()> produce)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString produced = produce();
    co_return produced;
}

} // namespace CoroutineValues
