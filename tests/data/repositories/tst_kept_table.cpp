/*
 * Compares the list a KeptTable holds between reads with a plain statement over the same table.
 * For each data row, init opens a fresh database with five tenants and a new kept table, the test
 * reads once to fill it, apply makes one change, and a later read must match readWhole in both its
 * records and its unreadable rows. Whether a string buffer is shared between the two reads tells
 * if a record was kept or made anew. A separate test moves a property out of and back into a
 * filtered list through one repository.
 */
#include "data/repositories/repository_fixture.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include "core/database/connection/sqlite_connection.h"
#include "data/repositories/kept_table.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"

#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// What is done to the tenants between two reads of the kept list.
enum class Change {
    insertInTheMiddle,
    renameMovesTheRow,
    editInPlace,
    deleteOne,
    addTies,
    replaceOnTheKey,
    becomeUnreadable,
    readableAgain,
    rolledBack,
    undoneBySavepoint,
    tableEmptiedAtOnce,
    anotherConnection,
    schemaChange,
    moreRowsThanAPatch,
};

// Turns each tenant into its field map, so that a comparison covers what toMap gives and the order
// of the list, not only the identifiers. Unreadable rows are not in it and are compared through
// idsOf.
QList<QVariantMap> mapsOf(const QList<Tenant> &tenants)
{
    QList<QVariantMap> maps;
    for (const Tenant &tenant : tenants)
        maps << tenant.toMap();
    return maps;
}

// Gives one text for each row that could not become a Tenant, such as "TNT_C Chitra". The name
// comes from the raw row, as there is no record to ask.
QStringList idsOf(const QList<UnreadableRow> &rows)
{
    QStringList ids;
    for (const UnreadableRow &row : rows)
        ids << row.id + u' ' + row.row.value(u"full_name"_s).toString();
    return ids;
}

// Waits for the read to finish, so the reference to the kept table held by the lambda stays valid
// for as long as it is used.
RecordList<Tenant> readKept(SqlRows::KeptTable<Tenant> &kept)
{
    const DatabaseConnection db = runSync(AppDatabase::database());
    const auto read = [&kept](Transaction &tx) { return kept.read(tx); };
    return runSync(db.read(read));
}

// The list as one plain statement reads it, for comparison.
RecordList<Tenant> readWhole()
{
    const DatabaseConnection db = runSync(AppDatabase::database());
    const auto read = [](Transaction &tx) {
        // The rowid settles equal names in the order of writing. Without it SQLite could return
        // ties in either order and the comparison would mean nothing.
        return SqlRows::readRecords<Tenant>(
            tx, u"SELECT * FROM tenants ORDER BY full_name ASC, rowid ASC"_s);
    };
    return runSync(db.read(read));
}

// Writes with plain SQL instead of the tenant repository. Only the identifier and the name vary,
// so a row's place depends on its name and, among equal names, on when it was written.
void insertTenant(const QString &id, const QString &name)
{
    exec(u"INSERT INTO tenants (id, full_name, phone, email, id_type, status, created_at, "
         "updated_at) VALUES (?, ?, '9876543210', 'a@example.com', 'aadhaar', 'active', "
         "'2026-01-10T09:30:00.000', '2026-01-10T09:30:00.000')"_s,
        { id, name });
}

} // namespace

Q_DECLARE_METATYPE(Change)

