#include "data/repositories/repository_fixture.h"
#include "support/test_main.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "features/billing/billing_view_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// A bill stored with a billing type and a status this build does not know reads as rent and due;
// the refresh, an edit and a payment write what they change and the stored texts of the rest, to
// the file and to every queued entry.
class TestStoredTextsKept : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppContext> _context;

    static QVariantMap stored(const QString &id)
    {
        return rows(u"SELECT billing_type, status, total_amount FROM bills WHERE id = ?"_s, { id })
            .first();
    }

    // The billing types and statuses of the bill in the queue's and the outbox's payloads.
    static QStringList queued(const QString &id)
    {
        QStringList found;
        for (const QString &table : { u"sync_queue"_s, u"sync_outbox"_s }) {
            const QString key = table == u"sync_queue"_s ? u"record_id"_s : u"row_id"_s;
            for (const QVariantMap &row :
                rows(u"SELECT payload FROM "_s + table + u" WHERE "_s + key + u" = ?"_s, { id })) {
                const QJsonObject payload
                    = QJsonDocument::fromJson(row.value("payload").toString().toUtf8()).object();
                found << table + u": "_s + payload.value(u"billing_type"_s).toString() + u'/'
                        + payload.value(u"status"_s).toString();
            }
        }
        return found;
    }

private slots:
    void init()
    {
        _platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        openFreshDatabase();
        _services = std::make_unique<AppServices>(AppServices::build());
        runSync(_services->properties->saveProperty(makeProperty(u"P1"_s)));
        runSync(_services->units->saveUnit(makeUnit(u"U1"_s, u"P1"_s)));
        runSync(_services->tenants->saveTenant(makeTenant(u"T1"_s)));
        const TenancyAgreement agreement = makeAgreement(u"A1"_s, u"T1"_s, u"P1"_s, u"U1"_s);
        runSync(_services->agreements->saveAgreement(agreement));
        runSync(_services->bills->saveBill(makeBill(u"B1"_s, agreement, u"2026-03"_s)));
        exec(u"UPDATE bills SET billing_type = 'tax', status = 'exploded' WHERE id = 'B1'"_s);
        exec(u"DELETE FROM sync_queue"_s);
        exec(u"DELETE FROM sync_outbox"_s);
        _context = std::make_unique<AppServicesContext>(*_services);
    }
    void cleanup()
    {
        _context.reset();
        _services.reset();
    }

    void refreshEditAndPaymentKeepTheStoredTexts()
    {
        BillingViewModel &billing = _context->model<BillingViewModel>();
        QTRY_VERIFY(!billing.isLoading());
        // Read with the fallbacks, as screens show it.
        const std::optional<Bill> read = billing.findBill(u"B1"_s);
        QVERIFY(read);
        QCOMPARE(read->billingType, BillingType::rent);
        QCOMPARE(read->status, BillStatus::due);

        // The refresh (its due date has passed) leaves a status it does not know as stored.
        runSync(billing.loadBillingData());
        QCOMPARE(stored(u"B1"_s).value("billing_type").toString(), u"tax"_s);
        QCOMPARE(stored(u"B1"_s).value("status").toString(), u"exploded"_s);
        QCOMPARE(queued(u"B1"_s), QStringList());

        // An edit of the amounts, the status left as shown.
        BillingViewModel::BillDetails details;
        details.billId = u"B1"_s;
        details.baseAmount = 21000;
        details.dueDate = read->dueDate;
        details.status = read->status;
        details.notes = u"Corrected"_s;
        runSync(billing.updateBillDetails(details));
        QCOMPARE(stored(u"B1"_s).value("billing_type").toString(), u"tax"_s);
        QCOMPARE(stored(u"B1"_s).value("status").toString(), u"exploded"_s);
        QCOMPARE(stored(u"B1"_s).value("total_amount").toDouble(), 21000.0);
        QCOMPARE(queued(u"B1"_s),
            QStringList({ u"sync_queue: tax/exploded"_s, u"sync_outbox: tax/exploded"_s }));

        // A payment of part of it sets the status it means to set; the type stays.
        PaymentService::Request payment;
        payment.billId = u"B1"_s;
        payment.amount = 1000;
        payment.paymentDate = _platform.clock.now();
        payment.recordedBy = u"API_1"_s;
        runSync(billing.recordPayment(payment));
        QCOMPARE(stored(u"B1"_s).value("billing_type").toString(), u"tax"_s);
        QCOMPARE(stored(u"B1"_s).value("status").toString(), u"partiallyPaid"_s);
        QCOMPARE(queued(u"B1"_s),
            QStringList(
                { u"sync_queue: tax/partiallyPaid"_s, u"sync_outbox: tax/partiallyPaid"_s }));

        // The next refresh works from the status the payment set, and the type stays.
        runSync(billing.loadBillingData());
        QCOMPARE(stored(u"B1"_s).value("billing_type").toString(), u"tax"_s);
        QCOMPARE(stored(u"B1"_s).value("status").toString(), u"partiallyPaid"_s);
        QCOMPARE(queued(u"B1"_s),
            QStringList(
                { u"sync_queue: tax/partiallyPaid"_s, u"sync_outbox: tax/partiallyPaid"_s }));
    }
};

TOLVEX_TEST_MAIN(TestStoredTextsKept)
#include "tst_stored_texts_kept.moc"
