/*
 * Runs the sync outbox against a database opened afresh for each test and a fake clock that moves
 * only when a test advances it. Changes enter through the queue repository, which leaves a row
 * under the same id in both sync_queue and sync_outbox; the outbox repository then moves that pair
 * through sending, failure and commit. The tests read both tables with plain SQL, so they check
 * what is stored and not just what the repositories report. The last tests cover the pull cursor,
 * kept as text in sync_meta.
 */
#include "data/repositories/repository_fixture.h"
#include "support/core_test_main.h"

#include "domain/entities/record_map.h"

#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// The outbox's states as the push moves them, mirrored in the queue, and the stored cursor.
class TestSyncOutboxRepository : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // Members are built in the order declared, so the fake platform exists before the queue and
    // before the outbox singleton is fetched, and it is destroyed after the queue.
    SqliteSyncQueueRepository _queue;
    SyncOutboxRepository &_outbox = SyncOutboxRepository::instance();

    // Queues an update of one property per id, one second apart; returns the entry ids.
    QStringList queueChanges(int count, const QString &prefix = u"PROP_"_s)
    {
        // The id is looked up by record, taking the first match, so a prefix should be used only
        // once per test. The ids returned are entry ids, which the mark calls expect, not record
        // ids.
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString recordId = prefix + QString::number(i);
            runSync(_queue.enqueue(
                SyncOperation::update, { { u"id"_s, recordId } }, recordId, u"properties"_s));
            ids << rows(u"SELECT id FROM sync_queue WHERE record_id = ?"_s, { recordId })
                       .first()
                       .value("id")
                       .toString();
            _platform.clock.advanceSeconds(1);
        }
        return ids;
    }

    QVariantMap outboxRow(const QString &id)
    {
        // A missing row gives an empty map because a commit deletes the outbox row, and the tests
        // check for that. queueRow has no such fallback: the queue keeps its row after a commit.
        const auto found = rows(u"SELECT * FROM sync_outbox WHERE id = ?"_s, { id });
        return found.isEmpty() ? QVariantMap {} : found.first();
    }

    QVariantMap queueRow(const QString &id)
    {
        return rows(u"SELECT * FROM sync_queue WHERE id = ?"_s, { id }).first();
    }

