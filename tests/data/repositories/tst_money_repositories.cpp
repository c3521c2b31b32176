/*
 * Runs the bill, payment, audit and settings repositories against a real SQLite database that init
 * makes anew for each test. init stores the property, unit, tenants and agreements that bills and
 * payments refer to, then empties the sync queue, so that a test finds there only what its own
 * writes added. Most of the tests write through a repository and then check two things together:
 * the stored rows, and the queue entries that should or should not have come with them. Failing
 * writes are checked in the same way, to show that nothing was left behind.
 */
#include "data/repositories/repository_fixture.h"
#include "data/repositories/sqlite_billing_fixture.h"
#include "support/recording_notice_presenter.h"
#include "support/core_test_main.h"

#include "core/database/connection/database_error.h"
#include "core/errors/error_handler.h"
#include "data/repositories/sqlite_settings_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// Bills, payments, audit records and settings.
class TestMoneyRepositories : public SqliteBillingFixture
{
    Q_OBJECT

    SqliteSettingsRepository _settings;
    // Kept as members because makeBill builds a bill from its agreement. Both agreements are for
    // UNIT_1 and differ in tenant, so a lookup that went by the unit would mix up their bills.
    TenancyAgreement _agreementA;
    TenancyAgreement _agreementB;

    // Empties both sync tables, so that a later check of the queue does not count entries from
    // setting up.
    void clearQueue() { exec(u"DELETE FROM sync_queue"_s), exec(u"DELETE FROM sync_outbox"_s); }

