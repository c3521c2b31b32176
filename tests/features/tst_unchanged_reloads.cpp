/*
 * Tests when the billing, dashboard, property and tenant models may keep the lists they hold and
 * when they must read the database again. The usual path is to seed a file, build the models,
 * write something, reload and compare. List sharing tells a kept list from an equal one read anew,
 * and freshly built repositories supply the expected content after a change. Writes come from the
 * test's own connection, from repositories and from a second connection to the same file. Further
 * cases cover the widgets of the dashboard screen, the change of day and a database closed and
 * reopened.
 */
#include "data/repositories/repository_fixture.h"
#include "data/repositories/sqlite_billing_fixture.h"
#include "support/test_main.h"

#include "core/database/connection/sqlite_connection.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"

#include "shared/context/app_context.h"

#include <QPointer>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// Where a test's write comes from.
enum class Writer { ourConnection, repositorySave, anotherConnection };

// A change between two reloads, for the reads of only what changed.
enum class Change {
    billInserted,
    billUpdated,
    billDeleted,
    paymentRecorded,
    unrelatedTable,
    rolledBack,
    // The stored row gives way to one with another id, so a single statement both removes a bill
    // and adds one.
    billReplacedOnItsKey,
    anotherConnection,
};

// Comparing maps checks each field that toMap gives, and comparing them as lists checks the order
// of the records as well.
template<typename Record> QList<QVariantMap> mapsOf(const QList<Record> &records)
{
    QList<QVariantMap> maps;
    for (const Record &record : records)
        maps << record.toMap();
    return maps;
}

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Change)

// A reload over an unchanged database keeps the lists it holds (screens then rebuild nothing);
// any write in between, from wherever it comes, and a new day make it read again. The billing,
// dashboard, property and tenant models over the real SQLite repositories, on a fresh file per
// test.
class TestUnchangedReloads : public SqliteBillingFixture
{
    Q_OBJECT

    std::unique_ptr<BillingViewModel> _billing;
    std::unique_ptr<DashboardViewModel> _dashboard;
    std::unique_ptr<PropertyViewModel> _propertyModel;
    std::unique_ptr<TenantViewModel> _tenantModel;

    // Call this after seeding, because each model starts its first load when it is built. The wait
    // ends once none of the four is loading, so a test starts from settled lists.
    void makeModels()
    {
        _billing = std::make_unique<BillingViewModel>(
            _bills, _engine, _payments, _paymentService, _work);
        _dashboard = std::make_unique<DashboardViewModel>(
            DashboardViewModel::Repositories { _bills, _payments, _properties, _tenants, _units });
        _propertyModel = std::make_unique<PropertyViewModel>(_buildings, _properties, _units);
        _tenantModel = std::make_unique<TenantViewModel>(_tenants, _users, _work);
        QTRY_VERIFY_WITH_TIMEOUT(!_billing->isLoading() && !_dashboard->isLoading()
                && !_propertyModel->isLoading() && !_tenantModel->isLoading(),
            5000);
    }
    // The loads run one after another. Billing goes first because its load may store refreshed
    // bill statuses, which the dashboard then reads from the database.
    void reload()
    {
        runSync(_billing->loadBillingData());
        runSync(_dashboard->refreshDashboard());
        runSync(_propertyModel->loadAllData());
        runSync(_tenantModel->loadTenants());
    }
    // For anotherConnection the statement runs on a second SqliteConnection to the same file,
    // which is gone when the block ends. The other writers use the test's own connection.
    static void write(Writer writer, const QString &sql, const QVariantList &values)
    {
        if (writer == Writer::anotherConnection) {
            const QString path = runSync(AppDatabase::database()).path();
            SqliteConnection other(path);
            other.execute(sql, values);
        } else {
            exec(sql, values);
        }
    }

private slots:
    // 10 March 2026: BILL_MAR is due on 5 March and still stored as due; BILL_APR is upcoming.
    void init()
    {
        _platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        openFreshDatabase();
        // Rows go in before the rows that refer to them: property, unit and tenant, then the
        // agreement, its bills and a payment.
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        runSync(_units.saveUnit(makeUnit(u"UNIT_1"_s, u"PROP_1"_s)));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        const TenancyAgreement agreement
            = makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        runSync(_agreements.saveAgreement(agreement));
        Bill march = makeBill(u"BILL_MAR"_s, agreement, u"2026-03"_s);
        // The due date is two days after the clock's 10 March, so the bill is not late when a test
        // starts. Tests that need it overdue move the clock or the date.
        march.dueDate = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        Bill april = makeBill(u"BILL_APR"_s, agreement, u"2026-04"_s);
        april.status = BillStatus::upcoming;
        runSync(_bills.saveBills({ march, april }));
        runSync(_payments.savePayment(makePayment(u"PAY_1"_s, march, QDate(2026, 3, 1))));
    }
    // Qt Test runs all test functions on one object, so models left here would live on into the
    // next test, whose init opens a different database.
    void cleanup()
    {
        _billing.reset();
        _dashboard.reset();
        _propertyModel.reset();
        _tenantModel.reset();
    }

