/*
 * Checks how a user id becomes a database file name, which folder holds the databases, and how the
 * old default file is copied out of the documents folder. The folder lookups are replaced by
 * lambdas over paths inside an isolated home, so a test decides which folders are available.
 * Folder rules are tested on DatabasePathResolver directly; where an open file is needed,
 * DatabaseManager opens it and goes through the same lookups. Both keep static state, which
 * cleanup() resets between tests.
 */
#include "core/database/connection/database_manager.h"
#include "core/database/connection/database_path_resolver.h"
#include "support/file_modes.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

namespace {

// Makes the missing parent folders and replaces earlier content. The file closes on leaving, so
// the bytes are on disk before the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask QFileInfo::exists().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDatabasePathResolver : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::LogCapture> _log;
    QString _support, _documents, _fallback;

    // An unavailable folder is expressed as an empty path. The lambdas hold copies of the paths,
    // so the fields must be filled in before this is called, and a later change to them has no
    // effect.
    void _useFolders(bool support, bool documents, bool fallback = true)
    {
        DatabasePathResolver::Folders folders;
        folders.applicationSupport
            = [support, path = _support] { return support ? path : QString(); };
        folders.documents = [documents, path = _documents] { return documents ? path : QString(); };
        folders.fallback = [fallback, path = _fallback] { return fallback ? path : QString(); };
        DatabasePathResolver::setFoldersForTesting(folders);
    }

