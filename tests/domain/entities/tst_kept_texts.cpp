/*
 * Checks that an enumeration text unknown to this program survives being read and written, for
 * each enumeration column of seven tables. A test row names a table, a column and an odd text;
 * sampleRow() builds a good row, the text is put in, and roundTrip() returns the row written
 * untouched and the row written after its enumeration fields were set. The first must equal the
 * input and the second must have lost the odd text.
 */
#include "data/repositories/repository_fixture.h"
#include "support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// The record's row map, read and written again without a change; and with the column's field
// set to a value other than its fallback.
struct RoundTrip
{
    QVariantMap unchanged;
    QVariantMap changed;
};

// Sets every enumeration field the test data names for the table, so one branch serves all its
// columns; the caller looks only at the column it spoiled.
RoundTrip roundTrip(const QString &table, const QVariantMap &row)
{
    if (table == u"bills"_s) {
        Bill b = Bill::fromMap(row);
        // Must be written before the fields are set below, since both maps come from the same
        // object.
        const QVariantMap unchanged = b.toMap();
        // Setting a field to the value it already holds by fallback would look like no change at
        // all, so each new value has to differ from it.
        b.status = BillStatus::paid;
        b.billingType = BillingType::water;
        return { unchanged, b.toMap() };
    }
    if (table == u"tenancy_agreements"_s) {
        TenancyAgreement a = TenancyAgreement::fromMap(row);
        const QVariantMap unchanged = a.toMap();
        a.status = AgreementStatus::terminated;
        a.paymentFrequency = PaymentFrequency::quarterly;
        a.depositStatus = DepositStatus::refunded;
        a.lateFeeType = LateFeeType::percentage;
        return { unchanged, a.toMap() };
    }
    if (table == u"units"_s) {
        Unit u = Unit::fromMap(row);
        const QVariantMap unchanged = u.toMap();
        u.status = UnitStatus::maintenance;
        u.unitType = UnitType::shop;
        u.furnishingStatus = FurnishingStatus::fullyFurnished;
        return { unchanged, u.toMap() };
    }
    if (table == u"tenants"_s) {
        Tenant t = Tenant::fromMap(row);
        const QVariantMap unchanged = t.toMap();
        t.status = TenantStatus::inactive;
        t.idType = IdType::passport;
        return { unchanged, t.toMap() };
    }
    if (table == u"properties"_s) {
        Property p = Property::fromMap(row);
        const QVariantMap unchanged = p.toMap();
        p.type = PropertyType::villa;
        return { unchanged, p.toMap() };
    }
    if (table == u"payments"_s) {
        Payment p = Payment::fromMap(row);
        const QVariantMap unchanged = p.toMap();
        p.paymentMethod = PaymentMethod::cheque;
        return { unchanged, p.toMap() };
    }
    // Unit services are what remains. A table added to the data needs a branch here and in
    // sampleRow(), or it is handled as a unit service where assertions are compiled out.
    Q_ASSERT(table == u"unit_services"_s);
    UnitService s = UnitService::fromMap(row);
    const QVariantMap unchanged = s.toMap();
    s.costingInterval = ServiceCostingInterval::annual;
    return { unchanged, s.toMap() };
}

// Rows come from toMap(), not from hand-written maps, so every column is already as the writer
// leaves it and the whole row can be compared afterwards.
QVariantMap sampleRow(const QString &table)
{
    // Built whatever the table, because a bill needs its agreement and a payment needs its bill.
    const TenancyAgreement agreement = makeAgreement(u"A1"_s, u"T1"_s, u"P1"_s, u"U1"_s);
    const Bill bill = makeBill(u"B1"_s, agreement, u"2026-03"_s);
    if (table == u"bills"_s)
        return bill.toMap();
    if (table == u"tenancy_agreements"_s)
        return agreement.toMap();
    if (table == u"units"_s)
        return makeUnit(u"U1"_s, u"P1"_s).toMap();
    if (table == u"tenants"_s)
        return makeTenant(u"T1"_s).toMap();
    if (table == u"properties"_s)
        return makeProperty(u"P1"_s).toMap();
    if (table == u"payments"_s)
        return makePayment(u"PAY1"_s, bill, QDate(2026, 3, 2)).toMap();
    return makeUnitService(u"US1"_s, u"U1"_s).toMap();
}

} // namespace

// A stored enumeration text that names no value reads as the fallback, and a record written
// back without a change to that field writes the stored text, not the fallback.
class TestKeptTexts : public QObject
{
    Q_OBJECT

private slots:
    void unknownTextsAreWrittenBackAsStored_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        // One row for each field set in roundTrip(); a new enumeration field belongs in both
        // places.
        QTest::newRow("bill type") << u"bills"_s << u"billing_type"_s << u"tax"_s;
        QTest::newRow("bill status") << u"bills"_s << u"status"_s << u"exploded"_s;
        QTest::newRow("agreement status") << u"tenancy_agreements"_s << u"status"_s << u"paused"_s;
        QTest::newRow("agreement frequency")
            << u"tenancy_agreements"_s << u"payment_frequency"_s << u"fortnightly"_s;
        QTest::newRow("agreement deposit")
            << u"tenancy_agreements"_s << u"deposit_status"_s << u"escrow"_s;
        QTest::newRow("agreement late fee")
            << u"tenancy_agreements"_s << u"late_fee_type"_s << u"weekly"_s;
        QTest::newRow("unit status") << u"units"_s << u"status"_s << u"demolished"_s;
        QTest::newRow("unit type") << u"units"_s << u"unit_type"_s << u"houseboat"_s;
        QTest::newRow("unit furnishing") << u"units"_s << u"furnishing_status"_s << u"bare"_s;
        QTest::newRow("tenant status") << u"tenants"_s << u"status"_s << u"moved"_s;
        QTest::newRow("tenant id type") << u"tenants"_s << u"id_type"_s << u"library card"_s;
        QTest::newRow("property type") << u"properties"_s << u"type"_s << u"castle"_s;
        QTest::newRow("payment method") << u"payments"_s << u"payment_method"_s << u"barter"_s;
        QTest::newRow("unit service interval")
            << u"unit_services"_s << u"costing_interval"_s << u"hourly"_s;
    }

    void unknownTextsAreWrittenBackAsStored()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QVariantMap row = sampleRow(table);
        row.insert(column, text);
        const RoundTrip written = roundTrip(table, row);
        // Compares all columns, so a kept text that leaked into another column would fail as well.
        // With status "exploded" on a bill, the row must come back with "exploded" there and the
        // rest as it was.
        QCOMPARE(written.unchanged, row);
        // A field set to another value is written as set.
        QVERIFY(written.changed.value(column).toString() != text);
        // The expected text is what the same change writes for a good row, so the test needs no
        // list of spellings. For the "exploded" bill it is whatever paid is written as.
        const QVariantMap known = roundTrip(table, sampleRow(table)).changed;
        QCOMPARE(written.changed.value(column), known.value(column));
    }
};

TOLVEX_TEST_MAIN(TestKeptTexts)
#include "tst_kept_texts.moc"
