/*
 * Feeds pages of server records to SyncMergeEngine and checks what reaches a fresh SQLite
 * database. A record starts from base(), is altered by with(), is gathered by page() and goes in
 * through apply() or merge(). It ends up stored, skipped with a reason, or held until the record
 * it refers to arrives, and the pull cursor moves on in each case. Only a failure of the database
 * itself undoes the page, together with its cursor. The records refer to one another, so tests
 * that store children call seedParents() first.
 */
#include "data/repositories/repository_fixture.h"
#include "support/core_test_main.h"

#include "core/services/sync/sync_merge_engine.h"
#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "data/repositories/sqlite_property_repository.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// Minimal server records of each table around P1 / U1 / T1 / A1 / B1.
QJsonObject base(const QString &table, const QString &id)
{
    // Built once and shared. value() hands out a copy, so a caller may change its record freely.
    // Fields such as created_at and the bill's status are left out on purpose: several cases rely
    // on the engine filling them in.
    static const QHash<QString, QJsonObject> templates {
        { u"properties"_s,
            { { "owner_id", "API_1" }, { "name", "Lake View" }, { "type", "apartment" },
                { "address", "1 Main Rd" }, { "city", "Pune" }, { "state", "MH" } } },
        { u"units"_s,
            { { "property_id", "P1" }, { "unit_number", "101" }, { "unit_type", "bhk2" },
                { "furnishing_status", "unfurnished" }, { "status", "available" } } },
        { u"tenants"_s,
            { { "full_name", "Asha" }, { "phone", "9876543210" }, { "email", "asha@example.com" },
                { "id_type", "aadhar" }, { "status", "active" } } },
        { u"custom_services"_s,
            { { "name", "Gym" }, { "cost", 500 }, { "default_interval", "monthly" } } },
        { u"tenancy_agreements"_s,
            { { "tenant_id", "T1" }, { "property_id", "P1" }, { "unit_id", "U1" },
                { "start_date", "2026-01-01T00:00:00.000" },
                { "end_date", "2027-01-01T00:00:00.000" }, { "monthly_rent", 20000 },
                { "security_deposit", 40000 } } },
        { u"bills"_s,
            { { "agreement_id", "A1" }, { "tenant_id", "T1" }, { "property_id", "P1" },
                { "unit_id", "U1" }, { "billing_type", "rent" }, { "billing_period", "2026-01" },
                { "due_date", "2026-02-05T00:00:00.000" } } },
        { u"payments"_s,
            { { "bill_id", "B1" }, { "agreement_id", "A1" }, { "tenant_id", "T1" },
                { "amount", 500 }, { "payment_date", "2026-01-20T12:00:00.000" },
                { "payment_method", "cash" } } },
    };
    QJsonObject record = templates.value(table);
    record.insert("id", id);
    return record;
}

// A text of ten million characters, made where it is used: a table of cases holding one per row
// would keep them all.
const QString kHuge = u"<10 MB>"_s;

// Lays the changes over a record and returns the result. Two marker texts are not stored as they
// stand: "<removed>" takes the field out, and the marker for a huge text becomes ten million
// sevens. A JSON null is kept as null, so a missing field and one sent as null remain separate
// cases.
QJsonObject with(QJsonObject record, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == QJsonValue(u"<removed>"_s))
            record.remove(it.key());
        else if (it.value() == QJsonValue(kHuge))
            record.insert(it.key(), QString(10'000'000, u'7'));
        else
            record.insert(it.key(), it.value());
    }
    return record;
}

// Builds a page from table names and their records. QJsonObject keeps its keys sorted, so the
// engine meets the tables by name, whatever order the call lists them in. A table named twice
// keeps only its last list.
QJsonObject page(std::initializer_list<std::pair<QString, QJsonArray>> tables)
{
    QJsonObject changes;
    for (const auto &[table, records] : tables)
        changes.insert(table, records);
    return changes;
}

// Exact: the same stored type and the same value.
bool same(const QVariant &actual, const QVariant &expected)
{
    // An invalid expected value stands for NULL in the database.
    if (!expected.isValid())
        return actual.isNull();
    // QVariant may convert numbers before it compares them, so an integer 3 and a real 3.0 could
    // pass as equal. Comparing the types first catches a value stored in the wrong form.
    if (actual.typeId() != expected.typeId())
        return false;
    if (expected.typeId() == QMetaType::Double)
        return actual.toDouble() == expected.toDouble();
    return actual == expected;
}

} // namespace

