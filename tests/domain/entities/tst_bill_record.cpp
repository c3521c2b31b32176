/*
 * Feeds status texts to the bill's parser, sends service bills through toMap() and fromMap(), and
 * checks the map an audit record writes. The status cases are table driven: QTest runs the check
 * once for each row of the matching _data function. The bill cases start from the shared sample
 * row and change only the type and service fields, because those two decide together what is
 * written as the billing type.
 */
#include "domain/entities/record_samples.h"
#include "support/core_test_main.h"

#include "domain/entities/audit_record.h"
#include "domain/entities/bill.h"

#include <QTest>

// The bill's two lenient readers (status, billing type) and the service form of its type.
class TestBillRecord : public QObject
{
    Q_OBJECT

private slots:
    void parsesStatusLeniently_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<BillStatus>("expected");
        using S = BillStatus;
        // No value reads as due; nothing here is expected to throw.
        QTest::newRow("null") << QVariant() << S::due;
        QTest::newRow("empty") << QVariant("") << S::due;
        // Case and surrounding spaces don't matter, which the strict enumeration readers of other
        // records don't allow.
        QTest::newRow("padded Paid") << QVariant(" Paid ") << S::paid;
        QTest::newRow("PAID") << QVariant("PAID") << S::paid;
        QTest::newRow("paid") << QVariant("paid") << S::paid;
        QTest::newRow("Cancelled") << QVariant("Cancelled") << S::cancelled;
        QTest::newRow("canceled") << QVariant("canceled") << S::cancelled;
        QTest::newRow("PartiallyPaid") << QVariant("PartiallyPaid") << S::partiallyPaid;
        QTest::newRow("partially_paid") << QVariant("partially_paid") << S::partiallyPaid;
        QTest::newRow("partially paid") << QVariant("partially paid") << S::partiallyPaid;
        // Any status text is not matched whole: this one is no spelling of partiallyPaid, yet must
        // read as it.
        QTest::newRow("partial refund") << QVariant("partial refund") << S::partiallyPaid;
        QTest::newRow("overdue") << QVariant("Overdue") << S::overdue;
        QTest::newRow("waived") << QVariant("waived") << S::waived;
        QTest::newRow("upcoming") << QVariant("UPCOMING") << S::upcoming;
        QTest::newRow("due") << QVariant("due") << S::due;
        // Contains "paid", so a parser that merely searched for that word would report an unpaid
        // bill as settled.
        QTest::newRow("unpaid") << QVariant("unpaid") << S::due;
        QTest::newRow("number") << QVariant(4) << S::due;
    }

    void parsesStatusLeniently()
    {
        QFETCH(QVariant, value);
        QFETCH(BillStatus, expected);
        QCOMPARE(Bill::parseBillStatus(value), expected);
    }

    void serviceBillsCarryTheServiceInTheirType()
    {
        Bill bill = Bill::fromMap(RecordSamples::bill());
        bill.billingType = BillingType::service;
        bill.serviceId = "SVC_9";
        // The writer joins "svc_" and the identifier, so the type column alone tells which service
        // is billed.
        QCOMPARE(bill.toMap().value("billing_type").toString(), QString("svc_SVC_9"));
        const Bill back = Bill::fromMap(bill.toMap());
        QCOMPARE(back.billingType, BillingType::service);
        // QCOMPARE wants both sides of one type, hence the expected text wrapped in an optional.
        QCOMPARE(back.serviceId, std::optional<QString>("SVC_9"));

        // A rent bill that carries a service identifier is written, and so read, as a service.
        bill.billingType = BillingType::rent;
        QCOMPARE(Bill::fromMap(bill.toMap()).billingType, BillingType::service);

        // The type text names a service but the service_id column is empty. The reader takes the
        // kind from the prefix and leaves the identifier unset instead of cutting SVC_4 out of the
        // text; with no identifier to join, the writer then gives plain "service".
        QVariantMap row = RecordSamples::bill();
        row.insert("billing_type", "svc_SVC_4");
        row.insert("service_id", QVariant());
        const Bill fromRow = Bill::fromMap(row);
        QCOMPARE(fromRow.billingType, BillingType::service);
        QVERIFY(!fromRow.serviceId.has_value());
        QCOMPARE(fromRow.toMap().value("billing_type").toString(), QString("service"));
    }

    void writesAuditRecords()
    {
        // Action and old value are left out on purpose: the checks below expect "create" and null
        // from the record's own defaults.
        const AuditRecord record { .id = "AUD_1",
            .userId = "API_1",
            .entityName = "Payment",
            .entityId = "PAY_1",
            .newValue = "{}",
            .description = "Recorded payment",
            .timestamp = QDateTime(QDate(2026, 3, 1), QTime(12, 0)) };
        const QVariantMap map = record.toMap();
        QCOMPARE(map.value("action").toString(), QString("create"));
        QVERIFY(map.value("old_value").isNull());
        QCOMPARE(map.value("timestamp").toString(), QString("2026-03-01T12:00:00.000"));
        // A QVariantMap returns its keys sorted, while columns() has an order of its own, so a
        // copy is sorted first. The check finds a column missing from either side, but says
        // nothing about their order.
        QCOMPARE(QStringList(map.keys()), [] {
            QStringList c = AuditRecord::columns();
            c.sort();
            return c;
        }());
    }
};

TOLVEX_CORE_TEST_MAIN(TestBillRecord)
#include "tst_bill_record.moc"
