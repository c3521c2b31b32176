/*
 * Drives the map readers of ten kinds of record from tables of single changes. A kind name picks a
 * sample row, changed() replaces or removes one entry, and readAndWrite() turns the map into a
 * record and back, so a test sees only what the fields hold. One table lists entries that must
 * throw RecordFormatError, another those that must give a default or fallback, and the round trips
 * show that good rows come through intact. The last two tests look at written types and at a
 * unit's attached services.
 */
#include "domain/entities/record_samples.h"
#include "support/core_test_main.h"

#include "domain/entities/bill.h"
#include "domain/entities/building.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/record_format_error.h"
#include "domain/entities/rental_term.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

#include <QTest>
#include <functional>

// The strict readers of every synchronised record: what fails, what defaults, what falls back,
// and that a written row reads back unchanged.
class TestRecordReaders : public QObject
{
    Q_OBJECT

private:
    // Holds functions, not maps, so a row is built only when asked for. A new kind must be added
    // here and in readAndWrite().
    static QVariantMap sample(const QString &kind)
    {
        static const QHash<QString, std::function<QVariantMap()>> samples {
            { "property", RecordSamples::property },
            { "building", RecordSamples::building },
            { "unit", RecordSamples::unit },
            { "unitService", RecordSamples::unitService },
            { "customService", RecordSamples::customService },
            { "tenant", RecordSamples::tenant },
            { "agreement", RecordSamples::agreement },
            { "rentalTerm", RecordSamples::rentalTerm },
            { "bill", RecordSamples::bill },
            { "payment", RecordSamples::payment },
        };
        // An unknown kind yields an empty std::function, and calling that throws
        // std::bad_function_call.
        return samples.value(kind)();
    }

    // Reads the map as the named record and writes it back (rental terms have no writer).
    // The record as read, written out: the values its fields hold. (A record written back also
    // puts back enumeration texts that named no value; that is tst_kept_texts' matter.)
    template<typename Record> static QVariantMap asRead(Record record)
    {
        // Without this a unit with status "let" would be written back as "let", hiding that the
        // field itself fell back to available. The record is taken by value, so only the copy
        // loses its texts.
        record.keptTexts = {};
        return record.toMap();
    }

    // Any RecordFormatError from a reader passes straight through to the caller, which is what
    // failsOnBadEntry() relies on.
    static QVariantMap readAndWrite(const QString &kind, const QVariantMap &map)
    {
        if (kind == "property")
            return asRead(Property::fromMap(map));
        // A building goes without asRead(): it is written directly, with no kept texts to clear.
        if (kind == "building")
            return Building::fromMap(map).toMap();
        if (kind == "unit")
            return asRead(Unit::fromMap(map));
        if (kind == "unitService")
            return asRead(UnitService::fromMap(map));
        if (kind == "customService")
            return asRead(CustomService::fromMap(map));
        if (kind == "tenant")
            return asRead(Tenant::fromMap(map));
        if (kind == "agreement")
            return asRead(TenancyAgreement::fromMap(map));
        if (kind == "rentalTerm") {
            // Only these two fields are handed back, so tests on other term columns can check
            // failure but not the value read. The flag stays a bool here, where written records
            // give an integer.
            const RentalTerm t = RentalTerm::fromMap(map);
            return { { "category", t.category }, { "is_active", t.isActive } };
        }
        if (kind == "bill")
            return asRead(Bill::fromMap(map));
        if (kind == "payment")
            return asRead(Payment::fromMap(map));
        // Ends the program, so a mistyped kind can't pass as an empty map; it is also why no
        // return follows.
        qFatal("unknown record kind");
    }

    // With `remove` set the value is ignored. A missing key and a key holding null are separate
    // cases, and the tables below test both.
    static QVariantMap changed(
        const QString &kind, const QString &key, const QVariant &value, bool remove)
    {
        QVariantMap map = sample(kind);
        if (remove)
            map.remove(key);
        else
            map.insert(key, value);
        return map;
    }

private slots:
    void failsOnBadEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("remove");