    void nothingWrittenKeepsWhatIsHeld()
    {
        makeModels();
        // Copying a QList shares its data block. While these copies live, isSharedWith is true
        // only if the model still holds the same block; a list read again would be equal but not
        // shared.
        const QList<Bill> bills = _billing->bills();
        const QList<Payment> payments = _billing->payments();
        const QList<Unit> units = _dashboard->units();
        const QList<BillOverview::Sums> sums = _dashboard->billSums();
        const QList<Unit> propertyUnits = _propertyModel->units();
        const QList<Property> properties = _propertyModel->properties();
        const QList<Tenant> tenants = _tenantModel->tenants();
        reload();
        // The second reload checks that the first one left the models able to recognise an
        // unchanged database again.
        reload();
        QVERIFY(_propertyModel->units().isSharedWith(propertyUnits));
        QVERIFY(_propertyModel->properties().isSharedWith(properties));
        QVERIFY(_tenantModel->tenants().isSharedWith(tenants));
        QVERIFY(_billing->bills().isSharedWith(bills));
        QVERIFY(_billing->payments().isSharedWith(payments));
        QVERIFY(_dashboard->units().isSharedWith(units));
        QVERIFY(_dashboard->billSums().isSharedWith(sums));
        // Lists that stayed empty, or a load that failed, could also look unchanged. The count and
        // the missing error rule that out.
        QCOMPARE(_billing->bills().size(), 2);
        QVERIFY(!_billing->lastError());
    }

