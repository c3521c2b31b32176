#include "app/app_services.h"
#include "app/app_services_context.h"
#include "app/route_screens.h"
#include "core/database/connection/database_manager.h"
#include "core/network/api_client.h"
#include "core/services/sync/sync_scheduler.h"
#include "data/database/app_database.h"
#include "data/repositories/repository_fixture.h"
#include "features/agreements/agreement_card.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_agreement_card.h"
#include "features/billing/billing_screen.h"
#include "features/properties/property_card.h"
#include "features/tenants/tenant_card.h"
#include "features/units/unit_card.h"
#include "shared/components/paged_list_view.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kEach = 30; // records of each kind on the server at sign-in: every list scrolls

template<typename Record> void append(QJsonObject &changes, const QString &table, const Record &record)
{
    QJsonArray rows = changes.value(table).toArray();
    rows.append(QJsonObject::fromVariantMap(record.toMap()));
    changes.insert(table, rows);
}

// Thirty properties; thirty units of the first (the unit list shows one property's), each let
// to a tenant, with that lease's bill for the month.
QJsonObject portfolio()
{
    QJsonObject changes;
    for (int i = 0; i < kEach; ++i) {
        const QString n = u"%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        const Property property = RepositoryFixture::makeProperty(u"P"_s + n, u"Property "_s + n);
        const Unit unit
            = RepositoryFixture::makeUnit(u"U"_s + n, u"P00"_s, QString::number(100 + i));
        const Tenant tenant = RepositoryFixture::makeTenant(u"T"_s + n, u"Tenant "_s + n);
        const TenancyAgreement agreement
            = RepositoryFixture::makeAgreement(u"A"_s + n, tenant.id, unit.propertyId, unit.id);
        append(changes, u"properties"_s, property);
        append(changes, u"units"_s, unit);
        append(changes, u"tenants"_s, tenant);
        append(changes, u"tenancy_agreements"_s, agreement);
        append(changes, u"bills"_s, RepositoryFixture::makeBill(u"B"_s + n, agreement, u"2026-12"_s));
    }
    return changes;
}

// One more of each, made on another device: each sorts first on its list (names, unit numbers,
// the latest start), so its card is the first one whatever page the list shows.
struct Arrivals
{
    Property property = RepositoryFixture::makeProperty(u"P_NEW"_s, u"Aaron Heights"_s);
    Unit unit = RepositoryFixture::makeUnit(u"U_NEW"_s, u"P00"_s, u"001"_s);
    Tenant tenant = RepositoryFixture::makeTenant(u"T_NEW"_s, u"Aaron Mehta"_s);
    TenancyAgreement agreement = RepositoryFixture::makeAgreement(
        u"A_NEW"_s, u"T_NEW"_s, u"P00"_s, u"U_NEW"_s, QDate(2026, 6, 1));
    Bill bill = RepositoryFixture::makeBill(u"B_NEW"_s, agreement, u"2026-12"_s);

    QJsonObject changes() const
    {
        QJsonObject changes;
        append(changes, u"properties"_s, property);
        append(changes, u"units"_s, unit);
        append(changes, u"tenants"_s, tenant);
        append(changes, u"tenancy_agreements"_s, agreement);
        append(changes, u"bills"_s, bill);
        return changes;
    }
};

// The id of the record a card of one of the five lists shows.
QString recordOf(QWidget *card)
{
    if (auto *shown = qobject_cast<PropertyCard *>(card))
        return shown->property().id;
    if (auto *shown = qobject_cast<UnitCard *>(card))
        return shown->unit().id;
    if (auto *shown = qobject_cast<TenantCard *>(card))
        return shown->tenant().id;
    if (auto *shown = qobject_cast<AgreementCard *>(card))
        return shown->agreement().id;
    if (auto *shown = qobject_cast<BillingAgreementCard *>(card))
        return shown->agreement().id;
    return {};
}

// The list shows its rows again and has made every changed card.
bool settled(const PagedListView *list)
{
    return !list->isLoading() && !list->isRefreshing();
}

QString firstCard(const PagedListView *list)
{
    return list->cardCount() > 0 ? recordOf(list->cardAt(0)) : QString();
}

} // namespace

// Records another device made reach the server; the sync that runs after an hour in the
// foreground merges them, and every open list shows them in place, without anyone asking.
class TestScheduledPullLists : public QObject
{
    Q_OBJECT

    struct OpenList
    {
        QString route;
        std::unique_ptr<QWidget> window;
        PagedListView *list = nullptr;
        int scrolledTo = 0;
    };

    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppContext> _context;
    TestSupport::DevAccount _account;
    std::vector<OpenList> _open;

