#include "data/repositories/repository_fixture.h"
#include "support/core_test_main.h"

#include "core/errors/error_handler.h"
#include "data/repositories/sqlite_property_repository.h"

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
};

TOLVEX_CORE_TEST_MAIN(TestStorageFailures)
#include "tst_storage_failures.moc"
