/*
 * Exercises how a ViewModel loads, reloads and drops its data, with reads that the test ends by
 * hand. ListModel asks Source for its list; Source parks each read on a PendingRead and keeps them
 * in order, so a test can finish them in either order, with a list or an error. The model also
 * reacts to table writes through TableChanges and to a change of database through
 * UserDatabaseEvents. Table changes arrive later, on the event loop, so the tests set up their
 * spies before they record a write and wait for the delivery before they count reads.
 */
#include "core/database/connection/table_changes.h"
#include "core/services/user_database_events.h"
#include "shared/view_models/unreadable_notice.h"
#include "shared/view_models/view_model.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>
#include <utility>

namespace {

// One read in flight; the test decides when, and with what, it ends.
class PendingRead : public QObject
{
    Q_OBJECT
public:
    // The waiting read resumes on the event loop; both return once it has.
    void succeed(QStringList items)
    {
        // Set before the signal: the waiting coroutine looks at the result and the failed flag
        // once done() wakes it.
        result = std::move(items);
        emit done();
        settle();
    }
    void fail()
    {
        failed = true;
        emit done();
        settle();
    }
    static void settle()
    {
        // One pass may queue work that needs another, such as a resumed load whose end starts the
        // next one, so a few passes are made.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QStringList result;
    bool failed = false;

signals:
    void done();
};

class Source
{
public:
    QCoro::Task<QStringList> read()
    {
        auto pending = std::make_shared<PendingRead>();
        // Listed before the wait, so the test can reach the read as soon as startLoad() returns.
        // The list and the suspended coroutine share ownership, and reads.size() is the number of
        // reads begun so far.
        reads.append(pending);
        co_await qCoro(pending.get(), &PendingRead::done);
        if (pending->failed)
            throw std::runtime_error("disk I/O error");
        const QStringList result = pending->result;
        co_return result;
    }
    QList<std::shared_ptr<PendingRead>> reads;
};

class ListModel final : public ViewModel
{
    Q_OBJECT
public:
    explicit ListModel(Source &source)
        : ViewModel(QStringLiteral("ListModel"))
        , _source(source)
    {
        readsTables({ QStringLiteral("tenancy_agreements"), QStringLiteral("units") });
    }

    // The next load first writes the model's table, as a status refresh does, and says so or not.
    bool writesFirst = false;
    bool saysItReadsFromThere = false;

    // Takes its run before the read begins, so that what happens during the read can make the run
    // out of date. The model itself may be destroyed while the read is suspended, so after the
    // co_await no member is touched until the run says it is current.
    QCoro::Task<void> load() override
    {
        LoadRun run = beginLoad();
        Source &source = _source;
        // The exchange clears the flag, so the reload this write may cause does not write again.
        if (std::exchange(writesFirst, false)) {
            // Recorded after beginLoad(), so without readsFromHere() this write counts as one the
            // load may have missed.
            TableChanges::record({ QStringLiteral("tenancy_agreements") });
            if (saysItReadsFromThere)
                run.readsFromHere();
        }
        try {
            const QStringList read = co_await source.read();
            if (!run.isCurrent())
                co_return;
            // "!id" stands for an agreement row that does not read.
            QStringList items;
            QList<UnreadableRow> unreadable;
            for (const QString &item : read) {
                if (item.startsWith(u'!'))
                    unreadable << UnreadableRow { QStringLiteral("tenancy_agreements"),
                        item.mid(1) };
                else
                    items << item;
            }
            _items = items;
            // Called with an empty list too: a load that read every row clears what an earlier one
            // reported under this key.
            setUnreadable(QStringLiteral("items"), unreadable);
        } catch (const std::exception &error) {
            // Goes through the run and not the model, since a failed read may also resume after
            // the model is gone.
            run.fail(error);
        }
    }

