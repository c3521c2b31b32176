#include "data/repositories/repository_fixture.h"
#include "data/repositories/sqlite_billing_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/core_test_main.h"

#include "core/errors/failure.h"

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// The billing rules over the real SQLite repositories: keys, lookups and writes agree.
class TestBillingOnSqlite : public SqliteBillingFixture
{
    Q_OBJECT

    TenancyAgreement _agreement;

    // A property with a unit (monthly internet, yearly parking), a tenant and the agreement.
    void seedAgreement()
    {
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        UnitService internet = makeUnitService(u"USVC_1"_s, u"UNIT_1"_s, 0);
        internet.serviceId = u"SVC_NET"_s;
        internet.serviceName = u"Internet"_s;
        internet.cost = 999;
        UnitService parking = makeUnitService(u"USVC_2"_s, u"UNIT_1"_s, 1);
        parking.serviceId = u"SVC_PARK"_s;
        parking.serviceName = u"Parking"_s;
        parking.cost = 12000;
        parking.costingInterval = ServiceCostingInterval::annual;
        unit.services = { internet, parking };
        runSync(_units.saveUnit(unit));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        _agreement = makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        runSync(_agreements.saveAgreement(_agreement));
    }

    // Open and settled bills of several kinds, each stored with a status the refresh changes or
    // keeps, and the entries `queued` names waiting for them in the sync queue.
    void seedBillsToRefresh(const QString &queued)
    {
        const auto bill = [this](const QString &id, const QString &period, BillingType type,
                              BillStatus status, double paid = 0) {
            Bill b = makeBill(id, _agreement, period, type);
            b.status = status;
            b.paidAmount = paid;
            b.remainingAmount = b.totalAmount - paid;
            return b;
        };
        Bill partly
            = bill(u"BILL_PART"_s, u"2026-01"_s, BillingType::electricity, BillStatus::due, 5000);
        partly.meterPreviousReading = 1200;
        partly.meterCurrentReading = 1450.5;
        partly.meterUnitsConsumed = 250.5;
        partly.meterRatePerUnit = 8;
        Bill service = bill(u"BILL_SVC"_s, u"2026-01"_s, BillingType::service, BillStatus::overdue);
        service.serviceId = u"SVC_NET"_s;
        service.serviceName = u"Internet"_s;
        service.dueDate = QDateTime(QDate(2026, 1, 20), QTime(0, 0));
        service.notes = u"Internet service charge (monthly) for January 2026"_s;
        const QList<Bill> bills { bill(u"BILL_DEC"_s, u"2025-12"_s, BillingType::rent,
                                      BillStatus::due),
            bill(u"BILL_JAN"_s, u"2026-01"_s, BillingType::rent, BillStatus::due), partly,
            bill(u"BILL_MAR"_s, u"2026-03"_s, BillingType::rent, BillStatus::due), service,
            bill(u"BILL_FEB"_s, u"2026-02"_s, BillingType::rent, BillStatus::upcoming),
            bill(u"BILL_PAID"_s, u"2025-11"_s, BillingType::rent, BillStatus::paid, 20000),
            bill(u"BILL_CANC"_s, u"2025-10"_s, BillingType::rent, BillStatus::cancelled) };
        runSync(_bills.saveBills(bills));
        if (queued == u"nothing"_s) {
            exec(u"DELETE FROM sync_queue"_s);
            exec(u"DELETE FROM sync_outbox"_s);
        } else if (queued == u"updates"_s) {
            exec(u"UPDATE sync_queue SET operation = 'update'"_s);
            exec(u"UPDATE sync_outbox SET operation = 'update'"_s);
        } else if (queued == u"failed"_s) {
            exec(u"UPDATE sync_queue SET status = 'failed', retry_count = 2, "
                 "error_message = 'timed out'"_s);
            exec(u"UPDATE sync_outbox SET attempt_count = 2, last_error = 'timed out'"_s);
        } else if (queued == u"pushed"_s) {
            exec(u"UPDATE sync_queue SET status = 'synced', synced_at = ?"_s,
                { u"2026-01-10T09:01:00.000"_s });
            exec(u"DELETE FROM sync_outbox"_s);
            // Pushed in the very millisecond the refresh stamps its entries with.
            exec(u"INSERT INTO sync_queue (id, table_name, record_id, operation, payload, status, "
                 "created_at) VALUES (?, 'bills', 'BILL_JAN', 'update', '{}', 'synced', ?)"_s,
                { u"SYNC_"_s + QString::number(refreshTime().toMSecsSinceEpoch()) + u"_BILL_JAN"_s,
                    u"2026-01-10T09:01:00.000"_s });
        }
    }
    static QDateTime refreshTime() { return QDateTime(QDate(2026, 1, 10), QTime(9, 5, 0, 250)); }

private slots:
    void init()
    {
        _platform.clock.set(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        openFreshDatabase();
        seedAgreement();
    }

    void generatesOnceAndRecordsPayments()
    {
        const QList<Bill> made = runSync(_engine.generateRecurringRentDues(2));
        QCOMPARE(made.size(), 7);
        QCOMPARE(count(u"bills"_s), 7);
        QVERIFY(runSync(_engine.generateRecurringRentDues(2)).isEmpty());
        QVERIFY(runSync(_engine.generateServiceDuesForUnit(makeUnit(u"UNIT_1"_s, u"PROP_1"_s)))
                    .isEmpty());
        QCOMPARE(count(u"bills"_s), 7);
        QCOMPARE(rows(u"SELECT COUNT(*) AS n FROM bills WHERE billing_type = 'svc_SVC_NET'"_s)
                     .first()
                     .value("n")
                     .toInt(),
            3);

        const Bill january = made.first();
        QCOMPARE(january.billingPeriod, u"2026-01"_s);
        const Payment payment = runSync(_paymentService.recordPayment(
            { january.id, 20000.5, QDateTime(QDate(2026, 1, 9), QTime(0, 0)), PaymentMethod::cash,
                std::nullopt, std::nullopt, u"API_1"_s }));
        QCOMPARE(payment.amount, 20000.0);
        const Bill stored = *runSync(_bills.getBillById(january.id));
        QCOMPARE(stored.status, BillStatus::paid);
        QCOMPARE(stored.paidAmount, 20000.0);
        QCOMPARE(stored.remainingAmount, 0.0);
        QCOMPARE(count(u"audit_records"_s), 1);
        QCOMPARE(count(u"payments"_s), 1);

        // After the due date the open January bills are overdue; the paid one stays paid.
        _platform.clock.set(QDateTime(QDate(2026, 2, 6), QTime(9, 0)));
        runSync(_engine.refreshAllBillStatuses());
        QStringList statuses;
        for (const Bill &b : runSync(_bills.getAllBills(std::nullopt))) {
            if (b.billingPeriod == u"2026-01"_s || b.billingPeriod == u"2026-Annual"_s)
                statuses << b.storedBillingType() + u' ' + Enums::name(b.status);
        }
        statuses.sort();
        QCOMPARE(statuses,
            (QStringList { u"rent paid"_s, u"svc_SVC_NET overdue"_s, u"svc_SVC_PARK overdue"_s }));
    }

    // A due day whose midnight a clock change skips: the bills are stored on that day and every
    // later read of the bills still works.
    void billsDueOnADayWithoutAMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<QDate>("due");
        QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 3, 10) << 26
                               << QDate(2024, 4, 26);
        QTest::newRow("Santiago") << QByteArray("America/Santiago") << QDate(2024, 8, 10) << 8
                                  << QDate(2024, 9, 8);
    }

    void billsDueOnADayWithoutAMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(int, dueDay);
        QFETCH(QDate, due);
        const TestSupport::ScopedTimeZone inZone(zone.constData());
        _platform.clock.set(QDateTime(today, QTime(9, 0)));
        TenancyAgreement agreement = _agreement;
        agreement.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        agreement.endDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        agreement.rentDueDay = dueDay;
        runSync(_agreements.saveAgreement(agreement));

        // Rent, the monthly internet and the yearly parking.
        QCOMPARE(runSync(_engine.generateRecurringRentDues(0)).size(), 3);
        const QList<Bill> stored = runSync(_bills.getAllBills(std::nullopt));
        QCOMPARE(stored.size(), 3);
        for (const Bill &bill : stored) {
            QVERIFY(bill.dueDate.isValid());
            QCOMPARE(bill.dueDate.date(), due);
        }
        for (const QVariantMap &row : rows(u"SELECT due_date FROM bills"_s))
            QVERIFY(row.value("due_date").toString().startsWith(due.toString(Qt::ISODate)));
        QCOMPARE(runSync(_bills.getBillById(stored.first().id))->dueDate.date(), due);
    }

    void aBillWithAnInvalidDueTimeIsRefused()
    {
        const TestSupport::ScopedTimeZone inZone("Africa/Cairo");
        Bill bill = makeBill(u"BILL_X"_s, _agreement, u"2024-03"_s);
        bill.dueDate = QDateTime(QDate(2024, 4, 26), QTime(0, 0));
        QVERIFY(!bill.dueDate.isValid());
        try {
            runSync(_bills.saveBill(bill));
            QFAIL("the bill was saved");
        } catch (const ValidationFailure &failure) {
            QVERIFY2(
                failure.message().contains(u"2024-04-26 00:00"_s), qPrintable(failure.message()));
        }
        bill.dueDate = QDateTime();
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runSync(_bills.saveBill(bill)));
        QCOMPARE(count(u"bills"_s), 0);
        QCOMPARE(
            rows(u"SELECT COUNT(*) AS n FROM sync_queue WHERE record_id = ?"_s, { u"BILL_X"_s })
                .first()
                .value("n")
                .toInt(),
            0);
        QVERIFY(runSync(_bills.getAllBills(std::nullopt)).isEmpty());
    }

    // A payment is one unit: whichever of its writes the database refuses, the bill, the
    // payments, the audit records, the sync queue and the outbox are as they were, and the
    // refusal reaches the caller unchanged.
    void aRefusedWriteLeavesNothingOfThePayment_data()
    {
        QTest::addColumn<WriteFault>("fault");
        QTest::newRow("the payment row") << WriteFault::insertInto(u"payments"_s);
        QTest::newRow("the payment's queue entry") << WriteFault::queueOf(u"payments"_s);
        QTest::newRow("the bill row") << WriteFault::updateOf(u"bills"_s);
        QTest::newRow("the bill's queue entry") << WriteFault::queueOf(u"bills"_s);
        QTest::newRow("the audit record") << WriteFault::insertInto(u"audit_records"_s);
    }

    void aRefusedWriteLeavesNothingOfThePayment()
    {
        QFETCH(WriteFault, fault);
        const Bill bill = makeBill(u"BILL_1"_s, _agreement, u"2026-01"_s);
        runSync(_bills.saveBill(bill));
        const PaymentService::Request request { bill.id, 5000,
            QDateTime(QDate(2026, 1, 9), QTime(0, 0)), PaymentMethod::upi, u"UTR1"_s, std::nullopt,
            u"API_1"_s };
        const QStringList before = snapshot();
        {
            const auto refused = fault.install();
            QCOMPARE(errorOf(_paymentService.recordPayment(request)), RefusedWrite::reported());
        }
        QCOMPARE(snapshot(), before);

        // Nothing was left half done: the same payment goes through once the fault is gone.
        runSync(_paymentService.recordPayment(request));
        QCOMPARE(runSync(_bills.getBillById(bill.id))->paidAmount, 5000.0);
        QCOMPARE(count(u"payments"_s), 1);
        QCOMPARE(count(u"audit_records"_s), 1);
    }

    // The second payment starts before the first has finished: each reads the bill inside its
    // own unit, after the one before it was written, so neither amount is lost.
    void paymentsRecordedBackToBackBothCount()
    {
        const Bill bill = makeBill(u"BILL_1"_s, _agreement, u"2026-01"_s);
        runSync(_bills.saveBill(bill));
        const QDateTime day(QDate(2026, 1, 9), QTime(0, 0));
        const PaymentService::Request first { bill.id, 5000, day, PaymentMethod::cash, std::nullopt,
            std::nullopt, u"API_1"_s };
        const PaymentService::Request second { bill.id, 3000, day, PaymentMethod::upi, std::nullopt,
            std::nullopt, u"API_1"_s };
        QCoro::Task<Payment> recordingFirst = _paymentService.recordPayment(first);
        QCoro::Task<Payment> recordingSecond = _paymentService.recordPayment(second);
        runSync(std::move(recordingFirst));
        runSync(std::move(recordingSecond));
        const Bill stored = *runSync(_bills.getBillById(bill.id));
        QCOMPARE(stored.paidAmount, 8000.0);
        QCOMPARE(stored.remainingAmount, 12000.0);
        QCOMPARE(stored.status, BillStatus::partiallyPaid);
        QCOMPARE(count(u"payments"_s), 2);
        QCOMPARE(count(u"audit_records"_s), 2);
    }

    // A refusal inside the unit (the bill is already settled) stores nothing either.
    void aRefusalFoundInsideTheUnitStoresNothing()
    {
        Bill bill = makeBill(u"BILL_1"_s, _agreement, u"2026-01"_s);
        bill.status = BillStatus::waived;
        runSync(_bills.saveBill(bill));
        const QStringList before = snapshot();
        const PaymentService::Request request { bill.id, 100,
            QDateTime(QDate(2026, 1, 9), QTime(0, 0)), PaymentMethod::cash, std::nullopt,
            std::nullopt, u"API_1"_s };
        QVERIFY_THROWS_EXCEPTION(
            BusinessRuleFailure, runSync(_paymentService.recordPayment(request)));
        QCOMPARE(snapshot(), before);
    }

    // A status refresh stores every change as one unit: a refused write of the last changed
    // bill leaves the earlier ones unchanged too.
    void aRefusedStatusWriteLeavesEveryStatusAsItWas()
    {
        runSync(_bills.saveBill(makeBill(u"BILL_DEC"_s, _agreement, u"2025-12"_s)));
        runSync(_bills.saveBill(makeBill(u"BILL_NOV"_s, _agreement, u"2025-11"_s)));
        const QStringList before = snapshot();
        {
            // The bills are worked through latest due first: November's is the last.
            const RefusedWrite refused(u"bills"_s, { u"UPDATE"_s }, u"NEW.id = 'BILL_NOV'"_s);
            QCOMPARE(errorOf(_engine.refreshAllBillStatuses()), RefusedWrite::reported());
        }
        QCOMPARE(snapshot(), before);
        runSync(_engine.refreshAllBillStatuses());
        QCOMPARE(runSync(_bills.getBillById(u"BILL_DEC"_s))->status, BillStatus::overdue);
        QCOMPARE(runSync(_bills.getBillById(u"BILL_NOV"_s))->status, BillStatus::overdue);
    }

    // The refresh stores and queues, row for row, what storing each changed status on its own
    // (update, read back, queue) does, whatever entries the bills have waiting.
    void aRefreshWritesWhatEachStatusUpdateWrites_data()
    {
        QTest::addColumn<QString>("queued");
        QTest::newRow("nothing queued, as after a pull") << u"nothing"_s;
        QTest::newRow("creates waiting, never pushed") << u"creates"_s;
        QTest::newRow("updates waiting") << u"updates"_s;
        QTest::newRow("failed pushes waiting") << u"failed"_s;
        QTest::newRow("pushed, one in the refresh's millisecond") << u"pushed"_s;
    }
    void aRefreshWritesWhatEachStatusUpdateWrites()
    {
        QFETCH(QString, queued);
        seedBillsToRefresh(queued);
        const QStringList seeded = snapshot();
        _platform.clock.set(refreshTime());
        runSync(_engine.refreshAllBillStatuses());
        const QStringList refreshed = snapshot();

        // The same bills in a file of their own, each changed status stored on its own.
        _platform.clock.set(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        openFreshDatabase();
        seedAgreement();
        seedBillsToRefresh(queued);
        QCOMPARE(snapshot(), seeded);
        _platform.clock.set(refreshTime());
        const QDate today = refreshTime().date();
        BillRepository &bills = _bills;
        const auto eachOnItsOwn = [&bills, today](WriteScope &scope) {
            for (const BillRepository::StatusFacts &bill : bills.getStatusFacts(scope)) {
                if (bill.status == BillStatus::paid || bill.status == BillStatus::cancelled)
                    continue;
                const BillStatus status = BillingEngine::statusOn(today, bill.billingPeriod,
                    bill.dueDate, bill.paidAmount, bill.totalAmount, bill.status);
                if (status != bill.status)
                    bills.updateBillStatus(scope, bill.id, status);
            }
        };
        runSync(_work.run(eachOnItsOwn));
        QCOMPARE(refreshed, snapshot());

        QStringList statuses;
        for (const QVariantMap &row : rows(u"SELECT id, status FROM bills ORDER BY id"_s))
            statuses << row.value("id").toString() + u' ' + row.value("status").toString();
        QCOMPARE(statuses,
            (QStringList { u"BILL_CANC cancelled"_s, u"BILL_DEC overdue"_s, u"BILL_FEB upcoming"_s,
                u"BILL_JAN overdue"_s, u"BILL_MAR upcoming"_s, u"BILL_PAID paid"_s,
                u"BILL_PART partiallyPaid"_s, u"BILL_SVC due"_s }));
        QCOMPARE(rows(u"SELECT COUNT(*) AS n FROM sync_queue WHERE status IN ('pending', 'failed') "
                      "AND payload LIKE '%\"updated_at\":\"2026-01-10T09:05:00.250%'"_s)
                     .first()
                     .value("n")
                     .toInt(),
            5);
    }

    // A stored bill that does not read as a record (here its creation time is no time) is left as
    // it is: the others' statuses are refreshed and queued, and the lists still read.
    void aBillThatDoesNotReadDoesNotStopTheRefresh()
    {
        runSync(_bills.saveBill(makeBill(u"BILL_DEC"_s, _agreement, u"2025-12"_s)));
        runSync(_bills.saveBill(makeBill(u"BILL_NOV"_s, _agreement, u"2025-11"_s)));
        exec(u"UPDATE bills SET created_at = 'yesterday' WHERE id = 'BILL_NOV'"_s);
        exec(u"DELETE FROM sync_queue"_s);
        exec(u"DELETE FROM sync_outbox"_s);
        runSync(_engine.refreshAllBillStatuses());
        QCOMPARE(runSync(_bills.getBillById(u"BILL_DEC"_s))->status, BillStatus::overdue);
        QCOMPARE(rows(u"SELECT status FROM bills WHERE id = 'BILL_NOV'"_s).first().value("status"),
            QVariant(u"due"_s));
        QCOMPARE(queue(), QStringList { u"UPDATE bills BILL_DEC"_s });
        const RecordList<Bill> all = runSync(_bills.getAllBills(std::nullopt));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.unreadable.size(), 1);
    }

    // Dues are written in a few large units, not one per bill; a unit that fails keeps none of
    // its bills, and each bill that is stored is queued with it.
    void duesOfManyAgreementsAreWrittenInBatches()
    {
        const int agreements = BillingEngine::kAgreementsPerBatch + 3;
        for (int i = 0; i < agreements; ++i) {
            const QString unitId = u"UNIT_B%1"_s.arg(i);
            const QString tenantId = u"TNT_B%1"_s.arg(i);
            runSync(_units.saveUnit(makeUnit(unitId, u"PROP_1"_s, QString::number(200 + i))));
            runSync(_tenants.saveTenant(makeTenant(tenantId)));
            runSync(_agreements.saveAgreement(makeAgreement(
                u"AGR_B%1"_s.arg(i, 3, 10, QChar(u'0')), tenantId, u"PROP_1"_s, unitId)));
        }
        // The rent of an agreement of the second batch is refused: the first batch stays.
        const QString lastId
            = runSync(_agreements.getAllAgreements(AgreementStatus::active)).last().id;
        const QStringList before = snapshot();
        {
            const RefusedWrite refused(
                u"bills"_s, { u"INSERT"_s }, u"NEW.agreement_id = '"_s + lastId + u'\'');
            QCOMPARE(errorOf(_engine.generateRecurringRentDues(0)), RefusedWrite::reported());
        }
        QVERIFY(snapshot() != before);
        const qint64 kept = count(u"bills"_s);
        QVERIFY(kept > 0);
        QCOMPARE(rows(u"SELECT COUNT(*) AS n FROM bills b WHERE NOT EXISTS (SELECT 1 FROM "
                      "sync_queue q JOIN sync_outbox o ON o.id = q.id WHERE q.record_id = b.id)"_s)
                     .first()
                     .value("n")
                     .toInt(),
            0);
        // One whole batch of agreements has its bills; none of the failing batch has any.
        QCOMPARE(rows(u"SELECT COUNT(DISTINCT agreement_id) AS n FROM bills"_s)
                     .first()
                     .value("n")
                     .toInt(),
            BillingEngine::kAgreementsPerBatch);
        // Once the fault is gone the run makes the rest, and none twice.
        const QList<Bill> rest = runSync(_engine.generateRecurringRentDues(0));
        QCOMPARE(count(u"bills"_s), kept + rest.size());
        QVERIFY(runSync(_engine.generateRecurringRentDues(0)).isEmpty());
    }
};

TOLVEX_CORE_TEST_MAIN(TestBillingOnSqlite)
#include "tst_billing_on_sqlite.moc"