    // The screen of `route` in a window of its own, its first page of cards made, scrolled down
    // a little.
    void open(const QString &route)
    {
        OpenList shown { .route = route, .window = std::make_unique<QWidget>() };
        auto *layout = new QVBoxLayout(shown.window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *screen = RouteScreens::create(route, *_context, shown.window.get());
        layout->addWidget(screen);
        shown.window->resize(1000, 640);
        shown.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        shown.list = screen->findChild<PagedListView *>();
        QVERIFY2(shown.list, qPrintable(route));
        QTRY_VERIFY2_WITH_TIMEOUT(shown.list->cardCount() >= 12, qPrintable(route), 10000);
        QScrollBar *bar = shown.list->verticalScrollBar();
        QTRY_VERIFY2(bar->maximum() > 400, qPrintable(route));
        bar->setValue(200);
        QTRY_VERIFY(!shown.list->pager().isLoadingMore());
        shown.scrolledTo = bar->value();
        QVERIFY(shown.scrolledTo > 0);
        _open.push_back(std::move(shown));
    }

    // What the scheduler does after an hour in the foreground, on fake time.
    void runTheHourlySync(const Arrivals &arrivals)
    {
        _server->sync().store().push(_account.account.id, arrivals.changes());
        SyncScheduler scheduler;
        runSync(scheduler.initialize());
        SyncService &sync = *_services->syncService;
        const int pullsBefore = _server->requestCount(u"/sync/pull"_s);
        _platform->timers.advance(std::chrono::seconds(SyncScheduler::kActiveIntervalSeconds));
        QTRY_VERIFY_WITH_TIMEOUT(_server->requestCount(u"/sync/pull"_s) > pullsBefore, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!sync.isSyncing(), 10000);
        QVERIFY(sync.lastResult());
        QVERIFY2(sync.lastResult()->success, qPrintable(sync.lastResult()->message));
    }

private slots:
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().clearToken();
        _account = TestSupport::createDevAccount(*_server);
        _server->sync().store().push(_account.account.id, portfolio());
        _services = std::make_unique<AppServices>(AppServices::build());
        _context = std::make_unique<AppServicesContext>(*_services);
        MockAuthProvider &auth = _context->authProvider();
        QVERIFY(QTest::qWaitFor([&auth] { return !auth.isCheckingAuth(); }, 5000));
        // The first sign-in on this computer pulls the portfolio.
        QVERIFY(runSync(auth.loginWithApi(_account.account.email, _account.password)));
        SyncService &sync = *_services->syncService;
        QTRY_VERIFY_WITH_TIMEOUT(sync.lastResult().has_value() && !sync.isSyncing(), 10000);
        QVERIFY2(sync.lastResult()->success, qPrintable(sync.lastResult()->message));
    }

    void cleanup()
    {
        _open.clear();
        _context.reset();
        _services.reset();
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        _server.reset();
        _platform.reset();
        _home.reset();
    }

    void aScheduledPullShowsOnTheOpenList_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("arrived");
        QTest::newRow("properties") << u"/properties"_s << u"P_NEW"_s;
        QTest::newRow("units") << u"/units"_s << u"U_NEW"_s;
        QTest::newRow("tenants") << u"/tenants"_s << u"T_NEW"_s;
        QTest::newRow("agreements") << u"/agreements"_s << u"A_NEW"_s;
        QTest::newRow("billing desk") << u"/billing"_s << u"A_NEW"_s;
    }

    void aScheduledPullShowsOnTheOpenList()
    {
        QFETCH(QString, route);
        QFETCH(QString, arrived);
        open(route);
        if (QTest::currentTestFailed())
            return;
        const OpenList &shown = _open.front();
        QVERIFY(firstCard(shown.list) != arrived);

        runTheHourlySync(Arrivals());

        QTRY_COMPARE_WITH_TIMEOUT(firstCard(shown.list), arrived, 10000);
        QTRY_VERIFY(settled(shown.list));
        QCOMPARE(shown.list->verticalScrollBar()->value(), shown.scrolledTo);
    }

    // All five lists open at once, as the windows of a user who keeps them side by side; the
    // desk also counts the arrived lease and its bill in its figures.
    void aScheduledPullShowsOnEveryOpenList()
    {
        for (const QString &route :
            { u"/properties"_s, u"/units"_s, u"/tenants"_s, u"/agreements"_s, u"/billing"_s }) {
            open(route);
            if (QTest::currentTestFailed())
                return;
        }
        auto *desk = _open.back().window->findChild<BillingScreen *>();
        QVERIFY(desk);
        const BillingFigures::DeskFigures before = desk->figures();
        QCOMPARE(before.activeLeases, kEach);
        QCOMPARE(before.openBills, kEach);

        const Arrivals arrivals;
        runTheHourlySync(arrivals);

        const QStringList expected { arrivals.property.id, arrivals.unit.id, arrivals.tenant.id,
            arrivals.agreement.id, arrivals.agreement.id };
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (size_t i = 0; i < _open.size(); ++i) {
                    if (firstCard(_open[i].list) != expected.at(int(i)))
                        return false;
                }
                return true;
            }(),
            10000);
        for (const OpenList &shown : _open) {
            QTRY_VERIFY(settled(shown.list));
            QVERIFY2(shown.list->verticalScrollBar()->value() == shown.scrolledTo,
                qPrintable(shown.route));
        }
        QTRY_COMPARE(desk->figures().activeLeases, kEach + 1);
        QCOMPARE(desk->figures().openBills, kEach + 1);
        QVERIFY(desk->figures().totalOutstanding > before.totalOutstanding);
    }
};

TOLVEX_TEST_MAIN(TestScheduledPullLists)
#include "tst_scheduled_pull_lists.moc"