    const QStringList &items() const { return _items; }
    void discard() { discardLoadedData(); }
    // What a write does: its list stands, whatever a read in flight brings.
    void write(QStringList items)
    {
        // First the loads in flight lose their right to store a result, then the new list goes in.
        invalidateLoads();
        _items = std::move(items);
    }

protected:
    // Apart from load() and write(), nothing else changes the list, so the empty list after a
    // database switch comes from here.
    void clearLoadedData() override { _items.clear(); }

private:
    // Not owned: a test declares its Source before the model so that it outlives it.
    Source &_source;
    QStringList _items;
};

// Writes to the tables, as the database worker records them, and waits for their one delivery.
void writeAndDeliver(const QList<QStringList> &writes)
{
    // Listens before the writes are recorded, so the delivery cannot slip past.
    QSignalSpy delivered(&TableChanges::instance(), &TableChanges::changed);
    for (const QStringList &tables : writes)
        TableChanges::record(std::vector<QString>(tables.cbegin(), tables.cend()));
    QVERIFY(delivered.wait(5000));
    QCOMPARE(delivered.size(), 1);
    PendingRead::settle();
}

} // namespace

class TestViewModel : public QObject
{
    Q_OBJECT

private slots:
    void newestLoadWinsWhicheverEndsFirst_data()
    {
        QTest::addColumn<bool>("olderEndsLast");
        QTest::newRow("older read ends after the newer one") << true;
        QTest::newRow("older read ends first") << false;
    }
    void newestLoadWinsWhicheverEndsFirst()
    {
        QFETCH(bool, olderEndsLast);
        Source source;
        ListModel model(source);
        model.startLoad();
        model.startLoad();
        QCOMPARE(source.reads.size(), 2);
        QVERIFY(model.isLoading());

        // reads[1] belongs to the newer load. When "old" ends last its run is no longer current,
        // and load() leaves before it stores anything.
        if (olderEndsLast) {
            source.reads[1]->succeed({ "new" });
            QVERIFY(!model.isLoading());
            source.reads[0]->succeed({ "old" });
        } else {
            source.reads[0]->succeed({ "old" });
            // The newer load still runs: an older one ending does not end the loading state.
            QVERIFY(model.isLoading());
            QVERIFY(model.items().isEmpty());
            source.reads[1]->succeed({ "new" });
        }
        QCOMPARE(model.items(), QStringList { "new" });
        QVERIFY(!model.isLoading());
    }

    void eachLoadThatLeftRowsOutCountsOnce()
    {
        Source source;
        ListModel model(source);
        model.startLoad();
        QCOMPARE(model.unreadableNoticeSerial(), 0u); // still loading
        source.reads[0]->succeed({ "a", "!x" });
        QCOMPARE(model.items(), QStringList { "a" });
        QCOMPARE(model.unreadableCount(QStringLiteral("tenancy_agreements")), 1);
        QCOMPARE(model.unreadableNoticeSerial(), 1u);
        QCOMPARE(model.unreadableRows().size(), 1);

        model.startLoad();
        // The same row missing again raises the serial from 1 to 2: it counts loads, not distinct
        // rows.
        source.reads[1]->succeed({ "a", "!x" });
        QCOMPARE(model.unreadableNoticeSerial(), 2u);

        model.startLoad();
        source.reads[2]->succeed({ "a", "x" });
        QCOMPARE(model.unreadableNoticeSerial(), 2u);
        QVERIFY(model.unreadableRows().isEmpty());

        model.startLoad();
        source.reads[3]->succeed({ "!y" });
        QCOMPARE(model.unreadableNoticeSerial(), 3u);
        // The reported rows belong to the database that was open, so they go with it, before any
        // new read has ended.
        UserDatabaseEvents::instance().announceSwitch("API_B");
        QVERIFY(model.unreadableRows().isEmpty());
    }

