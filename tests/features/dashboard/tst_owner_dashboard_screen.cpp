/*
 * Runs the owner's dashboard page over repositories whose lists the tests fill directly, and reads
 * the result back from the widgets as text. A test stores its bills first, then open() loads the
 * models, creates the screen and waits until its parts have been built over several turns of the
 * event loop. Data flows from the repositories through DashboardViewModel to tiles, lists and
 * chart. Later changes reach the page by a refresh, started with F5 or from the model, or by an
 * announced table write, and the tests count repository reads to tell how often that happened.
 */
#include "../billing/billing_dialog_fixture.h"
#include "dashboard_fixture.h"
#include "support/run_sync.h"
#include "support/table_writes.h"
#include "support/test_main.h"

#include "core/utils/currency_formatter.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/financial_trends_chart.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/payments/record_payment_dialog.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/column_grid.h"
#include "shared/components/stat_card.h"
#include "shared/components/status_badge.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using BillingDialogFixture::clickOn;
using BillingDialogFixture::World;

namespace {

// Joins title, value and subtitle of each tile with " | ", so a test can compare a whole grid at
// once or cut one field out with section(): index 1 is the value. A grid that is not built yet
// gives an empty list. The tiles of the named grid must be StatCards, since the cast result is
// used unchecked.
QStringList tileTexts(QWidget *screen, const QString &grid)
{
    QStringList texts;
    auto *tiles = screen->findChild<ColumnGrid *>(grid);
    if (!tiles)
        return texts;
    for (QWidget *tile : tiles->tiles()) {
        auto *card = qobject_cast<StatCard *>(tile);
        texts << card->title() + u" | "_s + card->value() + u" | "_s + card->subtitle();
    }
    return texts;
}

// Searches all levels below the root, so the texts of nested rows are included; the root must
// exist.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

// The ways a page can come to completion: left to the event loop, forced in one call, or forced
// except for the lists row. Declared at global scope with its metatype so that it can be a column
// of a test table.
enum class Build { OverTurns, AtOnce, ForFirstFrame };
Q_DECLARE_METATYPE(Build)

class TestOwnerDashboardScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<World> _world;
    // Clears itself when the screen is deleted, so cleanup() can delete it whether or not the test
    // got as far as creating one.
    QPointer<OwnerDashboardScreen> _screen;

    // Returns the finished page, showing what the repositories hold at the time of the call. The
    // order matters: the model has to end its load before the screen is made, or the tests would
    // read figures that are still on their way. A timeout only warns, because QVERIFY returns
    // without a value and cannot be used in a function that returns a pointer; the comparisons of
    // the calling test then fail.
    OwnerDashboardScreen *open(int width = 1200)
    {
        _world->loadModels();
        DashboardViewModel &model = _world->context->model<DashboardViewModel>();
        if (!QTest::qWaitFor([&] { return !model.isLoading(); }, 5000))
            qWarning("dashboard load did not end");
        _world->window->resize(width, 3000);
        _screen = new OwnerDashboardScreen(*_world->context, _world->window.get());
        _screen->setGeometry(0, 0, width, 3000);
        _screen->show();
        // The parts come one per turn of the loop, the lists last.
        if (!QTest::qWaitFor([this] { return builtWhole(_screen); }, 5000))
            qWarning("the dashboard's parts did not all come");
        QCoreApplication::processEvents();
        return _screen;
    }

    // Looks for a widget of the lists row and for the refresh button, because neither alone tells
    // that the page is complete: after buildForFirstFrame() the button exists while the lists row
    // is still held back.
    static bool builtWhole(QWidget *screen)
    {
        return screen->findChild<QWidget *>(u"upcomingDuesCard"_s)
            && screen->findChild<QWidget *>(u"refreshButton"_s);
    }

    // Writes straight into the repository's list and announces nothing, so a bill added after
    // open() stays unseen until a refresh or tellWritten().
    void addBill(const Bill &bill) { _world->repos.bills.bills << bill; }

private slots:
    void init()
    {
        _world = std::make_unique<World>();
        CurrencyFormatter::setCurrency(u"INR"_s, u"₹"_s);
        World *world = _world.get();
        // Must be set before the first model<DashboardViewModel>() call of a test, so that the
        // model reads the lists of this world. The plain pointer is enough, as the context that
        // keeps the factory belongs to the same world.
        _world->context->setFactory<DashboardViewModel>([world](AppContext &) {
            return std::make_unique<DashboardViewModel>(
                DashboardViewModel::Repositories { world->repos.bills, world->repos.payments,
                    world->repos.properties, world->repos.tenants, world->repos.units });
        });
    }
    void cleanup()
    {
        // The screen goes first, since it was built on the context and window that the world owns.
        delete _screen;
        _world.reset();
    }

