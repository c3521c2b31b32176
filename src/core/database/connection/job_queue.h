#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class QThread;

// One thread that runs jobs one at a time, in the order they were posted, with nothing between
// two jobs: no event loop turns on that thread, so a job starts as soon as the one before it
// ends. A job posted from inside a job runs after the jobs already waiting. A job that throws is
// logged and the next one runs.
//
// After a job the thread stays awake a few dozen microseconds for the next one before it sleeps:
// a caller that awaits one statement after another finds it still running instead of waiting for
// the system to schedule it again.
class JobQueue
{
public:
    explicit JobQueue(const QString &threadName);
    // Stops first (see stop).
    ~JobQueue();
    JobQueue(const JobQueue &) = delete;
    JobQueue &operator=(const JobQueue &) = delete;

    // False once stop() has begun: the job is then dropped without running.
    bool post(std::function<void()> job);
    // Runs `task` on the queue's thread once no job has come for `after` since the last one ran;
    // once per run of jobs, never while stopping. A task that throws is logged.
    void setIdleTask(std::chrono::milliseconds after, std::function<void()> task);
    // Refuses new jobs, runs every job already posted, then ends the thread and waits for it
    // (from inside a job it only asks: the thread ends once that job and the rest have run).
    void stop();
    bool isStopping() const;
    bool isQueueThread() const;

private:
    void _run();
    void _spinForWork() const;

    QThread *_thread = nullptr;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs; // under _mutex
    bool _stopping = false; // under _mutex
    bool _sleeping = false; // under _mutex: the thread waits on _wake
    std::chrono::milliseconds _idleAfter { 0 }; // under _mutex
    std::function<void()> _idleTask; // under _mutex
    std::atomic<std::size_t> _waiting { 0 }; // _jobs.size(), read without the lock
};