    // Keeps the order of the bills, so a comparison also checks how they were sorted.
    static QStringList ids(const QList<Bill> &bills)
    {
        QStringList list;
        for (const Bill &b : bills)
            list << b.id;
        return list;
    }

private slots:
    void init()
    {
        openFreshDatabase();
        // Parents are saved before the rows that refer to them: the property before its unit, and
        // the tenants before their agreements.
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        runSync(_units.saveUnit(makeUnit(u"UNIT_1"_s, u"PROP_1"_s)));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_A"_s)));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_B"_s)));
        _agreementA = makeAgreement(u"AGR_A"_s, u"TNT_A"_s, u"PROP_1"_s, u"UNIT_1"_s);
        _agreementB = makeAgreement(u"AGR_B"_s, u"TNT_B"_s, u"PROP_1"_s, u"UNIT_1"_s);
        runSync(_agreements.saveAgreement(_agreementA));
        runSync(_agreements.saveAgreement(_agreementB));
        // Comes last because the saves above go through repositories that share the sync queue.
        clearQueue();
    }

    // Both orders run from newest to oldest. The bills are saved as BILL_F1, BILL_M, BILL_F2 and
    // expected as BILL_M, BILL_F2, BILL_F1, which is neither the order of writing nor its reverse.
    void listsBillsByDueDateThenCreation()
    {
        Bill march = makeBill(u"BILL_M"_s, _agreementA, u"2026-03"_s);
        Bill febLate = makeBill(u"BILL_F2"_s, _agreementA, u"2026-02"_s);
        // A water bill, because a second rent bill for the same agreement and month would be
        // refused.
        Bill febEarly = makeBill(u"BILL_F1"_s, _agreementA, u"2026-02"_s, BillingType::water);
        // With equal due dates only the creation time is left to separate the two, and BILL_F2 is
        // made 60 seconds younger.
        febEarly.dueDate = febLate.dueDate;
        febLate.createdAt = febEarly.createdAt.addSecs(60);
        runSync(_bills.saveBill(febEarly));
        runSync(_bills.saveBill(march));
        runSync(_bills.saveBill(febLate));
        runSync(_bills.saveBill(makeBill(u"BILL_OTHER"_s, _agreementB, u"2026-04"_s)));
        QCOMPARE(ids(runSync(_bills.getAllBills(u"TNT_A"_s))),
            (QStringList { u"BILL_M"_s, u"BILL_F2"_s, u"BILL_F1"_s }));
        // Without a tenant the other tenant's bill is listed too, and its April due date puts it
        // first.
        QCOMPARE(runSync(_bills.getAllBills(std::nullopt)).first().id, u"BILL_OTHER"_s);
    }

    // A recurring bill is found by agreement, period and either billing type or service. The rent
    // and service bills share agreement and month, so each lookup has to tell them apart by the
    // rest.
    void findsRecurringBills()
    {
        Bill service = makeBill(u"BILL_S"_s, _agreementA, u"2026-03"_s, BillingType::service);
        service.serviceId = u"SVC_GYM"_s;
        runSync(_bills.saveBill(service));
        runSync(_bills.saveBill(makeBill(u"BILL_R"_s, _agreementA, u"2026-03"_s)));
        // An older row: the service is only named in its billing type.
        runSync(_bills.saveBill(makeBill(u"BILL_OLD"_s, _agreementA, u"2026-02"_s)));
        // Saved as a February rent bill and then rewritten with SQL. With service_id blank,
        // SVC_POOL can only be found through the billing type, where it follows the prefix "svc_".
        exec(
            u"UPDATE bills SET billing_type = 'svc_SVC_POOL', service_id = '' WHERE id = 'BILL_OLD'"_s);

        QCOMPARE(runSync(_bills.findRecurringBill(u"AGR_A"_s, BillingType::rent, u"2026-03"_s))->id,
            u"BILL_R"_s);
        // No match gives an empty optional, not an error.
        QVERIFY(!runSync(_bills.findRecurringBill(u"AGR_A"_s, BillingType::rent, u"2026-04"_s)));
        QCOMPARE(
            runSync(_bills.findRecurringServiceBill(u"AGR_A"_s, u"SVC_GYM"_s, u"2026-03"_s))->id,
            u"BILL_S"_s);
        QCOMPARE(
            runSync(_bills.findRecurringServiceBill(u"AGR_A"_s, u"SVC_POOL"_s, u"2026-02"_s))->id,
            u"BILL_OLD"_s);
        // Service and month match BILL_S here, but the agreement does not.
        QVERIFY(!runSync(_bills.findRecurringServiceBill(u"AGR_B"_s, u"SVC_GYM"_s, u"2026-03"_s)));
    }

    // Saving a bill whose identifier is already stored must change the row and not replace it,
    // since a payment refers to it by foreign key.
    void savingAnExistingBillUpdatesItInPlace()
    {
        const Bill b = makeBill(u"BILL_1"_s, _agreementA, u"2026-03"_s);
        runSync(_bills.saveBill(b));
        runSync(_payments.savePayment(makePayment(u"PAY_1"_s, b, QDate(2026, 3, 2))));
        // Marks the creates so far as synced, so the pending entries below are only those of the
        // second save.
        exec(u"UPDATE sync_queue SET status = 'synced'"_s);
        runSync(_bills.saveBill(b.copyWith({ .status = BillStatus::partiallyPaid,
            .remainingAmount = 15000.0,
            .paidAmount = 5000.0 })));
        // The payment still points at the same row.
        QCOMPARE(count(u"payments"_s), 1);
        const auto stored = runSync(_bills.getBillById(u"BILL_1"_s));
        QCOMPARE(stored->status, BillStatus::partiallyPaid);
        QCOMPARE(stored->remainingAmount, 15000.0);
        const auto pending = rows(u"SELECT operation FROM sync_queue WHERE status = 'pending'"_s);
        // saveBill queues an UPDATE because the row was there already. saveBills does not make
        // this distinction and queues a CREATE for every bill.
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().value("operation").toString(), u"UPDATE"_s);
    }

    // BILL_2 has its own identifier but the agreement, type and month of BILL_1. The database
    // error must say it is a uniqueness violation, as the error handler turns it into the message
    // the user reads.
    void secondBillForTheSamePeriodIsRefused()
    {
        runSync(_bills.saveBill(makeBill(u"BILL_1"_s, _agreementA, u"2026-03"_s)));
        clearQueue();
        TestSupport::RecordingNoticePresenter presenter;
        ErrorHandler::setPresenter(&presenter);
        try {
            runSync(_bills.saveBill(makeBill(u"BILL_2"_s, _agreementA, u"2026-03"_s)));
            QFAIL("the duplicate was stored");
        } catch (const DatabaseError &error) {
            QVERIFY(error.isUniqueViolation());
            ErrorHandler::showErrorSnackBar(error);
        }
        // The presenter is a local object, so the handler must let go of it before it is
        // destroyed.
        ErrorHandler::setPresenter(nullptr);
        QCOMPARE(presenter.notices.size(), 1);
        QCOMPARE(presenter.notices.first().message,
            u"A record with this identifier or period already exists."_s);
        QCOMPARE(count(u"bills"_s), 1);
        // The bill that stays is the first one, and the refused save has queued nothing.
        QCOMPARE(runSync(_bills.getBillById(u"BILL_1"_s))->id, u"BILL_1"_s);
        QVERIFY(queue().isEmpty());
    }

    void saveBillsWritesTheBatchThenQueuesCreates()
    {
        Bill existing = makeBill(u"BILL_OLD"_s, _agreementA, u"2026-02"_s);
        runSync(_bills.saveBill(existing));
        clearQueue();
        // One bill is new and the other already stored, so the batch has to insert and update in
        // one go.
        const QList<Bill> batch { makeBill(u"BILL_NEW"_s, _agreementA, u"2026-03"_s),
            existing.copyWith({ .status = BillStatus::overdue }) };
        runSync(_bills.saveBills(batch));
        QCOMPARE(count(u"bills"_s), 2);
        QCOMPARE(runSync(_bills.getBillById(u"BILL_OLD"_s))->status, BillStatus::overdue);
        // The entries follow the order of the batch, and the bill that was only updated is queued
        // as a CREATE as well.
        QCOMPARE(queue(), (QStringList { u"CREATE bills BILL_NEW"_s, u"CREATE bills BILL_OLD"_s }));
    }

    void failedBatchWritesAndQueuesNothing()
    {
        runSync(_bills.saveBill(makeBill(u"BILL_1"_s, _agreementA, u"2026-03"_s)));
        clearQueue();
        // BILL_2 is valid and comes first. BILL_3 then clashes with BILL_1 over March, so BILL_2
        // has to be taken back with it.
        const QList<Bill> batch { makeBill(u"BILL_2"_s, _agreementA, u"2026-04"_s),
            makeBill(u"BILL_3"_s, _agreementA, u"2026-03"_s) };
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runSync(_bills.saveBills(batch)));
        QCOMPARE(count(u"bills"_s), 1);
        QVERIFY(queue().isEmpty());
    }

    // The batch and its sync entries are one transaction: a refused queue write, for the first
    // or the last bill, leaves none of the batch stored, not only none queued.
    void aRefusedQueueWriteStoresNoneOfTheBatch_data()
    {
        QTest::addColumn<QString>("refusedId");
        QTest::newRow("the first bill's entry") << u"BILL_2"_s;
        // By now the entries for BILL_2 and BILL_3 have been accepted, and they must be undone
        // together with the bills.
        QTest::newRow("the last bill's entry") << u"BILL_4"_s;
    }

    void aRefusedQueueWriteStoresNoneOfTheBatch()
    {
        QFETCH(QString, refusedId);
        runSync(_bills.saveBill(makeBill(u"BILL_1"_s, _agreementA, u"2026-03"_s)));
        // Each bill has a month of its own, so the refused queue entry is the only thing that can
        // stop the batch.
        const QList<Bill> batch { makeBill(u"BILL_2"_s, _agreementA, u"2026-04"_s),
            makeBill(u"BILL_3"_s, _agreementA, u"2026-05"_s),
            makeBill(u"BILL_4"_s, _agreementA, u"2026-06"_s) };
        const QStringList before = snapshot();
        {
            // The condition reads, for example, NEW.table_name = 'bills' AND NEW.record_id =
            // 'BILL_4', so other queue entries are let through. The block ends the refusal before
            // the second snapshot, which then compares like with like.
            const RefusedWrite refused(u"sync_queue"_s, { u"INSERT"_s },
                u"NEW.table_name = 'bills' AND NEW.record_id = '"_s + refusedId + u'\'');
            QCOMPARE(errorOf(_bills.saveBills(batch)), RefusedWrite::reported());
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(count(u"bills"_s), 1);
    }

    void updateBillStatus_data()
    {
        QTest::addColumn<BillStatus>("status");
        QTest::addColumn<double>("remaining");
        QTest::newRow("waived clears the remainder") << BillStatus::waived << 0.0;
        QTest::newRow("cancelled clears the remainder") << BillStatus::cancelled << 0.0;
        // An overdue bill is still owed, so the 15000 remaining must survive the change of status.
        QTest::newRow("overdue keeps it") << BillStatus::overdue << 15000.0;
    }

    // A change of status may clear what remains but never what was paid: the 5000 stays in all
    // three cases.
    void updateBillStatus()
    {
        QFETCH(BillStatus, status);
        QFETCH(double, remaining);
        Bill b = makeBill(u"BILL_1"_s, _agreementA, u"2026-03"_s);
        b.paidAmount = 5000.0;
        b.remainingAmount = 15000.0;
        runSync(_bills.saveBill(b));
        exec(u"UPDATE sync_queue SET status = 'synced'"_s);
        // The clock moves after the bill is saved, so the updatedAt checked below can only come
        // from the change of status.
        _platform.clock.set(QDateTime(QDate(2026, 4, 1), QTime(7, 0)));
        runSync(_bills.updateBillStatus(u"BILL_1"_s, status));
        const auto stored = runSync(_bills.getBillById(u"BILL_1"_s));
        QCOMPARE(stored->status, status);
        QCOMPARE(stored->remainingAmount, remaining);
        QCOMPARE(stored->paidAmount, 5000.0);
        QCOMPARE(stored->updatedAt, _platform.clock.now());
        QCOMPARE(
            rows(u"SELECT * FROM sync_queue WHERE status = 'pending' AND operation = 'UPDATE'"_s)
                .size(),
            1);
        // An unknown bill is passed over without an error. The queue still holds two entries, the
        // create from saveBill and the one update, so nothing was queued for it.
        runSync(_bills.updateBillStatus(u"BILL_NONE"_s, status));
        QCOMPARE(count(u"sync_queue"_s), 2);
    }

    // Payments are listed from the latest date to the earliest, so PAY_2 of 9 March comes before
    // PAY_1 of 1 March. The queue instead keeps the order of writing.
    void paymentsByDateAndTenant()
    {
        const Bill a = makeBill(u"BILL_A"_s, _agreementA, u"2026-03"_s);
        const Bill b = makeBill(u"BILL_B"_s, _agreementB, u"2026-03"_s);
        runSync(_bills.saveBill(a));
        runSync(_bills.saveBill(b));
        clearQueue();
        runSync(_payments.savePayment(makePayment(u"PAY_1"_s, a, QDate(2026, 3, 1))));
        runSync(_payments.savePayment(makePayment(u"PAY_2"_s, a, QDate(2026, 3, 9))));
        runSync(_payments.savePayment(makePayment(u"PAY_3"_s, b, QDate(2026, 3, 5))));
        const auto forA = runSync(_payments.getAllPayments(u"TNT_A"_s));
        QCOMPARE(forA.size(), 2);
        QCOMPARE(forA.first().id, u"PAY_2"_s);
        QCOMPARE(runSync(_payments.getAllPayments(std::nullopt)).size(), 3);
        QCOMPARE(queue().size(), 3);
        QCOMPARE(queue().first(), u"CREATE payments PAY_1"_s);

        Payment orphan = makePayment(u"PAY_X"_s, a, QDate(2026, 3, 1));
        // Only the bill reference is broken, so the foreign key is what must refuse the payment.
        orphan.billId = u"BILL_NONE"_s;
        try {
            runSync(_payments.savePayment(orphan));
            QFAIL("a payment for a missing bill was stored");
        } catch (const DatabaseError &error) {
            QVERIFY(error.isForeignKeyViolation());
        }
    }

    // Writing the same identifier again overwrites the record instead of adding a second one. The
    // record sets no action, so the stored "create" is the default.
    void auditRecordsAreWrittenAndNeverQueued()
    {
        AuditRecord record { .id = u"AUD_1"_s,
            .userId = u"API_1"_s,
            .entityName = u"Payment"_s,
            .entityId = u"PAY_1"_s,
            .description = u"Recorded"_s,
            .timestamp = stamp() };
        runSync(_audit.recordAudit(record));
        record.description = u"Recorded again"_s;
        runSync(_audit.recordAudit(record));
        const auto stored = rows(u"SELECT * FROM audit_records"_s);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("description").toString(), u"Recorded again"_s);
        QCOMPARE(stored.first().value("action").toString(), u"create"_s);
        QVERIFY(queue().isEmpty());
    }

    void settingsDefaultsAndRoundTrip()
    {
        // Nothing has been saved yet, so these values are the defaults.
        const AppSettings defaults = runSync(_settings.getSettings());
        QCOMPARE(defaults.businessName, u"Zelmar Property Management"_s);
        QCOMPARE(defaults.currencySymbol, QString::fromUtf8("\u20B9"));
        QCOMPARE(defaults.currencyCode, u"INR"_s);
        QCOMPARE(defaults.defaultRentDueDay, 5);
        QCOMPARE(defaults.defaultGracePeriodDays, 5);
        QCOMPARE(defaults.defaultLateFee, 500.0);
        QCOMPARE(defaults.dueGenMonths, 1);
        QCOMPARE(defaults.isDarkMode, false);

        const AppSettings changed = defaults.copyWith({ .businessName = u""_s,
            .currencyCode = u"USD"_s,
            .currencySymbol = u"$"_s,
            .defaultGracePeriodDays = 2,
            .defaultLateFee = 750.0,
            .defaultRentDueDay = 10,
            .isDarkMode = true });
        runSync(_settings.saveSettings(changed));
        // One row for each of the eight settings checked above, including dueGenMonths, which was
        // not changed.
        QCOMPARE(count(u"app_settings"_s), 8);
        // A whole amount is stored with its decimal, as "750.0" and not "750".
        QCOMPARE(rows(u"SELECT value FROM app_settings WHERE key = 'default_late_fee'"_s)
                     .first()
                     .value("value")
                     .toString(),
            u"750.0"_s);
        const AppSettings back = runSync(_settings.getSettings());
        QCOMPARE(back.businessName, QString());
        QCOMPARE(back.currencyCode, u"USD"_s);
        QCOMPARE(back.currencySymbol, u"$"_s);
        QCOMPARE(back.defaultGracePeriodDays, 2);
        QCOMPARE(back.defaultLateFee, 750.0);
        QCOMPARE(back.defaultRentDueDay, 10);
        QCOMPARE(back.isDarkMode, true);
        QVERIFY(queue().isEmpty());

        // Values are now written past the repository, in forms it would not write itself. "TRUE"
        // in capitals does not count as true, so dark mode goes from true to false.
        exec(u"UPDATE app_settings SET value = 'TRUE' WHERE key = 'is_dark_mode'"_s);
        // Text that is not a number gives the default of 5, not the 10 saved before.
        exec(u"UPDATE app_settings SET value = 'ten' WHERE key = 'default_rent_due_day'"_s);
        exec(u"UPDATE app_settings SET value = '12.75' WHERE key = 'default_late_fee'"_s);
        const AppSettings odd = runSync(_settings.getSettings());
        QCOMPARE(odd.isDarkMode, false);
        QCOMPARE(odd.defaultRentDueDay, 5);
        QCOMPARE(odd.defaultLateFee, 12.75);
    }

    void settingsCopyKeepsWhatIsNotGiven()
    {
        AppSettings s;
        // Differs from the default of 1, so a copy that started from default settings instead of
        // from s would show.
        s.dueGenMonths = 3;
        const AppSettings dark = s.copyWith({ .isDarkMode = true });
        QCOMPARE(dark.isDarkMode, true);
        QCOMPARE(dark.dueGenMonths, 3);
        QCOMPARE(dark.businessName, s.businessName);
        QCOMPARE(dark.defaultLateFee, s.defaultLateFee);
    }
};

TOLVEX_CORE_TEST_MAIN(TestMoneyRepositories)
#include "tst_money_repositories.moc"
