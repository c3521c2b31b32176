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

void JobQueue::_run()
{
    bool ranOne = false;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            if (_jobs.empty() && !_stopping && ranOne) {
                lock.unlock();
                _spinForWork();
                lock.lock();
            }
            while (_jobs.empty() && !_stopping) {
                _sleeping = true;
                _wake.wait(lock);
                _sleeping = false;
            }
            // Stopping: what was posted before still runs, then the thread ends.
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            _waiting.store(_jobs.size(), std::memory_order_release);
        }
        try {
            job();
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("[%1] A job failed: %2")
                                        .arg(
                                            _thread->objectName(), QString::fromUtf8(error.what()));
        } catch (...) {
            qWarning().noquote() << QStringLiteral("[%1] A job failed with an unknown error")
                                        .arg(_thread->objectName());
        }
        // Dropped here, outside the lock: what it holds may take a while to free.
        job = nullptr;
        ranOne = true;
    }
}