// One page of server records into the local tables: adaptation, counts, order, atomicity.
class TestSyncMergeEngine : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // One engine serves all the tests. What separates them is the fresh database that init()
    // opens.
    SyncMergeEngine &_engine = SyncMergeEngine::instance();

    // Runs one page through the engine to its end and returns the full outcome: counts, skipped
    // and held records, and how many still wait. A cursor of 0 leaves the stored cursor as it is.
    MergeOutcome apply(const QJsonObject &changes, qint64 toCursor = 0)
    {
        const DatabaseConnection db = runSync(AppDatabase::database());
        return runSync(_engine.applyPullPayload(changes, db, toCursor));
    }

    // Asks the engine for the number of waiting records apart from any page, so it can also be
    // checked after a page that threw.
    int waiting()
    {
        const DatabaseConnection db = runSync(AppDatabase::database());
        return runSync(SyncMergeEngine::waitingCount(db));
    }

    // For tests that need only the counts by table. A table in which nothing changed has no entry,
    // so an empty summary means the page had no effect on the rows.
    PulledSummary merge(const QJsonObject &changes, qint64 toCursor = 0)
    {
        return apply(changes, toCursor).counts;
    }

    // The file stays sound whatever a page held.
    void verifySound()
    {
        // integrity_check answers with the single row "ok" when it finds nothing wrong, while
        // foreign_key_check gives one row for each broken reference, so there no rows is the good
        // answer.
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

    // A trigger that ends the whole transaction, as a full disk would: no record is to blame.
    void breakInsertsOf(const QString &table, const QString &id)
    {
        // A trigger cannot take bound values, so the table and id become part of the SQL text.
        // Pass plain names without quotes.
        exec(u"CREATE TRIGGER break_page BEFORE INSERT ON "_s + table + u" WHEN NEW.id = '"_s + id
            + u"' BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END"_s);
    }

    // Gives an invalid value when the row is missing and a null one when the column is NULL;
    // isNull() is true for both. To ask whether a row exists, the tests therefore read its "id",
    // which a stored row has.
    QVariant stored(const QString &table, const QString &id, const QString &column)
    {
        const auto found = rows(u"SELECT * FROM "_s + table + u" WHERE id = ?"_s, { id });
        return found.isEmpty() ? QVariant() : found.first().value(column);
    }

    qint64 cursor() { return runSync(SyncMetaRepository::instance().getLastPullCursor()); }

    // Stores P1, T1, U1, A1 and B1 in one page. By name the bill comes before everything it refers
    // to, so this already depends on the engine storing parents first. The cursor is left alone,
    // so tests can still expect 0 afterwards.
    void seedParents()
    {
        merge(page({
            { u"bills"_s, { base(u"bills"_s, u"B1"_s) } },
            { u"tenancy_agreements"_s, { base(u"tenancy_agreements"_s, u"A1"_s) } },
            { u"units"_s, { base(u"units"_s, u"U1"_s) } },
            { u"tenants"_s, { base(u"tenants"_s, u"T1"_s) } },
            { u"properties"_s,
                { with(base(u"properties"_s, u"P1"_s), { { "pincode", "411001" } }) } },
        }));
    }

private slots:
    void init()
    {
        openFreshDatabase();
        // A fixed clock makes the dates that the engine fills in exact values to compare with.
        _platform.clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
    }

    // Each row changes a few fields of the table's base record and names one column with the value
    // it must hold afterwards. The type counts too: QVariant(1200.0) asks for a real number and
    // qlonglong for an integer.
    void adaptsServerRecordsToTheSchema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("changes"); // over the table's base record
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        const QJsonValue removed(u"<removed>"_s);

        // A text of exactly 100 characters still fits. The table of skipped records below has the
        // other side, with "longer than 100 characters" as its reason.
        QTest::newRow("a name at its limit")
            << u"properties"_s << QJsonObject { { "name", QString(100, u'n') } } << u"name"_s
            << QVariant(QString(100, u'n'));
        QTest::newRow("terms at their limit")
            << u"tenancy_agreements"_s << QJsonObject { { "terms_text", QString(10000, u't') } }
            << u"terms_text"_s << QVariant(QString(10000, u't'));
        // The status is recognised despite its capitals and spaces, so the amount of 1200 does not
        // become the remaining amount.
        QTest::newRow("waived with spaces: nothing remains")
            << u"bills"_s << QJsonObject { { "status", " WAIVED " }, { "amount", 1200 } }
            << u"remaining_amount"_s << QVariant(0.0);
        // Recognising the status does not rewrite it. This differs from "canceled" and
        // "partially_paid" below, which are replaced by the spelling used locally.
        QTest::newRow("waived status is stored as sent")
            << u"bills"_s << QJsonObject { { "status", " WAIVED " } } << u"status"_s
            << QVariant(u" WAIVED "_s);
        // The server's single "amount" feeds several local columns. This row and the next two
        // check the base, the total and the remaining amount, none of which was sent.
        QTest::newRow("amount fills base")
            << u"bills"_s << QJsonObject { { "amount", 1200 }, { "status", "due" } }
            << u"base_amount"_s << QVariant(1200.0);
        QTest::newRow("amount fills total") << u"bills"_s << QJsonObject { { "amount", 1200 } }
                                            << u"total_amount"_s << QVariant(1200.0);
        QTest::newRow("amount fills remaining") << u"bills"_s << QJsonObject { { "amount", 1200 } }
                                                << u"remaining_amount"_s << QVariant(1200.0);
        QTest::newRow("paid defaults to 0") << u"bills"_s << QJsonObject { { "amount", 1200 } }
                                            << u"paid_amount"_s << QVariant(0.0);
        QTest::newRow("adjustments left out take the column default")
            << u"bills"_s << QJsonObject {} << u"adjustments"_s << QVariant(0.0);
        QTest::newRow("meter reading alias")
            << u"bills"_s << QJsonObject { { "meter_current_reading", 1520.5 } }
            << u"curr_reading"_s << QVariant(1520.5);
        // The leading space and the capital are ignored for the comparison, and the stored word is
        // the local one with two l's.
        QTest::newRow("canceled becomes cancelled")
            << u"bills"_s << QJsonObject { { "status", " Canceled" } } << u"status"_s
            << QVariant(u"cancelled"_s);
        QTest::newRow("partially_paid becomes partiallyPaid")
            << u"bills"_s << QJsonObject { { "status", "partially_paid" } } << u"status"_s
            << QVariant(u"partiallyPaid"_s);
        QTest::newRow("no status on a bill: due")
            << u"bills"_s << QJsonObject {} << u"status"_s << QVariant(u"due"_s);
        // A due date is filled in as a date alone, while created_at in the next row gets the full
        // time with milliseconds. Both come from the clock set in init().
        QTest::newRow("missing due date: today")
            << u"bills"_s << QJsonObject { { "due_date", removed } } << u"due_date"_s
            << QVariant(u"2026-03-14"_s);
        QTest::newRow("missing created_at: now") << u"bills"_s << QJsonObject {} << u"created_at"_s
                                                 << QVariant(u"2026-03-14T09:26:53.000"_s);
        // A tenant without an address is still worth storing, so null is replaced here and the
        // record is not skipped.
        QTest::newRow("tenant without e-mail: placeholder")
            << u"tenants"_s << QJsonObject { { "email", QJsonValue::Null } } << u"email"_s
            << QVariant(QStringLiteral(TOLVEX_SYNC_PLACEHOLDER_EMAIL));
        QTest::newRow("tenant name alias")
            << u"tenants"_s << QJsonObject { { "full_name", removed }, { "name", "Ravi Kumar" } }
            << u"full_name"_s << QVariant(u"Ravi Kumar"_s);
        QTest::newRow("tenant without any name")
            << u"tenants"_s << QJsonObject { { "full_name", removed } } << u"full_name"_s
            << QVariant(u"Tenant"_s);
        QTest::newRow("emergency contact alias")
            << u"tenants"_s << QJsonObject { { "emergency_contact_phone", "9000000001" } }
            << u"emergency_phone"_s << QVariant(u"9000000001"_s);
        QTest::newRow("notes from remarks")
            << u"tenants"_s << QJsonObject { { "remarks", "Pays early" } } << u"notes"_s
            << QVariant(u"Pays early"_s);
        QTest::newRow("floor as digit text") << u"units"_s << QJsonObject { { "floor", "3" } }
                                             << u"floor"_s << QVariant(qlonglong(3));
        // Numeric text goes through a real number on its way to an integer column: "3.7" is read
        // as 3.7 and cut to 3.
        QTest::newRow("floor as numeric text with a fraction")
            << u"units"_s << QJsonObject { { "floor", "3.7" } } << u"floor"_s
            << QVariant(qlonglong(3));
        // -2.7 becomes -2. Rounding down would give -3.
        QTest::newRow("real cut towards zero") << u"units"_s << QJsonObject { { "floor", -2.7 } }
                                               << u"floor"_s << QVariant(qlonglong(-2));
        QTest::newRow("flag true") << u"custom_services"_s << QJsonObject { { "is_active", true } }
                                   << u"is_active"_s << QVariant(qlonglong(1));
        // The text "0" counts as false. Other words and numbers are not guessed at: "yes" and 2
        // are refused in the table of skipped records.
        QTest::newRow("flag as the text 0")
            << u"custom_services"_s << QJsonObject { { "is_active", "0" } } << u"is_active"_s
            << QVariant(qlonglong(0));
        // JSON does not tell 12 from 12.0, so the text must come out as "12", without a decimal
        // part.
        QTest::newRow("number into a text column")
            << u"units"_s << QJsonObject { { "unit_number", 12 } } << u"unit_number"_s
            << QVariant(u"12"_s);
        // Two steps in one: the value is taken from another field name, and its text is then
        // turned into a real number.
        QTest::newRow("default rent alias as text")
            << u"units"_s << QJsonObject { { "default_rent", "25000" } } << u"monthly_rent"_s
            << QVariant(25000.0);
        QTest::newRow("money as numeric text")
            << u"units"_s << QJsonObject { { "monthly_rent", "1500.50" } } << u"monthly_rent"_s
            << QVariant(1500.5);
        QTest::newRow("a name sent as a number")
            << u"properties"_s << QJsonObject { { "name", 12345 } } << u"name"_s
            << QVariant(u"12345"_s);
        // The base record says "available", so the field has to be removed for the engine's own
        // default to show.
        QTest::newRow("unit without status: active")
            << u"units"_s << QJsonObject { { "status", removed } } << u"status"_s
            << QVariant(u"active"_s);
        QTest::newRow("rent increase percentage alias")
            << u"tenancy_agreements"_s << QJsonObject { { "rent_increase_percentage", 7.5 } }
            << u"rent_increase_pct"_s << QVariant(7.5);
        QTest::newRow("terms alias")
            << u"tenancy_agreements"_s << QJsonObject { { "terms_and_conditions", "No pets." } }
            << u"terms_text"_s << QVariant(u"No pets."_s);
        QTest::newRow("postal code alias")
            << u"properties"_s << QJsonObject { { "postal_code", "560001" } } << u"pincode"_s
            << QVariant(u"560001"_s);
        QTest::newRow("no pin code")
            << u"properties"_s << QJsonObject {} << u"pincode"_s << QVariant(u"000000"_s);
        QTest::newRow("property notes from description")
            << u"properties"_s << QJsonObject { { "description", "Corner plot" } } << u"notes"_s
            << QVariant(u"Corner plot"_s);
        // An alias is used only when the field itself is absent. A null is an answer from the
        // server, meaning that the notes are empty, so the description must not take its place.
        QTest::newRow("a field sent as null is not taken from its alias")
            << u"properties"_s
            << QJsonObject { { "description", "Corner plot" }, { "notes", QJsonValue::Null } }
            << u"notes"_s << QVariant();
        QTest::newRow("a column that may be empty gets no fallback")
            << u"bills"_s << QJsonObject {} << u"service_name"_s << QVariant();
        // Here null does not stand, because the column must have a value and a fallback is known
        // for it. Where there is none, as for a unit's number, the record is skipped.
        QTest::newRow("a required column sent as null gets its fallback")
            << u"tenants"_s << QJsonObject { { "phone", QJsonValue::Null } } << u"phone"_s
            << QVariant(u"0000000000"_s);
        // The local flag is worked out from the server's status word: "reversed" gives 1, and
        // "completed" in the next row gives 0.
        QTest::newRow("reversed payment")
            << u"payments"_s << QJsonObject { { "status", "reversed" } } << u"is_reversed"_s
            << QVariant(qlonglong(1));
        QTest::newRow("payment not reversed")
            << u"payments"_s << QJsonObject { { "status", "completed" } } << u"is_reversed"_s
            << QVariant(qlonglong(0));
    }

    void adaptsServerRecordsToTheSchema()
    {
        QFETCH(QString, table);
        QFETCH(QJsonObject, changes);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        // The base records refer to P1, T1, U1, A1 and B1. Without these, X1 would be held back
        // for a missing parent and there would be nothing to read.
        seedParents();
        const QJsonObject record = with(base(table, u"X1"_s), changes);
        const PulledSummary counts = merge(page({ { table, { record } } }));
        QCOMPARE(counts.value(table).inserted, 1);
        const QVariant actual = stored(table, u"X1"_s, column);
        // The message names the types as well, since two values may look the same as text and
        // differ only in type.
        QVERIFY2(same(actual, expected),
            qPrintable(u"%1 (%2) instead of %3 (%4)"_s.arg(actual.toString(),
                actual.metaType().name(), expected.toString(), expected.metaType().name())));
    }

    void identifiesAndClassifiesRecords()
    {
        seedParents();
        // A null id falls back to client_id, so this tenant is stored as T7.
        const QJsonObject byClientId = with(
            base(u"tenants"_s, u""_s), { { "id", QJsonValue::Null }, { "client_id", "T7" } });
        // An empty id does not fall back in the same way: the count of two tenants below shows
        // that T8 was not stored.
        const QJsonObject emptyId = with(base(u"tenants"_s, u""_s), { { "client_id", "T8" } });
        // An archived record that the table does not have is neither inserted nor counted as
        // deleted.
        const QJsonObject archivedUnknown
            = with(base(u"tenants"_s, u"T9"_s), { { "is_archived", true } });
        // The mere presence of deleted_at marks a deletion, even when its text is empty, so B1
        // goes.
        const QJsonObject deletedEmpty = QJsonObject { { "id", "B1" }, { "deleted_at", "" } };
        const PulledSummary counts = merge(page({
            { u"tenants"_s, { byClientId, emptyId, archivedUnknown, 42, "T10" } },
            { u"bills"_s, { deletedEmpty } },
            { u"audit_records"_s, { QJsonObject { { "id", "AUD_1" } } } },
        }));
        QCOMPARE(stored(u"tenants"_s, u"T7"_s, u"full_name"_s).toString(), u"Asha"_s);
        QCOMPARE(count(u"tenants"_s), 2); // T1 and T7
        QCOMPARE(count(u"bills"_s), 0);
        QCOMPARE(count(u"audit_records"_s), 0);
        // The audit table was in the page, yet it has no entry here: a table the engine does not
        // merge is passed over without an error.
        QCOMPARE(counts.keys(), QList<QString>({ u"bills"_s, u"tenants"_s }));
        // The three numbers are the rows inserted, updated and deleted.
        QCOMPARE(counts.value(u"tenants"_s), (SyncCounts { 1, 0, 0 }));
        QCOMPARE(counts.value(u"bills"_s), (SyncCounts { 0, 0, 1 }));

        // Archived (1 or true) removes a row the table has.
        const PulledSummary archived = merge(page(
            { { u"tenants"_s, { with(base(u"tenants"_s, u"T7"_s), { { "is_archived", 1 } }) } } }));
        QCOMPARE(archived.value(u"tenants"_s), (SyncCounts { 0, 0, 1 }));
        QVERIFY(stored(u"tenants"_s, u"T7"_s, u"id"_s).isNull());
    }

    void updatesInPlaceAndStoresTheCursorWithThePage()
    {
        seedParents();
        QCOMPARE(cursor(), 0);
        const PulledSummary counts
            = merge(page({ { u"properties"_s,
                        { with(base(u"properties"_s, u"P1"_s), { { "name", "Hill View" } }) } } }),
                40);
        QCOMPARE(counts.value(u"properties"_s), (SyncCounts { 0, 1, 0 }));
        QCOMPARE(stored(u"properties"_s, u"P1"_s, u"name"_s).toString(), u"Hill View"_s);
        // Updated in place: the unit of the property is still there (no cascade fired).
        QCOMPARE(count(u"units"_s), 1);
        QCOMPARE(cursor(), 40);

        // An empty page counts nothing and still moves the cursor; 0 leaves it.
        QVERIFY(merge(QJsonObject {}, 55).isEmpty());
        QCOMPARE(cursor(), 55);
        merge(QJsonObject {}, 0);
        QCOMPARE(cursor(), 55);
    }

    void deletesChildrenBeforeParentsWithinAPage()
    {
        seedParents();
        // Completes a chain in which the payment refers to the bill and the bill to the agreement,
        // so the three can only be removed from the far end.
        merge(page({ { u"payments"_s, { base(u"payments"_s, u"PAY1"_s) } } }));
        // Parents first in the page, as a server may send them.
        const auto gone = [](const char *id) {
            return QJsonObject { { "id", id }, { "deleted_at", "2026-03-14T09:00:00.000" } };
        };
        const PulledSummary counts = merge(page({
                                               { u"tenancy_agreements"_s, { gone("A1") } },
                                               { u"bills"_s, { gone("B1") } },
                                               { u"payments"_s, { gone("PAY1") } },
                                           }),
            9);
        // A count of 1 for each shows that every row was removed by its own record. A child
        // already swept away with its parent would not have been there to count.
        QCOMPARE(counts.value(u"tenancy_agreements"_s).deleted, 1);
        QCOMPARE(counts.value(u"bills"_s).deleted, 1);
        QCOMPARE(counts.value(u"payments"_s).deleted, 1);
        QCOMPARE(count(u"tenancy_agreements"_s) + count(u"bills"_s) + count(u"payments"_s), 0);
        QCOMPARE(cursor(), 9);
    }

    // Each kind of column against a value it cannot hold: the record is skipped with its reason,
    // the good records of the page and its cursor are stored.
    void skipsRecordsThatDoNotFitTheSchema_data()
    {
        // Each row spoils one field of a base record and gives the exact reason that must be
        // reported. The reason names the local column, which may differ from the field that was
        // sent.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("changes"); // over the table's base record
        QTest::addColumn<QString>("reason");
        const QJsonValue removed(u"<removed>"_s);

        QTest::newRow("due date not a date")
            << u"bills"_s << QJsonObject { { "due_date", "x" } } << u"\"due_date\" is not a date"_s;
        // The digits read like 5 February 2026, but a number is not accepted as a date.
        QTest::newRow("due date as a number")
            << u"bills"_s << QJsonObject { { "due_date", 20260205 } }
            << u"\"due_date\" is not a date"_s;
        // Empty text is not the same as a missing date: it is refused, while a bill without any
        // due date gets today's.
        QTest::newRow("empty start date")
            << u"tenancy_agreements"_s << QJsonObject { { "start_date", "" } }
            << u"\"start_date\" is not a date"_s;
        QTest::newRow("end date never")
            << u"tenancy_agreements"_s << QJsonObject { { "end_date", "never" } }
            << u"\"end_date\" is not a date"_s;
        QTest::newRow("created_at not a date")
            << u"properties"_s << QJsonObject { { "created_at", "not a date" } }
            << u"\"created_at\" is not a date"_s;
        QTest::newRow("date of birth not a date")
            << u"tenants"_s << QJsonObject { { "date_of_birth", "soon" } }
            << u"\"date_of_birth\" is not a date"_s;
        QTest::newRow("money a word") << u"units"_s << QJsonObject { { "monthly_rent", "lots" } }
                                      << u"\"monthly_rent\" is not a number"_s;
        // The value came in as default_rent, but the reason speaks of monthly_rent, the column it
        // was meant for.
        QTest::newRow("money under its alias a word")
            << u"units"_s << QJsonObject { { "default_rent", "lots" } }
            << u"\"monthly_rent\" is not a number"_s;
        QTest::newRow("floor a word")
            << u"units"_s << QJsonObject { { "floor", "third" } } << u"\"floor\" is not a number"_s;
        // true is not taken for 1 in a column that counts something.
        QTest::newRow("count a flag") << u"units"_s << QJsonObject { { "bedrooms", true } }
                                      << u"\"bedrooms\" is not a number"_s;
        // The amount fills several columns, and the reason names only base_amount: one reason is
        // reported for a record, not one for each column.
        QTest::newRow("amount a word") << u"bills"_s << QJsonObject { { "amount", "a lot" } }
                                       << u"\"base_amount\" is not a number"_s;
        QTest::newRow("flag yes") << u"custom_services"_s << QJsonObject { { "is_active", "yes" } }
                                  << u"\"is_active\" is not true, false, 0 or 1"_s;
        QTest::newRow("flag 2") << u"custom_services"_s << QJsonObject { { "is_active", 2 } }
                                << u"\"is_active\" is not true, false, 0 or 1"_s;
        QTest::newRow("unit status a number") << u"units"_s << QJsonObject { { "status", 42 } }
                                              << u"\"status\" is not one of its known values"_s;
        // Unit statuses are matched letter for letter. The tolerance for capitals and spaces seen
        // with bill statuses does not apply here.
        QTest::newRow("unit status capitalised")
            << u"units"_s << QJsonObject { { "status", "Occupied" } }
            << u"\"status\" is not one of its known values"_s;
        QTest::newRow("property type unknown")
            << u"properties"_s << QJsonObject { { "type", "castle" } }
            << u"\"type\" is not one of its known values"_s;
        QTest::newRow("billing type a number")
            << u"bills"_s << QJsonObject { { "billing_type", 7 } }
            << u"\"billing_type\" is not one of its known values"_s;
        QTest::newRow("bill status naming nothing")
            << u"bills"_s << QJsonObject { { "status", "unpaid" } }
            << u"\"status\" is not one of its known values"_s;
        QTest::newRow("payment method in capitals")
            << u"payments"_s << QJsonObject { { "payment_method", "UPI" } }
            << u"\"payment_method\" is not one of its known values"_s;
        // Nested values are refused by their kind, not turned into JSON text.
        QTest::newRow("an object")
            << u"properties"_s << QJsonObject { { "notes", QJsonObject { { "a", 1 } } } }
            << u"\"notes\" holds an object"_s;
        QTest::newRow("a list") << u"properties"_s << QJsonObject { { "name", QJsonArray { 1 } } }
                                << u"\"name\" holds a list"_s;
        QTest::newRow("text a flag")
            << u"properties"_s << QJsonObject { { "city", true } } << u"\"city\" is not text"_s;
        // Ten million characters in each kind of text column.
        QTest::newRow("a 10 MB name") << u"properties"_s << QJsonObject { { "name", kHuge } }
                                      << u"\"name\" is longer than 100 characters"_s;
        // The limit belongs to the column, not to text in general: 30 characters here, against 100
        // for a name and 10,000 for the terms.
        QTest::newRow("a 10 MB PIN code") << u"properties"_s << QJsonObject { { "pincode", kHuge } }
                                          << u"\"pincode\" is longer than 30 characters"_s;
        QTest::newRow("a 10 MB payment reference")
            << u"payments"_s << QJsonObject { { "reference_number", kHuge } }
            << u"\"reference_number\" is longer than 60 characters"_s;
        QTest::newRow("a 10 MB city") << u"properties"_s << QJsonObject { { "city", kHuge } }
                                      << u"\"city\" is longer than 80 characters"_s;
        QTest::newRow("a 10 MB address") << u"tenants"_s << QJsonObject { { "address", kHuge } }
                                         << u"\"address\" is longer than 250 characters"_s;
        QTest::newRow("a 10 MB e-mail address")
            << u"tenants"_s << QJsonObject { { "email", kHuge } }
            << u"\"email\" is longer than 120 characters"_s;
        QTest::newRow("a 10 MB description")
            << u"custom_services"_s << QJsonObject { { "description", kHuge } }
            << u"\"description\" is longer than 2000 characters"_s;
        QTest::newRow("10 MB of terms")
            << u"tenancy_agreements"_s << QJsonObject { { "terms_text", kHuge } }
            << u"\"terms_text\" is longer than 10000 characters"_s;
        // References have a limit of their own and are checked before the parent is looked for.
        // The record is therefore skipped, not held to wait for a parent that could not exist.
        QTest::newRow("a 10 MB reference to another record")
            << u"units"_s << QJsonObject { { "property_id", kHuge } }
            << u"\"property_id\" is longer than 200 characters"_s;
        // Where a date or a number is expected, the reason is the usual one for a wrong value and
        // says nothing of the length.
        QTest::newRow("a 10 MB date") << u"bills"_s << QJsonObject { { "due_date", kHuge } }
                                      << u"\"due_date\" is not a date"_s;
        // The text consists of digits only, but a number ten million digits long is far beyond
        // what a double can hold.
        QTest::newRow("a 10 MB number") << u"units"_s << QJsonObject { { "monthly_rent", kHuge } }
                                        << u"\"monthly_rent\" is not a number"_s;
        // An owner cannot be made up, so this required column has no fallback, unlike a tenant's
        // phone or name.
        QTest::newRow("required column missing")
            << u"properties"_s << QJsonObject { { "owner_id", removed } }
            << u"the required \"owner_id\" is missing"_s;
        QTest::newRow("required column sent as null")
            << u"units"_s << QJsonObject { { "unit_number", QJsonValue::Null } }
            << u"the required \"unit_number\" is missing"_s;
    }

    void skipsRecordsThatDoNotFitTheSchema()
    {
        QFETCH(QString, table);
        QFETCH(QJsonObject, changes);
        QFETCH(QString, reason);
        seedParents();
        const qint64 before = count(table);
        // Another period than B1's, so the good bill replaces nothing.
        QJsonObject good = base(table, u"GOOD"_s);
        // The base bill covers January 2026, the same as B1 under the same agreement.
        if (table == u"bills"_s)
            good.insert("billing_period", "2026-03");
        const QJsonObject bad = with(base(table, u"BAD"_s), changes);

        // The bad record comes first in its list, so the good one is stored only if the engine
        // goes on after a refusal.
        const MergeOutcome outcome = apply(page({ { table, { bad, good } } }), 31);
        QCOMPARE(outcome.skipped, QList<SkippedRecord>({ { table, u"BAD"_s, reason } }));
        // Waiting would not help a record that can never fit, so it must not be kept for later.
        QVERIFY(outcome.held.isEmpty());
        QCOMPARE(outcome.counts.value(table).inserted, 1);
        QCOMPARE(count(table), before + 1);
        QVERIFY(stored(table, u"BAD"_s, u"id"_s).isNull());
        QVERIFY(!stored(table, u"GOOD"_s, u"id"_s).isNull());
        // The cursor moves although a record was refused. Otherwise the same page would be fetched
        // again and again, and one bad record would stop the sync for good.
        QCOMPARE(cursor(), 31);
        verifySound();
    }

    void recordsWithoutAShapeAreSkippedAndCounted()
    {
        // In order: a number, a text, an object without an id, an object whose id is itself an
        // object, and an id of ten million characters. Each must be reported, since otherwise it
        // would be lost without a trace.
        const MergeOutcome outcome = apply(page({ { u"tenants"_s,
            { 42, "T10", QJsonObject { { "full_name", "No Id" } },
                QJsonObject { { "id", QJsonObject { { "x", 1 } } } },
                with(base(u"tenants"_s, u"T11"_s), { { "id", kHuge } }) } } }));
        QCOMPARE(outcome.skipped.size(), 5);
        for (const SkippedRecord &skipped : outcome.skipped)
            QCOMPARE(skipped.table, u"tenants"_s);
        QCOMPARE(outcome.skipped.at(0).reason, u"it is not an object"_s);
        QCOMPARE(outcome.skipped.at(2).reason, u"it has no identifier"_s);
        // Named without its identifier, which no line could show.
        QCOMPARE(outcome.skipped.at(4),
            (SkippedRecord {
                u"tenants"_s, QString(), u"its identifier is longer than 200 characters"_s }));
        QCOMPARE(count(u"tenants"_s), 0);
    }

    // A server may send a child before its parent: the child waits in the file, through later
    // pages, and goes in once its parent is stored; the deletion of its parent gives it up.
    void aChildBeforeItsParentWaitsForIt()
    {
        // A1 is stored but A2 is not, so B2 has to wait for its agreement. Its period differs from
        // that of B1, so the two bills cannot get in each other's way.
        seedParents();
        const QJsonObject child = with(base(u"bills"_s, u"B2"_s),
            { { "agreement_id", "A2" }, { "billing_period", "2026-02" } });
        // PAY9 waits for another parent, B404. It should still be waiting after A2 has arrived.
        const QJsonObject orphan = with(base(u"payments"_s, u"PAY9"_s), { { "bill_id", "B404" } });
        const MergeOutcome first
            = apply(page({ { u"bills"_s, { child } }, { u"payments"_s, { orphan } },
                        { u"properties"_s, { base(u"properties"_s, u"P2"_s) } } }),
                10);
        QVERIFY(first.skipped.isEmpty());
        // Held records are reported apart from skipped ones, because nothing is lost yet. The bill
        // is listed before the payment.
        QCOMPARE(first.held.size(), 2);
        QCOMPARE(first.held.at(0).reason,
            u"the tenancy_agreements record \"A2\" it refers to is not stored"_s);
        QCOMPARE(first.waiting, 2);
        QCOMPARE(count(u"sync_held"_s), 2);
        QVERIFY(stored(u"bills"_s, u"B2"_s, u"id"_s).isNull());
        QVERIFY(!stored(u"properties"_s, u"P2"_s, u"id"_s).isNull());
        // The cursor may move past held records because they are kept in the local database, so
        // the server need not send them again.
        QCOMPARE(cursor(), 10);

        // A later page brings the parent: the child follows it within that page.
        const MergeOutcome second = apply(
            page({ { u"tenancy_agreements"_s, { base(u"tenancy_agreements"_s, u"A2"_s) } } }), 11);
        // The page brought only the agreement. The inserted bill comes from the waiting records,
        // and it is counted like any other.
        QCOMPARE(second.counts.value(u"bills"_s).inserted, 1);
        QCOMPARE(second.counts.value(u"tenancy_agreements"_s).inserted, 1);
        QCOMPARE(stored(u"bills"_s, u"B2"_s, u"agreement_id"_s).toString(), u"A2"_s);
        // B2 has left the queue and PAY9 remains.
        QCOMPARE(second.waiting, 1);

        // A newer copy of a waiting record replaces it.
        const QJsonObject newer = with(orphan, { { "bill_id", "B1" }, { "amount", 750 } });
        const MergeOutcome third = apply(page({ { u"payments"_s, { newer } } }), 12);
        // The older copy must leave the queue as well; if it stayed, it could later overwrite the
        // newer row.
        QCOMPARE(third.waiting, 0);
        QCOMPARE(stored(u"payments"_s, u"PAY9"_s, u"amount"_s).toDouble(), 750.0);

        // Its parent's deletion ends the wait, and that of what waits for the record in turn.
        const QJsonObject unit = with(base(u"units"_s, u"U7"_s), { { "property_id", "P7" } });
        // A chain of two: the service waits for unit U7, and the unit waits for property P7.
        // Neither parent is stored.
        const QJsonObject service { { "id", "US7" }, { "unit_id", "U7" }, { "service_id", "S1" },
            { "service_name", "Gym" }, { "cost", 500 }, { "costing_interval", "monthly" } };
        QCOMPARE(apply(page({ { u"units"_s, { unit } }, { u"unit_services"_s, { service } } }), 13)
                     .waiting,
            2);
        // P7 was never stored here, so there is no row to delete. The news of its deletion is
        // still used to end the wait of U7, and with U7 given up, US7 has nothing left to wait
        // for.
        const MergeOutcome deleted
            = apply(page({ { u"properties"_s,
                        { QJsonObject {
                            { "id", "P7" }, { "deleted_at", "2026-03-14T09:00:00.000" } } } } }),
                14);
        // The unit comes first and the service follows from it, each with the parent that it
        // waited for itself.
        QCOMPARE(deleted.skipped,
            QList<SkippedRecord>(
                { { u"units"_s, u"U7"_s,
                      u"the properties record \"P7\" it waited for was deleted"_s },
                    { u"unit_services"_s, u"US7"_s,
                        u"the units record \"U7\" it waited for was deleted"_s } }));
        QCOMPARE(deleted.waiting, 0);
        QCOMPARE(count(u"sync_held"_s), 0);
        verifySound();
    }

    // Past the bound, the records that waited longest are given up, each named.
    void theOldestWaitingRecordsAreGivenUpPastTheBound()
    {
        seedParents();
        QJsonArray orphans;
        // Two more than the bound. The numbers are padded to five digits, as in PW00007, which
        // keeps the order by name the same as the order of arrival.
        for (int i = 0; i < SyncMergeEngine::kMaxWaiting + 2; ++i)
            orphans.append(with(base(u"payments"_s, u"PW%1"_s.arg(i, 5, 10, QChar(u'0'))),
                { { "bill_id", "B404" } }));
        const MergeOutcome outcome = apply(page({ { u"payments"_s, orphans } }), 3);
        QCOMPARE(outcome.waiting, SyncMergeEngine::kMaxWaiting);
        // Only the excess is given up: two records too many, so the first two to arrive.
        QCOMPARE(outcome.skipped.size(), 2);
        QCOMPARE(outcome.skipped.at(0).id, u"PW00000"_s);
        QCOMPARE(outcome.skipped.at(1).id, u"PW00001"_s);
        QCOMPARE(outcome.skipped.at(0).reason,
            u"the bills record \"B404\" it refers to is not stored, and too many records wait "
            "for their parent to keep it any longer"_s);
        // The stored number must agree with the one the outcome reported.
        QCOMPARE(waiting(), SyncMergeEngine::kMaxWaiting);
        verifySound();
    }

    void deletionsTheSchemaRefusesAreSkipped()
    {
        seedParents();
        const auto gone = [](const char *id) {
            return QJsonObject { { "id", id }, { "deleted_at", "2026-03-14T09:00:00.000" } };
        };
        // The unit is let under an agreement: its property cannot go. A tenant no row has is
        // simply not there.
        const MergeOutcome outcome = apply(
            page({ { u"properties"_s, { gone("P1") } }, { u"tenants"_s, { gone("T404") } } }), 20);
        QCOMPARE(outcome.skipped,
            QList<SkippedRecord>({ { u"properties"_s, u"P1"_s,
                u"its deletion is refused: other records still refer to it"_s } }));
        // A refused deletion must not be counted, nor leave an entry of zeros behind.
        QVERIFY(outcome.counts.isEmpty());
        QVERIFY(!stored(u"properties"_s, u"P1"_s, u"id"_s).isNull());
        // The refusal undoes the whole deletion: a unit of the property may not disappear while
        // the property itself stays.
        QCOMPARE(count(u"units"_s), 1);
        QCOMPARE(cursor(), 20);
        verifySound();
    }

    void aRecordTheDatabaseRefusesIsSkippedAlone()
    {
        seedParents();
        // Refused by the table itself, past every check of ours.
        exec(u"CREATE TRIGGER refuse_lake BEFORE INSERT ON properties WHEN NEW.name = 'Refused' "
             "BEGIN SELECT RAISE(ABORT, 'no'); END"_s);
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
        // open. That is why P3 can be skipped alone, while P2 before it and P4 after it are
        // stored.
        const MergeOutcome outcome
            = apply(page({ { u"properties"_s,
                        { base(u"properties"_s, u"P2"_s),
                            with(base(u"properties"_s, u"P3"_s), { { "name", "Refused" } }),
                            base(u"properties"_s, u"P4"_s) } } }),
                21);
        QCOMPARE(outcome.skipped,
            QList<SkippedRecord>({ { u"properties"_s, u"P3"_s, u"the database refused it"_s } }));
        QCOMPARE(outcome.counts.value(u"properties"_s).inserted, 2);
        // P1 from the seeds, with P2 and P4.
        QCOMPARE(count(u"properties"_s), 3);
        QCOMPARE(cursor(), 21);
    }

    void aPageTheDatabaseCannotStoreKeepsNeitherRowsNorCursor()
    {
        seedParents();
        // Sets the cursor to 5 beforehand, so that "unchanged" can be told from "never set" after
        // the failures.
        merge(QJsonObject {}, 5);
        // P2 precedes P3 in the page, so a row has already been written when the trigger ends the
        // transaction. That row must be gone afterwards.
        breakInsertsOf(u"properties"_s, u"P3"_s);
        const QJsonObject changes = page({
            { u"properties"_s, { base(u"properties"_s, u"P2"_s), base(u"properties"_s, u"P3"_s) } },
        });
        const DatabaseConnection db = runSync(AppDatabase::database());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runSync(_engine.applyPullPayload(changes, db, 6)));
        QVERIFY(stored(u"properties"_s, u"P2"_s, u"id"_s).isNull());
        QCOMPARE(cursor(), 5);

        // Nor what it held back before it failed.
        exec(u"CREATE TRIGGER break_payments BEFORE INSERT ON payments WHEN NEW.id = 'PAY8' "
             "BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END"_s);
        // B3 refers to an agreement that does not exist and is held back before the payment breaks
        // the page. The waiting record has to be undone with the rest, since the cursor stays and
        // the server will send B3 again.
        const QJsonObject holding = page({
            { u"bills"_s,
                { with(base(u"bills"_s, u"B3"_s),
                    { { "agreement_id", "A404" }, { "billing_period", "2026-04" } }) } },
            { u"payments"_s, { base(u"payments"_s, u"PAY8"_s) } },
        });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runSync(_engine.applyPullPayload(holding, db, 7)));
        QCOMPARE(waiting(), 0);
        QCOMPARE(cursor(), 5);
        verifySound();
    }

    void aRowWithAnUnsentChangeKeepsTheLocalVersion()
    {
        seedParents();
        SqliteSyncQueueRepository queue;
        SqlitePropertyRepository properties(queue);
        // Saving through the repository writes the row and also queues the change for the server.
        // The queued entry is what protects the local version below.
        runSync(properties.saveProperty(makeProperty(u"P1"_s, u"Local Name"_s)));
        const QJsonObject fromServer
            = with(base(u"properties"_s, u"P1"_s), { { "name", "Server Name" } });

        // An empty summary shows that the server's copy was passed over, not applied and then
        // restored.
        QVERIFY(merge(page({ { u"properties"_s, { fromServer } } })).isEmpty());
        QCOMPARE(stored(u"properties"_s, u"P1"_s, u"name"_s).toString(), u"Local Name"_s);

        const QString entry = rows(u"SELECT id FROM sync_outbox"_s).first().value("id").toString();
        // A change on its way to the server has not been confirmed, so it goes on protecting the
        // row.
        runSync(SyncOutboxRepository::instance().markInFlight({ entry }));
        QVERIFY(merge(page({ { u"properties"_s, { fromServer } } })).isEmpty());
        QCOMPARE(stored(u"properties"_s, u"P1"_s, u"name"_s).toString(), u"Local Name"_s);

        // Once the server has taken the change, its copy is no longer older than the local one,
        // and the same page is now applied.
        runSync(SyncOutboxRepository::instance().markCommitted({ entry }));
        QCOMPARE(
            merge(page({ { u"properties"_s, { fromServer } } })).value(u"properties"_s).updated, 1);
        QCOMPARE(stored(u"properties"_s, u"P1"_s, u"name"_s).toString(), u"Server Name"_s);

        // A deletion not yet pushed is not undone by the server's older copy.
        runSync(properties.saveProperty(makeProperty(u"P3"_s)));
        runSync(SyncOutboxRepository::instance().markCommitted(
            { rows(u"SELECT id FROM sync_outbox"_s).first().value("id").toString() }));
        // The row is gone at once, but the deletion is still queued. Without looking at the queue,
        // the merge would take P3 for a new record and insert it again.
        runSync(properties.deleteProperty(u"P3"_s));
        QVERIFY(merge(page({ { u"properties"_s, { base(u"properties"_s, u"P3"_s) } } })).isEmpty());
        QVERIFY(stored(u"properties"_s, u"P3"_s, u"id"_s).isNull());
    }

    void aSaveIssuedDuringAFailingMergePersists()
    {
        seedParents();
        QJsonArray many;
        // The tenants give the merge plenty of work before it comes to the bill on which it fails.
        for (int i = 0; i < 300; ++i)
            many.append(base(u"tenants"_s, u"TN%1"_s.arg(i)));
        breakInsertsOf(u"bills"_s, u"B9"_s);
        const QJsonObject changes = page({ { u"tenants"_s, many },
            { u"bills"_s,
                { with(base(u"bills"_s, u"B9"_s), { { "billing_period", "2026-02" } }) } } });
        const DatabaseConnection db = runSync(AppDatabase::database());
        SqliteSyncQueueRepository queue;
        SqlitePropertyRepository properties(queue);

        // Both calls are made before either is waited for, so the save is issued while the merge
        // is unfinished. It must not be drawn into the merge's transaction, whose rollback would
        // take the user's change with it.
        auto merging = _engine.applyPullPayload(changes, db, 12);
        auto saving = properties.saveProperty(makeProperty(u"P_DURING"_s));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runSync(std::move(merging)));
        runSync(std::move(saving));
        QCOMPARE(stored(u"properties"_s, u"P_DURING"_s, u"name"_s).toString(), u"Lake View"_s);
        // Only T1 from the seeds is left, so the 300 tenants were undone, while the property saved
        // meanwhile was kept.
        QCOMPARE(count(u"tenants"_s), 1);
        // The seeds leave the cursor at 0, and the failed page may not move it to 12.
        QCOMPARE(cursor(), 0);
    }
};

TOLVEX_CORE_TEST_MAIN(TestSyncMergeEngine)
#include "tst_sync_merge_engine.moc"
