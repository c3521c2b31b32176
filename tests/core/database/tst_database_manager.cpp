/*
 * Drives DatabaseManager through its static calls against real SQLite files and checks which file
 * a request reaches. runSync turns a coroutine into a plain result; the tests then compare the
 * returned connection, the current connection, the active user and the captured log lines. The
 * manager's state outlives a test function, so cleanup() resets it while the home and the log
 * still exist. The creation hook gives new files a marks table, and a tag written there tells
 * afterwards where a write landed.
 */
#include "core/database/connection/database_manager.h"
#include "core/database/connection/database_path_resolver.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

// Asked of Qt on every call and not kept, because init() sets up a new home for each test.
QString supportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString fileName(const DatabaseConnection &connection)
{
    return QFileInfo(connection.path()).fileName();
}

// A repository-like request: ask for the current connection, then write into it.
QCoro::Task<QString> writeMark(QString tag)
{
    // This request stays outside the try: a failed open reaches the caller as an exception, while
    // a refused insert becomes an empty name.
    const DatabaseConnection db = co_await DatabaseManager::database();
    try {
        co_await db.execute(QString::fromUtf8("INSERT INTO marks (tag) VALUES (?)"), tag);
    } catch (const DatabaseError &) {
        // A connection closed by a later switch refuses the write: acceptable, never misplaced.
        co_return QString();
    }
    // Reached only once the insert has been awaited, so a non-empty name says that this file
    // accepted the row.
    co_return fileName(db);
}

// Reads a file's tags through the worker and not the manager, so the current connection and the
// active user stay as they are. Sorting in the query keeps the expected lists independent of the
// order of the writes.
QStringList marksIn(const QString &name)
{
    const QString path = QDir(supportFolder()).filePath(name);
    // Checked before the open, so a file that was never made gives an empty list.
    if (!QFileInfo::exists(path))
        return {};
    const auto db = runSync(qCoro(DatabaseWorker::instance().open(path, {})).waitForFinished());
    QStringList tags;
    for (const auto &row : runSync(db.query(QStringLiteral("SELECT tag FROM marks ORDER BY tag"))))
        tags << row.value(QStringLiteral("tag")).toString();
    return tags;
}

} // namespace

class TestDatabaseManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::LogCapture> _log;

    // Keeps only the manager's own lines, so that the counts and positions the tests expect do not
    // shift with what other components log.
    QStringList _managerLines() const
    {
        return _log->linesStartingWith(QStringLiteral("[DatabaseManager]"));
    }