    void theNoticeNamesWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("rows"); // "table/id"
        QTest::addColumn<QString>("sentence");
        QTest::newRow("none") << QStringList {} << QString();
        QTest::newRow("one agreement") << QStringList { "tenancy_agreements/A1" }
                                       << "1 agreement could not be read and is not shown.";
        QTest::newRow("two bills") << QStringList { "bills/B1", "bills/B2" }
                                   << "2 bills could not be read and are not shown.";
        QTest::newRow("the same row from two lists counts once") << QStringList { "bills/B1",
            "bills/B1" } << "1 bill could not be read and is not shown.";
        // Payments lead the input but close the sentence: the order comes from the kinds, not from
        // the rows.
        QTest::newRow("kinds in their order")
            << QStringList { "payments/PAY1", "properties/P1", "units/U1", "units/U2" }
            << "1 property, 2 units and 1 payment could not be read and are not shown.";
        QTest::newRow("a table without a noun") << QStringList { "utility_configs/C1" }
                                                << "1 record could not be read and is not shown.";
    }
    void theNoticeNamesWhatIsMissing()
    {
        QFETCH(QStringList, rows);
        QList<UnreadableRow> unreadable;
        for (const QString &row : rows)
            unreadable << UnreadableRow { row.section(u'/', 0, 0), row.section(u'/', 1) };
        QTEST(UnreadableNotice::sentence(unreadable), "sentence");
    }

    void failedLoadKeepsTheListAndRecordsTheError()
    {
        Source source;
        ListModel model(source);
        model.startLoad();
        source.reads[0]->succeed({ "a", "b" });
        // Created after the first load, so it counts the second alone: one signal when it starts,
        // one when it fails.
        QSignalSpy changed(&model, &ViewModel::changed);

        model.startLoad();
        QCOMPARE(changed.size(), 1);
        source.reads[1]->fail();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(model.items(), (QStringList { "a", "b" }));
        QVERIFY(!model.isLoading());
        QCOMPARE(
            model.lastError(), QStringLiteral("An unexpected error occurred. Please try again."));

        model.startLoad();
        source.reads[2]->succeed({ "c" });
        QVERIFY(!model.lastError());
    }

    void loadResumingAfterTheModelIsGoneTouchesNothing()
    {
        Source source;
        auto model = std::make_unique<ListModel>(source);
        model->startLoad();
        model->startLoad();
        // Both loads are suspended in their reads here. The source still holds those reads, so one
        // can resume with a list and the other with an error.
        model.reset();
        source.reads[0]->succeed({ "late" });
        source.reads[1]->fail();
        QCOMPARE(source.reads.size(), 2);
    }

    void writeDuringALoadKeepsItsListAndStillEndsTheLoad()
    {
        Source source;
        ListModel model(source);
        model.startLoad();
        model.write({ "written" });
        QVERIFY(model.isLoading());
        source.reads[0]->succeed({ "read before the write" });
        QCOMPARE(model.items(), QStringList { "written" });
        QVERIFY(!model.isLoading());
    }

    // Whoever wrote: one reload for all the writes of a turn to the tables the model reads, none
    // for other tables.
    void aWriteToATableItReadsReloadsIt_data()
    {
        QTest::addColumn<QList<QStringList>>("writes");
        QTest::addColumn<int>("reloads");
        QTest::newRow("a table it reads") << QList<QStringList> { { "units" } } << 1;
        QTest::newRow("another table") << QList<QStringList> { { "tenants", "bills" } } << 0;
        // Three of the four writes name a table the model reads, yet they lead to one reload.
        QTest::newRow("many writes in one turn")
            << QList<QStringList> { { "units" }, { "tenancy_agreements", "units" }, { "bills" },
                   { "tenancy_agreements" } }
            << 1;
    }
    void aWriteToATableItReadsReloadsIt()
    {
        QFETCH(QList<QStringList>, writes);
        QFETCH(int, reloads);
        Source source;
        ListModel model(source);
        model.startLoad();
        source.reads[0]->succeed({ "before" });
        writeAndDeliver(writes);
        QCOMPARE(source.reads.size(), 1 + reloads);
        if (reloads > 0) {
            QVERIFY(model.isLoading());
            source.reads[1]->succeed({ "before", "merged" });
            QCOMPARE(model.items(), (QStringList { "before", "merged" }));
        }
        QVERIFY(!model.isLoading());
    }

