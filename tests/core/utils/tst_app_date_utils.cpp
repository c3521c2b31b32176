/*
 * Table-driven checks of the texts, due dates and overdue counts that AppDateUtils gives. Each
 * _data method fills the rows, and QtTest then runs the method of the same name once per row. The
 * overdue checks depend on a clock set through a fake platform, and the skipped-midnight checks on
 * a time zone held for the length of one row.
 */
#include "core/utils/app_date_utils.h"
#include "support/fake_platform.h"
#include "support/scoped_time_zone.h"
#include "support/core_test_main.h"

#include <QLocale>

class TestAppDateUtils : public QObject
{
    Q_OBJECT

private slots:
    // Month names are English whatever the user's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("fr_FR"))); }

    // Days are padded to two digits, and a null date gives a single hyphen rather than empty text.
    void formatDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-digit day") << QDate(2025, 1, 5) << "05 Jan 2025";
        QTest::newRow("september") << QDate(2024, 9, 30) << "30 Sep 2024";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "29 Feb 2024";
        QTest::newRow("null") << QDate() << "-";
    }

    void formatDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(AppDateUtils::formatDate(date), expected);
        // The QDateTime overload must agree with the QDate one. At 23:59 a small shift forward in
        // time would turn 30 Sep into 1 Oct and fail. A null date is paired with a default
        // QDateTime, so both overloads meet a missing value.
        QCOMPARE(
            AppDateUtils::formatDate(date.isNull() ? QDateTime() : QDateTime(date, QTime(23, 59))),
            expected);
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("expected");
        QTest::newRow("afternoon")
            << QDateTime(QDate(2025, 1, 5), QTime(15, 7)) << "05 Jan 2025, 03:07 PM";
        // On a twelve-hour clock hour 0 is written as 12 AM and noon as 12 PM; a plain remainder
        // by 12 would print 00:07 here and 00:00 in the next row.
        QTest::newRow("after midnight")
            << QDateTime(QDate(2025, 12, 31), QTime(0, 7)) << "31 Dec 2025, 12:07 AM";
        QTest::newRow("noon") << QDateTime(QDate(2025, 6, 1), QTime(12, 0))
                              << "01 Jun 2025, 12:00 PM";
        // The 59 seconds are dropped, not rounded up to 09:31.
        QTest::newRow("morning") << QDateTime(QDate(2025, 6, 1), QTime(9, 30, 59))
                                 << "01 Jun 2025, 09:30 AM";
    }

    void formatDateTime()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, expected);
        QCOMPARE(AppDateUtils::formatDateTime(dateTime), expected);
    }

    void formatPeriod_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("expected");
        QTest::newRow("january") << "2025-01"
                                 << "January 2025";
        QTest::newRow("single-digit month") << "2025-9"
                                            << "September 2025";
        // Months outside 1 to 12 carry into the year: 2025-13 is the month after December 2025,
        // and 2025-00 the month before January 2025.
        QTest::newRow("month 13 rolls over") << "2025-13"
                                             << "January 2026";
        QTest::newRow("month 0 rolls back") << "2025-00"
                                            << "December 2024";
        // Text that is not a year and a month number comes back unchanged, so a period of another
        // kind can go through the same call.
        QTest::newRow("annual period") << "2025-Annual"
                                       << "2025-Annual";
        QTest::newRow("full date") << "2025-01-05"
                                   << "2025-01-05";
        QTest::newRow("no hyphen") << "202501"
                                   << "202501";
        QTest::newRow("empty") << ""
                               << "";
    }

    void formatPeriod()
    {
        QFETCH(QString, period);
        QFETCH(QString, expected);
        QCOMPARE(AppDateUtils::formatPeriod(period), expected);
    }

    void isoTexts()
    {
        QCOMPARE(AppDateUtils::toIsoPeriod(QDate(2025, 1, 31)), QStringLiteral("2025-01"));
        QCOMPARE(AppDateUtils::toIsoDate(QDate(2025, 1, 5)), QStringLiteral("2025-01-05"));
        // The last minute of the year is used because a slip into the next day would change both
        // parts, giving 2025-01.
        QCOMPARE(AppDateUtils::toIsoPeriod(QDateTime(QDate(2024, 12, 31), QTime(23, 59))),
            QStringLiteral("2024-12"));
    }

    // The month argument counts from 1 and names the month before the due date: day 5 with month 1
    // of 2025 gives 5 February. The day is held between 1 and the length of the month it falls in,
    // not of the month passed: 31 with April gives 31 May, but 31 with March gives 30 April.
    void calculateDueDate_data()
    {
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("next month") << 5 << 1 << 2025 << QDate(2025, 2, 5);
        QTest::newRow("day 31 into leap february") << 31 << 1 << 2024 << QDate(2024, 2, 29);
        QTest::newRow("day 31 into february") << 31 << 1 << 2025 << QDate(2025, 2, 28);
        // 2100 divides by 100 but not by 400, so it is no leap year and day 29 becomes 28.
        QTest::newRow("day 29 into century february") << 29 << 1 << 2100 << QDate(2100, 2, 28);
        QTest::newRow("day 31 into april") << 31 << 3 << 2025 << QDate(2025, 4, 30);
        QTest::newRow("day 31 into may") << 31 << 4 << 2025 << QDate(2025, 5, 31);
        QTest::newRow("december into january") << 15 << 12 << 2024 << QDate(2025, 1, 15);
        QTest::newRow("day 0 clamps to 1") << 0 << 12 << 2024 << QDate(2025, 1, 1);
        QTest::newRow("day 40 clamps to month end") << 40 << 3 << 2025 << QDate(2025, 4, 30);
        QTest::newRow("negative day") << -3 << 6 << 2025 << QDate(2025, 7, 1);
    }

    void calculateDueDate()
    {
        QFETCH(int, dueDay);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QDate, expected);
        // The result must be at local midnight, so a stray time of day fails even when the date is
        // right.
        QCOMPARE(
            AppDateUtils::calculateDueDate(dueDay, month, year), QDateTime(expected, QTime(0, 0)));
    }

    // Days whose midnight a clock change skips: the due date is the first moment of that day.
    void aDueDayWithoutAMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("expected");
        // In 2024 the clocks in both zones went from 00:00 straight to 01:00 on the expected day,
        // so 01:00 is the first time that exists on it.
        QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << 26 << 3 << QDate(2024, 4, 26);
        QTest::newRow("Santiago") << QByteArray("America/Santiago") << 8 << 8 << QDate(2024, 9, 8);
    }

    void aDueDayWithoutAMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, dueDay);
        QFETCH(int, month);
        QFETCH(QDate, expected);
        // Has to come before the local times below and live until the last check, since they are
        // read in the zone it sets.
        const TestSupport::ScopedTimeZone inZone(zone.constData());
        // Confirms that midnight really is missing. With zone data that lacks the change, the
        // later checks would fail for a reason unrelated to calculateDueDate.
        QVERIFY2(!QDateTime(expected, QTime(0, 0)).isValid(), "the zone's rules lack the change");
        const QDateTime due = AppDateUtils::calculateDueDate(dueDay, month, 2024);
        QVERIFY(due.isValid());
        QCOMPARE(due.date(), expected);
        QCOMPARE(due.time(), QTime(1, 0));
    }

    void overdue_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("pastDue");
        QTest::addColumn<int>("days");
        const QDateTime morning(QDate(2025, 3, 1), QTime(8, 0));
        // Lateness counts calendar days, not spans of 24 hours: from 23:59 to 08:00 on the next
        // day is about eight hours, yet one day overdue.
        QTest::newRow("due yesterday late")
            << morning << QDateTime(QDate(2025, 2, 28), QTime(23, 59)) << true << 1;
        // The due day itself is not late at any hour, although this due moment is already eight
        // hours past.
        QTest::newRow("due today at midnight")
            << morning << QDateTime(QDate(2025, 3, 1), QTime(0, 0)) << false << 0;
        QTest::newRow("due later today")
            << morning << QDateTime(QDate(2025, 3, 1), QTime(23, 0)) << false << 0;
        QTest::newRow("due tomorrow")
            << morning << QDateTime(QDate(2025, 3, 2), QTime(0, 0)) << false << 0;
        // About 36 hours pass, but the date moves by two days because 29 February lies in between.
        QTest::newRow("over a leap day")
            << QDateTime(QDate(2024, 3, 1), QTime(0, 1))
            << QDateTime(QDate(2024, 2, 28), QTime(12, 0)) << true << 2;
        QTest::newRow("over new year") << QDateTime(QDate(2025, 1, 2), QTime(0, 0))
                                       << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << true << 2;
        // 28 days lead from 31 January to 28 February and one more to 1 March, which makes 29.
        QTest::newRow("a month late")
            << morning << QDateTime(QDate(2025, 1, 31), QTime(0, 0)) << true << 29;
    }

    void overdue()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        QFETCH(bool, pastDue);
        QFETCH(int, days);
        TestSupport::FakePlatform platform;
        // The functions below take no current time, so it is supplied through this clock and must
        // be set before they are called.
        platform.clock.set(now);
        QCOMPARE(AppDateUtils::isPastDue(due), pastDue);
        QCOMPARE(AppDateUtils::daysOverdue(due), days);
        QCOMPARE(AppDateUtils::daysOverdue(due.date()), days);
    }
};

TOLVEX_CORE_TEST_MAIN(TestAppDateUtils)
#include "tst_app_date_utils.moc"
