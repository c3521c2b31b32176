/*
 * Tests the dashboard model over in-memory repositories with a small set of records whose figures
 * can be added up by hand. Each test fills the repositories first and then calls makeModel, since
 * the model reads them as soon as it is built. The clock is fixed at 15 January 2026, which
 * decides what counts as this month and where the trend starts. Beyond the figures, the tests
 * cover an empty set of records, a clock that moves on, the short lists, look-ups by id and a
 * reload that fails halfway.
 */
#include "dashboard_fixture.h"
#include "support/exact_money.h"
#include "support/fake_platform.h"
#include "support/memory_repositories.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "features/dashboard/dashboard_view_model.h"

#include <QSignalSpy>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace DashboardFixture;

// Lets the function type travel as a test data column. The macro has to stand at global scope, so
// it spells the type out instead of using the Figure alias declared below.
Q_DECLARE_METATYPE(std::function<double(const DashboardViewModel &)>)

namespace {

using Figure = std::function<double(const DashboardViewModel &)>;

} // namespace

class TestDashboardViewModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<TestSupport::MemoryRepositories> _repos;

    // Builds the model and waits up to five seconds for its first load. Seed before calling it:
    // records added later are not seen until a refresh. A load that does not end gives only a
    // warning, and the model is still returned.
    std::unique_ptr<DashboardViewModel> makeModel()
    {
        auto model = std::make_unique<DashboardViewModel>(DashboardViewModel::Repositories {
            _repos->bills, _repos->payments, _repos->properties, _repos->tenants, _repos->units });
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, 5000))
            qWarning("the first load did not end");
        return model;
    }

    // Mid-January 2026: the trend runs October 2025 to January 2026.
    void seedYear()
    {
        _repos->properties.properties << propertyRecord(u"PROP_1"_s, u"Lake View"_s)
                                      << propertyRecord(u"PROP_2"_s, u"Hill Crest"_s);
        // Two occupied, one available and one under maintenance; the reserved and inactive units
        // belong to none of these three counts but still raise the total to six.
        _repos->units.add(unit(u"UNIT_1"_s, u"101"_s, UnitStatus::occupied));
        _repos->units.add(unit(u"UNIT_2"_s, u"102"_s, UnitStatus::occupied));
        _repos->units.add(unit(u"UNIT_3"_s, u"103"_s, UnitStatus::available));
        _repos->units.add(unit(u"UNIT_4"_s, u"104"_s, UnitStatus::maintenance));
        _repos->units.add(unit(u"UNIT_5"_s, u"105"_s, UnitStatus::reserved));
        _repos->units.add(unit(u"UNIT_6"_s, u"106"_s, UnitStatus::inactive));
        _repos->tenants.tenants << tenant(u"TNT_1"_s, u"Asha Rao"_s)
                                << tenant(u"TNT_2"_s, u"Ravi Kumar"_s)
                                << tenant(u"TNT_3"_s, u"Meera Nair"_s, TenantStatus::former);
        // Eleven bills, several placed at an edge: the cancelled and waived rents carry payments,
        // R_SEP lies one month before the trend, and R_UPCO is the only rent of February. The
        // annual bill is given its own due date, since its period does not name a month.
        _repos->bills.bills
            << bill(u"R_DUE"_s, BillingType::rent, u"2026-01"_s, BillStatus::due, 20000, 0)
            << bill(u"R_PART"_s, BillingType::rent, u"2026-01"_s, BillStatus::partiallyPaid, 15000,
                   5000)
            << bill(
                   u"R_CANC"_s, BillingType::rent, u"2026-01"_s, BillStatus::cancelled, 12000, 3000)
            << bill(u"R_WAIV"_s, BillingType::rent, u"2026-01"_s, BillStatus::waived, 8000, 1000.25)
            << bill(u"E_PAID"_s, BillingType::electricity, u"2026-01"_s, BillStatus::paid, 2500,
                   2500)
            << bill(u"R_OVER"_s, BillingType::rent, u"2025-12"_s, BillStatus::overdue, 18000, 0)
            << bill(u"W_OVER"_s, BillingType::water, u"2025-11"_s, BillStatus::overdue, 700.5, 0)
            << bill(u"R_UPCO"_s, BillingType::rent, u"2026-02"_s, BillStatus::upcoming, 20000, 0)
            << bill(u"S_ANNU"_s, BillingType::service, u"2026-Annual"_s, BillStatus::due, 6000, 0,
                   QDate(2026, 1, 10))
            << bill(u"R_OCT"_s, BillingType::rent, u"2025-10"_s, BillStatus::paid, 10000, 10000)
            << bill(u"R_SEP"_s, BillingType::rent, u"2025-09"_s, BillStatus::paid, 9000, 9000);
    }