// A table's list kept between reads gives, after any change, the list a plain read of the whole
// table gives, and reads again only the rows that changed where that can be told exactly.
class TestKeptTable : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

    // Makes one change with the kept list already filled. The changes go past the kept table,
    // which has to find out about them at its next read.
    void apply(Change change)
    {
        const DatabaseConnection db = runSync(AppDatabase::database());
        switch (change) {
        case Change::insertInTheMiddle:
            // Chandra sorts after Bela and before Chitra, so the new row belongs at neither end.
            insertTenant(u"TNT_N"_s, u"Chandra"_s);
            break;
        case Change::renameMovesTheRow:
            // The first row of the list becomes the last.
            exec(u"UPDATE tenants SET full_name = 'Zoya' WHERE id = 'TNT_A'"_s);
            break;
        case Change::editInPlace:
            exec(u"UPDATE tenants SET phone = '9000000000' WHERE id = 'TNT_C'"_s);
            break;
        case Change::deleteOne:
            exec(u"DELETE FROM tenants WHERE id = 'TNT_B'"_s);
            break;
        case Change::addTies:
            // TNT_T1 is written before TNT_T0, so sorting ties by identifier would show. The four
            // Belas must come out as TNT_B, TNT_E, TNT_T1, TNT_T0: TNT_E was renamed last but
            // keeps its older rowid.
            insertTenant(u"TNT_T1"_s, u"Bela"_s);
            insertTenant(u"TNT_T0"_s, u"Bela"_s);
            exec(u"UPDATE tenants SET full_name = 'Bela' WHERE id = 'TNT_E'"_s);
            break;
        // The new row also gets a new rowid, and the name Aarav moves it from fourth place to
        // first.
        case Change::replaceOnTheKey:
            // As a merge writes a pulled row: the old row goes, a new one takes its identifier.
            exec(u"INSERT OR REPLACE INTO tenants (id, full_name, phone, email, id_type, status, "
                 "created_at, updated_at) VALUES ('TNT_D', 'Aarav', '1', 'b@example.com', "
                 "'aadhaar', 'active', '2026-01-10T09:30:00.000', '2026-01-10T09:30:00.000')"_s);
            break;
        case Change::becomeUnreadable:
            // The row has to leave the records and turn up among the unreadable ones.
            exec(u"UPDATE tenants SET created_at = 'not a date' WHERE id = 'TNT_C'"_s);
            break;
        case Change::readableAgain:
            exec(u"UPDATE tenants SET created_at = 'not a date' WHERE id = 'TNT_C'"_s);
            // This read makes the kept list hold TNT_C as unreadable. Without it the two updates
            // would fall between the same two reads and the way back would go untested.
            readKept(*_kept);
            exec(u"UPDATE tenants SET created_at = '2026-01-11T09:30:00.000' WHERE id = 'TNT_C'"_s);
            break;
        case Change::rolledBack: {
            const auto undone = [](Transaction &tx) {
                tx.execute(u"UPDATE tenants SET full_name = 'Zoya' WHERE id = 'TNT_A'"_s);
                tx.execute(u"DELETE FROM tenants WHERE id = 'TNT_B'"_s);
                throw std::runtime_error("undone");
            };
            // The exception undoes both statements and then reaches the caller, so the list must
            // still have Asha first and Bela second.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runSync(db.transaction(undone)));
            break;
        }
        case Change::undoneBySavepoint: {
            const auto partly = [](Transaction &tx) {
                tx.execute(u"UPDATE tenants SET full_name = 'Yash' WHERE id = 'TNT_E'"_s);
                // Only the rename to Zoya is undone. bestEffort keeps the exception to itself, so
                // the transaction goes on to commit the rename of TNT_E to Yash.
                tx.bestEffort([&tx] {
                    tx.execute(u"UPDATE tenants SET full_name = 'Zoya' WHERE id = 'TNT_A'"_s);
                    throw std::runtime_error("undone");
                });
            };
            runSync(db.transaction(partly));
            break;
        }
        case Change::tableEmptiedAtOnce:
            // Without foreign keys SQLite empties the table in one go and reports no row.
            exec(u"PRAGMA foreign_keys = OFF"_s);
            exec(u"DELETE FROM tenants"_s);
            exec(u"PRAGMA foreign_keys = ON"_s);
            break;
        case Change::anotherConnection: {
            // A second connection to the same file commits the edit, so the connection the kept
            // table reads through did not run the statement itself.
            SqliteConnection other(db.path());
            other.execute(u"UPDATE tenants SET phone = '9000000000' WHERE id = 'TNT_C'"_s);
            break;
        }
        case Change::schemaChange:
            exec(u"ALTER TABLE tenants ADD COLUMN nickname TEXT"_s);
            break;
        case Change::moreRowsThanAPatch: {
            const auto many = [](Transaction &tx) {
                // Goes ten rows over the limit in one transaction. The names repeat every seven
                // rows, so rows 0, 7 and 14 are all "Mira 0" and must keep their order of writing.
                for (int i = 0; i < SqlRows::KeptOrder::kPatchLimit + 10; ++i)
                    tx.execute(
                        u"INSERT INTO tenants (id, full_name, phone, email, id_type, "
                        "status, created_at, updated_at) VALUES (?, ?, '1', 'c@example.com', "
                        "'aadhaar', 'active', '2026-01-10T09:30:00.000', "
                        "'2026-01-10T09:30:00.000')"_s,
                        { u"TNT_M%1"_s.arg(i), u"Mira %1"_s.arg(i % 7) });
            };
            runSync(db.transaction(many));
            break;
        }
        }
    }

    std::unique_ptr<SqlRows::KeptTable<Tenant>> _kept;