private slots:
    void init() { openFreshDatabase(); }

    void marksMoveBothTablesThroughTheirStates()
    {
        const QStringList ids = queueChanges(3);
        // Read after queueing, which has moved the clock by three seconds, and before the send, so
        // it equals the time of the attempt. The outbox stores that as whole seconds, hence the
        // division by 1000.
        const QDateTime sent = _platform.clock.now();
        runSync(_outbox.markInFlight(ids.mid(0, 2)));
        QCOMPARE(outboxRow(ids[0]).value("status").toString(), u"IN_FLIGHT"_s);
        QCOMPARE(outboxRow(ids[0]).value("attempt_count").toLongLong(), 1);
        QCOMPARE(outboxRow(ids[0]).value("last_attempt_at").toLongLong(),
            sent.toMSecsSinceEpoch() / 1000);
        QCOMPARE(queueRow(ids[0]).value("status").toString(), u"syncing"_s);
        QCOMPARE(outboxRow(ids[2]).value("status").toString(), u"PENDING"_s);
        QCOMPARE(queueRow(ids[2]).value("status").toString(), u"pending"_s);

        // After a failure the two tables differ on purpose: PENDING in the outbox makes the row
        // eligible for the next push, while failed in the queue keeps the outcome and its message.
        runSync(_outbox.markFailed({ ids[1] }, u"Server said no."_s));
        QCOMPARE(outboxRow(ids[1]).value("status").toString(), u"PENDING"_s);
        QCOMPARE(outboxRow(ids[1]).value("last_error").toString(), u"Server said no."_s);
        QCOMPARE(queueRow(ids[1]).value("status").toString(), u"failed"_s);
        QCOMPARE(queueRow(ids[1]).value("error_message").toString(), u"Server said no."_s);

        runSync(_outbox.markCommitted({ ids[0] }));
        QVERIFY(outboxRow(ids[0]).isEmpty());
        QCOMPARE(queueRow(ids[0]).value("status").toString(), u"synced"_s);
        QCOMPARE(queueRow(ids[0]).value("synced_at").toString(),
            RecordMap::formatDateTime(_platform.clock.now()));

        // A failed row goes out again and counts a second attempt.
        runSync(_outbox.markInFlight({ ids[1] }));
        QCOMPARE(outboxRow(ids[1]).value("attempt_count").toLongLong(), 2);

        // Empty lists change nothing.
        runSync(_outbox.markInFlight({}));
        runSync(_outbox.markCommitted({}));
        runSync(_outbox.markFailed({}, u"x"_s));
        // Of the three rows one was committed and deleted; ids[1], in flight, and ids[2], still
        // pending, remain.
        QCOMPARE(count(u"sync_outbox"_s), 2);
    }

    void pendingBatchHoldsTheOldest500InInsertionOrder()
    {
        // 501 changes, several per second: ties in created_at keep the order of insertion.
        QStringList ids;
        for (int i = 0; i < 501; ++i) {
            const QString recordId = u"PROP_%1"_s.arg(i, 3, 10, QChar(u'0'));
            runSync(_queue.enqueue(
                SyncOperation::create, { { u"id"_s, recordId } }, recordId, u"properties"_s));
            ids << recordId;
            // Seven changes share each second. The clock last moves after i = 496, so 497 to 500
            // have equal times and the limit of 500 cuts through a tie: only insertion order
            // decides that 500 is left out.
            if (i % 7 == 6)
                _platform.clock.advanceSeconds(1);
        }
        const QList<QVariantMap> batch = runSync(_outbox.getPendingMutations());
        QCOMPARE(batch.size(), 500);
        QStringList batchRecords;
        for (const QVariantMap &row : batch)
            batchRecords << row.value("row_id").toString();
        QCOMPARE(batchRecords, ids.mid(0, 500));
        QVERIFY(batch.first().contains("payload") && batch.first().contains("attempt_count"));

        // Changing the oldest again renews its time: it moves to the back.
        _platform.clock.advanceSeconds(5);
        runSync(_queue.enqueue(
            SyncOperation::update, { { u"name"_s, u"again"_s } }, ids[0], u"properties"_s));
        // The batch now runs from ids[1] to ids[500], again 500 rows, with ids[0] pushed just past
        // the limit.
        const QList<QVariantMap> next = runSync(_outbox.getPendingMutations());
        QCOMPARE(next.first().value("row_id").toString(), ids[1]);
        QCOMPARE(next.last().value("row_id").toString(), ids[500]);

        // Rows in flight are not offered again.
        QStringList first100;
        for (int i = 0; i < 100; ++i)
            first100 << next[i].value("id").toString();
        runSync(_outbox.markInFlight(first100));
        // 501 pending less 100 in flight is 401, below the limit, so this also shows that the
        // second change to ids[0] added no extra row.
        QCOMPARE(runSync(_outbox.getPendingMutations()).size(), 401);
    }

    void rowsLeftInFlightGoBackToPending()
    {
        const QStringList ids = queueChanges(2);
        runSync(_outbox.markInFlight({ ids[0] }));
        // The result is the number of rows recovered. The second call below returns 0, since
        // nothing is in flight any more.
        QCOMPARE(runSync(_outbox.recoverInFlight(u"interrupted"_s)), 1);
        QCOMPARE(outboxRow(ids[0]).value("status").toString(), u"PENDING"_s);
        QCOMPARE(outboxRow(ids[0]).value("last_error").toString(), u"interrupted"_s);
        QCOMPARE(queueRow(ids[0]).value("status").toString(), u"failed"_s);
        QCOMPARE(queueRow(ids[1]).value("status").toString(), u"pending"_s);
        QCOMPARE(runSync(_outbox.getPendingMutations()).size(), 2);
        QCOMPARE(runSync(_outbox.recoverInFlight(u"interrupted"_s)), 0);
    }

    void cursorReadsAsWholeNumberOrZero_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no row
        QTest::addColumn<qint64>("cursor");
        QTest::newRow("no row") << QVariant() << qint64(0);
        QTest::newRow("number") << QVariant(u"4200"_s) << qint64(4200);
        QTest::newRow("word") << QVariant(u"latest"_s) << qint64(0);
        // A fraction is rejected as a whole, giving 0 and not 12.
        QTest::newRow("fraction") << QVariant(u"12.5"_s) << qint64(0);
        QTest::newRow("empty") << QVariant(u""_s) << qint64(0);
    }

    void cursorReadsAsWholeNumberOrZero()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, cursor);
        if (stored.isValid())
            exec(u"INSERT INTO sync_meta (key, value, updated_at) VALUES (?, ?, 1)"_s,
                { SyncMetaRepository::kLastPullCursorKey, stored });
        QCOMPARE(runSync(SyncMetaRepository::instance().getLastPullCursor()), cursor);
    }

    void settingTheCursorReplacesTheRowAndStampsIt()
    {
        SyncMetaRepository &meta = SyncMetaRepository::instance();
        runSync(meta.setLastPullCursor(7));
        _platform.clock.advanceSeconds(30);
        runSync(meta.setLastPullCursor(9));
        const auto stored = rows(u"SELECT * FROM sync_meta"_s);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("value").toString(), u"9"_s);
        // The stamp must come from the second write; one kept from the first would be 30 seconds
        // lower.
        QCOMPARE(stored.first().value("updated_at").toLongLong(),
            _platform.clock.now().toMSecsSinceEpoch() / 1000);
        // A key without a row reads as no value, unlike the cursor, which falls back to 0.
        QCOMPARE(runSync(meta.getString(u"other"_s)), std::optional<QString>());
    }
};

TOLVEX_CORE_TEST_MAIN(TestSyncOutboxRepository)
#include "tst_sync_outbox_repository.moc"
