/*
 * Drives the database worker through DatabaseConnection handles against real SQLite files,
 * covering value types, refused misuse, error details, transactions, path sharing, creation and
 * threading. A typical test gets a fresh path from _newPath, opens it through _open or
 * _openWithSchema, and hands the resulting tasks to runSync, which brings the result or the
 * exception back to the test thread. Callbacks and transaction bodies write into locals of the
 * test, and those are read only after the task has been waited for. The tests share one worker, so
 * each uses a file of its own.
 */
#include "core/database/connection/database_connection.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <stdexcept>

namespace {

// The two constraints give the error tests separate ways to fail: a repeated id breaks the primary
// key, a repeated name breaks UNIQUE.
const QString kSchema
    = QString::fromUtf8("CREATE TABLE parents (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE)");
const QString kChildren
    = QString::fromUtf8("CREATE TABLE children (id TEXT PRIMARY KEY, parent_id TEXT NOT NULL "
                        "REFERENCES parents(id))");

// An exception type of the test's own. Catching it by this type shows that what a callback throws
// reaches the caller as itself, not turned into a DatabaseError.
struct Marker : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestDatabaseWorker : public QObject
{
    Q_OBJECT

private:
    TestSupport::IsolatedHome _home;
    int _files = 0;

    // The counter goes up before it is used, so the paths are db_1.db, db_2.db and so on. A
    // repeated path could find tables left by an earlier test.
    QString _newPath() { return _home.filePath(QString::fromUtf8("db_%1.db").arg(++_files)); }

    // Opens a path and waits for the handle. An exception thrown while opening, such as one from
    // onCreate, leaves through this call, which failedCreationLeavesVersionZero relies on.
    DatabaseConnection _open(const QString &path, DatabaseWorker::OpenOptions options = {})
    {
        return runSync(
            qCoro(DatabaseWorker::instance().open(path, std::move(options))).waitForFinished());
    }

    // Opens a new file whose tables are made by onCreate, so the schema is already there when the
    // handle is returned.
    DatabaseConnection _openWithSchema()
    {
        DatabaseWorker::OpenOptions options;
        options.onCreate = [](Transaction &tx, int) {
            tx.execute(kSchema);
            tx.execute(kChildren);
        };
        return _open(_newPath(), options);
    }

private slots:
    void valuesRoundTripWithTheirTypes()
    {
        const auto db = _open(_newPath());
        struct Result
        {
            qint64 inserted = 0;
            QVariantMap row;
            int foundNamed = 0;
            qint64 updated = 0;
            // Starts at -1 because the expected answer is 0; a default of 0 would pass even if the
            // value were never assigned.
            qint64 ddl = -1;
        };
        // The handle is passed as a parameter because a coroutine copies its parameters into its
        // own frame, while captures live only as long as the lambda object.
        const Result result = runSync([](DatabaseConnection db) -> QCoro::Task<Result> {
            Result r;
            co_await db.execute(
                QString::fromUtf8("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, "
                                  "n TEXT, f INTEGER)"));
            // Values picked to expose lossy conversions: 1 << 40 does not fit in 32 bits, 1500.0
            // is a whole number that must stay a double, and the blob starts with a zero byte, so
            // its length of 2 has to be given. The empty QVariant stands for NULL, and true is
            // expected back as 1.
            r.inserted = co_await db.execute(
                QString::fromUtf8("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"), qint64(1) << 40,
                1500.0, QString::fromUtf8("₹ 1,500"), QByteArray("\0x", 2), QVariant(), true);
            // value(0) gives an empty map when there is no row, so a failure shows up in the
            // comparisons below instead of an out-of-range access.
            r.row = (co_await db.query(QString::fromUtf8("SELECT * FROM t"))).value(0);
            QVariantMap named;
            // The quote would end a string literal if the value were pasted into the SQL. Bound as
            // a value it is plain text, and the SELECT below finds the row by it.
            named.insert(QString::fromUtf8("s"), QString::fromUtf8("a'; DROP TABLE t; --"));
            // Neither statement has a :x placeholder: a surplus name is accepted, whereas a
            // missing one is an error (see namedValueMissingFails).
            named.insert(QString::fromUtf8("x"), 1);
            co_await db.execute(QString::fromUtf8("INSERT INTO t (s) VALUES (:s)"), named);
            r.foundNamed
                = int((co_await db.query(QString::fromUtf8("SELECT s FROM t WHERE s = :s"), named))
                          .size());
            // The table holds two rows by now, one from each INSERT, so the count must be 2.
            r.updated = co_await db.execute(QString::fromUtf8("UPDATE t SET n = 'x'"));
            // SQLite's own change counter keeps the number of the last INSERT, UPDATE or DELETE.
            // Creating a table must report 0, not the 2 left by the UPDATE above.
            r.ddl = co_await db.execute(QString::fromUtf8("CREATE TABLE u (a)"));
            co_return r;
        }(db));
        QCOMPARE(result.inserted, 1);
        const QVariantMap &row = result.row;
        QCOMPARE(row.value("i").typeId(), QMetaType::LongLong);
        QCOMPARE(row.value("i").toLongLong(), qint64(1) << 40);
        QCOMPARE(row.value("r").typeId(), QMetaType::Double);
        QCOMPARE(row.value("r").toDouble(), 1500.0);
        QCOMPARE(row.value("s").toString(), QString::fromUtf8("₹ 1,500"));
        QCOMPARE(row.value("b").toByteArray(), QByteArray("\0x", 2));
        // A missing key would also read as a null value, so the column's presence is checked
        // separately from its being NULL.
        QVERIFY(row.contains("n"));
        QVERIFY(row.value("n").isNull());
        QCOMPARE(row.value("f").toLongLong(), 1);
        QCOMPARE(result.foundNamed, 1);
        QCOMPARE(result.updated, 2);
        QCOMPARE(result.ddl, 0);
    }

