/*
 * Runs one scenario against seven list screens: the first load fails, the card list shows the
 * error in place of its empty state, and the retry button brings the list back. Each data row
 * supplies a screen factory, a selector for the repository that fails, the name of the failing
 * operation and the expected title. The test body builds a new in-memory context per row, arms the
 * failure before it creates the screen, then clears it before clicking retry.
 */
#include "core/database/connection/database_error.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/billing/billing_screen.h"
#include "features/properties/property_list_screen.h"
#include "features/reports/reports_screen.h"
#include "features/services/service_list_screen.h"
#include "features/tenants/tenant_list_screen.h"
#include "features/units/unit_list_screen.h"
#include "shared/components/app_button.h"
#include "shared/components/load_error_state.h"
#include "shared/components/card_list_view.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/test_main.h"

#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::MemoryAppContext;
using TestSupport::MemoryRepositories;

namespace {

using ScreenFactory = std::function<QWidget *(AppContext &)>;
using Failing = std::function<TestSupport::MemoryRepository &(MemoryRepositories &)>;

// Hides the concrete screen type behind one signature, so that all rows fit the same column. The
// pointer it returns is owned by the caller.
template<typename Screen> ScreenFactory screen()
{
    return [](AppContext &context) { return new Screen(context); };
}

// Differs from the text given to DatabaseError in the test, so matching it proves that the list
// shows the worded reason and not the raw database message.
const QString diskFull = u"The disk is full, so the change was not saved. Free some space on the "
                         "disk and try again."_s;

} // namespace

// Lets addColumn and QFETCH carry these function types. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ScreenFactory)
Q_DECLARE_METATYPE(Failing)

// A list whose load failed says so, with the reason and "Try again", instead of showing the
// empty state of a list that has nothing in it.
class TestLoadErrorState : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

private slots:
    void failedLoadShowsTheErrorAndTryAgain_data()
    {
        QTest::addColumn<ScreenFactory>("make");
        QTest::addColumn<Failing>("repository");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("title");
        // The selectors spell out a reference return type. Without it a lambda would return by
        // value, and the failure could not be armed on the context's own repository.
        QTest::newRow("properties")
            << screen<PropertyListScreen>()
            << Failing([](MemoryRepositories &r) -> TestSupport::MemoryRepository & {
                   return r.properties;
               })
            << u"getAllProperties"_s << u"Couldn't load properties"_s;
        QTest::newRow("units") << screen<UnitListScreen>()
                               << Failing(
                                      [](MemoryRepositories &r) -> TestSupport::MemoryRepository & {
                                          return r.units;
                                      })
                               << u"getAllUnits"_s << u"Couldn't load units"_s;
        QTest::newRow("tenants")
            << screen<TenantListScreen>()
            << Failing([](MemoryRepositories &r) -> TestSupport::MemoryRepository & {
                   return r.tenants;
               })
            << u"getAllTenants"_s << u"Couldn't load tenants"_s;
        QTest::newRow("agreements")
            << screen<AgreementListScreen>()
            << Failing([](MemoryRepositories &r) -> TestSupport::MemoryRepository & {
                   return r.agreements;
               })
            << u"getAllAgreements"_s << u"Couldn't load agreements"_s;
        QTest::newRow("services")
            << screen<ServiceListScreen>()
            << Failing([](MemoryRepositories &r) -> TestSupport::MemoryRepository & {
                   return r.services;
               })
            << u"getAllServices"_s << u"Couldn't load services"_s;
        QTest::newRow("billing")
            << screen<BillingScreen>()
            << Failing(
                   [](MemoryRepositories &r) -> TestSupport::MemoryRepository & { return r.bills; })
            << u"getAllBills"_s << u"Couldn't load agreements"_s;
        // Fails the same operation as the billing row but expects another title, so the title
        // depends on the screen and not on the operation.
        QTest::newRow("reports")
            << screen<ReportsScreen>()
            << Failing(
                   [](MemoryRepositories &r) -> TestSupport::MemoryRepository & { return r.bills; })
            << u"getAllBills"_s << u"Couldn't load transactions"_s;
    }

    void failedLoadShowsTheErrorAndTryAgain()
    {
        QFETCH(ScreenFactory, make);
        QFETCH(Failing, repository);
        QFETCH(QString, operation);
        QFETCH(QString, title);

        auto app = std::make_unique<MemoryAppContext>();
        TestSupport::MemoryRepository &failing = repository(app->repos);
        // Armed before the screen exists, so the failure is in place however early the screen
        // starts to load.
        failing.failOn(
            operation, std::make_exception_ptr(DatabaseError(13, u"database or disk is full"_s)));
        // Declared after the context it refers to, so the screen is destroyed first even when a
        // failed check returns early.
        std::unique_ptr<QWidget> page(make(app->context));
        page->resize(1280, 900);
        page->show();

        auto *list = page->findChild<CardListView *>();
        QVERIFY(list);
        // Waits, because the outcome of the load may arrive only through the event loop. The
        // checks that follow rely on this state having been reached.
        QTRY_VERIFY(list->showsLoadError());
        QVERIFY(!list->showsEmptyState());
        LoadErrorState *error = list->loadErrorState();
        QVERIFY(error->isVisible());
        QVERIFY(!list->emptyState()->isVisible());
        QCOMPARE(error->message(), diskFull);
        bool titled = false;
        // Looks for an exact match among all labels inside the error state, so the test does not
        // depend on which label holds the title.
        for (const QLabel *label : error->findChildren<QLabel *>())
            titled = titled || label->text() == title;
        QVERIFY2(titled, qPrintable(title));

        // The fault is gone: "Try again" loads again and the list shows what there is.
        failing.clearFailures();
        // Taken just before the click, so the earlier failed calls cannot satisfy the wait for a
        // larger count.
        const int before = failing.callCount(operation);
        auto *retry = error->findChild<AppButton *>(u"loadErrorRetry"_s);
        QVERIFY(retry);
        QCOMPARE(retry->text(), u"Try again"_s);
        retry->click();
        QTRY_VERIFY(failing.callCount(operation) > before);
        QTRY_VERIFY(!list->showsLoadError());
        // The test adds no records to the repositories, so a load that succeeds ends in the empty
        // state.
        QTRY_VERIFY(list->showsEmptyState());
        page.reset();
    }
};

TOLVEX_TEST_MAIN(TestLoadErrorState)
#include "tst_load_error_state.moc"