        // A valid variant that holds nullptr, which is how Qt's JSON classes hand over a JSON
        // null. Required texts must fail on it just as they do on a missing key.
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("property owner_id null") << "property"
                                                << "owner_id" << null << false;
        QTest::newRow("property name missing") << "property"
                                               << "name" << QVariant() << true;
        // QVariant would gladly turn 7 into "7"; the readers must look at the stored type before
        // converting.
        QTest::newRow("property id as number") << "property"
                                               << "id" << QVariant(7) << false;
        // Landmark may be missing, but being optional doesn't excuse a wrong type.
        QTest::newRow("property landmark as number") << "property"
                                                     << "landmark" << QVariant(3) << false;
        // Flags must be numbers. Text "1" and a bool true are refused although both would convert
        // to 1.
        QTest::newRow("property archived as text") << "property"
                                                   << "is_archived" << QVariant("1") << false;
        QTest::newRow("property archived as bool") << "property"
                                                   << "is_archived" << QVariant(true) << false;
        QTest::newRow("property created_at missing") << "property"
                                                     << "created_at" << QVariant() << true;
        // Time stamps are required and must be ISO text; neither another date order nor a number
        // is accepted.
        QTest::newRow("property updated_at not iso")
            << "property"
            << "updated_at" << QVariant("05/03/2026") << false;
        QTest::newRow("property created_at as number")
            << "property"
            << "created_at" << QVariant(1700000000) << false;
        // Numeric text is refused for integer columns here and for real ones in the next row.
        QTest::newRow("building floors as text") << "building"
                                                 << "floors" << QVariant("4") << false;
        QTest::newRow("unit rent as text") << "unit"
                                           << "monthly_rent" << QVariant("25000") << false;
        // Must not slip through as floor 0.
        QTest::newRow("unit floor as bool") << "unit"
                                            << "floor" << QVariant(false) << false;
        QTest::newRow("unit number missing") << "unit"
                                             << "unit_number" << QVariant() << true;
        // The key is optional, but once present it has to hold a list, its entries have to be
        // maps, and each map has to pass the unit service reader. The entry with only an id fails
        // in that last step, and one bad entry fails the whole unit.
        QTest::newRow("unit services not a list") << "unit"
                                                  << "services" << QVariant("gym") << false;
        QTest::newRow("unit services entry not a map")
            << "unit"
            << "services" << QVariant(QVariantList { 1 }) << false;
        QTest::newRow("unit services entry incomplete")
            << "unit"
            << "services" << QVariant(QVariantList { QVariantMap { { "id", "X" } } }) << false;
        QTest::newRow("unit service name null") << "unitService"
                                                << "service_name" << null << false;
        QTest::newRow("custom service active as text") << "customService"
                                                       << "is_active" << QVariant("0") << false;
        QTest::newRow("tenant email null") << "tenant"
                                           << "email" << null << false;
        // A null birth date is fine, as the defaults table shows, but a text that can't be read as
        // a date is not taken for null.
        QTest::newRow("tenant birth date not a date")
            << "tenant"
            << "date_of_birth" << QVariant("someday") << false;
        QTest::newRow("agreement end missing") << "agreement"
                                               << "end_date" << QVariant() << true;
        QTest::newRow("agreement due day as text") << "agreement"
                                                   << "rent_due_day" << QVariant("5") << false;
        QTest::newRow("rental term title null") << "rentalTerm"
                                                << "title" << null << false;
        QTest::newRow("rental term active as bool") << "rentalTerm"
                                                    << "is_active" << QVariant(true) << false;
        // Differs from the bill's status and the property's type, where a number falls back
        // without an error.
        QTest::newRow("bill billing type as number") << "bill"
                                                     << "billing_type" << QVariant(1) << false;
        QTest::newRow("bill period missing") << "bill"
                                             << "billing_period" << QVariant() << true;
        // Readings are optional too, so this again separates an absent value from one of the wrong
        // type.
        QTest::newRow("bill reading as text") << "bill"
                                              << "prev_reading" << QVariant("1") << false;
        QTest::newRow("bill due date garbage") << "bill"
                                               << "due_date" << QVariant("soon") << false;
        QTest::newRow("payment date missing") << "payment"
                                              << "payment_date" << QVariant() << true;
        QTest::newRow("payment reversed as bool") << "payment"
                                                  << "is_reversed" << QVariant(true) << false;
    }

    void failsOnBadEntry()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, remove);
        const QVariantMap map = changed(kind, key, value, remove);
        // Passes only for this exception type, or one derived from it; a different exception, or
        // none, fails the row.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, readAndWrite(kind, map));
    }

    // An entry changed or removed, and what the written map then holds under `readKey`.
    void readsDefaultsAndFallbacks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("readKey");
        QTest::addColumn<QVariant>("expected");

        // An invalid variant this time, as the sample rows use for empty columns. In rows with
        // `remove` true it merely fills the unused value column.
        const QVariant null;
        QTest::newRow("floor null gives 0") << "unit"
                                            << "floor" << null << false << "floor" << QVariant(0);
        // Fractions are cut towards zero, which the negative row pins down: rounding down would
        // give -3 for -2.9, not -2.
        QTest::newRow("floor 2.9 gives 2")
            << "unit"
            << "floor" << QVariant(2.9) << false << "floor" << QVariant(2);
        QTest::newRow("floor -2.9 gives -2")
            << "unit"
            << "floor" << QVariant(-2.9) << false << "floor" << QVariant(-2);
        // Defaults belong to the column, not to the type: bedrooms and building floors start at 1,
        // the floor number at 0.
        QTest::newRow("bedrooms null gives 1")
            << "unit"
            << "bedrooms" << null << false << "bedrooms" << QVariant(1);
        QTest::newRow("area null gives 0")
            << "unit"
            << "area_sqft" << null << false << "area_sqft" << QVariant(0.0);
        // Whole amounts may arrive as integers. The text "1500" is the same either way, so it is
        // the type check in the test body that proves the conversion.
        QTest::newRow("integer rent reads as real")
            << "unit"
            << "monthly_rent" << QVariant(1500) << false << "monthly_rent" << QVariant(1500.0);
        QTest::newRow("unit type missing")
            << "unit"
            << "unit_type" << null << true << "unit_type" << QVariant("bhk2");
        // Strict enumerations want the exact spelling. "semi_furnished" is not "semiFurnished" and
        // falls back, whereas the bill status does accept "partially_paid".
        QTest::newRow("furnishing snake case")
            << "unit"
            << "furnishing_status" << QVariant("semi_furnished") << false << "furnishing_status"
            << QVariant("unfurnished");
        QTest::newRow("unit status unknown")
            << "unit"
            << "status" << QVariant("let") << false << "status" << QVariant("available");
        // Two spaces are neither trimmed nor turned into null, so code that asks whether a unit
        // has a building can't count on blanks being removed here.
        QTest::newRow("blank building kept as is")
            << "unit"
            << "building_id" << QVariant("  ") << false << "building_id" << QVariant("  ");
        QTest::newRow("building floors missing")
            << "building"
            << "floors" << null << true << "floors" << QVariant(1);
        QTest::newRow("property type capitalised")
            << "property"
            << "type" << QVariant("Residential") << false << "type" << QVariant("apartment");
        // For this column a value of the wrong type counts as an unknown name and doesn't throw.
        QTest::newRow("property type as number")
            << "property"
            << "type" << QVariant(2) << false << "type" << QVariant("apartment");
        // Only 1 means archived; 2 reads as 0. The custom service's flag below works the other way
        // round.
        QTest::newRow("archived 2 is not archived")
            << "property"
            << "is_archived" << QVariant(2) << false << "is_archived" << QVariant(0);
        QTest::newRow("archived 1 is archived")
            << "property"
            << "is_archived" << QVariant(1) << false << "is_archived" << QVariant(1);
        // A real number is accepted for a flag as long as it equals 1.
        QTest::newRow("archived 1.0 from a peer")
            << "property"
            << "is_archived" << QVariant(1.0) << false << "is_archived" << QVariant(1);
        QTest::newRow("archived missing")
            << "property"
            << "is_archived" << null << true << "is_archived" << QVariant(0);
        // An optional text stays null when missing and doesn't become an empty text.
        QTest::newRow("landmark missing") << "property"
                                          << "landmark" << null << true << "landmark" << QVariant();
        // Here everything but 0 is active, and so is null: 2 is read as true and written as 1, so
        // the original number is lost.
        QTest::newRow("active 2 is active")
            << "customService"
            << "is_active" << QVariant(2) << false << "is_active" << QVariant(1);
        QTest::newRow("active null is active")
            << "customService"
            << "is_active" << null << false << "is_active" << QVariant(1);
        QTest::newRow("active 0 is inactive")
            << "customService"
            << "is_active" << QVariant(0) << false << "is_active" << QVariant(0);
        QTest::newRow("interval unknown") << "customService"
                                          << "default_interval" << QVariant("weekly") << false
                                          << "default_interval" << QVariant("monthly");
        QTest::newRow("unit service cost missing")
            << "unitService"
            << "cost" << null << true << "cost" << QVariant(0.0);
        QTest::newRow("birth date null")
            << "tenant"
            << "date_of_birth" << null << false << "date_of_birth" << QVariant();
        QTest::newRow("id type unknown")
            << "tenant"
            << "id_type" << QVariant("ration") << false << "id_type" << QVariant("aadhar");
        QTest::newRow("tenant status missing")
            << "tenant"
            << "status" << null << true << "status" << QVariant("active");
        // From here to the increase interval each missing agreement term gets its own default. The
        // sample holds other numbers, so a pass can't come from the sample's value left in place.
        QTest::newRow("due day missing")
            << "agreement"
            << "rent_due_day" << null << true << "rent_due_day" << QVariant(5);
        QTest::newRow("grace missing")
            << "agreement"
            << "grace_period_days" << null << true << "grace_period_days" << QVariant(5);
        QTest::newRow("late fee missing")
            << "agreement"
            << "late_fee_amount" << null << true << "late_fee_amount" << QVariant(500.0);
        QTest::newRow("increase pct missing")
            << "agreement"
            << "rent_increase_pct" << null << true << "rent_increase_pct" << QVariant(5.0);
        QTest::newRow("increase interval missing")
            << "agreement"
            << "rent_increase_interval" << null << true << "rent_increase_interval" << QVariant(12);
        QTest::newRow("late fee type unknown") << "agreement"
                                               << "late_fee_type" << QVariant("Fixed") << false
                                               << "late_fee_type" << QVariant("fixed");
        QTest::newRow("frequency unknown") << "agreement"
                                           << "payment_frequency" << QVariant("weekly") << false
                                           << "payment_frequency" << QVariant("monthly");
        // An empty text is an unknown name like any other, not a missing value with a rule of its
        // own.
        QTest::newRow("deposit unknown") << "agreement"
                                         << "deposit_status" << QVariant("") << false
                                         << "deposit_status" << QVariant("received");
        QTest::newRow("agreement status unknown")
            << "agreement"
            << "status" << QVariant("void") << false << "status" << QVariant("active");
        // A third flag rule: only 1 is active, so both 0 and 2 give false, yet a missing flag
        // gives true. Don't merge the readers of the three flags.
        QTest::newRow("term inactive for 0")
            << "rentalTerm"
            << "is_active" << QVariant(0) << false << "is_active" << QVariant(false);
        QTest::newRow("term inactive for 2")
            << "rentalTerm"
            << "is_active" << QVariant(2) << false << "is_active" << QVariant(false);
        QTest::newRow("term active when missing")
            << "rentalTerm"
            << "is_active" << null << true << "is_active" << QVariant(true);
        // Null is allowed for the category but not for the title of the same term.
        QTest::newRow("term category null")
            << "rentalTerm"
            << "category" << null << false << "category" << QVariant("custom");
        QTest::newRow("bill adjustments missing")
            << "bill"
            << "adjustments" << null << true << "adjustments" << QVariant(0.0);
        QTest::newRow("bill paid missing")
            << "bill"
            << "paid_amount" << null << true << "paid_amount" << QVariant(0.0);
        // Stays null, unlike the amounts around it: a reading of 0 would look like a real meter
        // value.
        QTest::newRow("bill reading missing")
            << "bill"
            << "prev_reading" << null << true << "prev_reading" << QVariant();
        QTest::newRow("bill type Rent")
            << "bill"
            << "billing_type" << QVariant("Rent") << false << "billing_type" << QVariant("rent");
        QTest::newRow("bill type missing")
            << "bill"
            << "billing_type" << null << true << "billing_type" << QVariant("rent");
        QTest::newRow("bill status unpaid")
            << "bill"
            << "status" << QVariant("unpaid") << false << "status" << QVariant("due");
        // Goes through the lenient status parser, which answers due for what it can't read.
        QTest::newRow("bill status as number")
            << "bill"
            << "status" << QVariant(3) << false << "status" << QVariant("due");
        // The sample's "upi" is a known method; in capitals it matches nothing and falls back to
        // cash.
        QTest::newRow("payment method UPI")
            << "payment"
            << "payment_method" << QVariant("UPI") << false << "payment_method" << QVariant("cash");
        QTest::newRow("payment reversed 1")
            << "payment"
            << "is_reversed" << QVariant(1) << false << "is_reversed" << QVariant(1);
        QTest::newRow("payment reversed missing")
            << "payment"
            << "is_reversed" << null << true << "is_reversed" << QVariant(0);
        QTest::newRow("payment amount missing")
            << "payment"
            << "amount" << null << true << "amount" << QVariant(0.0);
    }

    void readsDefaultsAndFallbacks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, remove);
        QFETCH(QString, readKey);
        QFETCH(QVariant, expected);
        const QVariantMap written = readAndWrite(kind, changed(kind, key, value, remove));
        // A key absent from the written map also gives a null variant, so rows that expect null
        // accept either form.
        const QVariant actual = written.value(readKey);
        // Compared before the texts, because a null and an empty text both turn into "" and would
        // look equal.
        QCOMPARE(actual.isNull(), expected.isNull());
        if (!expected.isNull()) {
            // Text evens out integer widths: the tables hold int while the writers give 64-bit
            // integers.
            QCOMPARE(actual.toString(), expected.toString());
            // A real 0.0 and an integer 0 both print as "0", so amounts need their type checked as
            // well.
            if (expected.typeId() == QMetaType::Double)
                QCOMPARE(actual.typeId(), int(QMetaType::Double));
        }
    }

    void roundTripsEveryRecord_data()
    {
        // Rental terms are left out: readAndWrite() returns just two of their columns, so their
        // keys could never match.
        QTest::addColumn<QString>("kind");
        for (const char *kind : { "property", "building", "unit", "unitService", "customService",
                 "tenant", "agreement", "bill", "payment" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void roundTripsEveryRecord()
    {
        QFETCH(QString, kind);
        const QVariantMap original = sample(kind);
        const QVariantMap written = readAndWrite(kind, original);
        // Both lists are sorted, so this fails if the writer drops a column or adds one the sample
        // lacks. A new column must therefore go into the sample row too.
        QCOMPARE(written.keys(), original.keys());
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            const QVariant got = written.value(it.key());
            // The key is passed as the message, so a failure names the column at fault.
            QVERIFY2(got.isNull() == it.value().isNull(), qPrintable(it.key()));
            QVERIFY2(got.toString() == it.value().toString(), qPrintable(it.key()));
        }
        // Reading what was written gives the same row again.
        QCOMPARE(readAndWrite(kind, written), written);
    }

    // The sample rows hold plain int for floor and the archived flag, so the 64-bit type seen here
    // comes from the writer and not from a value passed through.
    void writesAmountsAsRealsAndFlagsAsIntegers()
    {
        const QVariantMap unit = Unit::fromMap(RecordSamples::unit()).toMap();
        QCOMPARE(unit.value("monthly_rent").typeId(), int(QMetaType::Double));
        QCOMPARE(unit.value("floor").typeId(), int(QMetaType::LongLong));
        const QVariantMap property = Property::fromMap(RecordSamples::property()).toMap();
        QCOMPARE(property.value("is_archived").typeId(), int(QMetaType::LongLong));
    }

    void unitReadsAttachedServicesButNeverWritesThem()
    {
        QVariantMap map = RecordSamples::unit();
        // Not part of the sample row; it stands for a unit whose services were added to its map
        // before reading.
        map.insert("services", QVariantList { RecordSamples::unitService() });
        const Unit unit = Unit::fromMap(map);
        QCOMPARE(unit.services.size(), 1);
        QCOMPARE(unit.services.first().serviceName, QString("Gym"));
        QCOMPARE(unit.services.first().costingInterval, ServiceCostingInterval::annual);
        // Services have rows of their own, tied to the unit by unit_id. Writing a unit and reading
        // it back therefore loses the list, and a caller that still needs it has to attach it
        // again.
        QVERIFY(!unit.toMap().contains("services"));
        QVERIFY(Unit::fromMap(unit.toMap()).services.isEmpty());
        // Null means no services and gives an empty list, while any other value that isn't a list
        // fails.
        map.insert("services", QVariant::fromValue(nullptr));
        QVERIFY(Unit::fromMap(map).services.isEmpty());
    }
};

TOLVEX_CORE_TEST_MAIN(TestRecordReaders)
#include "tst_record_readers.moc"
