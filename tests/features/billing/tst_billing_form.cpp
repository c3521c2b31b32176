/*
 * Passes entries to the shared functions as a user might type them and compares the text or the
 * optional numbers that come back, with no dialog or repository involved. The meter entries are
 * read in two ways: read() counts an unreadable entry as 0 so that an amount can be shown at any
 * moment, while readings() leaves it absent so that no invented number is stored.
 */
#include "support/test_main.h"

#include "features/billing/billing_form.h"
#include "features/billing/meter_calculation.h"
#include "features/billing/widgets/billing_months_panel.h"
#include "shared/forms/amount_entry.h"

using namespace Qt::StringLiterals;

// The bill dialogs' shared rules: the meter calculator, amounts put into entries, and the sum-up
// of the chosen billing months.
class TestBillingForm : public QObject
{
    Q_OBJECT

private slots:
    void meterCalculation_data()
    {
        QTest::addColumn<QStringList>("entries"); // previous, current, rate, fixed charge
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line");
        QTest::newRow("units times rate")
            << QStringList { "0", "120", "8.50", "0" } << u"1020.00"_s
            << u"Consumed: 120.0 units @ ₹8.50/unit  ➔  Range: 0.0 to 120.0"_s;
        // Blanks and thousands separators are accepted. 1260.75 - 1200.5 = 60.25 units, times 15
        // is 903.75, plus 99.5 is 1003.25. The line rounds the units to 60.3 for display only;
        // calculating with 60.3 would give 1004.00.
        QTest::newRow("plus the fixed charge")
            << QStringList { "1,200.5", " 1,260.75 ", "15", "99.5" } << u"1003.25"_s
            << u"Consumed: 60.3 units @ ₹15.00/unit  ➔  Range: 1200.5 to 1260.8"_s;
        // Consumption stops at 0 instead of becoming -50 units, which would take 425 off the fixed
        // charge.
        QTest::newRow("current below previous: only the fixed charge")
            << QStringList { "300", "250", "8.5", "75" } << u"75.00"_s
            << u"Consumed: 0.0 units @ ₹8.50/unit  ➔  Range: 300.0 to 250.0"_s;
        QTest::newRow("entries that are no numbers count 0") << QStringList { "abc", "40", "",
            "x" } << u"0.00"_s << u"Consumed: 40.0 units @ ₹0.00/unit  ➔  Range: 0.0 to 40.0"_s;
        // 0.125 is held exactly as a double, so this is a true half and shows the direction of
        // rounding.
        QTest::newRow("half a cent rounds away from zero") << QStringList { "0", "1", "0.125",
            "0" } << u"0.13"_s << u"Consumed: 1.0 units @ ₹0.13/unit  ➔  Range: 0.0 to 1.0"_s;
    }
    void meterCalculation()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, amount);
        QFETCH(QString, line);
        const MeterCalculation calculation
            = MeterCalculation::read(entries[0], entries[1], entries[2], entries[3]);
        QCOMPARE(calculation.amountText(), amount);
        QCOMPARE(calculation.consumptionLine(), line);
    }

    // A current reading below the previous one is stored as 0 units. With the previous reading
    // missing, the units are absent too: 12 alone doesn't mean that 12 units were used.
    void meterReadingsAsStored()
    {
        const MeterReadings both = MeterCalculation::readings(u"1,200"_s, u"1180"_s, u" 8.5 "_s);
        QCOMPARE(both.previous, std::optional<double>(1200));
        QCOMPARE(both.current, std::optional<double>(1180));
        QCOMPARE(both.unitsConsumed, std::optional<double>(0));
        QCOMPARE(both.ratePerUnit, std::optional<double>(8.5));
        const MeterReadings partial = MeterCalculation::readings(u""_s, u"12"_s, u"rate"_s);
        QCOMPARE(partial.previous, std::optional<double>());
        QCOMPARE(partial.current, std::optional<double>(12));
        QCOMPARE(partial.unitsConsumed, std::optional<double>());
        QCOMPARE(partial.ratePerUnit, std::optional<double>());
    }

    // Entry text carries no currency sign or separator. Decimals appear only if the amount,
    // rounded to cents, isn't whole: 1499.999 becomes 1500.
    void amountEntryText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("entry");
        QTest::newRow("whole") << 1500.0 << u"1500"_s;
        QTest::newRow("cents") << 1500.5 << u"1500.50"_s;
        // The sum is slightly above 0.3 as a double, and the text must not show it.
        QTest::newRow("sum that is not exact") << 0.1 + 0.2 << u"0.30"_s;
        QTest::newRow("within half a cent of whole") << 1499.999 << u"1500"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }
    void amountEntryText()
    {
        QFETCH(double, amount);
        QFETCH(QString, entry);
        QCOMPARE(AmountEntry::textFor(amount), entry);
    }

    void periodsSummary_data()
    {
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << QStringList {} << u"None"_s;
        QTest::newRow("one") << QStringList { "2026-03" } << u"Mar 2026"_s;
        // Up to three months are named one by one, in date order whatever the order given.
        QTest::newRow("three, sorted")
            << QStringList { "2026-03", "2026-01", "2025-12" } << u"Dec 2025, Jan 2026, Mar 2026"_s;
        // From four on, the count and the first and last month are shown; the gaps between them
        // aren't mentioned.
        QTest::newRow("four with gaps over years") << QStringList { "2027-03", "2025-11", "2026-06",
            "2026-01" } << u"4 months (Nov 2025 – Mar 2027)"_s;
    }
    void periodsSummary()
    {
        QFETCH(QStringList, periods);
        QFETCH(QString, summary);
        QCOMPARE(BillingMonthsPanel::summary(periods), summary);
    }
};

TOLVEX_TEST_MAIN(TestBillingForm)
#include "tst_billing_form.moc"
