/*
 * Checks the rounding, comparison and text forms of money amounts. Where a slot has a twin ending
 * in _data, Qt Test runs it once for each row the twin adds; the other two slots hold their
 * figures inline. Amounts go straight into the functions under test, so the cases share no state
 * and can run in any order. Expected values follow the decimal figure as typed, not the binary
 * double closest to it.
 */
#include "support/exact_money.h"
#include "support/core_test_main.h"

#include "domain/services/money_math.h"
#include "domain/services/report_engine.h"

class TestMoneyMath : public QObject
{
    Q_OBJECT

private slots:
    void fixedRoundsHalfAwayFromZeroOnTheTypedValue_data()
    {
        // The values streamed into a row must match these columns in order and type, and QFETCH
        // finds them by name.
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234.5 whole") << 1234.5 << 0 << "1235";
        QTest::newRow("2.5 whole (not to even)") << 2.5 << 0 << "3";
        // The double for 1.005 lies slightly below it, so rounding the binary value would give
        // 1.00.
        QTest::newRow("1.005 cents") << 1.005 << 2 << "1.01";
        QTest::newRow("2.675 cents") << 2.675 << 2 << "2.68";
        QTest::newRow("carry") << 999.995 << 2 << "1000.00";
        QTest::newRow("negative") << -1234.5 << 0 << "-1235";
        // The sign has to go with the last digit: "-0.00" would fail here.
        QTest::newRow("negative to zero") << -0.004 << 2 << "0.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("one decimal") << 12.25 << 1 << "12.3";
    }

    void fixedRoundsHalfAwayFromZeroOnTheTypedValue()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(MoneyMath::fixed(amount, decimals), text);
    }

    void roundCentsGivesTheExactCent_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("cents");
        // Sums that binary doubles cannot hold exactly.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
        QTest::newRow("thirds of 100") << 33.33 + 33.33 + 33.34 << 100.0;
        QTest::newRow("1.1 + 2.2") << 1.1 + 2.2 << 3.3;
        QTest::newRow("100 - 99.99") << 100 - 99.99 << 0.01;
        QTest::newRow("ten times 0.1")
            << 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 << 1.0;
        // Half a cent as typed goes away from zero.
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("-1.005") << -1.005 << -1.01;
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("below half a cent") << 12.344 << 12.34;
        QTest::newRow("carry") << 999.995 << 1000.0;
        QTest::newRow("negative to zero") << -0.004 << 0.0;
    }

    void roundCentsGivesTheExactCent()
    {
        QFETCH(double, amount);
        QFETCH(double, cents);
        // Plain QCOMPARE allows doubles a small relative difference and would take 0.1 + 0.2 for
        // 0.3, hiding a missing rounding.
        QCOMPARE_MONEY(MoneyMath::roundCents(amount), cents);
    }

    void centsAndTolerance()
    {
        // Being 0.004 short still counts as enough, being a whole cent short does not.
        QVERIFY(MoneyMath::atLeast(99.996, 100));
        QVERIFY(!MoneyMath::atLeast(99.99, 100));
        QVERIFY(MoneyMath::isZero(0.004));
        QVERIFY(!MoneyMath::isPositive(0.004));
        QVERIFY(MoneyMath::isPositive(0.01));
    }

    void shortestKeepsOneDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1500.0";
        QTest::newRow("half") << 1500.5 << "1500.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        // No rounding to cents here: the digits are those needed to read the same double back.
        QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -50.0 << "-50.0";
        QTest::newRow("large") << 12500000.0 << "12500000.0";
    }

    void shortestKeepsOneDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(MoneyMath::shortest(value), text);
    }

    // The code is joined to the figure by a no-break space, which documents draw as a space.
    void pdfCurrencyIsGroupedIndianToThePaisa()
    {
        // Whole amounts drop the decimals, others get two, and above the last three digits the
        // groups have two: 12,34,567.
        QCOMPARE(ReportEngine::_formatPdfCurrency(125000), QStringLiteral("INR\u00A01,25,000"));
        QCOMPARE(ReportEngine::_formatPdfCurrency(1234.5), QStringLiteral("INR\u00A01,234.50"));
        QCOMPARE(
            ReportEngine::_formatPdfCurrency(1234567.891), QStringLiteral("INR\u00A012,34,567.89"));
        QCOMPARE(ReportEngine::_formatPdfCurrency(0), QStringLiteral("INR\u00A00"));
    }
};

TOLVEX_GUI_TEST_MAIN(TestMoneyMath)
#include "tst_money_math.moc"