private slots:
    void init()
    {
        openFreshDatabase();
        // Names only full_name as the sort column. The kept table has to settle ties by rowid
        // itself to agree with readWhole.
        _kept = std::make_unique<SqlRows::KeptTable<Tenant>>(
            u"tenants"_s, QString(), QList<SqlRows::SortColumn> { { u"full_name"_s, false } });
        insertTenant(u"TNT_A"_s, u"Asha"_s);
        insertTenant(u"TNT_B"_s, u"Bela"_s);
        // Dev is written before Chitra, so the order by name differs from the order of writing
        // from the start.
        insertTenant(u"TNT_D"_s, u"Dev"_s);
        insertTenant(u"TNT_C"_s, u"Chitra"_s);
        insertTenant(u"TNT_E"_s, u"Esha"_s);
    }

    void aKeptListIsTheListReadWhole_data()
    {
        QTest::addColumn<Change>("change");
        // Whether only the changed rows are read again: untouched records stay as they were.
        QTest::addColumn<bool>("patched");
        QTest::newRow("a row inserted in the middle") << Change::insertInTheMiddle << true;
        QTest::newRow("a rename moves a row") << Change::renameMovesTheRow << true;
        QTest::newRow("an edit in place") << Change::editInPlace << true;
        QTest::newRow("a row deleted") << Change::deleteOne << true;
        QTest::newRow("names that tie keep the order of writing") << Change::addTies << true;
        QTest::newRow("a row replaced on its key") << Change::replaceOnTheKey << false;
        QTest::newRow("a row that no longer reads") << Change::becomeUnreadable << true;
        QTest::newRow("a row that reads again") << Change::readableAgain << true;
        QTest::newRow("a rolled-back transaction") << Change::rolledBack << true;
        QTest::newRow("a savepoint undone, the rest kept") << Change::undoneBySavepoint << true;
        QTest::newRow("a table emptied at once") << Change::tableEmptiedAtOnce << false;
        QTest::newRow("another connection's commit") << Change::anotherConnection << false;
        QTest::newRow("a change of the schema") << Change::schemaChange << false;
        QTest::newRow("more rows than a patch takes") << Change::moreRowsThanAPatch << false;
    }
    void aKeptListIsTheListReadWhole()
    {
        QFETCH(Change, change);
        QFETCH(bool, patched);
        // Must come before the change: it fills the kept list and holds the string buffers that
        // the sharing checks compare with.
        const RecordList<Tenant> before = readKept(*_kept);
        QCOMPARE(mapsOf(before), mapsOf(readWhole()));
        apply(change);
        const RecordList<Tenant> after = readKept(*_kept);
        const RecordList<Tenant> whole = readWhole();
        QCOMPARE(mapsOf(after), mapsOf(whole));
        QCOMPARE(idsOf(after.unreadable), idsOf(whole.unreadable));

        // TNT_E stays as it was in every case that patches: its record was not made again.
        const auto esha = [](const QList<Tenant> &list) {
            // Returns a copy, whose strings share their buffers with the list's record. That is
            // what makes isSharedWith a test of whether the record was carried over.
            for (const Tenant &tenant : list) {
                if (tenant.id == u"TNT_E"_s)
                    return tenant;
            }
            // Reached when the table was emptied. The blank tenant shares no buffer with the
            // earlier Esha, so the check for a whole read still holds.
            return Tenant();
        };
        // Two patched cases are left out because they rename TNT_E itself, to Bela and to Yash, so
        // its record has to be made again.
        if (patched && change != Change::addTies && change != Change::undoneBySavepoint)
            QVERIFY(esha(after).fullName.isSharedWith(esha(before).fullName));
        if (!patched)
            QVERIFY(!esha(after).fullName.isSharedWith(esha(before).fullName));

        // Nothing written since: the very list again.
        QVERIFY(readKept(*_kept).isSharedWith(after));
    }

    // A list of some of the rows (properties not archived) keeps to its condition as rows come
    // and go across it.
    void aConditionKeepsOnlyItsRows()
    {
        // One repository serves all four reads, so anything it keeps from one read is carried into
        // the next.
        SqliteSyncQueueRepository queue;
        SqlitePropertyRepository properties(queue);
        runSync(properties.saveProperty(makeProperty(u"PROP_1"_s, u"Lake View"_s)));
        runSync(properties.saveProperty(makeProperty(u"PROP_2"_s, u"Hill Top"_s)));
        const auto names = [&properties] {
            QStringList list;
            for (const Property &property : runSync(properties.getAllProperties()))
                list << property.name;
            return list;
        };
        QCOMPARE(names(), (QStringList { u"Hill Top"_s, u"Lake View"_s }));
        exec(u"UPDATE properties SET is_archived = 1 WHERE id = 'PROP_2'"_s);
        QCOMPARE(names(), (QStringList { u"Lake View"_s }));
        // The row changes while it is outside the condition, and being changed must not bring it
        // in.
        exec(u"UPDATE properties SET name = 'Bay Side' WHERE id = 'PROP_2'"_s);
        QCOMPARE(names(), (QStringList { u"Lake View"_s }));
        // The row comes back under the name it took while archived, and so sorts before Lake View.
        exec(u"UPDATE properties SET is_archived = 0 WHERE id = 'PROP_2'"_s);
        QCOMPARE(names(), (QStringList { u"Bay Side"_s, u"Lake View"_s }));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here.
TOLVEX_TEST_MAIN(TestKeptTable)
#include "tst_kept_table.moc"