    // Each row pairs a faulty request with a fragment of the message it must produce. For the
    // count errors, the number in the message is what the statement takes, not what was given.
    void misuseIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("too few values") << "SELECT ?, ?" << QVariantList { 1 } << "takes 2 values";
        QTest::newRow("too many values") << "SELECT ?" << QVariantList { 1, 2 } << "takes 1 values";
        QTest::newRow("two statements")
            << "SELECT 1; SELECT 2" << QVariantList {} << "one statement";
        // A QDate is refused rather than silently stored as some text form, so callers must
        // convert dates themselves.
        QTest::newRow("date value")
            << "SELECT ?" << QVariantList { QDate(2026, 1, 1) } << "Cannot store";
        QTest::newRow("syntax") << "SELEC 1" << QVariantList {} << "syntax error";
    }

    void misuseIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, message);
        const auto db = _open(_newPath());
        try {
            runSync(db.query(sql, values));
            QFAIL("no error");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // :b has no entry in the map. The request must fail instead of treating the absent value as
    // NULL.
    void namedValueMissingFails()
    {
        const auto db = _open(_newPath());
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            runSync(db.query(QString::fromUtf8("SELECT :a, :b"), QVariantMap { { "a", 1 } })));
    }

    // Each statement breaks exactly one rule against the rows the test inserts first. An extended
    // SQLite code carries the primary code in its low byte: 2067 is 8 * 256 + 19, and 787 is 3 *
    // 256 + 19, which is why one primary code, 19, fits every row.
    void errorsKeepExtendedCodeAndMessage_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The id p2 is new, so only the name clashes; the next row turns this round with a used id
        // and a new name.
        QTest::newRow("unique") << "INSERT INTO parents VALUES ('p2', 'first')" << 2067
                                << "UNIQUE constraint failed: parents.name";
        QTest::newRow("primary key") << "INSERT INTO parents VALUES ('p1', 'other')" << 1555
                                     << "UNIQUE constraint failed: parents.id";
        QTest::newRow("foreign key insert") << "INSERT INTO children VALUES ('c2', 'nobody')" << 787
                                            << "FOREIGN KEY constraint failed";
        // Row c1 still refers to p1, and the reference has no cascade, so the parent cannot go.
        QTest::newRow("foreign key delete")
            << "DELETE FROM parents WHERE id = 'p1'" << 787 << "FOREIGN KEY constraint failed";
        QTest::newRow("trigger") << "INSERT INTO parents VALUES ('p3', 'blocked')" << 1811
                                 << "blocked name";
        QTest::newRow("not null") << "INSERT INTO parents VALUES ('p4', NULL)" << 1299
                                  << "NOT NULL constraint failed: parents.name";
    }

    void errorsKeepExtendedCodeAndMessage()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, message);
        const auto db = _openWithSchema();
        runSync([](DatabaseConnection db) -> QCoro::Task<void> {
            co_await db.execute(QString::fromUtf8("INSERT INTO parents VALUES ('p1', 'first')"));
            co_await db.execute(QString::fromUtf8("INSERT INTO children VALUES ('c1', 'p1')"));
            // The WHEN clause limits the trigger to one name, leaving the other rows to fail for
            // their own reasons. The text given to RAISE becomes the error message.
            co_await db.execute(QString::fromUtf8(
                "CREATE TRIGGER no_blocked BEFORE INSERT ON parents WHEN NEW.name = "
                "'blocked' BEGIN SELECT RAISE(ABORT, 'blocked name'); END"));
        }(db));
        try {
            runSync(db.execute(sql));
            QFAIL("no error");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.extendedCode(), code);
            QCOMPARE(error.primaryCode(), 19);
            // what() may hold more than SQLite's message, so it is only searched, while message()
            // must match exactly and sql() must give back the statement as sent.
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
            QCOMPARE(error.message(), message);
            QCOMPARE(error.sql(), sql);
        }
    }

    void connectionIsConfigured()
    {
        const auto db = _open(_newPath());
        const auto rows = runSync([](DatabaseConnection db) -> QCoro::Task<QVariantList> {
            QVariantList values;
            for (const char *pragma :
                { "foreign_keys", "journal_mode", "synchronous", "busy_timeout" }) {
                const auto rows = co_await db.query(QString::fromUtf8("PRAGMA %1").arg(pragma));
                values << rows.first().first();
            }
            co_return values;
        }(db));
        // A second writer (another instance, a backup tool) waits up to 5 s instead of failing.
        QCOMPARE(
            rows, (QVariantList { qint64(1), QString::fromUtf8("wal"), qint64(1), qint64(5000) }));
    }

    // The value returned by the body becomes the result of the task, here the row count seen
    // before the commit. The query afterwards shows that the rows stayed.
    void transactionCommitsAndReturnsItsValue()
    {
        const auto db = _openWithSchema();
        const int inserted = runSync(db.transaction([](Transaction &tx) {
            for (int i = 0; i < 3; ++i)
                tx.execute(QString::fromUtf8("INSERT INTO parents VALUES (?, ?)"),
                    { QString::fromUtf8("p%1").arg(i), QString::fromUtf8("n%1").arg(i) });
            return int(tx.query(QString::fromUtf8("SELECT id FROM parents")).size());
        }));
        QCOMPARE(inserted, 3);
        QCOMPARE(runSync(db.query(QString::fromUtf8("SELECT id FROM parents"))).size(), 3);
    }

    void transactionRollsBackAndRethrows()
    {
        const auto db = _openWithSchema();
        // A failing statement: its DatabaseError comes back, the earlier insert is undone.
        try {
            // The first insert succeeds and the second repeats its name, so the rollback has
            // something to undo.
            runSync(db.transaction([](Transaction &tx) {
                tx.execute(QString::fromUtf8("INSERT INTO parents VALUES ('a', 'same')"));
                tx.execute(QString::fromUtf8("INSERT INTO parents VALUES ('b', 'same')"));
            }));
            QFAIL("no error");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.extendedCode(), 2067);
        }
        // The caller's own exception type comes back unchanged.
        QVERIFY_THROWS_EXCEPTION(Marker, runSync(db.transaction([](Transaction &tx) {
            tx.execute(QString::fromUtf8("INSERT INTO parents VALUES "
                                         "('c', 'c')"));
            throw Marker("stop");
        })));
        // Neither 'a' nor 'c' may remain: both were inserted successfully before their
        // transactions failed.
        QCOMPARE(runSync(db.query(QString::fromUtf8("SELECT id FROM parents"))).size(), 0);
        // The connection is usable again afterwards.
        runSync(db.transaction([](Transaction &tx) {
            tx.execute(QString::fromUtf8("INSERT INTO parents VALUES ('d', 'd')"));
        }));
        QCOMPARE(runSync(db.query(QString::fromUtf8("SELECT id FROM parents"))).size(), 1);
    }

    // Sends two statements while a transaction is still open and checks that they wait for its
    // end. The body inserts t1, then blocks until both have been sent; seeing only t1 afterwards
    // proves that o1 did not slip in.
    void noStatementLandsInsideATransaction()
    {
        const auto db = _openWithSchema();
        QSemaphore othersQueued;
        auto body = [&othersQueued](Transaction &tx) {
            tx.execute(QString::fromUtf8("INSERT INTO parents VALUES ('t1', 't1')"));
            // Wait until the main thread has sent its own statements.
            othersQueued.acquire();
            const auto seen = tx.query(QString::fromUtf8("SELECT id FROM parents ORDER BY id"));
            tx.execute(QString::fromUtf8("INSERT INTO parents VALUES ('t2', 't2')"));
            return int(seen.size());
        };
        auto result = runSync([&]() -> QCoro::Task<QList<int>> {
            // All three requests are started before any is awaited, so they reach the worker in
            // this order.
            auto transaction = db.transaction(body);
            auto insert = db.execute(QString::fromUtf8("INSERT INTO parents VALUES ('o1', 'o1')"));
            auto count = db.query(QString::fromUtf8("SELECT id FROM parents"));
            // Must come before the first co_await: the body is waiting for this release, and the
            // coroutine would in turn wait for the body for ever.
            othersQueued.release();
            const int seenInside = co_await std::move(transaction);
            co_await std::move(insert);
            const auto after = co_await std::move(count);
            co_return QList<int> { seenInside, int(after.size()) };
        }());
        // One row inside the transaction (t1), three after it (t1, t2 and o1).
        QCOMPARE(result, (QList<int> { 1, 3 }));
    }

    void manyConcurrentRequestsAllComplete()
    {
        const auto db = _openWithSchema();
        const auto ids = runSync([](DatabaseConnection db) -> QCoro::Task<QStringList> {
            // The tasks are collected first and awaited later, so up to 200 requests are pending
            // together instead of one at a time.
            std::vector<QCoro::Task<qint64>> inserts;
            for (int i = 0; i < 200; ++i)
                inserts.push_back(db.execute(QString::fromUtf8("INSERT INTO parents VALUES (?, ?)"),
                    QString::fromUtf8("%1").arg(i, 3, 10, QLatin1Char('0')),
                    QString::fromUtf8("n%1").arg(i)));
            qint64 changed = 0;
            for (auto &insert : inserts)
                changed += co_await std::move(insert);
            QStringList ids;
            // If any insert did not report one changed row, the empty list makes the size check in
            // the test fail.
            if (changed != 200)
                co_return ids;
            for (const auto &row : co_await db.query(QString::fromUtf8("SELECT id FROM parents")))
                ids << row.value("id").toString();
            co_return ids;
        }(db));
        QCOMPARE(ids.size(), 200);
    }

    void samePathJoinsOneConnection()
    {
        const QString path = _newPath();
        // The second path goes through this directory, so it has to exist for the file system to
        // resolve the "..".
        QDir().mkpath(_home.filePath(QString::fromUtf8("sub")));
        const QString otherSpelling
            = _home.filePath(QString::fromUtf8("sub/../")) + QFileInfo(path).fileName();
        auto [first, second]
            = runSync([&]() -> QCoro::Task<std::pair<DatabaseConnection, DatabaseConnection>> {
                  // waitForFinished() gives a task here and does not block, so the second open is
                  // requested without awaiting the first.
                  auto a = qCoro(DatabaseWorker::instance().open(path, {})).waitForFinished();
                  auto b
                      = qCoro(DatabaseWorker::instance().open(otherSpelling, {})).waitForFinished();
                  DatabaseConnection opened = co_await std::move(a);
                  DatabaseConnection joined = co_await std::move(b);
                  co_return std::pair(opened, joined);
              }());
        QVERIFY(first == second);
        QVERIFY(first.isOpen());

        // Both handles stand for one connection: closing through either closes it for the other,
        // whose later requests then fail instead of reopening the file.
        runSync(first.close());
        QVERIFY(!second.isOpen());
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runSync(second.query(QString::fromUtf8("SELECT 1"))));
        runSync(first.close()); // closing twice is harmless

        const auto reopened = _open(path);
        QVERIFY(reopened.isOpen());
        // Opening the path again makes a new connection; the old handles stay closed and do not
        // compare equal to it.
        QVERIFY(!(reopened == first));
        QCOMPARE(runSync(reopened.query(QString::fromUtf8("SELECT 1 AS one"))).first().value("one"),
            QVariant(qint64(1)));
    }

    // Opens the same file twice with the same callbacks. onCreate runs for the new file only and
    // is given version 1, which is then found in user_version; onOpen runs both times, including
    // the open that created the file.
    void creationRunsOnceAndStoresTheVersion()
    {
        const QString path = _newPath();
        int created = 0;
        int opened = 0;
        DatabaseWorker::OpenOptions options;
        int createdVersion = 0;
        options.onCreate = [&](Transaction &tx, int version) {
            ++created;
            createdVersion = version;
            tx.execute(kSchema);
        };
        options.onOpen = [&opened](Transaction &) { ++opened; };

        auto db = _open(path, options);
        QCOMPARE(runSync(db.query(QString::fromUtf8("PRAGMA user_version"))).first().first(),
            QVariant(qint64(1)));
        // Without this close, the next _open would join the connection that is already open
        // instead of opening the file again.
        runSync(db.close());
        db = _open(path, options);
        QCOMPARE(created, 1);
        QCOMPARE(createdVersion, 1);
        QCOMPARE(opened, 2);
        runSync(db.close());
    }

    // The first open creates the table and then throws. The second can succeed only if everything
    // was undone: a leftover table would make its CREATE TABLE fail, and a stored version would
    // keep onCreate from running.
    void failedCreationLeavesVersionZero()
    {
        const QString path = _newPath();
        DatabaseWorker::OpenOptions failing;
        failing.onCreate = [](Transaction &tx, int) {
            tx.execute(kSchema);
            throw Marker("creation failed");
        };
        QVERIFY_THROWS_EXCEPTION(Marker, _open(path, failing));

        DatabaseWorker::OpenOptions working;
        working.onCreate = [](Transaction &tx, int) { tx.execute(kSchema); };
        const auto db = _open(path, working);
        QCOMPARE(runSync(db.query(QString::fromUtf8("SELECT count(*) AS n FROM parents")))
                     .first()
                     .value("n"),
            QVariant(qint64(0)));
        runSync(db.close());
    }

    void workerRunsOffTheMainThread()
    {
        const auto db = _open(_newPath());
        // Stays null if the body never runs, so that case is told apart from a body run on the
        // wrong thread.
        QThread *bodyThread = nullptr;
        runSync(db.transaction(
            [&bodyThread](Transaction &) { bodyThread = QThread::currentThread(); }));
        QVERIFY(bodyThread);
        QVERIFY(bodyThread != QThread::currentThread());
    }
};

TOLVEX_CORE_TEST_MAIN(TestDatabaseWorker)
#include "tst_database_worker.moc"
