/*
 * Stops the database worker while jobs are still queued, then checks that those jobs finish, that
 * a later one is refused, and that the file holds exactly the accepted rows. A semaphore keeps the
 * first transaction open, so the stop is sure to begin with work pending.
 */
#include "core/database/connection/database_connection.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QSemaphore>
#include <QTest>
#include <thread>

// The worker is process-wide and stops once, so this has a program of its own.
class TestDatabaseWorkerShutdown : public QObject
{
    Q_OBJECT

private:
    TestSupport::IsolatedHome _home;

private slots:
    void pendingJobsRunAndLaterOnesFail()
    {
        const QString path = _home.filePath(QStringLiteral("shutdown.db"));
        DatabaseWorker::OpenOptions options;
        options.onCreate = [](Transaction &tx, int) {
            tx.execute(QStringLiteral("CREATE TABLE parents (id TEXT PRIMARY KEY)"));
        };
        const DatabaseConnection db = runSync(
            qCoro(DatabaseWorker::instance().open(path, std::move(options))).waitForFinished());

        // Holds the worker inside the first transaction until the late request has been made.
        QSemaphore gate;
        const auto held = [&gate](Transaction &tx) {
            gate.acquire();
            tx.execute(QStringLiteral("INSERT INTO parents VALUES ('held')"));
        };
        auto first = db.transaction(held);
        auto second = db.execute(
            QStringLiteral("INSERT INTO parents VALUES (?)"), QStringLiteral("queued"));
        const auto counted = [](Transaction &tx) {
            return int(tx.query(QStringLiteral("SELECT id FROM parents")).size());
        };
        auto third = db.transaction(counted);

        // Runs on its own thread because this one must stay free to open the gate; a shutdown()
        // waiting for the held job could otherwise never return.
        std::thread stopper([] { DatabaseWorker::instance().shutdown(); });
        // The late request must be made after the stop has begun, or it could still be accepted.
        QTRY_VERIFY(DatabaseWorker::instance().isStopped());
        auto late = db.execute(QStringLiteral("INSERT INTO parents VALUES ('late')"));
        gate.release();
        stopper.join();

        // Everything submitted before the shutdown ran, in order, and its caller hears of it.
        runSync(std::move(first));
        QCOMPARE(runSync(std::move(second)), qint64(1));
        // Counts both 'held' and 'queued', so this job ran after the two before it.
        QCOMPARE(runSync(std::move(third)), 2);
        try {
            runSync(std::move(late));
            QFAIL("a request after the shutdown ran");
        } catch (const DatabaseError &error) {
            QVERIFY2(
                error.message().contains(QStringLiteral("stopped")), qPrintable(error.message()));
        }
        QVERIFY(!db.isOpen());

        // Reads the file directly, without the stopped worker, to check what was really stored.
        SqliteConnection file(path);
        const auto rows = file.query(QStringLiteral("SELECT id FROM parents ORDER BY id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("held"));
        QCOMPARE(rows.at(1).value(QStringLiteral("id")).toString(), QStringLiteral("queued"));
    }
};

TOLVEX_CORE_TEST_MAIN(TestDatabaseWorkerShutdown)
#include "tst_database_worker_shutdown.moc"