    void emptyPortfolio()
    {
        OwnerDashboardScreen *screen = open();
        QCOMPARE(tileTexts(screen, u"moneyTiles"_s),
            (QStringList { u"This Month Expected | ₹0 | Rent dues for March 2026"_s,
                u"This Month Collected | ₹0 | 0% collection rate"_s,
                u"Outstanding Dues | ₹0 | Pending payment across all units"_s,
                u"Overdue Amount | ₹0 | 0 past due invoice(s)"_s }));
        QCOMPARE(tileTexts(screen, u"portfolioTiles"_s),
            (QStringList { u"Properties | 0 | Active real estates"_s,
                u"Total Units | 0 | 0 vacant • 0 in maintenance"_s,
                u"Occupancy Rate | 0% | 0 of 0 occupied"_s,
                u"Active Tenants | 0 | Registered tenant profiles"_s }));
        auto *overdue = screen->findChild<QWidget *>(u"overdueCard"_s);
        QCOMPARE(overdue->findChild<StatusBadge *>(u"actionNeededLabel"_s)->spec().label,
            u"0 Action Needed"_s);
        QVERIFY(
            labelTexts(overdue).contains(u"No overdue invoices! All tenants are up to date."_s));
        QVERIFY(labelTexts(screen->findChild<QWidget *>(u"recentPaymentsCard"_s))
                    .contains(u"No payments recorded yet."_s));
        QVERIFY(labelTexts(screen->findChild<QWidget *>(u"upcomingDuesCard"_s))
                    .contains(u"No upcoming bills scheduled."_s));
        auto *chart = screen->findChild<FinancialTrendsChart *>();
        // The trend spans four months even when no bill exists, and with zero amounts its axis
        // stays at the smallest maximum, 10000.
        QCOMPARE(chart->data().size(), 4);
        QCOMPARE(chart->geometryNow().maximum(), 10000.0);
    }

    // Made over a few turns, the page ends with every part, each showing what the view model
    // holds when the page is done, also when the figures change while parts are still to come;
    // finishBuilding() makes the rest at once; buildForFirstFrame() makes all but the lists row,
    // which waits for finishBuilding() however many turns go by.
    void partsComeOverTurnsAndShowTheLatestFigures_data()
    {
        QTest::addColumn<Build>("build");
        QTest::newRow("over turns") << Build::OverTurns;
        QTest::newRow("at once") << Build::AtOnce;
        QTest::newRow("for the first frame") << Build::ForFirstFrame;
    }
    void partsComeOverTurnsAndShowTheLatestFigures()
    {
        QFETCH(Build, build);
        _world->loadModels();
        DashboardViewModel &model = _world->context->model<DashboardViewModel>();
        QVERIFY(QTest::qWaitFor([&] { return !model.isLoading(); }, 5000));
        _world->window->resize(1200, 3000);
        _screen = new OwnerDashboardScreen(*_world->context, _world->window.get());
        _screen->setGeometry(0, 0, 1200, 3000);
        // The constructor alone must not build the whole page; otherwise the three cases below
        // would test the same thing.
        QVERIFY(!builtWhole(_screen));
        if (build == Build::AtOnce) {
            _screen->finishBuilding();
            QVERIFY(builtWhole(_screen));
        } else if (build == Build::ForFirstFrame) {
            _screen->buildForFirstFrame();
            QVERIFY(_screen->findChild<QWidget *>(u"trendRow"_s));
            QVERIFY(_screen->findChild<QWidget *>(u"refreshButton"_s));
            QVERIFY(!_screen->findChild<QWidget *>(u"listsRow"_s));
        }
        _screen->show();
        // The portfolio grows while the page is being made.
        _world->seedPortfolio();
        // Refreshes through the model, not the screen, so parts made before and after this point
        // both have to end up with the new figures.
        runSync(model.refreshDashboard());
        if (build == Build::ForFirstFrame) {
            // Twice as many turns as the page has parts (six): the held one still waits.
            for (int turn = 0; turn < 12; ++turn) {
                // A zero timer fires once the event loop has run, so each pass of this loop gives
                // the page at least one turn in which it could build a part.
                QTimer next;
                next.setSingleShot(true);
                QSignalSpy fired(&next, &QTimer::timeout);
                next.start(0);
                QVERIFY(fired.wait());
            }
            QVERIFY(!_screen->findChild<QWidget *>(u"listsRow"_s));
            _screen->finishBuilding();
        }
        QTRY_VERIFY(builtWhole(_screen));
        QCoreApplication::processEvents();
        // The seeded portfolio has three units in one property. An old figure here would mean a
        // part kept what the model held when that part was made.
        QCOMPARE(tileTexts(_screen, u"portfolioTiles"_s).at(1).section(u" | "_s, 1, 1), u"3"_s);
        QCOMPARE(tileTexts(_screen, u"portfolioTiles"_s).at(0).section(u" | "_s, 1, 1), u"1"_s);
        // One of each: building by turns and finishBuilding() must not both make the same part.
        QCOMPARE(_screen->findChildren<ColumnGrid *>(u"moneyTiles"_s).size(), 1);
        QCOMPARE(_screen->findChildren<QWidget *>(u"trendRow"_s).size(), 1);
        QCOMPARE(_screen->findChildren<QWidget *>(u"listsRow"_s).size(), 1);
        // A refresh started before its button came leaves the button as it should be.
        QVERIFY(_screen->findChild<QWidget *>(u"refreshButton"_s)->isEnabled());
    }

