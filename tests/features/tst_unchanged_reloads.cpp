#include "data/repositories/repository_fixture.h"
#include "data/repositories/sqlite_billing_fixture.h"
#include "support/test_main.h"

#include "core/database/connection/sqlite_connection.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// Where a test's write comes from.
enum class Writer { ourConnection, repositorySave, anotherConnection };

} // namespace

Q_DECLARE_METATYPE(Writer)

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
    void reload()
    {
        runSync(_billing->loadBillingData());
        runSync(_dashboard->refreshDashboard());
        runSync(_propertyModel->loadAllData());
        runSync(_tenantModel->loadTenants());
    }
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
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        runSync(_units.saveUnit(makeUnit(u"UNIT_1"_s, u"PROP_1"_s)));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        const TenancyAgreement agreement
            = makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        runSync(_agreements.saveAgreement(agreement));
        Bill march = makeBill(u"BILL_MAR"_s, agreement, u"2026-03"_s);
        march.dueDate = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        Bill april = makeBill(u"BILL_APR"_s, agreement, u"2026-04"_s);
        april.status = BillStatus::upcoming;
        runSync(_bills.saveBills({ march, april }));
        runSync(_payments.savePayment(makePayment(u"PAY_1"_s, march, QDate(2026, 3, 1))));
    }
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
        const QList<Bill> bills = _billing->bills();
        const QList<Payment> payments = _billing->payments();
        const QList<Unit> units = _dashboard->units();
        const QList<BillOverview::Sums> sums = _dashboard->billSums();
        const QList<Unit> propertyUnits = _propertyModel->units();
        const QList<Property> properties = _propertyModel->properties();
        const QList<Tenant> tenants = _tenantModel->tenants();
        reload();
        reload();
        QVERIFY(_propertyModel->units().isSharedWith(propertyUnits));
        QVERIFY(_propertyModel->properties().isSharedWith(properties));
        QVERIFY(_tenantModel->tenants().isSharedWith(tenants));
        QVERIFY(_billing->bills().isSharedWith(bills));
        QVERIFY(_billing->payments().isSharedWith(payments));
        QVERIFY(_dashboard->units().isSharedWith(units));
        QVERIFY(_dashboard->billSums().isSharedWith(sums));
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
        reload();
        if (writer == Writer::repositorySave) {
            const Bill march = runSync(_bills.getBillById(u"BILL_MAR"_s)).value();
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
        QCOMPARE(_dashboard->thisMonthExpectedRent(), 21000.0);
        QCOMPARE(_dashboard->recentPayments().first().amount, 7000.0);

        // A write to a table neither model lists still reads again: the stamp is the file's.
        const QList<Bill> bills = _billing->bills();
        write(writer == Writer::repositorySave ? Writer::ourConnection : writer,
            u"UPDATE tenants SET full_name = 'Asha Rao' WHERE id = 'TNT_1'"_s, {});
        reload();
        QVERIFY(!_billing->bills().isSharedWith(bills));
        QCOMPARE(_dashboard->getTenant(u"TNT_1"_s)->fullName, u"Asha Rao"_s);
        QCOMPARE(_tenantModel->tenants().first().fullName, u"Asha Rao"_s);

        write(writer == Writer::repositorySave ? Writer::ourConnection : writer,
            u"UPDATE units SET unit_number = '909' WHERE id = 'UNIT_1'"_s, {});
        reload();
        QCOMPARE(_propertyModel->units().first().unitNumber, u"909"_s);
        QCOMPARE(_dashboard->getUnit(u"UNIT_1"_s)->unitNumber, u"909"_s);
    }

    // The status refresh is skipped only on the day it ran for; the next day its writes are read.
    void aNewDayMakesBillsOverdue()
    {
        makeModels();
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::due);
        QCOMPARE(_dashboard->overdueBills().size(), 0);
        _platform.clock.set(QDateTime(QDate(2026, 3, 12), QTime(23, 59)));
        reload();
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::due);
        _platform.clock.set(QDateTime(QDate(2026, 3, 13), QTime(0, 1)));
        runSync(_billing->loadBillingData());
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->status, BillStatus::overdue);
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
        const QString path = runSync(AppDatabase::database()).path();
        runSync(AppDatabase::close());
        {
            SqliteConnection other(path);
            other.execute(u"UPDATE bills SET total_amount = 22000.0 WHERE id = 'BILL_MAR'"_s);
        }
        QCOMPARE(runSync(AppDatabase::database()).path(), path);
        reload();
        QCOMPARE(_billing->findBill(u"BILL_MAR"_s)->totalAmount, 22000.0);
        QCOMPARE(_dashboard->thisMonthExpectedRent(), 22000.0);
    }
};

TOLVEX_TEST_MAIN(TestUnchangedReloads)
#include "tst_unchanged_reloads.moc"