    QStringList _resolverLines() const
    {
        return _log->linesStartingWith(QStringLiteral("[DatabasePathResolver]"));
    }

private slots:
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _log = std::make_unique<TestSupport::LogCapture>();
        // Only paths are set here; no folder is made, so tests can tell what the resolver creates
        // by itself. This one is two levels deep, which lets the mode test look at a parent made
        // on the way.
        _support = _home->filePath(QStringLiteral("support/TolvexIvrel"));
        _documents = _home->filePath(QStringLiteral("Documents"));
        _fallback = _home->filePath(QStringLiteral("fallback/databases"));
        _useFolders(true, true);
    }

    void cleanup()
    {
        // The manager goes first, while the replaced folders and the home still stand; only then
        // are the lookups put back.
        runSync(DatabaseManager::resetForTesting());
        DatabasePathResolver::setFoldersForTesting(std::nullopt);
        _log.reset();
        _home.reset();
    }

    void resolveDatabaseName_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("name");
        // A null string, unlike the next row's empty one; both must lead to the default file.
        QTest::newRow("absent") << QString() << "real_estate_app.db";
        QTest::newRow("empty") << ""
                               << "real_estate_app.db";
        QTest::newRow("spaces only") << "   "
                                     << "real_estate_app.db";
        QTest::newRow("server user") << "API_42"
                                     << "real_estate_user_API_42.db";
        // Trimming comes before replacing: the outer spaces and the tab vanish and do not turn
        // into underscores.
        QTest::newRow("trimmed") << "  API_42\t"
                                 << "real_estate_user_API_42.db";
        QTest::newRow("dot, at and inner space") << "a.b@c d"
                                                 << "real_estate_user_a_b_c_d.db";
        QTest::newRow("dash and underscore kept") << "u-1_x"
                                                  << "real_estate_user_u-1_x.db";
        // Each of the two dots, two slashes and the backslash becomes one underscore. The leading
        // "../" gives three, which with the one ending the prefix make the four in a row, and no
        // separator is left to lead out of the folder.
        QTest::newRow("path characters") << "../x/y\\z"
                                         << "real_estate_user____x_y_z.db";
        // One underscore for one letter, though it takes two bytes in UTF-8: characters are
        // replaced, not bytes.
        QTest::newRow("non-ASCII letter") << "ré"
                                          << "real_estate_user_r_.db";
    }

    void resolveDatabaseName()
    {
        QFETCH(QString, userId);
        QFETCH(QString, name);
        QCOMPARE(DatabasePathResolver::resolveDatabaseName(userId), name);
    }

    void legacyDefaultFileIsCopiedOnce()
    {
        const QString legacy = QDir(_documents).filePath(QStringLiteral("real_estate_app.db"));
        const QString target = QDir(_support).filePath(QStringLiteral("real_estate_app.db"));
        writeFile(legacy, "legacy");
        // SQLite's write-ahead log can hold committed changes that are not yet in the main file,
        // so it has to travel with it.
        writeFile(legacy + QStringLiteral("-wal"), "legacy log");

        QCOMPARE(runSync(DatabasePathResolver::resolveAndPrepareFolder()), _support);
        QCOMPARE(readFile(target), QByteArray("legacy"));
        QCOMPARE(readFile(target + QStringLiteral("-wal")), QByteArray("legacy log"));
        QVERIFY(QFileInfo::exists(legacy));
        QCOMPARE(_resolverLines(),
            QStringList { "[DatabasePathResolver] Migrated legacy SQLite DB from " + legacy + " to "
                + target });

        // Once the target exists it wins: a later change to the old file must not overwrite what
        // the application has written since.
        writeFile(legacy, "changed later");
        _log->clear();
        runSync(DatabasePathResolver::resolveAndPrepareFolder());
        QCOMPARE(readFile(target), QByteArray("legacy"));
        QVERIFY(_resolverLines().isEmpty());
    }

    void filesAndFoldersAreOwnerOnly()
    {
#ifdef Q_OS_WIN
        QSKIP("the mode bits are not the access rules on Windows");
#endif
        using TestSupport::modeOf;
        const QString legacy = QDir(_documents).filePath(QStringLiteral("real_estate_app.db"));
        writeFile(legacy, "");
        writeFile(legacy + QStringLiteral("-wal"), "");
        // Makes the source readable by others, so a copy that simply took over its mode would fail
        // the check for 600 below.
        QFile::setPermissions(legacy, QFile::permissions(legacy) | QFileDevice::ReadOther);
        const QString documentsMode = modeOf(_documents);
        QCOMPARE(modeOf(legacy).right(1), "4");

        // One call covers both cases: it creates the user's own file and copies the old default
        // file beside it.
        const auto db = runSync(DatabaseManager::switchUser(QStringLiteral("API_1")));
        runSync(db.execute(QStringLiteral("CREATE TABLE t (x INTEGER)")));
        // A write brings the -wal and -shm files into being, and they last while the connection is
        // open, so the loop below can read their modes.
        runSync(db.execute(QStringLiteral("INSERT INTO t (x) VALUES (?)"), 1));
        // Every folder made on the way, and every file of the database, the copies included.
        QCOMPARE(modeOf(QFileInfo(_support).path()), "700");
        QCOMPARE(modeOf(_support), "700");
        for (const char *suffix : { "", "-wal", "-shm" })
            QCOMPARE(modeOf(db.path() + suffix), "600");
        const QString copy = QDir(_support).filePath(QStringLiteral("real_estate_app.db"));
        QCOMPARE(modeOf(copy), "600");
        QCOMPARE(modeOf(copy + QStringLiteral("-wal")), "600");
        // No file with the .copying ending may stay behind next to the finished copies.
        QVERIFY(QDir(_support).entryList({ QStringLiteral("*.copying") }).isEmpty());
        // The user's own Documents keep their mode.
        QCOMPARE(modeOf(_documents), documentsMode);
    }

    void ownFoldersThatOthersCanEnterAreNarrowed_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("application folder") << true;
        QTest::newRow("documents") << false;
    }

    void ownFoldersThatOthersCanEnterAreNarrowed()
    {
#ifdef Q_OS_WIN
        QSKIP("the mode bits are not the access rules on Windows");
#endif
        QFETCH(bool, own);
        const QString folder = own ? _support : _documents;
        QVERIFY(QDir().mkpath(folder));
        // Opens the folder to others first, so that there is something to narrow, or, for the
        // documents, something to leave alone.
        QVERIFY(QFile::setPermissions(
            folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString before = TestSupport::modeOf(folder);
        // With own false the application folder is unavailable, so the resolver falls back to the
        // documents folder.
        _useFolders(own, true);
        QCOMPARE(runSync(DatabasePathResolver::resolveAndPrepareFolder()), folder);
        QCOMPARE(TestSupport::modeOf(folder), own ? QStringLiteral("700") : before);
        // The file is owner-only in both rows, even inside a documents folder that others can
        // enter.
        const auto db = runSync(DatabaseManager::database());
        QCOMPARE(TestSupport::modeOf(db.path()), "600");
    }

    void onlyTheDefaultFileIsCopiedWhenAUserOpens()
    {
        writeFile(QDir(_documents).filePath(QStringLiteral("real_estate_app.db")), "");
        // A single byte is no SQLite database, so copying this file over would spoil the open
        // below.
        writeFile(QDir(_documents).filePath(QStringLiteral("real_estate_user_API_1.db")), "x");
        // An empty legacy file is a valid (empty) database.
        const auto db = runSync(DatabaseManager::switchUser(QStringLiteral("API_1")));
        QCOMPARE(db.path(),
            QDir(QFileInfo(_support).canonicalFilePath())
                .filePath(QStringLiteral("real_estate_user_API_1.db")));
        QVERIFY(QFileInfo::exists(QDir(_support).filePath(QStringLiteral("real_estate_app.db"))));
        // SQLite starts a new file at version 0; the 1 was set while the manager created this one.
        QCOMPARE(runSync(db.query(QStringLiteral("PRAGMA user_version"))).first().first(),
            QVariant(qint64(1)));
    }

    void withoutDocumentsTheCopyIsSkipped()
    {
        _useFolders(true, false);
        // A missing documents folder costs only the copy: the folder is still returned and the
        // reason is logged.
        QCOMPARE(runSync(DatabasePathResolver::resolveAndPrepareFolder()), _support);
        QCOMPARE(_resolverLines(),
            QStringList { "[DatabasePathResolver] Legacy DB migration skipped: the documents "
                          "folder is not available" });
    }

    void foldersFallBackInOrder()
    {
        writeFile(QDir(_documents).filePath(QStringLiteral("real_estate_app.db")), "legacy");
        _useFolders(false, true);
        // Here the old file already lies in the chosen folder, so nothing is copied and the
        // application folder is not created.
        QCOMPARE(runSync(DatabasePathResolver::resolveAndPrepareFolder()), _documents);
        QVERIFY(!QFileInfo::exists(_support));
        QCOMPARE(runSync(DatabasePathResolver::getDatabasesDirectoryPath({})), _documents);

        _useFolders(false, false);
        QCOMPARE(runSync(DatabasePathResolver::resolveAndPrepareFolder()), _fallback);
        QVERIFY(QFileInfo(_fallback).isDir());
        // Covers both calls above: with the fallback in use, even the missing documents folder is
        // not logged, unlike when the application folder is chosen.
        QVERIFY(_resolverLines().isEmpty());

        // With no folder left, both lookups throw, so no caller gets an empty path to build a file
        // name on.
        _useFolders(false, false, false);
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runSync(DatabasePathResolver::resolveAndPrepareFolder()));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runSync(DatabasePathResolver::getDatabasesDirectoryPath({})));
    }

    void pathOfAClosedDatabaseNeitherOpensNorCreates()
    {
        const auto db = runSync(DatabaseManager::switchUser(QStringLiteral("API_9")));
        // For an open connection the answer comes from the connection itself: the empty user id
        // would otherwise have led to the default file.
        QCOMPARE(runSync(DatabasePathResolver::getDatabaseFilePath(db, QString())), db.path());
        runSync(DatabaseManager::close());

        // Point the folders elsewhere: nothing may be created there, nor copied.
        const QString otherSupport = _home->filePath(QStringLiteral("other"));
        DatabasePathResolver::Folders folders;
        folders.applicationSupport = [otherSupport] { return otherSupport; };
        folders.documents = [documents = _documents] { return documents; };
        folders.fallback = [] { return QString(); };
        DatabasePathResolver::setFoldersForTesting(folders);
        // Something to copy is put in place, so a lookup that also prepared the folder would leave
        // a trace.
        writeFile(QDir(_documents).filePath(QStringLiteral("real_estate_app.db")), "legacy");
        _log->clear();

        // The current connection is invalid after the close, so the path is worked out from the
        // user id and the new folder alone.
        const QString path = runSync(DatabasePathResolver::getDatabaseFilePath(
            DatabaseManager::currentConnection(), QStringLiteral("API_9")));
        QCOMPARE(path, QDir(otherSupport).filePath(QStringLiteral("real_estate_user_API_9.db")));
        QVERIFY(!QFileInfo::exists(otherSupport));
        QVERIFY(_log->lines().isEmpty());
        QVERIFY(!DatabaseManager::currentConnection().isValid());
    }
};

TOLVEX_CORE_TEST_MAIN(TestDatabasePathResolver)
#include "tst_database_path_resolver.moc"