    void aWriteReadsAgain_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("a statement on our connection") << Writer::ourConnection;
        QTest::newRow("a save through a repository") << Writer::repositorySave;
        QTest::newRow("another connection to the file") << Writer::anotherConnection;
    }
    void aWriteReadsAgain()
    {
        QFETCH(Writer, writer);
        makeModels();
        // A reload before the write gives the models every reason to take their lists as current,
        // so only the write can make the next one read again.
        reload();
        if (writer == Writer::repositorySave) {
            const Bill march = runSync(_bills.getBillById(u"BILL_MAR"_s)).value();
            // The repository branch stores the same amounts as the SQL branch, 21000 and 7000, so
            // one set of checks serves all three writers.
            runSync(_bills.saveBill(march.copyWith({ .totalAmount = 21000.0 })));
            Payment payment = runSync(_payments.getPaymentById(u"PAY_1"_s)).value();
            payment.amount = 7000.0;
            runSync(_payments.savePayment(payment));
        } else {
            write(writer, u"UPDATE bills SET total_amount = 21000.0 WHERE id = 'BILL_MAR'"_s, {});
            write(writer, u"UPDATE payments SET amount = 7000.0 WHERE id = 'PAY_1'"_s, {});
        }
        reload();
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->totalAmount, 21000.0);
        QCOMPARE(_billing->payments().first().amount, 7000.0);
        // The clock stands in March, so the expected rent is BILL_MAR's new amount alone and the
        // April bill adds nothing.
        QCOMPARE(_dashboard->thisMonthExpectedRent(), 21000.0);
        QCOMPARE(_dashboard->recentPayments().first().amount, 7000.0);

        // A write to a table the billing model does not list: the bills read again are the same
        // records, so they stay the very list held, whoever wrote.
        const QList<Bill> bills = _billing->bills();
        // The repository row falls back to our own connection here, since this step is a plain SQL
        // statement.
        write(writer == Writer::repositorySave ? Writer::ourConnection : writer,
            u"UPDATE tenants SET full_name = 'Asha Rao' WHERE id = 'TNT_1'"_s, {});
        reload();
        QVERIFY(_billing->bills().isSharedWith(bills));
        QCOMPARE(_dashboard->getTenant(u"TNT_1"_s)->fullName, u"Asha Rao"_s);
        QCOMPARE(_tenantModel->tenants().first().fullName, u"Asha Rao"_s);

        // Both the property model and the dashboard list units, so this one write has to reach the
        // two of them.
        write(writer == Writer::repositorySave ? Writer::ourConnection : writer,
            u"UPDATE units SET unit_number = '909' WHERE id = 'UNIT_1'"_s, {});
        reload();
        QCOMPARE(_propertyModel->units().first().unitNumber, u"909"_s);
        QCOMPARE(_dashboard->getUnit(u"UNIT_1"_s)->unitNumber, u"909"_s);
    }

    void aChangeShowsAsAFullReadShowsIt_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("a bill inserted") << Change::billInserted;
        QTest::newRow("a bill updated") << Change::billUpdated;
        QTest::newRow("a bill deleted") << Change::billDeleted;
        QTest::newRow("a payment recorded") << Change::paymentRecorded;
        QTest::newRow("a write to a table of no bill") << Change::unrelatedTable;
        QTest::newRow("a unit of work rolled back") << Change::rolledBack;
        QTest::newRow("a bill replaced on its period") << Change::billReplacedOnItsKey;
        QTest::newRow("another connection's write") << Change::anotherConnection;
    }
    // After each change the models hold what repositories that keep nothing read from the file:
    // the same records in the same order, and the same figures.
    void aChangeShowsAsAFullReadShowsIt()
    {
        QFETCH(Change, change);
        makeModels();
        reload();
        // These copies keep the old data blocks alive, so the unrelated-table case can later ask
        // whether the very same lists are still held.
        const QList<Bill> billsBefore = _billing->bills();
        const QList<Payment> paymentsBefore = _billing->payments();
        const QList<BillOverview::Sums> sumsBefore = _dashboard->billSums();
        // A copy from before the change, used to build the updated bills and as the baseline for
        // the amounts checked at the end.
        const Bill march = _billing->findBill(u"BILL_MAR"_s).value();
        switch (change) {
        case Change::billInserted: {
            const TenancyAgreement agreement
                = runSync(_agreements.getAgreementById(u"AGR_1"_s)).value();
            runSync(_bills.saveBill(makeBill(u"BILL_MAY"_s, agreement, u"2026-05"_s)));
            break;
        }
        case Change::billUpdated:
            runSync(_bills.saveBill(march.copyWith({ .totalAmount = 21000.0 })));
            break;
        case Change::billDeleted:
            // A deleted row can no longer be read, so the reload has to notice that it is missing
            // and drop it from the held list.
            exec(u"DELETE FROM bills WHERE id = 'BILL_APR'"_s);
            break;
        case Change::paymentRecorded: {
            PaymentService::Request request;
            request.billId = march.id;
            request.amount = 2500.0;
            request.paymentDate = _platform.clock.now();
            request.recordedBy = u"API_1"_s;
            // Here the write comes through the billing model itself, and it touches two tables: a
            // payment is added and the bill's paid amount rises.
            runSync(_billing->recordPayment(request));
            break;
        }
        case Change::unrelatedTable:
            exec(u"UPDATE tenants SET full_name = 'Asha Rao' WHERE id = 'TNT_1'"_s);
            break;
        case Change::rolledBack: {
            // The bill is saved inside the unit and then the exception ends it, so the 99000 must
            // never show. The unit has to roll back and pass the exception on with its type.
            const auto undone = [this, march](WriteScope &scope) {
                _bills.saveBill(scope, march.copyWith({ .totalAmount = 99000.0 }));
                throw std::runtime_error("undone");
            };
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runSync(_work.run(undone)));
            break;
        }
        case Change::billReplacedOnItsKey: {
            // As a merge writes a pulled bill: the stored one of the same period goes with it.
            QStringList columns = Bill::columns();
            // The values start as a copy of the column names, and only the id is swapped for a
            // literal. The SELECT therefore yields BILL_APR's own row under the id BILL_APR2.
            QStringList values = columns;
            values[values.indexOf(u"id"_s)] = u"'BILL_APR2'"_s;
            // The new id clashes with no stored id, so the old row is removed through the unique
            // key on the bill's period. No DELETE statement names BILL_APR.
            exec(u"INSERT OR REPLACE INTO bills ("_s + columns.join(u", "_s) + u") SELECT "_s
                + values.join(u", "_s) + u" FROM bills WHERE id = 'BILL_APR'"_s);
            break;
        }
        case Change::anotherConnection:
            write(Writer::anotherConnection,
                u"UPDATE bills SET paid_amount = 100.0 WHERE id = 'BILL_APR'"_s, {});
            break;
        }
        reload();

        // Built after the change, these repositories cannot hold anything read before it. The
        // queue comes first because the others are constructed from it.
        SqliteSyncQueueRepository queue;
        SqliteBillRepository bills(queue);
        SqlitePaymentRepository payments(queue);
        SqlitePropertyRepository properties(queue);
        SqliteTenantRepository tenants(queue);
        SqliteUnitRepository units(queue);
        QCOMPARE(mapsOf(_billing->bills()), mapsOf(runSync(bills.getAllBills(std::nullopt))));
        QCOMPARE(
            mapsOf(_billing->payments()), mapsOf(runSync(payments.getAllPayments(std::nullopt))));
        QCOMPARE(mapsOf(_tenantModel->tenants()), mapsOf(runSync(tenants.getAllTenants())));
        QCOMPARE(mapsOf(_propertyModel->units()), mapsOf(runSync(units.getAllUnits())));
        // A new dashboard over the new repositories works out its sums from scratch, so the
        // figures need no hand-made expectations. It loads on construction and must finish before
        // it is compared.
        DashboardViewModel fresh(
            DashboardViewModel::Repositories { bills, payments, properties, tenants, units });
        QTRY_VERIFY_WITH_TIMEOUT(!fresh.isLoading(), 5000);
        QCOMPARE(_dashboard->billSums(), fresh.billSums());
        QCOMPARE(mapsOf(_dashboard->overdueBills()), mapsOf(fresh.overdueBills()));
        QCOMPARE(mapsOf(_dashboard->upcomingBills()), mapsOf(fresh.upcomingBills()));
        QCOMPARE(mapsOf(_dashboard->recentPayments()), mapsOf(fresh.recentPayments()));
        QCOMPARE(mapsOf(_dashboard->tenants()), mapsOf(fresh.tenants()));
        QCOMPARE(_dashboard->thisMonthExpectedRent(), fresh.thisMonthExpectedRent());
        QCOMPARE(_dashboard->thisMonthCollectedRent(), fresh.thisMonthCollectedRent());
        QCOMPARE(_dashboard->totalOutstandingAmount(), fresh.totalOutstandingAmount());

        // The comparison above would also pass if both sides missed the change. These checks name
        // the expected outcome of each case.
        switch (change) {
        case Change::billInserted:
            QVERIFY(_billing->findBill(u"BILL_MAY"_s));
            break;
        case Change::billUpdated:
            QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->totalAmount, 21000.0);
            break;
        case Change::billDeleted:
            QVERIFY(!_billing->findBill(u"BILL_APR"_s));
            break;
        case Change::paymentRecorded:
            // PAY_1 from init and the payment just recorded make two, and the bill's paid amount
            // must have grown by exactly 2500.
            QCOMPARE(_billing->payments().size(), 2);
            QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->paidAmount, march.paidAmount + 2500.0);
            break;
        case Change::unrelatedTable:
            // No bill or payment changed: the very lists stay, and so does the overview.
            QVERIFY(_billing->bills().isSharedWith(billsBefore));
            QVERIFY(_billing->payments().isSharedWith(paymentsBefore));
            QVERIFY(_dashboard->billSums().isSharedWith(sumsBefore));
            QCOMPARE(_dashboard->getTenant(u"TNT_1"_s)->fullName, u"Asha Rao"_s);
            break;
        case Change::rolledBack:
            QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->totalAmount, march.totalAmount);
            break;
        case Change::billReplacedOnItsKey:
            QVERIFY(!_billing->findBill(u"BILL_APR"_s));
            QVERIFY(_billing->findBill(u"BILL_APR2"_s));
            // One bill went and one came, so the count stays at two. Three would mean that the
            // replaced bill was still held.
            QCOMPARE(_billing->bills().size(), 2);
            break;
        case Change::anotherConnection:
            QCOMPARE(_billing->findBill(u"BILL_APR"_s)->paidAmount, 100.0);
            break;
        }
    }

    // A reload after a write remakes only the parts of the dashboard whose lists changed: a
    // bill's amount changes the sums (money tiles), not the portfolio read from other tables.
    void theDashboardRemakesOnlyWhatChanged()
    {
        AppContext context(nullptr);
        // The factory gives the screen a dashboard model over this fixture's repositories, so SQL
        // run by the test reaches what the screen shows.
        context.setFactory<DashboardViewModel>([this](AppContext &) {
            return std::make_unique<DashboardViewModel>(DashboardViewModel::Repositories {
                _bills, _payments, _properties, _tenants, _units });
        });
        OwnerDashboardScreen screen(context);
        screen.resize(1200, 3000);
        screen.show();
        runSync(screen.refresh());
        // Events already posted get their turn here, before the widgets are looked up.
        QCoreApplication::processEvents();
        // A QPointer turns null when its widget is deleted. A new widget that happens to be
        // allocated at the old address is therefore not mistaken for the old one.
        const QPointer<QWidget> money = screen.findChild<QWidget *>(u"moneyTiles"_s);
        const QPointer<QWidget> portfolio = screen.findChild<QWidget *>(u"portfolioTiles"_s);
        QVERIFY(money && portfolio);

        exec(u"UPDATE bills SET total_amount = 21000.0 WHERE id = 'BILL_MAR'"_s);
        runSync(screen.refresh());
        QCoreApplication::processEvents();
        QCOMPARE(context.model<DashboardViewModel>().thisMonthExpectedRent(), 21000.0);
        QVERIFY(screen.findChild<QWidget *>(u"moneyTiles"_s) != money.data());
        // The same pointer as before means the portfolio tiles were left alone, while the money
        // tiles beside them were replaced.
        QCOMPARE(screen.findChild<QWidget *>(u"portfolioTiles"_s), portfolio.data());

        // A tenant renamed: the portfolio is made again.
        exec(u"UPDATE tenants SET full_name = 'Asha Rao' WHERE id = 'TNT_1'"_s);
        runSync(screen.refresh());
        QCoreApplication::processEvents();
        QVERIFY(screen.findChild<QWidget *>(u"portfolioTiles"_s) != portfolio.data());
    }

    // The status refresh is skipped only on the day it ran for; the next day its writes are read.
    void aNewDayMakesBillsOverdue()
    {
        makeModels();
        // The baseline on 10 March: the first load has run for that day and found nothing overdue.
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::due);
        QCOMPARE(_dashboard->overdueBills().size(), 0);
        // One minute before midnight on the due date the bill is still due. Two minutes later, at
        // 00:01 on 13 March, it is overdue, so the whole due day counts as in time.
        _platform.clock.set(QDateTime(QDate(2026, 3, 12), QTime(23, 59)));
        reload();
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::due);
        _platform.clock.set(QDateTime(QDate(2026, 3, 13), QTime(0, 1)));
        runSync(_billing->loadBillingData());
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::overdue);
        // Reading through the repository shows that the new status was stored in the database and
        // not just set in the model's list.
        QCOMPARE(runSync(_bills.getBillById(u"BILL_MAR"_s))->status, BillStatus::overdue);
        // The dashboard shows stored statuses: the refresh's write reaches it on its reload.
        runSync(_dashboard->refreshDashboard());
        QCOMPARE(_dashboard->overdueBills().size(), 1);
        QCOMPARE(_dashboard->totalOverdueAmount(), 20000.0);
    }

    // A status the file holds wrongly (written by another program) is put right on the next
    // load, even on the day the statuses were last refreshed.
    void aStaleStatusWrittenElsewhereIsRefreshed()
    {
        makeModels();
        // The due date moves back to 1 March while the stored status stays due. The clock still
        // says 10 March, so a change of day cannot be what triggers the refresh; the other
        // connection's write has to.
        write(Writer::anotherConnection,
            u"UPDATE bills SET due_date = '2026-03-01T00:00:00' WHERE id = 'BILL_MAR'"_s, {});
        runSync(_billing->loadBillingData());
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::overdue);
    }

    // The file closed and opened again, changed meanwhile by another program: the counts of the
    // new connection start afresh, yet nothing held from before is taken as current.
    void aFileOpenedAgainIsReadAgain()
    {
        makeModels();
        // The path is taken while the database is open, because the second connection needs it
        // after the close.
        const QString path = runSync(AppDatabase::database()).path();
        runSync(AppDatabase::close());
        {
            // The braces end the other connection before the database is opened again.
            SqliteConnection other(path);
            other.execute(u"UPDATE bills SET total_amount = 22000.0 WHERE id = 'BILL_MAR'"_s);
        }
        QCOMPARE(runSync(AppDatabase::database()).path(), path);
        // The models were built before the close and are used again as they are, so the lists they
        // hold date from the earlier connection.
        reload();
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->totalAmount, 22000.0);
        QCOMPARE(_dashboard->thisMonthExpectedRent(), 22000.0);
    }
};

TOLVEX_TEST_MAIN(TestUnchangedReloads)
#include "tst_unchanged_reloads.moc"
