/*
 * Drives PaymentService::recordPayment against in-memory repositories and a clock the tests set,
 * then reads back what reached the bills, payments and audit records. The fixture object lives
 * through the whole run, so init() resets the clock, the write log and the lists before each test
 * function and each data row. A typical test stores one bill with _bill(), sends _request()
 * through runSync, and checks either the failure thrown or the saved amounts, status and audit
 * text. Other cases pin the write order, the receipt number and the rollback after a failed write.
 */
#include "report_fixtures.h"
#include "support/exact_money.h"
#include "support/fake_platform.h"
#include "support/memory_repositories.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include "core/errors/failure.h"
#include "domain/services/payment_service.h"

namespace {
// Stands in a data row for a failure class, since a column can hold a value but not a type;
// refusals() turns it back into a cast.
enum class Kind { validation, notFound, businessRule };
}
// Lets addColumn and QFETCH carry the enum. It stands outside the unnamed namespace because the
// macro specialises a template of the global namespace.
Q_DECLARE_METATYPE(Kind)

class TestPaymentService : public QObject
{
    Q_OBJECT

private:
    // Members are built in this order and destroyed in reverse, so the fake platform outlasts the
    // repositories and the service.
    TestSupport::FakePlatform _platform;
    // The writes of the three, in their order.
    QStringList _writes;
    // Must stay above the references and the service, which bind to its parts during construction.
    // Tests and service thus work on the same stores.
    TestSupport::MemoryRepositories _repos;
    TestSupport::MemoryBillRepository &_bills = _repos.bills;
    TestSupport::MemoryPaymentRepository &_payments = _repos.payments;
    TestSupport::MemoryAuditRepository &_audit = _repos.audit;
    PaymentService _service { _payments, _bills, _audit, _repos.work };

    // Lets init() and the failed-write test apply a setting to the three stores alike. A store
    // left out would keep its log and its injected failures from one test to the next.
    QList<TestSupport::MemoryRepository *> _writers() { return { &_bills, &_payments, &_audit }; }

    // Makes the given bill the only one stored. The result is a copy, so a test that changes it
    // afterwards must put it back into _bills.bills before the service can see the change.
    Bill _bill(double total, double paid, BillStatus status = BillStatus::due)
    {
        Bill b = Fixtures::bill();
        b.totalAmount = b.baseAmount = total;
        b.paidAmount = paid;
        b.remainingAmount = total - paid;
        b.status = status;
        _bills.bills = { b };
        return b;
    }

    // The default id is that of the bill _bill() stores, so a test gets a missing bill by not
    // calling _bill(). The last value, API_7, comes back as the audit record's userId.
    PaymentService::Request _request(double amount, const QString &billId = Fixtures::bill().id)
    {
        return { billId, amount, Fixtures::at(2025, 6, 20), PaymentMethod::upi,
            QStringLiteral("UTR1"), QStringLiteral("by phone"), QStringLiteral("API_7") };
    }

private slots:
    void init()
    {
        // The last six digits, 123456, show up again in the receipt number that
        // paymentAuditAndWriteOrder() expects.
        _platform.clock.set(QDateTime::fromMSecsSinceEpoch(1750000123456));
        _writes.clear();
        for (TestSupport::MemoryRepository *repository : _writers()) {
            // The three stores log into one list; with a list each, the order of writes across
            // them would be lost.
            repository->writes = &_writes;
            repository->calls.clear();
            repository->clearFailures();
        }
        _bills.bills.clear();
        _payments.payments.clear();
        _audit.records.clear();
    }

