/*
 * Checks the dashboard's trend chart in two layers. Most tests ask TrendChartGeometry directly for
 * the axis, labels, bars and tooltips, so they compare numbers and strings without painting
 * anything. The last one drives the FinancialTrendsChart widget through its empty, animating and
 * settled states. The geometry is built from a list of months and a size, and the expected pixel
 * values follow from the sizes given in each test.
 */
#include "support/test_main.h"

#include "core/utils/currency_formatter.h"
#include "features/dashboard/financial_trends_chart.h"

using namespace Qt::StringLiterals;

namespace {

// November alone carries amounts, so a test knows which bars have height and still has zero months
// on both sides. The list also crosses a year end.
QList<MonthlyFinancialData> months(double expected, double collected)
{
    return { { u"October 2025"_s, 0, 0 }, { u"November 2025"_s, expected, collected },
        { u"December 2025"_s, 0, 0 }, { u"January 2026"_s, 0, 0 } };
}

} // namespace

class TestFinancialTrendsChart : public QObject
{
    Q_OBJECT

private slots:
    // The expected labels and tooltips contain the rupee sign, so the currency is fixed before the
    // first test runs.
    void initTestCase() { CurrencyFormatter::setCurrency(u"INR"_s, u"₹"_s); }

    void axisMaximum_data()
    {
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("collected");
        QTest::addColumn<double>("maximum");
        QTest::newRow("all zero") << 0.0 << 0.0 << 10000.0;
        // The larger amount gets a quarter on top: 7000 x 1.25 = 8750, which is below the smallest
        // axis of 10000 and is raised to it.
        QTest::newRow("7000: 8750 is raised") << 7000.0 << 0.0 << 10000.0;
        QTest::newRow("8000 exactly reaches it") << 8000.0 << 100.0 << 10000.0;
        QTest::newRow("9000 gives 11250") << 9000.0 << 500.0 << 11250.0;
        // 40000 x 1.25 = 50000; the expected amount of 100 plays no part.
        QTest::newRow("collected decides when larger") << 100.0 << 40000.0 << 50000.0;
    }
    void axisMaximum()
    {
        QFETCH(double, expected);
        QFETCH(double, collected);
        QFETCH(double, maximum);
        QCOMPARE(TrendChartGeometry::axisMaximum(months(expected, collected)), maximum);
    }

    void labels()
    {
        // 9000 gives an axis of 11250, cut into quarters: 2812.5, 5625, 8437.5 and 11250, shown in
        // thousands with one decimal. The zero line gets an empty label.
        const TrendChartGeometry g(months(9000, 0), QSizeF(500, 220));
        QStringList left;
        for (double value : g.gridValues())
            left << TrendChartGeometry::leftLabel(value);
        QCOMPARE(
            left, (QStringList { QString(), u"₹2.8 k"_s, u"₹5.6 k"_s, u"₹8.4 k"_s, u"₹11.3 k"_s }));
        const QList<MonthlyFinancialData> data = months(0, 0);
        QStringList bottom;
        // Positions -1 and 4 lie just outside the four months and must give an empty label rather
        // than read past the list.
        for (int position = -1; position <= 4; ++position)
            bottom << TrendChartGeometry::bottomLabel(data, position);
        QCOMPARE(bottom,
            (QStringList {
                QString(), u"October"_s, u"November"_s, u"December"_s, u"January"_s, QString() }));
    }

    void bars()
    {
        const TrendChartGeometry g(months(5000, 2500), QSizeF(560, 220));
        const QRectF plot = g.plotRect();
        // The label reserves: 60 at the left, 22 at the bottom.
        QCOMPARE(plot.left(), 60.0);
        QCOMPARE(plot.bottom(), 220.0 - 22.0);
        const QList<TrendChartGeometry::Bar> bars = g.bars();
        QCOMPARE(bars.size(), 8);
        // Each month gives two bars, expected before collected, so November, the second month,
        // owns bars 2 and 3.
        const TrendChartGeometry::Bar expected = bars.at(2);
        const TrendChartGeometry::Bar collected = bars.at(3);
        QVERIFY(!expected.collected && collected.collected);
        QCOMPARE(expected.rect.width(), 16.0);
        QCOMPARE(collected.rect.width(), 16.0);
        QVERIFY(expected.rect.right() < collected.rect.left());
        QCOMPARE(expected.rect.bottom(), plot.bottom());
        // Half of the 10000 axis, and a quarter.
        QCOMPARE(expected.rect.height(), plot.height() / 2);
        QCOMPARE(collected.rect.height(), plot.height() / 4);
        // Groups stand in list order, left to right.
        QVERIFY(bars.at(0).rect.left() < expected.rect.left());
        QVERIFY(bars.at(6).rect.left() > collected.rect.left());
    }

    void tooltip_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<qreal>("dy"); // from the plot's bottom
        QTest::addColumn<QString>("text");
        QTest::newRow("expected bar") << 2 << -5.0 << u"Expected: ₹5,000"_s;
        // The collected bar is a quarter of the plot high, and 150 pixels up is well above it: the
        // whole column over a bar answers, which keeps low bars reachable.
        QTest::newRow("collected bar, above its top") << 3 << -150.0 << u"Collected: ₹2,500"_s;
        QTest::newRow("a zero bar") << 0 << -5.0 << u"Expected: ₹0"_s;
        QTest::newRow("in the bottom labels") << 2 << 10.0 << QString();
    }
    void tooltip()
    {
        QFETCH(int, bar);
        QFETCH(qreal, dy);
        QFETCH(QString, text);
        const TrendChartGeometry g(months(5000, 2500), QSizeF(560, 220));
        const QPointF at(g.bars().at(bar).rect.center().x(), g.plotRect().bottom() + dy);
        // No tooltip becomes an empty string here, so one column of the table covers both
        // outcomes.
        QCOMPARE(g.tooltipAt(at).value_or(QString()), text);
        // Between two groups nothing is under the pointer.
        const qreal between = (g.bars().at(1).rect.right() + g.bars().at(2).rect.left()) / 2;
        QVERIFY(!g.tooltipAt(QPointF(between, g.plotRect().bottom() - 5)));
    }

    void widget()
    {
        FinancialTrendsChart chart;
        QVERIFY(chart.showsEmptyMessage());
        QCOMPARE(FinancialTrendsChart::emptyMessage(), u"No historical billing data."_s);
        QCOMPARE(chart.height(), 220);
        chart.resize(560, 220);
        chart.setData(months(5000, 2500));
        QVERIFY(!chart.showsEmptyMessage());
        QVERIFY(chart.isAnimating());
        QTRY_VERIFY_WITH_TIMEOUT(!chart.isAnimating(), 2000);
        // The same amounts again start nothing.
        chart.setData(months(5000, 2500));
        QVERIFY(!chart.isAnimating());
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
TOLVEX_TEST_MAIN(TestFinancialTrendsChart)
#include "tst_financial_trends_chart.moc"