private slots:
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _log = std::make_unique<TestSupport::LogCapture>();
        // Must be set before the first open, since the table is made while a file is being
        // created. The version number passed as the second argument plays no part here.
        DatabaseManager::setOnCreateHook([](Transaction &tx, int) {
            tx.execute(QStringLiteral("CREATE TABLE marks (tag TEXT NOT NULL)"));
        });
    }

    void cleanup()
    {
        // The order matters: the manager lets go of its connection first, while its folder and the
        // log capture are still there. QtTest runs this after a failed test too, so no state leaks
        // into the next one.
        runSync(DatabaseManager::resetForTesting());
        _log.reset();
        _home.reset();
    }

    void databaseOpensTheDefaultFileWithItsLogLines()
    {
        const auto db = runSync(DatabaseManager::database());
        QVERIFY(db.isOpen());
        QCOMPARE(fileName(db), QStringLiteral("real_estate_app.db"));
        // The connection reports its path with symbolic links resolved, so the expected folder is
        // made canonical too. This works only after the open, because canonicalFilePath() is empty
        // for a folder that does not exist.
        QCOMPARE(
            QFileInfo(db.path()).absolutePath(), QFileInfo(supportFolder()).canonicalFilePath());
        // The log lines carry the path as it was asked for, not the resolved one, hence a second
        // way of building it.
        const QString path = QDir(supportFolder()).filePath(QStringLiteral("real_estate_app.db"));
        QCOMPARE(_managerLines(),
            (QStringList {
                "[DatabaseManager] Opening SQLite DB: " + path + " (Active User: default)",
                "[DatabaseManager] SQLite DB opened successfully: " + path }));
        // An open connection is handed out again without reopening.
        QVERIFY(runSync(DatabaseManager::database()) == db);
        QCOMPARE(_managerLines().size(), 2);
        // SQLite keeps this setting per connection and not in the file, so a 1 here shows that
        // opening switches foreign keys on.
        QCOMPARE(runSync(db.query(QStringLiteral("PRAGMA foreign_keys"))).first().first(),
            QVariant(qint64(1)));
    }

    void switchingToTheSameUserTwiceOpensOnce()
    {
        // The id is trimmed before it is used: " API_7 " gives both the file name and the active
        // user API_7, which is why the second switch counts as the same user.
        const auto first = runSync(DatabaseManager::switchUser(QStringLiteral(" API_7 ")));
        QCOMPARE(fileName(first), QStringLiteral("real_estate_user_API_7.db"));
        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(QStringLiteral("API_7")));
        _log->clear();
        const auto second = runSync(DatabaseManager::switchUser(QStringLiteral("API_7")));
        QVERIFY(second == first);
        QVERIFY(_log->lines().isEmpty());
    }

    void switchingToBlankUserOpensTheDefaultFile()
    {
        const auto user = runSync(DatabaseManager::switchUser(QStringLiteral("API_1")));
        _log->clear();
        const auto blank = runSync(DatabaseManager::switchUser(QStringLiteral("   ")));
        // The handle obtained earlier sees the close as well: copies of a connection share its
        // state.
        QVERIFY(!user.isOpen());
        QCOMPARE(fileName(blank), QStringLiteral("real_estate_app.db"));
        // An optional holding an empty string means a blank user was chosen; an empty optional, as
        // after a reset, means no user was chosen yet.
        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(QString()));
        const QStringList lines = _managerLines();
        // One line each for closing the old file, opening the new one and the successful open.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(
            lines.at(0), "[DatabaseManager] Closing active SQLite DB connection: " + user.path());
        QVERIFY2(lines.at(1).endsWith(QStringLiteral("real_estate_app.db (Active User: )")),
            qPrintable(lines.at(1)));
    }

    void closeKeepsTheUserAndTheNextRequestReopensIt()
    {
        const auto user = runSync(DatabaseManager::switchUser(QStringLiteral("API_2")));
        _log->clear();
        runSync(DatabaseManager::close());
        // A second close finds nothing open and must stay silent, so the log below holds a single
        // closing line.
        runSync(DatabaseManager::close());
        QCOMPARE(_managerLines(),
            QStringList {
                "[DatabaseManager] Closing active SQLite DB connection: " + user.path() });
        QVERIFY(!user.isOpen());
        QVERIFY(!DatabaseManager::currentConnection().isValid());
        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(QStringLiteral("API_2")));

        const auto reopened = runSync(DatabaseManager::database());
        QVERIFY(reopened.isOpen());
        // Equality is about the connection and not its path: both handles name the same file, yet
        // they differ.
        QVERIFY(!(reopened == user));
        QCOMPARE(reopened.path(), user.path());
    }

    void failedOpenStoresNothingAndTheNextRequestRetries()
    {
        runSync(DatabaseManager::switchUser(QStringLiteral("API_old")));
        bool fail = true;
        // The flag is captured by reference, so setting it to false further down lets the retry
        // succeed without installing another hook.
        DatabaseManager::setOnCreateHook([&fail](Transaction &tx, int) {
            if (fail)
                throw DatabaseError(1, QStringLiteral("creation failed"));
            tx.execute(QStringLiteral("CREATE TABLE marks (tag TEXT NOT NULL)"));
        });
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runSync(DatabaseManager::switchUser(QStringLiteral("API_new"))));
        // The switch already closed the old file and recorded the new user.
        QVERIFY(!DatabaseManager::currentConnection().isOpen());
        QCOMPARE(
            DatabaseManager::activeUserId(), std::optional<QString>(QStringLiteral("API_new")));
        fail = false;
        // No user is named here: the file name shows that database() opens the file of the user
        // recorded by the failed switch.
        const auto db = runSync(DatabaseManager::database());
        QCOMPARE(fileName(db), QStringLiteral("real_estate_user_API_new.db"));
    }

    void openingAheadIsJoinedByTheNextOpenOfThatFile()
    {
        // A first switch makes the user's file, as a past session did.
        runSync(DatabaseManager::switchUser(QStringLiteral("API_9")));
        // Forgets the user and the connection but leaves the file on disk, which an open ahead
        // needs.
        runSync(DatabaseManager::resetForTesting());
        int opens = 0;
        // Counts how often the file is really opened; a switch that did not join the open ahead
        // would make it 2.
        DatabaseManager::setOnOpenHook([&opens](Transaction &) { ++opens; });
        _log->clear();

        // The spaces are deliberate: this id and the plain one in the switch must trim to the same
        // user for the two opens to meet.
        DatabaseManager::openAhead(QStringLiteral(" API_9 "));
        // Nothing is current until the start asks for the user.
        QVERIFY(!DatabaseManager::currentConnection().isValid());
        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>());
        const auto db = runSync(DatabaseManager::switchUser(QStringLiteral("API_9")));
        QVERIFY(db.isOpen());
        QCOMPARE(fileName(db), QStringLiteral("real_estate_user_API_9.db"));
        QCOMPARE(opens, 1);
        const QStringList lines = _managerLines();
        // Only the first line and the single "opened" line are pinned down; the wording of the
        // remaining one is left free.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), "[DatabaseManager] Opening SQLite DB ahead: " + db.path());
        QCOMPARE(
            _log->linesStartingWith(QStringLiteral("[DatabaseManager] SQLite DB opened")).size(),
            1);
    }

    void openingAheadCreatesNothing_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("no data folder yet") << false;
        QTest::newRow("no file for the user") << true;
    }

    void openingAheadCreatesNothing()
    {
        QFETCH(bool, folderExists);
        if (folderExists)
            QVERIFY(QDir().mkpath(supportFolder()));
        else
            QVERIFY(!QFileInfo::exists(supportFolder()));

        DatabaseManager::openAhead(QStringLiteral("API_new"));
        // The worker runs its jobs in order: once this open is done, an open ahead would be too.
        runSync(
            qCoro(DatabaseWorker::instance().open(_home->filePath(QStringLiteral("probe.db")), {}))
                .waitForFinished());

        // The folder must be exactly as it was before the call: still missing in the first row,
        // still present in the second.
        QCOMPARE(QFileInfo::exists(supportFolder()), folderExists);
        if (folderExists)
            QCOMPARE(QDir(supportFolder()).entryList(QDir::Files), QStringList());
        QVERIFY(_managerLines().isEmpty());
    }

    void aFailedOpenAheadIsReportedByTheOpenThatFollows()
    {
        // Makes the user's file first, because an open ahead does nothing for a user without one.
        runSync(DatabaseManager::switchUser(QStringLiteral("API_bad")));
        runSync(DatabaseManager::resetForTesting());
        DatabaseManager::setOnOpenHook(
            [](Transaction &) { throw DatabaseError(1, QStringLiteral("migration failed")); });

        DatabaseManager::openAhead(QStringLiteral("API_bad"));
        // openAhead() gives its caller nothing to await, so the hook's error can only surface in
        // the switch that asks for the same file.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runSync(DatabaseManager::switchUser(QStringLiteral("API_bad"))));
        QVERIFY(!DatabaseManager::currentConnection().isOpen());
        DatabaseManager::setOnOpenHook(nullptr);
        // The failure is not remembered: with the hook gone, the next request opens normally.
        QVERIFY(runSync(DatabaseManager::database()).isOpen());
    }

    void requestsRacingUserSwitchesNeverWriteIntoTheWrongFile()
    {
        // Carries the results out of the coroutine, since the QtTest macros leave a function with
        // a plain return, which a coroutine does not allow.
        struct Outcome
        {
            QString before, afterA, afterB, afterBlank;
            DatabaseConnection first, current;
        };
        const Outcome outcome = runSync([]() -> QCoro::Task<Outcome> {
            // All started in the same turn of the event loop, before any of them has finished.
            auto before = writeMark(QString::fromUtf8("before"));
            // A QCoro task runs at once up to its first suspension, so the order of these calls,
            // and not that of the awaits below, decides which user each request belongs to.
            auto first = DatabaseManager::database();
            auto toA = DatabaseManager::switchUser(QString::fromUtf8("API_a"));
            auto afterA = writeMark(QString::fromUtf8("afterA"));
            auto toB = DatabaseManager::switchUser(QString::fromUtf8("API_b"));
            auto afterB = writeMark(QString::fromUtf8("afterB"));
            // Repeats the switch while the first one to API_b may still be under way; it must
            // share that open.
            auto toBAgain = DatabaseManager::switchUser(QString::fromUtf8("API_b"));
            auto afterBlank = writeMark(QString::fromUtf8("afterBlank"));
            Outcome o;
            o.before = co_await std::move(before);
            o.first = co_await std::move(first);
            co_await std::move(toA);
            o.afterA = co_await std::move(afterA);
            co_await std::move(toB);
            o.afterB = co_await std::move(afterB);
            co_await std::move(toBAgain);
            o.afterBlank = co_await std::move(afterBlank);
            o.current = DatabaseManager::currentConnection();
            co_return o;
        }());

        // Each write went into the file that was current when it asked (or was refused).
        for (const QString &file : { outcome.before, outcome.afterA, outcome.afterB })
            QVERIFY(!file.isEmpty());
        QCOMPARE(outcome.before, QStringLiteral("real_estate_app.db"));
        QCOMPARE(outcome.afterA, QStringLiteral("real_estate_user_API_a.db"));
        QCOMPARE(outcome.afterB, QStringLiteral("real_estate_user_API_b.db"));
        // Despite its name, this mark follows the second switch to API_b, so it belongs in that
        // user's file.
        QCOMPARE(outcome.afterBlank, QStringLiteral("real_estate_user_API_b.db"));

        // Only the last user's connection is current; the older ones are closed.
        QVERIFY(!outcome.first.isOpen());
        QVERIFY(outcome.current.isOpen());
        QCOMPARE(fileName(outcome.current), QStringLiteral("real_estate_user_API_b.db"));
        QCOMPARE(DatabaseManager::activeUserId(), std::optional<QString>(QStringLiteral("API_b")));

        // Closes the last connection before marksIn() opens the files on its own.
        runSync(DatabaseManager::close());
        // Whole lists are compared, so a lost, doubled or misplaced mark would show in one of the
        // three files.
        QCOMPARE(marksIn(QStringLiteral("real_estate_app.db")), QStringList { "before" });
        QCOMPARE(marksIn(QStringLiteral("real_estate_user_API_a.db")), QStringList { "afterA" });
        QCOMPARE(marksIn(QStringLiteral("real_estate_user_API_b.db")),
            (QStringList { "afterB", "afterBlank" }));
        // Two switches to the same user opened its file once.
        QCOMPARE(_log->linesStartingWith(QStringLiteral("[DatabaseManager] Opening")).size(), 3);
    }

    void concurrentFirstRequestsShareOneOpen()
    {
        const auto pair = runSync([]() -> QCoro::Task<QList<DatabaseConnection>> {
            auto a = DatabaseManager::database();
            auto b = DatabaseManager::database();
            QList<DatabaseConnection> both;
            both << co_await std::move(a);
            both << co_await std::move(b);
            co_return both;
        }());
        // Both requests started before either was awaited, so equal handles and one opening line
        // show that the second joined the first.
        QVERIFY(pair.at(0) == pair.at(1));
        QCOMPARE(_log->linesStartingWith(QStringLiteral("[DatabaseManager] Opening")).size(), 1);
    }
};

TOLVEX_CORE_TEST_MAIN(TestDatabaseManager)
#include "tst_database_manager.moc"