private slots:
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        // Set before any model exists, because the current month is taken from this clock.
        _platform->clock.set(QDateTime(QDate(2026, 1, 15), QTime(11, 0)));
        _repos = std::make_unique<TestSupport::MemoryRepositories>();
    }
    // Torn down in the reverse order of init, so the platform outlives the repositories.
    void cleanup()
    {
        _repos.reset();
        _platform.reset();
    }

    // Each row holds a getter and the value it must give, so one test body serves them all.
    // Expected rent is 20000 + 15000; collected is 5000 + 3000 + 1000.25; outstanding is 20000 +
    // 10000 + 18000 + 700.5 + 6000.
    void figures_data()
    {
        QTest::addColumn<Figure>("figure");
        QTest::addColumn<double>("expected");
        // Rent of January without the cancelled and waived bills...
        QTest::newRow("expected rent")
            << Figure([](const DashboardViewModel &m) { return m.thisMonthExpectedRent(); })
            << 35000.0;
        // ...while what they collected still counts.
        QTest::newRow("collected rent")
            << Figure([](const DashboardViewModel &m) { return m.thisMonthCollectedRent(); })
            << 9000.25;
        // Due + partly paid + overdue, annual service included; upcoming left out.
        QTest::newRow("outstanding")
            << Figure([](const DashboardViewModel &m) { return m.totalOutstandingAmount(); })
            << 54700.5;
        // The December rent of 18000 and the November water bill of 700.5: overdue bills count
        // whatever their type or month.
        QTest::newRow("overdue") << Figure([](const DashboardViewModel &m) {
            return m.totalOverdueAmount();
        }) << 18700.5;
        QTest::newRow("total units (reserved and inactive too)")
            << Figure([](const DashboardViewModel &m) { return double(m.totalUnits()); }) << 6.0;
        QTest::newRow("occupied") << Figure([](const DashboardViewModel &m) {
            return double(m.occupiedUnits());
        }) << 2.0;
        QTest::newRow("vacant") << Figure([](const DashboardViewModel &m) {
            return double(m.vacantUnits());
        }) << 1.0;
        QTest::newRow("maintenance")
            << Figure([](const DashboardViewModel &m) { return double(m.maintenanceUnits()); })
            << 1.0;
        // Two of six is 33.33... per cent, which has no exact decimal form; three times that can
        // be compared with a plain 100.
        QTest::newRow("occupancy per cent, times three (2 of 6)")
            << Figure([](const DashboardViewModel &m) { return m.occupancyRate() * 3; }) << 100.0;
        // The third tenant is a former one and is left out.
        QTest::newRow("active tenants")
            << Figure([](const DashboardViewModel &m) { return double(m.activeTenants()); }) << 2.0;
        QTest::newRow("properties")
            << Figure([](const DashboardViewModel &m) { return double(m.totalProperties()); })
            << 2.0;
    }
    void figures()
    {
        QFETCH(Figure, figure);
        QFETCH(double, expected);
        seedYear();
        const auto model = makeModel();
        QCOMPARE_MONEY(figure(*model), expected);
    }

    // With no units the rate would be a division by zero, so 0 is the agreed answer and not NaN.
    void noUnitsGiveZeroOccupancy()
    {
        const auto model = makeModel();
        QCOMPARE(model->occupancyRate(), 0.0);
        QCOMPARE(model->totalUnits(), 0);
        QCOMPARE(model->occupiedUnits() + model->vacantUnits() + model->maintenanceUnits(), 0);
    }

    void januaryTrendRunsOctoberToJanuary()
    {
        seedYear();
        const auto model = makeModel();
        // January bills 20000 + 15000 + 2500 and collects 5000 + 2500. The payments on the
        // cancelled and waived rents are left out here, although the month's collected rent
        // includes them. September's 9000 falls before the first month.
        const QList<MonthlyFinancialData> expected {
            { u"October 2025"_s, 10000, 10000 },
            { u"November 2025"_s, 700.5, 0 },
            { u"December 2025"_s, 18000, 0 },
            // Every billing type, without the cancelled and waived bills; no annual period.
            { u"January 2026"_s, 37500, 7500 },
        };
        QCOMPARE(model->monthlyFinancialTrends(), expected);
    }

    void figuresFollowTheClock()
    {
        seedYear();
        const auto model = makeModel();
        // Moved after the load and with no refresh asked for, so the figures must follow the clock
        // when they are read. In February the upcoming rent of 20000 is the expected rent, and
        // October drops off the trend.
        _platform->clock.set(QDateTime(QDate(2026, 2, 1), QTime(0, 5)));
        QCOMPARE_MONEY(model->thisMonthExpectedRent(), 20000.0);
        QCOMPARE(model->monthlyFinancialTrends().first().monthLabel, u"November 2025"_s);
    }

    void shortLists()
    {
        // Seven due bills for five places, added oldest first. The expected list runs from the
        // latest due date down, so neither insertion order nor an ascending sort would pass.
        for (int day = 1; day <= 7; ++day)
            _repos->bills.bills << bill(u"DUE_%1"_s.arg(day), BillingType::rent, u"2026-01"_s,
                BillStatus::due, 1000, 0, QDate(2026, 1, day));
        _repos->bills.bills << bill(u"OVER_A"_s, BillingType::rent, u"2025-11"_s,
            BillStatus::overdue, 500, 0, QDate(2025, 11, 5))
                            << bill(u"OVER_B"_s, BillingType::rent, u"2025-12"_s,
                                   BillStatus::overdue, 500, 0, QDate(2025, 12, 5));
        // Six payments that stand, again oldest first. Were the reversed one counted, PAY_REV
        // would lead the list and push PAY_2 out.
        for (int day = 1; day <= 6; ++day)
            _repos->payments.payments
                << payment(u"PAY_%1"_s.arg(day), u"DUE_1"_s, 100 * day, QDate(2026, 1, day));
        // The latest payment of all was reversed.
        _repos->payments.payments << payment(
            u"PAY_REV"_s, u"DUE_1"_s, 999, QDate(2026, 1, 12), true);
        const auto model = makeModel();

        QStringList upcoming;
        for (const Bill &b : model->upcomingBills())
            upcoming << b.id;
        QCOMPARE(
            upcoming, (QStringList { u"DUE_7"_s, u"DUE_6"_s, u"DUE_5"_s, u"DUE_4"_s, u"DUE_3"_s }));
        QStringList payments;
        for (const Payment &p : model->recentPayments())
            payments << p.id;
        QCOMPARE(
            payments, (QStringList { u"PAY_6"_s, u"PAY_5"_s, u"PAY_4"_s, u"PAY_3"_s, u"PAY_2"_s }));
        QStringList overdue;
        for (const Bill &b : model->overdueBills())
            overdue << b.id;
        // Latest due date first here too: December before November.
        QCOMPARE(overdue, (QStringList { u"OVER_B"_s, u"OVER_A"_s }));
    }

    // An id that is not held gives an empty result that tests as false, so callers must check
    // before they use it.
    void lookUps()
    {
        seedYear();
        const auto model = makeModel();
        QCOMPARE(model->getTenant(u"TNT_2"_s)->fullName, u"Ravi Kumar"_s);
        QCOMPARE(model->getUnit(u"UNIT_4"_s)->unitNumber, u"104"_s);
        QVERIFY(!model->getTenant(u"TNT_GONE"_s));
        QVERIFY(!model->getUnit(u"UNIT_GONE"_s));
    }

    void failedReadKeepsWhatCameBefore()
    {
        seedYear();
        const auto model = makeModel();
        // The repositories change after the first load, so old and new counts differ and show
        // which reads took effect. Emptying the bills means that reading them again would bring
        // the count down to 0.
        _repos->properties.properties << propertyRecord(u"PROP_3"_s, u"New Tower"_s);
        _repos->units.add(unit(u"UNIT_7"_s, u"107"_s, UnitStatus::available));
        _repos->tenants.tenants << tenant(u"TNT_4"_s, u"New Tenant"_s);
        _repos->bills.bills.clear();
        _repos->tenants.failOn(u"getAllTenants"_s);

        // Attached after the first load, so it counts the signals of the refresh alone.
        QSignalSpy changed(model.get(), &ViewModel::changed);
        TestSupport::runSync(model->refreshDashboard());
        QCOMPARE(changed.count(), 2); // at the start and at the end
        // Properties and units were read before the failure and show their new counts, 3 and 7.
        // Tenants and bills stay as they were, at 3 and 11, so a failed reload leaves a mix of new
        // and earlier data.
        QCOMPARE(model->totalProperties(), 3);
        QCOMPARE(model->totalUnits(), 7);
        QCOMPARE(model->tenants().size(), 3);
        QCOMPARE(model->billCount(), 11);
        QCOMPARE(_repos->bills.callCount(u"getBillOverview"_s), 1); // the reload stopped at tenants
    }
};

// The .moc file included after this holds the meta-object code for the class above; a Q_OBJECT
// class defined in a .cpp file needs it there.
TOLVEX_TEST_MAIN(TestDashboardViewModel)
#include "tst_dashboard_view_model.moc"