    void refusals_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("billExists");
        QTest::addColumn<double>("amount");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        const int due = int(BillStatus::due);
        // Both faults are present, a zero amount and no bill. Expecting the amount message fixes
        // the order of the checks.
        QTest::newRow("zero, before the bill is read")
            << 1000.0 << 0.0 << due << false << 0.0 << Kind::validation
            << "Payment amount must be greater than zero.";
        QTest::newRow("negative") << 1000.0 << 0.0 << due << true << -5.0 << Kind::validation
                                  << "Payment amount must be greater than zero.";
        QTest::newRow("missing bill")
            << 1000.0 << 0.0 << due << false << 10.0 << Kind::notFound << "Bill not found.";
        // The bill still has 1000 open and the amount of 10 is fine, so the status alone must
        // cause the refusal. The same holds for the waived row.
        QTest::newRow("cancelled")
            << 1000.0 << 0.0 << int(BillStatus::cancelled) << true << 10.0 << Kind::businessRule
            << "Cannot record payment for a cancelled or waived bill.";
        QTest::newRow("waived") << 1000.0 << 0.0 << int(BillStatus::waived) << true << 10.0
                                << Kind::businessRule
                                << "Cannot record payment for a cancelled or waived bill.";
        // Up to 1 over the balance is accepted and cut, as appliedAmountAndBillUpdate_data()
        // shows, so against 1000 the refusals begin at 1001.01.
        QTest::newRow("more than 1 over")
            << 1000.0 << 0.0 << due << true << 1001.5 << Kind::validation
            << "Payment amount (1001.5) cannot exceed the remaining "
               "balance (1000.0).";
        QTest::newRow("a cent more than 1 over")
            << 1000.0 << 0.0 << due << true << 1001.01 << Kind::validation
            << "Payment amount (1001.01) cannot exceed the remaining "
               "balance (1000.0).";
        // The balance is 1000 - 0.3 = 999.7, which puts the limit at 1000.7 and this amount one
        // cent past it. Both figures also appear in the message, so neither may carry stray binary
        // digits.
        QTest::newRow("a cent more than 1 over a part-paid bill")
            << 1000.0 << 0.3 << due << true << 1000.71 << Kind::validation
            << "Payment amount (1000.71) cannot exceed the remaining "
               "balance (999.7).";
        // With a balance of 0, paying 0.5 is within the allowance of 1, so the limit check passes
        // and the empty balance is what refuses it.
        QTest::newRow("paid bill, small amount")
            << 1000.0 << 1000.0 << int(BillStatus::paid) << true << 0.5 << Kind::businessRule
            << "This bill has no remaining balance.";
        QTest::newRow("zero bill, 1.0") << 0.0 << 0.0 << due << true << 1.0 << Kind::businessRule
                                        << "This bill has no remaining balance.";
        // Now the amount is past the allowance, and the limit message is expected although the
        // balance is empty too. Together with the row for 1.0, this shows that the limit is tested
        // before the empty balance.
        QTest::newRow("zero bill, 1.5") << 0.0 << 0.0 << due << true << 1.5 << Kind::validation
                                        << "Payment amount (1.5) cannot exceed the remaining "
                                           "balance (0.0).";
    }

    void refusals()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(int, status);
        QFETCH(bool, billExists);
        QFETCH(double, amount);
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        if (billExists)
            _bill(total, paid, BillStatus(status));
        const QList<Bill> before = _bills.bills;
        try {
            runSync(_service.recordPayment(_request(amount)));
            QFAIL("the payment was accepted");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), message);
            switch (kind) {
            case Kind::validation:
                // Catching by reference keeps the real class of the failure, so the cast can tell
                // the subclasses apart where the base type could not.
                QVERIFY(dynamic_cast<const ValidationFailure *>(&failure));
                break;
            case Kind::notFound:
                QVERIFY(dynamic_cast<const NotFoundFailure *>(&failure));
                break;
            case Kind::businessRule:
                QVERIFY(dynamic_cast<const BusinessRuleFailure *>(&failure));
                break;
            }
        }
        // A refusal has to come before the first write, so the log shared by the three stores must
        // still be empty.
        QVERIFY(_writes.isEmpty());
        QCOMPARE(_bills.bills.size(), before.size());
    }

    void appliedAmountAndBillUpdate_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("applied");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("described");
        QTest::newRow("in full") << 1000.0 << 1000.0 << 0.0 << int(BillStatus::paid) << "1000.0";
        // The extra 0.5 is not booked: 1000 is applied and the balance stops at 0 instead of going
        // to -0.5. The audit text still quotes the 1000.5 that was asked for.
        QTest::newRow("half over is cut")
            << 1000.5 << 1000.0 << 0.0 << int(BillStatus::paid) << "1000.5";
        QTest::newRow("1 over is cut")
            << 1001.0 << 1000.0 << 0.0 << int(BillStatus::paid) << "1001.0";
        QTest::newRow("part, though overdue")
            << 400.0 << 400.0 << 600.0 << int(BillStatus::partiallyPaid) << "400.0";
        QTest::newRow("less than a cent is dropped")
            << 400.004 << 400.0 << 600.0 << int(BillStatus::partiallyPaid) << "400.004";
        // Rounding comes before the subtraction: 0.105 becomes 0.11, and 1000 - 0.11 leaves
        // 999.89.
        QTest::newRow("half a cent is a cent")
            << 0.105 << 0.11 << 999.89 << int(BillStatus::partiallyPaid) << "0.105";
    }

    void appliedAmountAndBillUpdate()
    {
        QFETCH(double, amount);
        QFETCH(double, applied);
        QFETCH(double, remaining);
        QFETCH(int, status);
        QFETCH(QString, described);
        Bill bill = _bill(1000, 0);
        bill.dueDate = Fixtures::at(2025, 5, 1); // long past due
        // Puts the changed copy back. Its due date lies before the clock's date in June 2025, yet
        // a part payment must give partiallyPaid and not an overdue status.
        _bills.bills = { bill };
        const Payment payment = runSync(_service.recordPayment(_request(amount)));
        // The applied amount is checked in the returned payment, in the stored one and in the
        // bill's paidAmount, since the three could drift apart if the cut or the rounding were
        // done in just one place.
        QCOMPARE_MONEY(payment.amount, applied);
        QCOMPARE(_payments.payments.size(), 1);
        QCOMPARE_MONEY(_payments.payments[0].amount, applied);
        const Bill &saved = _bills.bills[0];
        QCOMPARE_MONEY(saved.paidAmount, applied);
        QCOMPARE_MONEY(saved.remainingAmount, remaining);
        QCOMPARE(int(saved.status), status);
        QCOMPARE_MONEY(saved.totalAmount, 1000.0);
        QCOMPARE(_audit.records[0].description,
            QStringLiteral("Recorded payment of ₹%1 for bill 2025-06 (Rent)").arg(described));
    }

    void partsAddUpToExactCents_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("parts");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<int>("status");
        // Sums that binary doubles cannot hold exactly.
        QTest::newRow("thirds settle the bill") << 100.0 << QList<double> { 33.33, 33.33, 33.34 }
                                                << 100.0 << 0.0 << int(BillStatus::paid);
        // Added as doubles the parts make 0.30000000000000004, so the stored total has to be
        // rounded to reach exactly 0.3.
        QTest::newRow("0.1 and 0.2") << 1000.0 << QList<double> { 0.1, 0.2 } << 0.3 << 999.7
                                     << int(BillStatus::partiallyPaid);
        // Round brackets give ten copies of 0.1; braces would give a list of the two numbers 10
        // and 0.1. Ten plain additions end just below 1.0.
        QTest::newRow("ten times 0.1")
            << 5.0 << QList<double>(10, 0.1) << 1.0 << 4.0 << int(BillStatus::partiallyPaid);
    }

    void partsAddUpToExactCents()
    {
        QFETCH(double, total);
        QFETCH(QList<double>, parts);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(int, status);
        _bill(total, 0);
        // The payments run one after another on the same stored bill, so an error left in
        // paidAmount by one would carry into the next.
        for (double part : parts)
            runSync(_service.recordPayment(_request(part)));
        const Bill &bill = _bills.bills[0];
        QCOMPARE_MONEY(bill.paidAmount, paid);
        QCOMPARE_MONEY(bill.remainingAmount, remaining);
        QCOMPARE(int(bill.status), status);
        QCOMPARE(_payments.payments.size(), parts.size());
    }

    void paymentAuditAndWriteOrder()
    {
        Bill bill = _bill(25000, 0);
        // The exact time comparisons below need a clock that stands still from here until the
        // payment is saved.
        const QDateTime now = _platform.clock.now();
        const Payment payment = runSync(_service.recordPayment(_request(10000)));
        // The rest of the id is generated, so only its prefix is fixed here; the audit record and
        // the write log are then compared with the actual id.
        QVERIFY(payment.id.startsWith(QStringLiteral("PAY_")));
        QCOMPARE(payment.billId, bill.id);
        QCOMPARE(payment.agreementId, bill.agreementId);
        QCOMPARE(payment.tenantId, bill.tenantId);
        QCOMPARE(payment.paymentDate, Fixtures::at(2025, 6, 20));
        QCOMPARE(payment.paymentMethod, PaymentMethod::upi);
        QCOMPARE(payment.referenceNumber, QStringLiteral("UTR1"));
        QCOMPARE(payment.notes, QStringLiteral("by phone"));
        QCOMPARE(payment.receiptNumber, QStringLiteral("REC-2025-123456"));
        QVERIFY(!payment.isReversed);
        QVERIFY(!payment.reversalReason);
        QCOMPARE(payment.createdAt, now);
        QCOMPARE(payment.updatedAt, now);
        QCOMPARE(_bills.bills[0].updatedAt, now);
        // Paying a bill moves its updatedAt but must leave its createdAt alone.
        QCOMPARE(_bills.bills[0].createdAt, bill.createdAt);

        QCOMPARE(_audit.records.size(), 1);
        const AuditRecord &audit = _audit.records[0];
        QVERIFY(audit.id.startsWith(QStringLiteral("AUD_")));
        QCOMPARE(audit.userId, QStringLiteral("API_7"));
        QCOMPARE(audit.action, AuditAction::create);
        QCOMPARE(audit.entityName, QStringLiteral("Payment"));
        QCOMPARE(audit.entityId, payment.id);
        QVERIFY(!audit.oldValue && !audit.newValue);
        QCOMPARE(audit.timestamp, now);
        QCOMPARE(audit.description,
            QStringLiteral("Recorded payment of ₹10000.0 for bill 2025-06 (Rent)"));

        // The audit entry comes last, after the two writes it describes. Each log entry is the
        // operation name, a space and the record's id, so this pins the records as well as the
        // order.
        QCOMPARE(_writes,
            (QStringList {
                "savePayment " + payment.id, "saveBill " + bill.id, "recordAudit " + audit.id }));
    }

    void serviceBillAuditNamesTheTypeLabel()
    {
        Bill bill = _bill(999, 0);
        // The label in brackets depends on the billing type: the fixture's bill gives "Rent", this
        // one must give "Service Charge". The billing period is passed into the text as it stands.
        bill.billingType = BillingType::service;
        bill.serviceId = QStringLiteral("SVC_1");
        bill.billingPeriod = QStringLiteral("2025-Annual");
        _bills.bills = { bill };
        runSync(_service.recordPayment(_request(999)));
        QCOMPARE(_audit.records[0].description,
            QStringLiteral("Recorded payment of ₹999.0 for bill 2025-Annual (Service Charge)"));
    }

    // The year, then the last six digits of the millisecond clock, zeros kept.
    void receiptNumberForm_data()
    {
        // The row values are written as qint64(...) because a row checks the exact type, and a
        // bare literal of this size is a long on some platforms.
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits of the clock")
            << qint64(1750000123456) << QStringLiteral("REC-2025-123456");
        QTest::newRow("a millisecond later")
            << qint64(1750000123457) << QStringLiteral("REC-2025-123457");
        QTest::newRow("leading zeros")
            << qint64(1750000000042) << QStringLiteral("REC-2025-000042");
        // This moment and the ones above fall in July and June, far from New Year, so the local
        // time zone cannot change the expected year.
        QTest::newRow("another year") << qint64(1720000654321) << QStringLiteral("REC-2024-654321");
    }

    void receiptNumberForm()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, expected);
        QCOMPARE(PaymentService::receiptNumber(QDateTime::fromMSecsSinceEpoch(msecs)), expected);
    }

    // The payment, the bill and the audit record are one unit: a write that fails at any step
    // leaves the bill as it was and no payment or audit record, and its error reaches the caller.
    void aFailedWriteLeavesNothingOfThePayment_data()
    {
        QTest::addColumn<QString>("failOn");
        QTest::newRow("the payment") << "savePayment";
        QTest::newRow("the bill") << "saveBill";
        QTest::newRow("the audit record") << "recordAudit";
    }

    void aFailedWriteLeavesNothingOfThePayment()
    {
        QFETCH(QString, failOn);
        // Starts from a part-paid bill, so a half-applied payment would show up in the amounts
        // even where the status stays the same.
        const Bill before = _bill(1000, 250, BillStatus::partiallyPaid);
        // The operation name is set on all three stores, which spares the test from knowing which
        // one carries it out.
        for (TestSupport::MemoryRepository *repository : _writers())
            repository->failOn(failOn);
        try {
            runSync(_service.recordPayment(_request(100)));
            QFAIL("the payment was recorded");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("database is locked"));
        }
        // The log must be empty even when the audit record fails, the last of the three writes, so
        // entries of the two earlier writes may not survive the rollback.
        QVERIFY(_writes.isEmpty());
        QVERIFY(_payments.payments.isEmpty());
        QVERIFY(_audit.records.isEmpty());
        QCOMPARE(_bills.bills.size(), 1);
        // Comparing the maps covers more than the amounts: a changed status or updatedAt would be
        // noticed as well.
        QCOMPARE(_bills.bills[0].toMap(), before.toMap());

        // Nothing was left half done: the same payment goes through once the fault is gone.
        for (TestSupport::MemoryRepository *repository : _writers())
            repository->clearFailures();
        runSync(_service.recordPayment(_request(100)));
        // 250 + 100 = 350. Had the failed attempt left its 100 behind, this would be 450.
        QCOMPARE_MONEY(_bills.bills[0].paidAmount, 350.0);
        QCOMPARE(_payments.payments.size(), 1);
        QCOMPARE(_audit.records.size(), 1);
    }
};

TOLVEX_CORE_TEST_MAIN(TestPaymentService)
#include "tst_payment_service.moc"
