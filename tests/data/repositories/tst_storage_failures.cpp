#include "data/repositories/repository_fixture.h"
#include "support/core_test_main.h"

#include "core/database/connection/database_worker.h"
#include "core/database/connection/sqlite_connection.h"
#include "core/errors/error_handler.h"
#include "data/repositories/sqlite_property_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// A save that the engine refuses because of the file, not the record: the user is told why, and
// nothing of the change is left behind (neither the row nor its sync entries).
class TestStorageFailures : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };

private slots:
    void init() { openFreshDatabase(); }
    void cleanup()
    {
        exec(u"PRAGMA query_only = OFF"_s);
        exec(u"PRAGMA max_page_count = 1073741823"_s);
    }

    void refusedSaveNamesTheCause_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::addColumn<QString>("expected");
        // The engine's own refusals: no room left in the file, and a connection that may not
        // write (what a read-only file or folder gives).
        QTest::newRow("disk full")
            << u"PRAGMA max_page_count = %1"_s
            << u"The disk is full, so the change was not saved. Free some space on the disk and "
               "try again."_s;
        QTest::newRow("read-only file")
            << u"PRAGMA query_only = ON"_s
            << u"The database file cannot be written, so the change was not saved. Check that "
               "the file and its folder are not read-only."_s;
    }

    void refusedSaveNamesTheCause()
    {
        QFETCH(QString, pragma);
        QFETCH(QString, expected);
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        const qint64 pages = rows(u"PRAGMA page_count"_s).first().first().toLongLong();
        const qint64 queued = count(u"sync_queue"_s);
        exec(pragma.contains(u"%1"_s) ? pragma.arg(pages) : pragma);

        // Large enough to need new pages.
        Property big = makeProperty(u"PROP_2"_s);
        big.notes = QString(200'000, u'x');
        QString message;
        try {
            runSync(_properties.saveProperty(big));
        } catch (const std::exception &error) {
            message = ErrorHandler::getUserFriendlyMessage(error);
        }
        QCOMPARE(message, expected);

        cleanup();
        QCOMPARE(count(u"properties"_s), 1);
        QCOMPARE(count(u"sync_queue"_s), queued);
    }

    // The user's file taken away under the open connection, as a cleaner, a sync client or a
    // moved folder does: every later write is refused with the sentence, and what the file
    // (where it went, when it went somewhere) holds is what was saved before.
    void vanishedFileRefusesEveryWrite_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("file, -wal and -shm deleted") << u"delete"_s;
        QTest::newRow("file and its log renamed") << u"rename"_s;
        QTest::newRow("folder moved") << u"move folder"_s;
    }

    void vanishedFileRefusesEveryWrite()
    {
        QFETCH(QString, how);
        // The checkpoint after the save waits until the file has gone.
        DatabaseWorker &worker = DatabaseWorker::instance();
        worker.setCheckpointDelay(std::chrono::hours(1));
        const auto delay
            = qScopeGuard([&] { worker.setCheckpointDelay(DatabaseWorker::kCheckpointDelay); });
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        const QString path = rows(u"PRAGMA database_list"_s).first().value("file").toString();
        const QFileInfo file(path);
        const QString folder = file.absolutePath();
        const QString movedFolder = folder + u"-moved"_s;
        QString keptAt;
        if (how == u"delete"_s) {
            for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s })
                QFile::remove(path + suffix);
            QVERIFY(!QFile::exists(path));
        } else if (how == u"rename"_s) {
            // Moved aside with its log, which holds what was committed last.
            keptAt = QDir(folder).filePath(u"aside-"_s + file.fileName());
            for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s })
                QVERIFY(QFile::rename(path + suffix, keptAt + suffix));
        } else {
            QVERIFY(QDir().rename(folder, movedFolder));
            keptAt = QDir(movedFolder).filePath(file.fileName());
        }
        const auto putBack = qScopeGuard([&] {
            if (how == u"move folder"_s)
                QDir().rename(movedFolder, folder);
        });

        const QString sentence = u"The data file \""_s + QDir::toNativeSeparators(path)
            + u"\" was moved or deleted while the app was open; the change was not saved. "
              "Restart the app."_s;
        const auto refusal = [](const std::function<void()> &write) {
            try {
                write();
            } catch (const DatabaseError &error) {
                if (error.isFileMoved())
                    return ErrorHandler::getUserFriendlyMessage(error);
                return u"another error: "_s + error.message();
            }
            return u"saved"_s;
        };
        // A save of a record with its queue entries (one transaction), and a lone statement.
        QCOMPARE(refusal([&] { runSync(_properties.saveProperty(makeProperty(u"PROP_2"_s))); }),
            sentence);
        QCOMPARE(refusal([&] { exec(u"UPDATE properties SET name = 'Renamed'"_s); }), sentence);
        // Reading what is open goes on.
        QCOMPARE(count(u"properties"_s), 1);
        // The checkpoint that follows the writes makes no new file at the old path. It looks at
        // every open file in one go: awaited here through another file's.
        worker.setCheckpointDelay(std::chrono::milliseconds(0));
        QTemporaryDir elsewhere;
        const DatabaseConnection other
            = runSync(qCoro(worker.open(elsewhere.filePath(u"other.db"_s), {})).waitForFinished());
        runSync(other.execute(u"CREATE TABLE t (x)"_s));
        runSync(other.execute(u"INSERT INTO t VALUES (1)"_s));
        runSync(other.checkpointed());
        runSync(other.close());
        runSync(AppDatabase::close());
        QVERIFY(!QFile::exists(path));

        if (keptAt.isEmpty())
            return;
        // The file where it went holds the first save alone, unchanged.
        {
            SqliteConnection moved(keptAt);
            const QList<QVariantMap> stored = moved.query(u"SELECT id, name FROM properties"_s);
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().value("id").toString(), u"PROP_1"_s);
            QCOMPARE(stored.first().value("name").toString(), makeProperty(u"PROP_1"_s).name);
        }
    }
};

TOLVEX_CORE_TEST_MAIN(TestStorageFailures)
#include "tst_storage_failures.moc"