    // A load still reading when the write lands may have read before it: it ends, and another
    // follows. One begun after the write has read it already.
    void aLoadReadsAgainOnlyWhatItMayHaveMissed_data()
    {
        QTest::addColumn<bool>("loadBegunAfterTheWrite");
        QTest::newRow("write during a load") << false;
        QTest::newRow("load begun after the write") << true;
    }
    void aLoadReadsAgainOnlyWhatItMayHaveMissed()
    {
        QFETCH(bool, loadBegunAfterTheWrite);
        Source source;
        ListModel model(source);
        model.startLoad();
        QSignalSpy delivered(&TableChanges::instance(), &TableChanges::changed);
        TableChanges::record({ QStringLiteral("units") });
        // The write is recorded but not yet delivered, so this load begins between the two.
        if (loadBegunAfterTheWrite)
            model.startLoad();
        QVERIFY(delivered.wait(5000));
        PendingRead::settle();
        // With the write during the load, nothing new starts until that load ends; in the other
        // row the second read is the test's own.
        QCOMPARE(source.reads.size(), loadBegunAfterTheWrite ? 2 : 1);
        // Ending the first read leads both rows to the same state: in one the follow-up load
        // starts now, in the other the outdated result is dropped while the second load runs on.
        source.reads[0]->succeed({ "read before the write" });
        QCOMPARE(source.reads.size(), 2);
        QVERIFY(model.isLoading());
        source.reads[1]->succeed({ "read after it" });
        QCOMPARE(model.items(), QStringList { "read after it" });
        QVERIFY(!model.isLoading());
        QCOMPARE(source.reads.size(), 2);
    }

    // A load that writes the model's own table before it reads starts no endless round of loads
    // once it says so; one that does not is read once more.
    void aLoadsOwnWriteBeforeReading_data()
    {
        QTest::addColumn<bool>("saysItReadsFromThere");
        QTest::addColumn<int>("reads");
        QTest::newRow("reads from there") << true << 1;
        QTest::newRow("does not say so") << false << 2;
    }
    void aLoadsOwnWriteBeforeReading()
    {
        QFETCH(bool, saysItReadsFromThere);
        QFETCH(int, reads);
        Source source;
        ListModel model(source);
        model.writesFirst = true;
        model.saysItReadsFromThere = saysItReadsFromThere;
        QSignalSpy delivered(&TableChanges::instance(), &TableChanges::changed);
        model.startLoad();
        QVERIFY(delivered.wait(5000));
        PendingRead::settle();
        // With the write declared as seen, 1 read is enough. Otherwise the end of this read starts
        // a second, which does not write, so it stops at 2.
        source.reads[0]->succeed({ "after its write" });
        QCOMPARE(source.reads.size(), reads);
    }

    // Nothing is read for a model that never loaded, nor for one whose data was discarded (its
    // user signed out); the next load follows the tables again.
    void aModelThatHoldsNothingDoesNotFollowTheTables()
    {
        Source source;
        ListModel model(source);
        writeAndDeliver({ { "units" } });
        QCOMPARE(source.reads.size(), 0);

        model.startLoad();
        source.reads[0]->succeed({ "A's record" });
        model.discard();
        writeAndDeliver({ { "units" } });
        QCOMPARE(source.reads.size(), 1);

        model.startLoad();
        source.reads[1]->succeed({ "B's record" });
        writeAndDeliver({ { "units" } });
        // Two loads the test began and one reload, which shows that the model follows the tables
        // again.
        QCOMPARE(source.reads.size(), 3);
    }

    void databaseChangingHandsDropsTheListsAndReloads()
    {
        Source source;
        ListModel model(source);
        model.startLoad();
        source.reads[0]->succeed({ "A's record" });
        model.startLoad(); // still reading A's file when B signs in

        QSignalSpy changed(&model, &ViewModel::changed);
        // The switch takes effect within the call: the list is empty and the third read has begun
        // before any events are processed.
        UserDatabaseEvents::instance().announceSwitch("API_B");
        QVERIFY(model.items().isEmpty());
        QVERIFY(changed.size() >= 1);
        QCOMPARE(source.reads.size(), 3);
        QVERIFY(model.isLoading());

        // A's read ends first, while B's is still running; storing it would show one user's record
        // to the other.
        source.reads[1]->succeed({ "A's late record" });
        QVERIFY(model.items().isEmpty());
        source.reads[2]->succeed({ "B's record" });
        QCOMPARE(model.items(), QStringList { "B's record" });
        QVERIFY(!model.isLoading());
    }
};

TOLVEX_TEST_MAIN(TestViewModel)
#include "tst_view_model.moc"