    void figuresAndLists()
    {
        _world->seedPortfolio();
        using DashboardFixture::bill;
        // Rent of March: 150 collected against 100 expected; the rate is not capped.
        addBill(bill(u"R_MAR"_s, BillingType::rent, u"2026-03"_s, BillStatus::paid, 100, 150));
        // Due on 1 to 6 January and read on 10 March, these are 68 down to 63 days overdue.
        // Together with the orphan below they make 6 x 1000 + 700 = 6700 in seven invoices.
        for (int i = 1; i <= 6; ++i) {
            Bill b = bill(u"OVER_%1"_s.arg(i), BillingType::rent, u"2026-01"_s, BillStatus::overdue,
                1000, 0, QDate(2026, 1, i));
            b.unitId = u"UNIT_2"_s;
            b.tenantId = u"TNT_2"_s;
            addBill(b);
        }
        // The newest overdue bill's tenant and unit are gone.
        Bill orphan = bill(u"OVER_X"_s, BillingType::water, u"2026-02"_s, BillStatus::overdue, 700,
            0, QDate(2026, 3, 8));
        orphan.tenantId = u"TNT_GONE"_s;
        orphan.unitId = u"UNIT_GONE"_s;
        addBill(orphan);
        OwnerDashboardScreen *screen = open();

        const QStringList money = tileTexts(screen, u"moneyTiles"_s);
        QCOMPARE(money.at(1), u"This Month Collected | ₹150 | 150% collection rate"_s);
        QCOMPARE(money.at(3), u"Overdue Amount | ₹6,700 | 7 past due invoice(s)"_s);
        auto *overdue = screen->findChild<QWidget *>(u"overdueCard"_s);
        QCOMPARE(overdue->findChild<StatusBadge *>(u"actionNeededLabel"_s)->spec().label,
            u"7 Action Needed"_s);
        // The badge counts all seven overdue bills, but the card lists four, the latest due date
        // first: the orphan of 8 March, then those of 6, 5 and 4 January.
        QCOMPARE(overdue->findChildren<QToolButton *>(u"collectPaymentButton"_s).size(), 4);
        const QStringList texts = labelTexts(overdue);
        // A tenant that cannot be found is shown by its id, and a missing unit leaves the place
        // before the dot empty, so the row still appears and can be collected.
        QVERIFY(texts.contains(u"TNT_GONE"_s));
        QVERIFY(texts.contains(u" • 2 days overdue"_s));
        QVERIFY(texts.contains(u"102 • 63 days overdue"_s));
        QVERIFY(!texts.contains(u"102 • 68 days overdue"_s)); // the fifth and sixth stay out

        // Collect Payment opens the payment dialog on that bill.
        clickOn(overdue->findChildren<QToolButton *>(u"collectPaymentButton"_s).first());
        RecordPaymentDialog *dialog = nullptr;
        // The dialog may need some turns of the event loop to appear, so the search is repeated;
        // the inner parentheses keep the assignment one macro argument.
        QTRY_VERIFY((dialog = _world->open<RecordPaymentDialog>()));
        QCOMPARE(dialog->selectedBill()->id, u"OVER_X"_s);
        dialog->reject();
    }

