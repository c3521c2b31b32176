#include "core/database/connection/job_queue.h"

#include "core/database/connection/spin_wait.h"

#include <QDebug>
#include <QThread>
#include <exception>

namespace {

// How long the thread stays awake after a job: about what a caller needs to take a reply and
// send its next statement.
constexpr auto kStayAwake = std::chrono::microseconds(80);

} // namespace

JobQueue::JobQueue(const QString &threadName)
    : _thread(QThread::create([this] { _run(); }))
{
    _thread->setObjectName(threadName);
    _thread->start();
}

JobQueue::~JobQueue()
{
    stop();
    delete _thread;
}

bool JobQueue::post(std::function<void()> job)
{
    bool wake = false;
    {
        const std::lock_guard lock(_mutex);
        if (_stopping)
            return false;
        _jobs.push_back(std::move(job));
        _waiting.store(_jobs.size(), std::memory_order_release);
        wake = _sleeping;
    }
    if (wake)
        _wake.notify_one();
    return true;
}

void JobQueue::setIdleTask(std::chrono::milliseconds after, std::function<void()> task)
{
    {
        const std::lock_guard lock(_mutex);
        _idleAfter = after;
        _idleTask = std::move(task);
    }
    // A thread asleep without a deadline takes the new one.
    _wake.notify_one();
}

void JobQueue::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (!isQueueThread())
        _thread->wait();
}

bool JobQueue::isStopping() const
{
    const std::lock_guard lock(_mutex);
    return _stopping;
}

bool JobQueue::isQueueThread() const
{
    return QThread::currentThread() == _thread;
}

void JobQueue::_spinForWork() const
{
    SpinWait::until(kStayAwake, [this] { return _waiting.load(std::memory_order_acquire) > 0; });
}

namespace {
void runLogged(const std::function<void()> &job, const QString &threadName)
{
    try {
        job();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[%1] A job failed: %2")
                                    .arg(threadName, QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("[%1] A job failed with an unknown error").arg(threadName);
    }
}
} // namespace

void JobQueue::_run()
{
    bool ranOne = false;
    // A job ran since the idle task last did.
    bool idleDue = false;
    for (;;) {
        std::function<void()> job;
        bool idle = false;
        {
            std::unique_lock lock(_mutex);
            if (_jobs.empty() && !_stopping && ranOne) {
                lock.unlock();
                _spinForWork();
                lock.lock();
            }
            const auto woken = [this] { return !_jobs.empty() || _stopping; };
            while (!woken()) {
                _sleeping = true;
                if (idleDue && _idleTask) {
                    idle = !_wake.wait_for(lock, _idleAfter, woken);
                } else {
                    _wake.wait(lock);
                }
                _sleeping = false;
                if (idle)
                    break;
            }
            if (idle) {
                job = _idleTask;
                idleDue = false;
            } else {
                // Stopping: what was posted before still runs, then the thread ends.
                if (_jobs.empty())
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
                _waiting.store(_jobs.size(), std::memory_order_release);
            }
        }
        runLogged(job, _thread->objectName());
        // Dropped here, outside the lock: what it holds may take a while to free.
        job = nullptr;
        if (!idle) {
            ranOne = true;
            idleDue = true;
        }
    }
}
