/*
 * Checks a queue that runs posted jobs on one named thread: their order, the idle task, jobs that
 * throw, and stopping from outside or from within a job. Semaphores hold a job back until the test
 * has queued what must wait behind it, so the results do not depend on timing. Jobs record into
 * lists owned by the test.
 */
#include "core/database/connection/job_queue.h"
#include "support/core_test_main.h"

#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <stdexcept>
#include <thread>

// Every job below runs on the queue's thread; the test thread reads what they recorded only
// after a semaphore released by a later job (or after stop()), which orders the two.
class TestJobQueue : public QObject
{
    Q_OBJECT

private slots:
    void jobsRunInTheirOrderOnTheQueueThread()
    {
        JobQueue queue(QStringLiteral("TestQueue"));
        QList<int> seen;
        QList<QThread *> threads;
        QSemaphore done;
        const int count = 500;
        for (int i = 0; i < count; ++i) {
            QVERIFY(queue.post([i, &seen, &threads] {
                seen << i;
                threads << QThread::currentThread();
            }));
        }
        // Posted last, so once it has run every earlier job has run too and the lists are
        // complete.
        queue.post([&done] { done.release(); });
        done.acquire();

        QCOMPARE(seen.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(seen.at(i), i);
        QVERIFY(threads.first() != QThread::currentThread());
        QCOMPARE(threads.first()->objectName(), QStringLiteral("TestQueue"));
        // Every recorded thread equals the first one, so the queue never moved to another thread.
        QCOMPARE(threads.count(threads.first()), count);
    }

    // Once per run of jobs, after the last: never between jobs that come close together.
    void theIdleTaskFollowsEachRunOfJobs()
    {
        JobQueue queue(QStringLiteral("TestQueue"));
        QStringList ran;
        QSemaphore idle;
        // The task is due once the queue has had no job for 50 ms.
        queue.setIdleTask(std::chrono::milliseconds(50), [&ran, &idle] {
            ran << QStringLiteral("idle");
            idle.release();
        });
        // Posted from a job, so they wait together however slow this thread is.
        queue.post([&queue, &ran] {
            for (const char *name : { "a1", "a2", "a3" })
                queue.post([&ran, name] { ran << QString::fromLatin1(name); });
        });
        // Waiting here ends the first run of jobs before b starts the second. The 10 seconds are
        // only an upper limit; the call returns as soon as the idle task has run.
        QVERIFY(idle.tryAcquire(1, 10000));
        queue.post([&ran] { ran << QStringLiteral("b"); });
        QVERIFY(idle.tryAcquire(1, 10000));
        // Ends the queue's thread before the list is compared, so nothing can be added to it
        // meanwhile.
        queue.stop();
        QCOMPARE(ran,
            QStringList({ QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"),
                QStringLiteral("idle"), QStringLiteral("b"), QStringLiteral("idle") }));
    }

    void aJobThatThrowsIsLoggedAndTheNextOneRuns()
    {
        JobQueue queue(QStringLiteral("TestQueue"));
        // Registered before the jobs are posted, since the warnings come from another thread. The
        // test also fails if an expected message never appears.
        QTest::ignoreMessage(QtWarningMsg, "[TestQueue] A job failed: broken row");
        QTest::ignoreMessage(QtWarningMsg, "[TestQueue] A job failed with an unknown error");
        QStringList ran;
        QSemaphore done;
        queue.post([] { throw std::runtime_error("broken row"); });
        // An int is not a std::exception and has no what(), hence the general wording of the
        // second warning.
        queue.post([] { throw 42; });
        queue.post([&ran, &done] {
            ran << QStringLiteral("after");
            done.release();
        });
        done.acquire();
        QCOMPARE(ran, QStringList { QStringLiteral("after") });
    }

    void aJobPostedFromAJobRunsAfterThoseWaiting()
    {
        JobQueue queue(QStringLiteral("TestQueue"));
        QStringList order;
        QSemaphore bWaits;
        QSemaphore done;
        queue.post([&] {
            order << QStringLiteral("a");
            // B is queued by now: the job posted here must come after it.
            bWaits.acquire();
            queue.post([&] {
                order << QStringLiteral("c");
                done.release();
            });
        });
        queue.post([&order] { order << QStringLiteral("b"); });
        // Released only after b is posted, so a cannot post c too early. Running the nested job at
        // once would give a, c, b.
        bWaits.release();
        done.acquire();
        QCOMPARE(
            order, (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    }

    // The gate keeps the first job running while the stop begins, so the second and third are
    // still waiting at that moment. They must run all the same, while new jobs are refused from
    // outside, from a running job and after the stop.
    void stopRunsWhatWasPostedAndRefusesTheRest()
    {
        JobQueue queue(QStringLiteral("TestQueue"));
        QStringList order;
        QSemaphore gate;
        // Starts as true, so only a refused post can make it false.
        bool postedFromDrain = true;
        queue.post([&] {
            gate.acquire();
            order << QStringLiteral("first");
        });
        queue.post([&order] { order << QStringLiteral("second"); });
        queue.post([&] {
            order << QStringLiteral("third");
            // Posted while stopping: refused like any other late job.
            postedFromDrain = queue.post([&order] { order << QStringLiteral("from drain"); });
        });

        std::thread stopper([&queue] { queue.stop(); });
        // The stop begins on another thread; posting before it has taken effect could still
        // succeed.
        QTRY_VERIFY(queue.isStopping());
        QVERIFY(!queue.post([&order] { order << QStringLiteral("late"); }));
        gate.release();
        stopper.join();

        QCOMPARE(order,
            (QStringList {
                QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
        QVERIFY(!postedFromDrain);
        QVERIFY(!queue.post([] {}));
    }

    // Here stop() is called on the queue's own thread, where waiting for that thread to end would
    // block for ever. It must return, refuse new jobs and let the one already waiting run.
    void stopFromInsideAJobLetsTheRestRun()
    {
        // Both results are declared outside the block because they are read after the queue has
        // been destroyed.
        QStringList order;
        bool postedAfterStop = true;
        {
            JobQueue queue(QStringLiteral("TestQueue"));
            QSemaphore gate;
            queue.post([&] {
                gate.acquire();
                queue.stop();
                postedAfterStop = queue.post([] {});
                order << QStringLiteral("stopping");
            });
            queue.post([&order] { order << QStringLiteral("already posted"); });
            gate.release();
            // Leaving the scope waits for the thread to end.
        }
        QCOMPARE(
            order, (QStringList { QStringLiteral("stopping"), QStringLiteral("already posted") }));
        QVERIFY(!postedAfterStop);
    }
};

TOLVEX_CORE_TEST_MAIN(TestJobQueue)
#include "tst_job_queue.moc"