    void layoutFollowsWidth_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("chartBesideOverdue");
        QTest::addColumn<bool>("paymentsBesideDues");
        // Two tile columns and everything stacked. The 950 case separates the two rows: the lists
        // already stand side by side there, while the chart needs more width before the overdue
        // card fits beside it.
        QTest::newRow("650") << 650 << 2 << false << false;
        QTest::newRow("1100") << 1100 << 4 << true << true;
        QTest::newRow("950") << 950 << 4 << false << true;
    }
    void layoutFollowsWidth()
    {
        QFETCH(int, content);
        QFETCH(int, columns);
        QFETCH(bool, chartBesideOverdue);
        QFETCH(bool, paymentsBesideDues);
        // The page keeps 48 pixels of its width for margins, so the screen is made that much wider
        // than the content under test.
        OwnerDashboardScreen *screen = open(content + 48);
        QTRY_COMPARE(screen->findChild<ColumnGrid *>(u"moneyTiles"_s)->width(), content);
        QCOMPARE(screen->findChild<ColumnGrid *>(u"moneyTiles"_s)->columnCount(), columns);
        const auto isRow = [screen](const QString &name) {
            // Both named rows carry an AdaptiveLayout; the static cast relies on that, so a row
            // given another kind of layout needs a change here.
            return static_cast<AdaptiveLayout *>(screen->findChild<QWidget *>(name)->layout())
                ->isRow();
        };
        QCOMPARE(isRow(u"trendRow"_s), chartBesideOverdue);
        QCOMPARE(isRow(u"listsRow"_s), paymentsBesideDues);
    }

    void f5ReloadsDashboardThenBilling()
    {
        OwnerDashboardScreen *screen = open();
        // Seeded after the page was opened and not announced, so the page still shows zero units
        // until F5 brings the three.
        _world->seedPortfolio();
        const int overviewReads = _world->repos.bills.callCount(u"getBillOverview"_s);
        const int billReads = _world->repos.bills.callCount(u"getAllBills"_s);
        const int statusReads = _world->repos.bills.callCount(u"getStatusFacts"_s);
        QCOMPARE(tileTexts(screen, u"portfolioTiles"_s).at(1).section(u" | "_s, 1, 1), u"0"_s);
        // The key press needs an active window and the focus on the page to reach its shortcut.
        screen->activateWindow();
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_F5);
        // Refreshing lasts until the billing reload has ended too, so the counts below are final.
        QTRY_VERIFY(!screen->isRefreshing());
        // The dashboard's read, then the billing data's status refresh and read.
        QCOMPARE(_world->repos.bills.callCount(u"getBillOverview"_s), overviewReads + 1);
        QCOMPARE(_world->repos.bills.callCount(u"getAllBills"_s), billReads + 1);
        QCOMPARE(_world->repos.bills.callCount(u"getStatusFacts"_s), statusReads + 1);
        QCOMPARE(tileTexts(screen, u"portfolioTiles"_s).at(1).section(u" | "_s, 1, 1), u"3"_s);
        QCOMPARE(tileTexts(screen, u"portfolioTiles"_s).at(0).section(u" | "_s, 1, 1), u"1"_s);
    }

    // Midnight at the end of a month with nothing written: a refresh brings the same lists, and
    // the page shows the new month's rent and trend and one more day overdue.
    void aNewMonthShowsItsFiguresWithNothingWritten()
    {
        _world->seedPortfolio();
        using DashboardFixture::bill;
        // Ten minutes before midnight on the last day of March. The clock is set before open(),
        // because the first load already works out the current month and the days overdue from it.
        _world->platform.clock.set(QDateTime(QDate(2026, 3, 31), QTime(23, 50)));
        addBill(bill(u"R_MAR"_s, BillingType::rent, u"2026-03"_s, BillStatus::paid, 1000, 1000));
        // Due on 5 April, so it is not overdue on either side of midnight; it appears only in
        // April's figures, where 300 of 1200 gives 25%.
        addBill(bill(u"R_APR"_s, BillingType::rent, u"2026-04"_s, BillStatus::partiallyPaid, 1200,
            300, QDate(2026, 4, 5)));
        addBill(bill(u"OVER"_s, BillingType::rent, u"2026-02"_s, BillStatus::overdue, 500, 0,
            QDate(2026, 3, 1)));
        OwnerDashboardScreen *screen = open();
        // Collects what depends on today's date: the two tiles of the current month, the newest
        // month of the trend, and the overdue texts without their unit.
        const auto shown = [screen] {
            QStringList texts = tileTexts(screen, u"moneyTiles"_s).mid(0, 2);
            texts << screen->findChild<FinancialTrendsChart *>()->data().last().monthLabel;
            for (const QString &text : labelTexts(screen->findChild<QWidget *>(u"overdueCard"_s)))
                if (text.endsWith(u"days overdue"_s))
                    texts << text.section(u" • "_s, 1);
            return texts;
        };
        // From 1 March to 31 March is 30 days; after midnight the same bill is 31 days overdue.
        QCOMPARE(shown(),
            (QStringList { u"This Month Expected | ₹1,000 | Rent dues for March 2026"_s,
                u"This Month Collected | ₹1,000 | 100% collection rate"_s, u"March 2026"_s,
                u"30 days overdue"_s }));

        _world->platform.clock.set(QDateTime(QDate(2026, 4, 1), QTime(0, 10)));
        // A copy taken before the refresh; comparing it afterwards proves that the new figures
        // come from the clock and not from a changed bill.
        const QList<Bill> stored = _world->repos.bills.bills;
        screen->activateWindow();
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_VERIFY(!screen->isRefreshing());
        QVERIFY(_world->repos.bills.bills == stored);
        QCOMPARE(shown(),
            (QStringList { u"This Month Expected | ₹1,200 | Rent dues for April 2026"_s,
                u"This Month Collected | ₹300 | 25% collection rate"_s, u"April 2026"_s,
                u"31 days overdue"_s }));
    }

    // Bills written elsewhere reach the figures at once (the model reads its tables again after
    // any write to them), also while the page is hidden; other tables change nothing.
    void figuresFollowWhatChangesElsewhere()
    {
        _world->seedPortfolio();
        using DashboardFixture::bill;
        addBill(bill(u"R_MAR"_s, BillingType::rent, u"2026-03"_s, BillStatus::due, 1000, 0));
        OwnerDashboardScreen *screen = open();
        const auto collected
            = [screen] { return tileTexts(screen, u"moneyTiles"_s).at(1).section(u" | "_s, 1, 1); };
        QCOMPARE(collected(), u"₹0"_s);

        // Changed as a copy and stored whole, with paid, remaining and status kept in step: 400 +
        // 600 = 1000.
        Bill paid = _world->repos.bills.bills.first();
        paid.paidAmount = 400;
        paid.remainingAmount = 600;
        paid.status = BillStatus::partiallyPaid;
        _world->repos.bills.bills.first() = paid;
        // Changing the list tells nobody; this announcement is what makes the model read again.
        // The figure follows after an asynchronous load, hence the repeated comparison.
        TestSupport::tellWritten({ u"bills"_s });
        QTRY_COMPARE(collected(), u"₹400"_s);
        const int reads = _world->repos.bills.callCount(u"getBillOverview"_s);
        // Neither table feeds the dashboard, so the number of reads must stay the same.
        TestSupport::tellWritten({ u"custom_services"_s, u"settings"_s });
        QCOMPARE(_world->repos.bills.callCount(u"getBillOverview"_s), reads);

        screen->hide();
        paid.paidAmount = 1000;
        paid.remainingAmount = 0;
        paid.status = BillStatus::paid;
        _world->repos.bills.bills.first() = paid;
        TestSupport::tellWritten({ u"payments"_s });
        // Compared without waiting: the read starts within the announcement itself, although the
        // page is hidden, and a write to payments counts as much as one to bills.
        QCOMPARE(_world->repos.bills.callCount(u"getBillOverview"_s), reads + 1);
        // The load has to end while the page is still hidden, so that the comparison after show()
        // finds the new figure already in place.
        QTRY_VERIFY(!_world->context->model<DashboardViewModel>().isLoading());
        screen->show();
        QCOMPARE(collected(), u"₹1,000"_s);
    }
};

TOLVEX_TEST_MAIN(TestOwnerDashboardScreen)
#include "tst_owner_dashboard_screen.moc"
