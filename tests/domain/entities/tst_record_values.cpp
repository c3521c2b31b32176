/*
 * Checks how record date-time texts are parsed and written, how copyWith treats fields that were
 * not given, and how a property builds its one-line address. Most checks are table-driven: a slot
 * ending in _data fills rows, and the slot of the same name runs once per row and fetches the
 * columns by name. Expected date-times built without a time spec are local, so those rows hold in
 * whatever zone the machine uses. The entity checks read RecordSamples maps through fromMap, so
 * they depend on values in those samples, such as the landmark "Temple".
 */
#include "core/utils/app_date_utils.h"
#include "domain/entities/record_samples.h"
#include "support/scoped_time_zone.h"
#include "support/core_test_main.h"

#include "domain/entities/bill.h"
#include "domain/entities/building.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/property.h"
#include "domain/entities/record_map.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

#include <QTest>
#include <QTimeZone>

// Date-time texts, copy-with-changes and the one-line address.
class TestRecordValues : public QObject
{
    Q_OBJECT

private slots:
    // Rows without a zone mark expect a local value; rows with Z or an offset expect UTC. The
    // table therefore fixes the time spec of the result as well as the moment.
    void readsIsoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2026, 3, 5);
        QTest::newRow("date alone is local midnight")
            << "2026-03-05" << QDateTime(day, QTime(0, 0));
        QTest::newRow("milliseconds")
            << "2026-03-05T10:15:30.250" << QDateTime(day, QTime(10, 15, 30, 250));
        QTest::newRow("no fraction") << "2026-03-05T10:15:30" << QDateTime(day, QTime(10, 15, 30));
        // Digits past the third are dropped, not rounded: .999999 gives 999 ms, while rounding
        // would carry into second 31.
        QTest::newRow("microseconds cut to the millisecond")
            << "2026-03-05T10:15:30.999999" << QDateTime(day, QTime(10, 15, 30, 999));
        QTest::newRow("utc") << "2026-03-05T10:15:30.000Z"
                             << QDateTime(day, QTime(10, 15, 30), Qt::UTC);
        // 10:15:30 at +05:30 is 5 h 30 min ahead of UTC, so the result is 04:45:30 UTC. The offset
        // itself is not kept in the value.
        QTest::newRow("offset reads as utc")
            << "2026-03-05T10:15:30+05:30" << QDateTime(day, QTime(4, 45, 30), Qt::UTC);
    }

    void readsIsoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = RecordMap::parseDateTime(text);
        // QVERIFY leaves the slot when it fails, so the optional is dereferenced below only when
        // it holds a value.
        QVERIFY(parsed.has_value());
        // QDateTime equality compares moments, so a UTC value can equal a local one. The three
        // checks after it catch a result that has the right moment in the wrong time spec.
        QCOMPARE(*parsed, expected);
        // The same wall time, local where the expected value is.
        QCOMPARE(parsed->date(), expected.date());
        QCOMPARE(parsed->time(), expected.time());
        QCOMPARE(AppDateUtils::isLocalTime(*parsed), AppDateUtils::isLocalTime(expected));
    }

    // Refusal is an empty optional, not an invalid QDateTime inside a filled one, so callers need
    // to test only has_value().
    void refusesWhatIsNotIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("month 13") << "2026-13-01";
        QTest::newRow("day first") << "05-03-2026";
    }

    void refusesWhatIsNotIso()
    {
        QFETCH(QString, text);
        QVERIFY(!RecordMap::parseDateTime(text).has_value());
    }

    // The table has no expected column: Qt's own parser decides the outcome of each row. A row
    // name such as "hour 25" describes the input and does not say whether it is accepted.
    void recordFormReadsAsTheGeneralParserDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds") << "2026-03-05T10:15:30.250";
        QTest::newRow("leap day") << "2024-02-29T23:59:59.999";
        QTest::newRow("no leap day") << "2026-02-29T00:00:00.000";
        QTest::newRow("midnight at 24") << "2026-03-05T24:00:00.000";
        QTest::newRow("second 60") << "2026-03-05T10:15:60";
        QTest::newRow("hour 25") << "2026-03-05T25:15:00";
        // The fraction is a decimal part of a second, so .5 means 500 ms and .25 means 250 ms.
        // Reading the digits as a plain count of milliseconds would give 5 and 25.
        QTest::newRow("one digit of fraction") << "2026-03-05T10:15:30.5";
        QTest::newRow("two digits of fraction") << "2026-03-05T10:15:30.25";
        QTest::newRow("year zero") << "0000-01-01T00:00:00";
        QTest::newRow("letters for digits") << "2026-0a-05T10:15:30.250";
        QTest::newRow("letter in the fraction") << "2026-03-05T10:15:30.25x";
        QTest::newRow("space for T") << "2026-03-05 10:15:30.250";
    }

    // The form the records write is read without the general parser; the result must not differ.
    void recordFormReadsAsTheGeneralParserDoes()
    {
        QFETCH(QString, text);
        const QDateTime general = QDateTime::fromString(text, Qt::ISODateWithMs);
        const auto parsed = RecordMap::parseDateTime(text);
        // Acceptance is compared first, so a text Qt refuses must be refused here too. For
        // example, 2026-02-29 is not a date, since 2026 is no leap year, while 2024-02-29 in
        // another row is one.
        QCOMPARE(parsed.has_value(), general.isValid());
        if (parsed) {
            QCOMPARE(*parsed, general);
            QCOMPARE(parsed->date(), general.date());
            QCOMPARE(parsed->time(), general.time());
            QCOMPARE(AppDateUtils::isLocalTime(*parsed), AppDateUtils::isLocalTime(general));
        }
    }

    // A stored local time is read in the zone of the moment (TZ changed within the process here)
    // and written back as it was read.
    void readsLocalTimesInTheCurrentZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("utc");
        const QDate day(2026, 3, 5);
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata")
                                 << QDateTime(day, QTime(4, 45, 30, 250), Qt::UTC);
        // On 5 March New York is still on standard time, five hours behind UTC, so 10:15:30.250
        // there is 15:15:30.250 UTC. Kolkata is 5 h 30 min ahead, which gives 04:45:30.250 in the
        // row above.
        QTest::newRow("New York") << QByteArray("America/New_York")
                                  << QDateTime(day, QTime(15, 15, 30, 250), Qt::UTC);
        QTest::newRow("UTC") << QByteArray("UTC")
                             << QDateTime(day, QTime(10, 15, 30, 250), Qt::UTC);
    }
    void readsLocalTimesInTheCurrentZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, utc);
        const QString text = QStringLiteral("2026-03-05T10:15:30.250");
        // The zone has to be set before the parse and stay set to the end of the slot, because the
        // local value built for comparison and the formatting below also depend on it. The utc
        // column carries its own spec, so it is not affected by having been built earlier.
        const TestSupport::ScopedTimeZone inZone(zone.constData());
        const auto parsed = RecordMap::parseDateTime(text);
        QVERIFY(parsed.has_value());
        // The same text names a different moment in each zone, and this check tells the rows
        // apart. The wall time checked next is the same in all of them.
        QCOMPARE(parsed->toUTC(), utc);
        QCOMPARE(*parsed, QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30, 250)));
        QVERIFY(AppDateUtils::isLocalTime(*parsed));
        QCOMPARE(RecordMap::formatDateTime(*parsed), text);
    }

    void writesMillisecondsWithoutZoneForLocalTimes()
    {
        const QDateTime local(QDate(2026, 3, 5), QTime(9, 5, 7, 40));
        // Milliseconds are padded to three digits, so 40 ms is written as .040. A local time gets
        // no suffix, which is what makes parseDateTime read it back as local in the line below.
        QCOMPARE(RecordMap::formatDateTime(local), QString("2026-03-05T09:05:07.040"));
        QCOMPARE(RecordMap::parseDateTime(RecordMap::formatDateTime(local)), local);
        const QDateTime utc(QDate(2026, 3, 5), QTime(9, 5, 7), Qt::UTC);
        // A UTC value ends in Z, and the fraction is written even when it is zero.
        QCOMPARE(RecordMap::formatDateTime(utc), QString("2026-03-05T09:05:07.000Z"));
    }

    // Written as Qt writes them: the stored text is read back by parseDateTime and by the server.
    void writesDateTimesAsQtDoes_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("no milliseconds") << QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7));
        QTest::newRow("last millisecond of a year")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("midnight") << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        QTest::newRow("first year") << QDateTime(QDate(1, 1, 1), QTime(1, 2, 3, 4));
        QTest::newRow("last year") << QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0, 5));
        // Years -5 and 12345 do not fit the four-digit year of the ISO form. For these rows
        // formatDateTime has to return whatever Qt's toString returns.
        QTest::newRow("before the first year") << QDateTime(QDate(-5, 6, 7), QTime(8, 9));
        QTest::newRow("after the last year") << QDateTime(QDate(12345, 1, 2), QTime(3, 4));
        QTest::newRow("utc") << QDateTime(QDate(2026, 7, 8), QTime(10, 11, 12, 13), Qt::UTC);
        // 19800 seconds is 5 h 30 min, a fixed offset of +05:30 that is neither local nor UTC.
        QTest::newRow("offset") << QDateTime(
            QDate(2026, 7, 8), QTime(10, 11, 12, 13), Qt::OffsetFromUTC, 19800);
    }
    void writesDateTimesAsQtDoes()
    {
        QFETCH(QDateTime, value);
        QCOMPARE(RecordMap::formatDateTime(value), value.toString(Qt::ISODateWithMs));
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const QDateTime later(QDate(2026, 4, 1), QTime(8, 0));
        const Property p = Property::fromMap(RecordSamples::property());
        // A nullopt passed for an optional field means "not given", not "clear it", so the
        // landmark must still be "Temple" afterwards. Code that wants to remove a landmark sets
        // the field directly, as the fullAddress slot does.
        const Property renamed
            = p.copyWith({ .name = "Sea View", .landmark = std::nullopt, .updatedAt = later });
        QCOMPARE(renamed.name, QString("Sea View"));
        QCOMPARE(renamed.landmark, std::optional<QString>("Temple"));
        QCOMPARE(renamed.updatedAt, later);
        QCOMPARE(renamed.createdAt, p.createdAt);
        QCOMPARE(renamed.notes, p.notes);
        QCOMPARE(renamed.ownerId, p.ownerId);

        const Unit u = Unit::fromMap(RecordSamples::unit());
        const Unit moved
            = u.copyWith({ .buildingId = std::nullopt, .status = UnitStatus::inactive });
        QCOMPARE(moved.buildingId, std::optional<QString>("BLDG_1"));
        QCOMPARE(moved.status, UnitStatus::inactive);
        QCOMPARE(moved.monthlyRent, u.monthlyRent);

        const UnitService s = UnitService::fromMap(RecordSamples::unitService());
        // Moving a service to another unit must not give it a new identity or creation time, so id
        // and createdAt are compared with the source.
        const UnitService rebound = s.copyWith({ .unitId = "UNIT_9" });
        QCOMPARE(rebound.unitId, QString("UNIT_9"));
        QCOMPARE(rebound.id, s.id);
        QCOMPARE(rebound.createdAt, s.createdAt);

        const CustomService c = CustomService::fromMap(RecordSamples::customService());
        // false is a given value and must replace the old one. A copyWith that tested the value
        // itself instead of its presence would ignore it.
        QCOMPARE(c.copyWith({ .isActive = false }).isActive, false);
        QCOMPARE(c.copyWith({ .cost = 10.0 }).description, c.description);

        const TenancyAgreement a = TenancyAgreement::fromMap(RecordSamples::agreement());
        const TenancyAgreement raised = a.copyWith({ .monthlyRent = 27000.0 });
        QCOMPARE(raised.monthlyRent, 27000.0);
        QCOMPARE(raised.status, AgreementStatus::draft);
        QCOMPARE(raised.termsText, a.termsText);

        const Bill b = Bill::fromMap(RecordSamples::bill());
        // Designated initializers must follow the declaration order of the struct, which is why
        // paidAmount stands last and not beside remainingAmount. The 0.0 for remainingAmount is a
        // given value, like the false above, and must not be taken for "unchanged".
        const Bill settled = b.copyWith({ .status = BillStatus::paid,
            .remainingAmount = 0.0,
            .updatedAt = later,
            .paidAmount = 1000.0 });
        QCOMPARE(settled.status, BillStatus::paid);
        QCOMPARE(settled.remainingAmount, 0.0);
        QCOMPARE(settled.paidAmount, 1000.0);
        QCOMPARE(settled.meterCurrentReading, b.meterCurrentReading);
        QCOMPARE(settled.notes, b.notes);
        QCOMPARE(settled.billingPeriod, b.billingPeriod);
    }

    // The hasLandmark column separates a missing landmark from one that is present but empty,
    // which the text column alone could not show.
    void fullAddress_data()
    {
        QTest::addColumn<QString>("landmark");
        QTest::addColumn<bool>("hasLandmark");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no landmark") << "" << false << "Pune"
                                     << "MH"
                                     << "411001"
                                     << "12 Hill Rd, Pune, MH - 411001";
        QTest::newRow("landmark") << "Temple" << true << "Pune"
                                  << "MH"
                                  << "411001"
                                  << "12 Hill Rd, Temple, Pune, MH - 411001";
        // An empty landmark or city is left out together with its comma, so no ", ," remains
        // between the street and the state.
        QTest::newRow("empty landmark and city") << "" << true << ""
                                                 << "MH"
                                                 << "411001"
                                                 << "12 Hill Rd, MH - 411001";
        // Only an empty text is left out; a single space is kept untrimmed. That gives the two
        // spaces after "Rd,": one from the separator and one from the landmark.
        QTest::newRow("blank landmark stays") << " " << true << "Pune"
                                              << "MH"
                                              << "1"
                                              << "12 Hill Rd,  , Pune, MH - 1";
        // State and pin keep their places even when empty: ", " then nothing, then " - " then
        // nothing, which ends the line in ",  - ".
        QTest::newRow("empty state and pin") << "" << false << "Pune"
                                             << ""
                                             << ""
                                             << "12 Hill Rd, Pune,  - ";
    }

    void fullAddress()
    {
        QFETCH(QString, landmark);
        QFETCH(bool, hasLandmark);
        QFETCH(QString, city);
        QFETCH(QString, state);
        QFETCH(QString, pin);
        QFETCH(QString, expected);
        Property p = Property::fromMap(RecordSamples::property());
        // The sample already has a landmark, so it is overwritten in each row, with nullopt when
        // the row has none. The street "12 Hill Rd" is not set here and comes from the sample.
        p.landmark = hasLandmark ? std::optional<QString>(landmark) : std::nullopt;
        p.city = city;
        p.state = state;
        p.pinCode = pin;
        QCOMPARE(p.fullAddress(), expected);
    }
};

TOLVEX_CORE_TEST_MAIN(TestRecordValues)
#include "tst_record_values.moc"
