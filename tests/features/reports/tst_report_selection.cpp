/*
 * Pins down how a date preset, a custom range and the other filters choose bills, and how the
 * chosen bills add up to billed, collected and outstanding money. No screen takes part: bills are
 * built in place and handed straight to the selection or to the totals. The current time is an
 * argument too, so results do not depend on the day of the run. Slots ending in _data supply rows,
 * and Qt Test runs the slot of the same name once for each row.
 */
#include "../dashboard/dashboard_fixture.h"
#include "support/exact_money.h"
#include "support/test_main.h"

#include "features/reports/report_selection.h"

using namespace Qt::StringLiterals;
using namespace DashboardFixture;

class TestReportSelection : public QObject
{
    Q_OBJECT

private slots:
    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // The span is the current month plus the three before it, so four calendar months: May
        // goes back to 1 February.
        QTest::newRow("last 3 months in May") << QDate(2025, 5, 15) << ReportSelection::last3months
                                              << QDate(2025, 2, 1) << QDate(2025, 5, 31);
        // Going back three months crosses the year: January 2026 gives October 2025.
        QTest::newRow("last 3 months in January")
            << QDate(2026, 1, 10) << ReportSelection::last3months << QDate(2025, 10, 1)
            << QDate(2026, 1, 31);
        QTest::newRow("this month, leap February")
            << QDate(2024, 2, 3) << ReportSelection::thisMonth << QDate(2024, 2, 1)
            << QDate(2024, 2, 29);
        QTest::newRow("this month, plain February")
            << QDate(2025, 2, 28) << ReportSelection::thisMonth << QDate(2025, 2, 1)
            << QDate(2025, 2, 28);
        QTest::newRow("this year") << QDate(2025, 7, 4) << ReportSelection::thisYear
                                   << QDate(2025, 1, 1) << QDate(2025, 12, 31);
        // An invalid QDate in a row means that the bound is expected to be unset.
        QTest::newRow("all time") << QDate(2025, 7, 4) << ReportSelection::all << QDate()
                                  << QDate();
    }
    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        ReportSelection s;
        // An odd time of day shows that the bounds snap to whole days instead of carrying
        // 13:45:12.500 along.
        s.applyPreset(preset, QDateTime(today, QTime(13, 45, 12, 500)));
        QCOMPARE(s.datePreset, preset);
        // An unset bound becomes an invalid QDateTime, which equals the one built for an invalid
        // row date.
        QCOMPARE(s.startDate.value_or(QDateTime()),
            start.isValid() ? QDateTime(start, QTime(0, 0)) : QDateTime());
        QCOMPARE(s.endDate.value_or(QDateTime()),
            end.isValid() ? QDateTime(end, QTime(23, 59, 59)) : QDateTime());
    }

    void unknownPresetKeepsTheRange()
    {
        ReportSelection s;
        s.applyPreset(ReportSelection::thisMonth, QDateTime(QDate(2025, 3, 9), QTime(8, 0)));
        const std::optional<QDateTime> start = s.startDate;
        // The later date matters: a range worked out afresh from it would not begin on 1 March
        // 2025. The unknown name itself is still stored.
        s.applyPreset(u"fortnight"_s, QDateTime(QDate(2026, 9, 9), QTime(8, 0)));
        QCOMPARE(s.datePreset, u"fortnight"_s);
        QCOMPARE(s.startDate, start);
    }

    void bothBoundsInclusive_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("passes");
        QTest::newRow("first day at midnight") << QDateTime(QDate(2025, 3, 1), QTime(0, 0)) << true;
        QTest::newRow("last second of the day before")
            << QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59)) << false;
        QTest::newRow("last day") << QDateTime(QDate(2025, 3, 31), QTime(0, 0)) << true;
        QTest::newRow("last day, last second")
            << QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)) << true;
        QTest::newRow("the day after") << QDateTime(QDate(2025, 4, 1), QTime(0, 0)) << false;
    }
    void bothBoundsInclusive()
    {
        QFETCH(QDateTime, due);
        QFETCH(bool, passes);
        ReportSelection s;
        s.applyCustomRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
        QCOMPARE(s.datePreset, ReportSelection::custom);
        // The period stays March in every row, so only the due date can decide; the row for 1
        // April fails despite it.
        Bill b = bill(u"B"_s, BillingType::rent, u"2025-03"_s, BillStatus::due, 100, 0);
        b.dueDate = due;
        QCOMPARE(s.passes(b), passes);
    }

    void filtersAndCount()
    {
        ReportSelection s;
        const QDateTime now(QDate(2025, 5, 15), QTime(9, 0));
        s.applyPreset(ReportSelection::last3months, now);
        QCOMPARE(s.activeFilterCount(), 1); // the initial range counts
        s.propertyId = u"PROP_2"_s;
        s.status = BillStatus::cancelled;
        QCOMPARE(s.activeFilterCount(), 3);
        s.reset(now);
        QCOMPARE(s.datePreset, ReportSelection::all);
        QCOMPARE(s.activeFilterCount(), 0);
        QVERIFY(!s.startDate && !s.endDate && !s.propertyId && !s.status);

        // Cancelled bills pass like any other; a status filter keeps only them.
        const QList<Bill> bills { bill(u"A"_s, BillingType::rent, u"2025-01"_s, BillStatus::paid,
                                      10, 10),
            bill(u"B"_s, BillingType::rent, u"2019-01"_s, BillStatus::cancelled, 20, 0),
            bill(u"C"_s, BillingType::water, u"2025-03"_s, BillStatus::cancelled, 30, 5) };
        QCOMPARE(s.select(bills).size(), 3);
        s.status = BillStatus::cancelled;
        const QList<Bill> cancelled = s.select(bills);
        QCOMPARE(cancelled.size(), 2);
        QCOMPARE(cancelled.at(0).id, u"B"_s);
        s.billingType = BillingType::water;
        // Filters combine: of the cancelled B and C only C is water, and the tenant filter then
        // removes that one too.
        QCOMPARE(s.select(bills).size(), 1);
        s.tenantId = u"TNT_OTHER"_s;
        QCOMPARE(s.select(bills).size(), 0);
    }

    void totals()
    {
        QList<Bill> bills { bill(u"R"_s, BillingType::rent, u"2025-01"_s, BillStatus::paid, 1000.1,
                                1000.1),
            bill(u"E"_s, BillingType::electricity, u"2025-01"_s, BillStatus::partiallyPaid, 300.2,
                100),
            bill(u"S"_s, BillingType::service, u"2025-Annual"_s, BillStatus::due, 500, 0),
            bill(u"G"_s, BillingType::gas, u"2025-01"_s, BillStatus::waived, 99.7, 0) };
        const ReportTotals t = ReportTotals::of(bills);
        // 1000.1 + 300.2 + 500 + 99.7 = 1900. The waived bill counts as billed and, as nothing was
        // paid on it, as outstanding: 200.2 + 500 + 99.7 = 799.9.
        QCOMPARE_MONEY(t.totalBilled, 1900.0);
        QCOMPARE_MONEY(t.totalCollected, 1100.1);
        QCOMPARE_MONEY(t.totalOutstanding, 799.9);
        QCOMPARE_MONEY(t.rent, 1000.1);
        QCOMPARE_MONEY(t.power, 300.2);
        QCOMPARE_MONEY(t.water, 0.0);
        QCOMPARE_MONEY(t.services, 500.0); // gas is in no chip
        // The rate is a percentage: 1100.1 / 1900 gives 57.9, compared in thousandths to keep
        // floating-point noise out.
        QCOMPARE(qRound(t.collectionRate * 1000), 57900);

        // Collections above what was billed hold the rate at 100 and fill the bar.
        bills = { bill(u"X"_s, BillingType::rent, u"2025-01"_s, BillStatus::paid, 100, 150) };
        QCOMPARE(ReportTotals::of(bills).collectionRate, 100.0);
        QCOMPARE(ReportTotals::of(bills).collectedShare(), 1.0);
        // Nothing billed gives 0 for both figures instead of the NaN that 0 / 0 would.
        QCOMPARE(ReportTotals::of({}).collectionRate, 0.0);
        QCOMPARE(ReportTotals::of({}).collectedShare(), 0.0);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
TOLVEX_TEST_MAIN(TestReportSelection)
#include "tst_report_selection.moc"
