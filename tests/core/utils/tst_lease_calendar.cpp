/*
 * Checks two rules for lease dates: how many whole months lie between a start and an end, and
 * whether an end is acceptable for a given start. The end date counts as part of the lease, so 1
 * to 31 December is a full month.
 */
#include "support/core_test_main.h"

#include "core/utils/lease_calendar.h"

using namespace Qt::StringLiterals;

// The length of a lease as contracts and the agreement screens state it.
class TestLeaseCalendar : public QObject
{
    Q_OBJECT

private slots:
    void leaseLength_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("months");
        QTest::newRow("ends the day before a year later")
            << QDate(2026, 12, 1) << QDate(2027, 11, 30) << 12;
        QTest::newRow("a calendar year") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 12;
        QTest::newRow("mid-month to the day before")
            << QDate(2025, 3, 15) << QDate(2026, 3, 14) << 12;
        // One day more than a full year does not add a month.
        QTest::newRow("to the same date a year later")
            << QDate(2026, 1, 1) << QDate(2027, 1, 1) << 12;
        // Eleven months are complete on 31 October; the fifteen days of November are dropped, not
        // rounded.
        QTest::newRow("a few days short") << QDate(2026, 12, 1) << QDate(2027, 11, 15) << 11;
        QTest::newRow("one whole month") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << 1;
        QTest::newRow("February of a leap year") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << 1;
        QTest::newRow("February of a common year") << QDate(2025, 2, 1) << QDate(2025, 2, 28) << 1;
        QTest::newRow("a year ending on 29 February")
            << QDate(2023, 3, 1) << QDate(2024, 2, 29) << 12;
        // February 2024 has 29 days, so an end on the 28th leaves the twelfth month one day short.
        QTest::newRow("a day short of that year") << QDate(2023, 3, 1) << QDate(2024, 2, 28) << 11;
        QTest::newRow("a year ending on 28 February")
            << QDate(2024, 3, 1) << QDate(2025, 2, 28) << 12;
        QTest::newRow("from 29 February") << QDate(2024, 2, 29) << QDate(2025, 2, 28) << 12;
        // February has no 31st, so the month that began on 31 January is complete on its last day.
        QTest::newRow("from the 31st to a shorter month's end")
            << QDate(2024, 1, 31) << QDate(2024, 2, 29) << 1;
        // Two months from 31 January lead to 31 March, and the day before that completes the
        // second month.
        QTest::newRow("from the 31st, a month later")
            << QDate(2025, 1, 31) << QDate(2025, 3, 30) << 2;
        QTest::newRow("eleven months to the day before")
            << QDate(2026, 1, 10) << QDate(2026, 12, 9) << 11;
    }
    void leaseLength()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, months);
        QCOMPARE(LeaseCalendar::months(start, end), months);
    }

    void endMustFollowStart_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("accepted");
        const QDateTime start(QDate(2026, 12, 1), QTime(0, 0));
        QTest::newRow("the next day") << start << start.addDays(1) << true;
        // Eight hours after midnight is still 1 December: the calendar dates must differ, a later
        // time is not enough.
        QTest::newRow("the same day, later") << start << start.addSecs(8 * 3600) << false;
        QTest::newRow("the same moment") << start << start << false;
        QTest::newRow("before") << start << start.addMonths(-1) << false;
        // A missing end is refused with the same message as an end that comes too early.
        QTest::newRow("no end") << start << QDateTime() << false;
    }
    void endMustFollowStart()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, accepted);
        // An empty result means that the dates are accepted; otherwise it holds the message, which
        // is read below only when there is one.
        const std::optional<QString> refusal = LeaseCalendar::checkDates(start, end);
        QCOMPARE(!refusal.has_value(), accepted);
        if (refusal)
            QCOMPARE(*refusal, u"The end date must be after the start date."_s);
    }
};

TOLVEX_CORE_TEST_MAIN(TestLeaseCalendar)
#include "tst_lease_calendar.moc"
