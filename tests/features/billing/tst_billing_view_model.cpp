/*
 * Checks what the billing view model answers and writes: a test seeds rows through the
 * repositories, acts through the model, then reads both the model's lists and the stored rows.
 * model() builds the view model on first use, so what is seeded before that call belongs to the
 * first load and what is written later reaches the lists through a reload. Tasks are driven to
 * their end with runSync(), while loads the model starts itself are waited for with settle() or a
 * QTRY macro. Money is compared as whole cents where only the amount counts, and with == where the
 * stored double itself must be rounded.
 */
#include "data/repositories/repository_fixture.h"
#include "data/repositories/sqlite_billing_fixture.h"
#include "support/test_main.h"

#include "core/database/connection/database_error.h"
#include "core/errors/failure.h"
#include "domain/services/money_math.h"
#include "features/billing/billing_view_model.h"
#include "shared/context/app_context.h"

#include <QSet>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// What a bill of the fixture holds before a test touches it.
enum class Existing { none, unpaid, partlyPaid, paid, cancelled };

// A change made through the model between two looks at its answers.
enum class Change {
    partPayment,
    settlingPayment,
    cancelled,
    waived,
    edited,
    generated,
    // Goes around the repositories with plain SQL, whereas `nothing` is a bare reload over
    // unchanged rows.
    writtenElsewhere,
    nothing
};

// Keeps the order of the list, so comparing two results checks the order of the bills as well as
// which ones are there. A mismatch then prints readable identifiers.
QStringList idsOf(const QList<Bill> &bills)
{
    QStringList ids;
    for (const Bill &bill : bills)
        ids << bill.id;
    return ids;
}

QStringList idsOf(const QList<Payment> &payments)
{
    QStringList ids;
    for (const Payment &payment : payments)
        ids << payment.id;
    return ids;
}

} // namespace

// QTest checks the type of a data column by its meta type, which these declarations provide for
// the two enums. The macro specialises a Qt template and therefore has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Existing)
Q_DECLARE_METATYPE(Change)

// The billing view model over the real SQLite repositories, the engine and the payment service,
// on a fresh database file per test and a fake clock (20 April 2024, 09:00).
class TestBillingViewModel : public SqliteBillingFixture
{
    Q_OBJECT

    TenancyAgreement _agreement;
    // Empty until model() or a test fills it; cleanup() empties it again.
    std::unique_ptr<BillingViewModel> _model;

    // Builds the view model on the first call and waits for its initial load; later calls hand
    // back the same object. Seed before the first call whatever the first load should see. Code
    // that uses _model directly, such as settle() or a signal handler, needs this call to have
    // happened.
    BillingViewModel &model()
    {
        if (!_model) {
            _model = std::make_unique<BillingViewModel>(
                _bills, _engine, _payments, _paymentService, _work);
            settle();
        }
        return *_model;
    }
    // Runs the event loop until the model is idle, for 5 seconds at most. The model must exist
    // already. On a timeout the macro records the failure and leaves only this helper, so the
    // calling test still runs on.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!_model->isLoading(), 5000); }
    // Reads the row through the repository instead of the model, so a test can tell what was saved
    // from what is held in the lists. The bill has to exist, as the value is taken without a
    // check.
    Bill stored(const QString &id) { return runSync(_bills.getBillById(id)).value(); }
    // Saves one bill of 20000 in the wanted state, with amounts that fit together: partly paid is
    // 500 paid and 19500 remaining. For Existing::none it returns before saving, so the table
    // stays as it was.
    void seedBill(const QString &id, const QString &period, Existing state)
    {
        Bill bill = makeBill(id, _agreement, period);
        // Notes and meter values that no request in these tests uses, so a test can tell a kept
        // bill from an overwritten one: 7 units stay 7, or become the units of the request.
        bill.notes = u"old notes"_s;
        bill.meterPreviousReading = 100;
        bill.meterUnitsConsumed = 7;
        switch (state) {
        case Existing::none:
            return;
        case Existing::unpaid:
            break;
        case Existing::partlyPaid:
            bill.paidAmount = 500;
            bill.remainingAmount = 19500;
            bill.status = BillStatus::partiallyPaid;
            break;
        case Existing::paid:
            bill.paidAmount = 20000;
            bill.remainingAmount = 0;
            bill.status = BillStatus::paid;
            break;
        case Existing::cancelled:
            bill.remainingAmount = 0;
            bill.status = BillStatus::cancelled;
            break;
        }
        runSync(_bills.saveBill(bill));
    }
    // Every answer the model gives from what it worked out with its lists, against the same
    // answer worked out from the lists themselves, bill by bill.
    void compareWithAFullRecompute()
    {
        // References into the model's own lists; nothing below awaits a task, so both sides of
        // each comparison come from the same load. A failed check leaves only this helper, and the
        // test is still marked as failed.
        const QList<Bill> &bills = model().bills();
        const QList<Payment> &payments = model().payments();
        // Starts with identifiers that no bill carries, so the answers for an unknown agreement
        // and an unknown bill (empty lists, no bill, a balance of 0) are compared as well, even
        // when the lists are empty.
        QSet<QString> agreements { u"AGR_1"_s, u"AGR_NONE"_s };
        QSet<QString> billIds { u"BILL_NONE"_s };
        for (const Bill &bill : bills) {
            agreements.insert(bill.agreementId);
            billIds.insert(bill.id);
        }
        for (const QString &agreementId : std::as_const(agreements)) {
            QList<Bill> own;
            // Sums the raw doubles and rounds once at the end. Adding 0.1 and 0.2 gives
            // 0.30000000000000004, and the rounding has to remove that tail before the exact
            // comparison below.
            double owed = 0;
            for (const Bill &bill : bills) {
                if (bill.agreementId != agreementId)
                    continue;
                own << bill;
                // Cancelled and waived bills are left out by their status, whatever remaining
                // amount they still hold.
                if (bill.status != BillStatus::cancelled && bill.status != BillStatus::waived)
                    owed += bill.remainingAmount;
            }
            QCOMPARE(idsOf(model().getBillsForAgreement(agreementId)), idsOf(own));
            // Exactly, not within a tolerance.
            QVERIFY2(
                model().getTotalBalanceForAgreement(agreementId) == MoneyMath::roundCents(owed),
                qPrintable(agreementId));
        }
        for (const QString &billId : std::as_const(billIds)) {
            QList<Payment> own;
            for (const Payment &payment : payments) {
                if (payment.billId == billId)
                    own << payment;
            }
            QCOMPARE(idsOf(model().getPaymentsForBill(billId)), idsOf(own));
            // The first match in list order is the one findBill() has to agree with. The
            // comparison through toMap() then covers the whole bill and not just its identifier.
            const auto first = std::find_if(bills.cbegin(), bills.cend(),
                [&billId](const Bill &bill) { return bill.id == billId; });
            QCOMPARE(model().findBill(billId).has_value(), first != bills.cend());
            if (first != bills.cend())
                QCOMPARE(model().findBill(billId)->toMap(), first->toMap());
        }
        QList<Bill> awaiting;
        for (const Bill &bill : bills) {
            // Both conditions count: a bill in an open status with nothing remaining is not
            // awaiting payment, and neither is a paid one with a leftover amount.
            if (bill.status != BillStatus::paid && bill.status != BillStatus::cancelled
                && bill.status != BillStatus::waived && MoneyMath::isPositive(bill.remainingAmount))
                awaiting << bill;
        }
        // A stable sort, so bills with the same period and due date stay in the order of the
        // model's list. With an unstable sort the expected order of such ties would be open.
        std::stable_sort(awaiting.begin(), awaiting.end(), [](const Bill &a, const Bill &b) {
            // Periods are compared as text, which is also their order in time because year and
            // month have a fixed width: "2024-09" comes before "2024-10".
            if (a.billingPeriod != b.billingPeriod)
                return a.billingPeriod < b.billingPeriod;
            return a.dueDate < b.dueDate;
        });
        QCOMPARE(idsOf(model().billsAwaitingPayment()), idsOf(awaiting));
    }
    // Inserts into bills fail from now on, as a full disk would make them.
    void failBillInserts()
    {
        // The trigger aborts an insert before the row is written, so the table keeps its contents;
        // plain updates and deletes still work. It lives in the database file of the current test
        // and is gone with the next init().
        exec(u"CREATE TRIGGER no_bills BEFORE INSERT ON bills "
             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s);
    }

private slots:
    // QTest calls this before every data row, not just once per test function, so rows cannot see
    // each other's bills. It leaves one agreement on one unit with one extra service, and no
    // bills.
    void init()
    {
        // The date decides the statuses the tests expect: a March bill is already overdue, while
        // one due in May or June is still upcoming.
        _platform.clock.set(QDateTime(QDate(2024, 4, 20), QTime(9, 0)));
        openFreshDatabase();
        runSync(_properties.saveProperty(makeProperty(u"PROP_1"_s)));
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_1"_s);
        // With this service the unit brings two dues per period, rent and internet. The counts in
        // the tests for generated dues rest on that.
        UnitService internet = makeUnitService(u"USVC_1"_s, u"UNIT_1"_s);
        internet.serviceId = u"SVC_NET"_s;
        internet.serviceName = u"Internet"_s;
        internet.cost = 999;
        unit.services = { internet };
        runSync(_units.saveUnit(unit));
        runSync(_tenants.saveTenant(makeTenant(u"TNT_1"_s)));
        _agreement
            = makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s, QDate(2024, 1, 1));
        // A day that February, April and June do not have.
        _agreement.rentDueDay = 31;
        runSync(_agreements.saveAgreement(_agreement));
    }
    // Runs after a failed test too, since a failing macro only returns from the test function. The
    // model has to go before the next init() opens another database under the repositories it was
    // built on.
    void cleanup() { _model.reset(); }

    void startsLoadingAndAnswersFromTheLoadedLists()
    {
        seedBill(u"BILL_A"_s, u"2024-03"_s, Existing::unpaid);
        runSync(
            _payments.savePayment(makePayment(u"PAY_1"_s, stored(u"BILL_A"_s), QDate(2024, 3, 9))));
        auto *made = new BillingViewModel(_bills, _engine, _payments, _paymentService, _work);
        // Ownership moves to _model before the wait, because settle() looks at _model. The plain
        // pointer stays usable for the rest of the test.
        _model.reset(made);
        settle();
        QCOMPARE(made->bills().size(), 1);
        // Due on 5 March: the load's status refresh made it overdue.
        QCOMPARE(made->bills().first().status, BillStatus::overdue);
        // An agreement or bill without entries gives an empty list, not an error.
        QCOMPARE(made->getBillsForAgreement(u"AGR_1"_s).size(), 1);
        QVERIFY(made->getBillsForAgreement(u"AGR_2"_s).isEmpty());
        QCOMPARE(made->getPaymentsForBill(u"BILL_A"_s).size(), 1);
        QVERIFY(made->getPaymentsForBill(u"BILL_B"_s).isEmpty());
    }

    void balanceIgnoresCancelledAndWaivedBills()
    {
        // 0.1 and 0.2 are chosen because their binary sum is not 0.3. The == check below passes
        // only if the model rounds the balance to cents.
        Bill open = makeBill(u"BILL_OPEN"_s, _agreement, u"2024-03"_s);
        open.remainingAmount = 0.1;
        Bill other = makeBill(u"BILL_OTHER"_s, _agreement, u"2024-04"_s);
        other.remainingAmount = 0.2;
        // Stored remaining amounts above 0, as an older version or a merge might leave them.
        Bill cancelled = makeBill(u"BILL_C"_s, _agreement, u"2024-05"_s);
        cancelled.status = BillStatus::cancelled;
        Bill waived = makeBill(u"BILL_W"_s, _agreement, u"2024-06"_s);
        waived.status = BillStatus::waived;
        for (const Bill &bill : { open, other, cancelled, waived })
            runSync(_bills.saveBill(bill));
        // Were the cancelled and the waived bill counted with their 20000 each, this would be
        // 40000.3. An agreement without bills has a balance of exactly 0.
        QVERIFY(model().getTotalBalanceForAgreement(u"AGR_1"_s) == 0.3);
        QVERIFY(model().getTotalBalanceForAgreement(u"AGR_2"_s) == 0.0);
    }

    void multiplePeriodsSkipPaidAndOverwriteOpenBills_data()
    {
        // `may` is the state of a May bill seeded beforehand, and `written` is the number the call
        // returns. Periods that cannot be billed are skipped without an error, so a request may
        // end with 0 written.
        QTest::addColumn<Existing>("may");
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<int>("written");
        QTest::addColumn<QStringList>("billed"); // periods holding the new amount afterwards

        const QStringList mayJune { u"2024-05"_s, u"2024-06"_s };
        // Any payment on the bill protects it: two periods are asked for, only June is written,
        // and the May bill has to stay exactly as it was.
        QTest::newRow("paid May skipped")
            << Existing::paid << mayJune << 1 << QStringList { u"2024-06"_s };
        QTest::newRow("partly paid May skipped")
            << Existing::partlyPaid << mayJune << 1 << QStringList { u"2024-06"_s };
        QTest::newRow("unpaid May overwritten") << Existing::unpaid << mayJune << 2 << mayJune;
        QTest::newRow("cancelled May reopened") << Existing::cancelled << mayJune << 2 << mayJune;
        QTest::newRow("period without a dash skipped")
            << Existing::none << QStringList { u"202405"_s, u"2024-06"_s } << 1
            << QStringList { u"2024-06"_s };
        // None of the three is a calendar month, so the call succeeds and writes nothing. A single
        // utility bill for "2024-13" is refused with a message instead.
        QTest::newRow("month 13 and a wordy year skipped")
            << Existing::none << QStringList { u"2024-13"_s, u"20x4-06"_s, u"2024-00"_s } << 0
            << QStringList {};
        QTest::newRow("only a paid period: nothing saved")
            << Existing::paid << QStringList { u"2024-05"_s } << 0 << QStringList {};
    }
    void multiplePeriodsSkipPaidAndOverwriteOpenBills()
    {
        QFETCH(Existing, may);
        QFETCH(QStringList, periods);
        QFETCH(int, written);
        QFETCH(QStringList, billed);
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, may);
        // Read before the clock moves on, so the old time stamps are at hand for both outcomes.
        // For Existing::none there is no row to read and an empty bill stands in.
        const Bill before = may == Existing::none ? Bill() : stored(u"BILL_MAY"_s);
        _platform.clock.advanceSeconds(3600);

        // The amount has three decimals on purpose: 1234.567 has to be stored as 1234.57. The
        // seeded bills hold 20000, so 123457 cents marks a bill that this call wrote.
        BillingViewModel::PeriodBills request { .agreement = _agreement,
            .periods = periods,
            .billingType = BillingType::rent,
            .dueDay = 10,
            .amount = 1234.567,
            .meter = { .previous = 1, .current = 5, .unitsConsumed = 4, .ratePerUnit = 2 },
            .notes = u"Manual"_s };
        QCOMPARE(runSync(model().createBillsForMultiplePeriods(std::move(request))), written);
        QVERIFY(!model().isLoading());

        QStringList newAmount;
        for (const Bill &bill : model().bills()) {
            if (cents(bill.totalAmount) == 123457)
                newAmount << bill.billingPeriod;
        }
        // The expected periods are listed in ascending order, while the order of the model's list
        // is not what this test is about.
        newAmount.sort();
        QCOMPARE(newAmount, billed);
        // True when a May bill was seeded and not rewritten. With a paid May, June is billed and
        // May kept, so 2 rows; with an unpaid May, both are billed and none is added for the old
        // one, so 2 rows again. A duplicate May bill would make it 3.
        const bool mayKept = may != Existing::none && !billed.contains(u"2024-05"_s);
        QCOMPARE(count(u"bills"_s), qint64(billed.size() + (mayKept ? 1 : 0)));

        if (may == Existing::none)
            return;
        // Looked up by the seeded identifier, which is how the test notices a rewrite that kept
        // the row but gave it another identifier.
        const Bill after = stored(u"BILL_MAY"_s);
        if (billed.contains(u"2024-05"_s)) {
            // In place: same identifier and creation time, everything else new.
            QCOMPARE(after.createdAt, before.createdAt);
            QCOMPARE(after.updatedAt, _platform.clock.now());
            QCOMPARE(cents(after.remainingAmount), 123457);
            QVERIFY(after.paidAmount == 0.0);
            QCOMPARE(after.status, BillStatus::upcoming);
            QCOMPARE(after.notes, std::optional<QString>(u"Manual"_s));
            QCOMPARE(after.meterUnitsConsumed, std::optional<double>(4));
        } else {
            // The whole bill is compared, time stamps included: a skipped bill must not be saved
            // again, not even with the same amounts.
            QCOMPARE(after.toMap(), before.toMap());
        }
    }

    void multiplePeriodDueDates_data()
    {
        // The expected dates follow the periods in ascending order, whatever order the request
        // lists them in. Without a custom date a bill falls due in the month after its period.
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<QDate>("custom");
        QTest::addColumn<QList<QDate>>("dueDates"); // in period order

        QTest::newRow("one period takes the custom date")
            << QStringList { u"2024-05"_s } << 5 << QDate(2024, 5, 20)
            << QList<QDate> { QDate(2024, 5, 20) };
        // One date cannot serve two periods, so the due day is used for both: day 5 gives 5 June
        // for May and 5 July for June.
        QTest::newRow("two periods ignore it")
            << QStringList { u"2024-05"_s, u"2024-06"_s } << 5 << QDate(2024, 5, 20)
            << QList<QDate> { QDate(2024, 6, 5), QDate(2024, 7, 5) };
        // Day 31 is cut to the last day of the following month: January 2024 gives 29 February, as
        // 2024 is a leap year, January 2025 gives 28 February, and April gives 31 May. The request
        // lists April last, yet its date is expected in the middle.
        QTest::newRow("day 31: January falls on the end of February")
            << QStringList { u"2024-01"_s, u"2025-01"_s, u"2024-04"_s } << 31 << QDate()
            << QList<QDate> { QDate(2024, 2, 29), QDate(2024, 5, 31), QDate(2025, 2, 28) };
        QTest::newRow("December is due in January")
            << QStringList { u"2024-12"_s, u"2024-11"_s } << 3 << QDate()
            << QList<QDate> { QDate(2024, 12, 3), QDate(2025, 1, 3) };
    }
    void multiplePeriodDueDates()
    {
        QFETCH(QStringList, periods);
        QFETCH(int, dueDay);
        QFETCH(QDate, custom);
        QFETCH(QList<QDate>, dueDates);
        BillingViewModel::PeriodBills request { .agreement = _agreement,
            .periods = periods,
            .billingType = BillingType::maintenance,
            .dueDay = dueDay,
            .amount = 800 };
        // An invalid date in the row means that the request carries no custom date at all.
        if (custom.isValid())
            request.customDueDate = QDateTime(custom, QTime(0, 0));
        // No bills were seeded, so every period asked for has to be written.
        QCOMPARE(runSync(model().createBillsForMultiplePeriods(std::move(request))),
            int(periods.size()));
        // QMap keeps its keys sorted, so values() gives the due dates in period order, as the rows
        // list them.
        QMap<QString, QDate> byPeriod;
        for (const Bill &bill : model().bills())
            byPeriod.insert(bill.billingPeriod, bill.dueDate.date());
        QCOMPARE(byPeriod.values(), dueDates);
    }

    void utilityBill_data()
    {
        // An empty `refusal` means that the bill has to be accepted. Otherwise it is the full
        // message, in which the period 2024-05 appears as "May 2024".
        QTest::addColumn<Existing>("may");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("refusal");

        const QString paidSentence = u"A paid or partially paid bill already exists for May 2024. "
                                     "Modifying paid bills is restricted."_s;
        QTest::newRow("partly paid refused, naming the month")
            << Existing::partlyPaid << u"2024-05"_s << paidSentence;
        QTest::newRow("paid refused") << Existing::paid << u"2024-05"_s << paidSentence;
        QTest::newRow("month 13 refused")
            << Existing::none << u"2024-13"_s << u"Please select a valid billing period."_s;
        QTest::newRow("unpaid overwritten") << Existing::unpaid << u"2024-05"_s << QString();
        QTest::newRow("cancelled reopened") << Existing::cancelled << u"2024-05"_s << QString();
        QTest::newRow("new bill") << Existing::none << u"2024-05"_s << QString();
    }
    void utilityBill()
    {
        QFETCH(Existing, may);
        QFETCH(QString, period);
        QFETCH(QString, refusal);
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, may);
        const qint64 before = count(u"bills"_s);
        // All columns of all rows, taken before the model is first built. A refused request must
        // leave them equal, which also means that the first load did not touch a paid or partly
        // paid bill.
        const QList<QVariantMap> rowsBefore = rows(u"SELECT * FROM bills"_s);
        _platform.clock.advanceSeconds(60);

        // Stored as rent, so only the rent bill of the period is in the way.
        BillingViewModel::UtilityBill request { .agreement = _agreement,
            .billingPeriod = period,
            .billingType = BillingType::rent,
            .dueDate = QDateTime(QDate(2024, 6, 10), QTime(0, 0)),
            .amount = 1020.004,
            .meter = { .previous = 0, .current = 120, .unitsConsumed = 120, .ratePerUnit = 8.5 } };
        if (!refusal.isEmpty()) {
            // Written out with try and catch because the message is checked too. If nothing is
            // thrown, QFAIL ends the test, so a missing refusal cannot slip through.
            try {
                runSync(model().createUtilityBill(std::move(request)));
                QFAIL("the bill was not refused");
            } catch (const Failure &failure) {
                QCOMPARE(failure.message(), refusal);
            }
            QCOMPARE(rows(u"SELECT * FROM bills"_s), rowsBefore);
            return;
        }
        const Bill saved = runSync(model().createUtilityBill(std::move(request)));
        // An open or cancelled bill of the same period is written over, so the number of rows
        // grows only when there was none.
        QCOMPARE(count(u"bills"_s), may == Existing::none ? before + 1 : before);
        if (may != Existing::none)
            QCOMPARE(saved.id, u"BILL_MAY"_s);
        const Bill read = stored(saved.id);
        QCOMPARE(cents(read.totalAmount), 102000);
        // The check in cents would also pass for a stored 1020.004. This one shows that the
        // fraction was dropped before saving, in the total and in the remaining amount.
        QVERIFY(read.totalAmount == 1020.0);
        QVERIFY(read.remainingAmount == 1020.0);
        QCOMPARE(read.status, BillStatus::upcoming);
        QCOMPARE(read.dueDate.date(), QDate(2024, 6, 10));
        QCOMPARE(read.meterRatePerUnit, std::optional<double>(8.5));
        QVERIFY(model().findBill(saved.id).has_value());
    }

    void updateBillDetailsRefusesInOrder_data()
    {
        // Several rows break more than one rule, so the sentence shows which check comes first:
        // existence, then the lock, then the total against the money already collected.
        QTest::addColumn<QString>("billId");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("adjustments");
        QTest::addColumn<QString>("sentence");

        const QString locked = u"Paid bills cannot be edited. Paid transactions are locked for "
                               "financial audit integrity."_s;
        // A missing bill is refused before its amounts are looked at; so is a locked one.
        QTest::newRow("missing") << u"BILL_NONE"_s << 1.0 << 0.0 << u"Bill not found."_s;
        // A total of 10 is also below the 2000 paid, yet the lock is what gets reported.
        QTest::newRow("paid, total below paid") << u"BILL_PAID"_s << 10.0 << 0.0 << locked;
        QTest::newRow("cancelled") << u"BILL_CANCELLED"_s << 900.0 << 100.0 << locked;
        QTest::newRow("waived") << u"BILL_WAIVED"_s << 900.0 << 100.0 << locked;
        // Locked by its amounts and not by its status: the bill is saved as due, but with a total
        // of 0 and nothing paid, nothing remains.
        QTest::newRow("nothing left (total 0)") << u"BILL_ZERO"_s << 900.0 << 100.0 << locked;
        // 900 plus 0 is less than the 1000 already collected.
        QTest::newRow("total below collected")
            << u"BILL_PART"_s << 900.0 << 0.0
            << u"Total billed amount cannot be less than already collected payments (₹1,000)."_s;
        // 999.996 rounds to 1000.00, which equals the collected amount. The edit is accepted and
        // leaves nothing to pay; comparing the raw numbers would refuse it.
        QTest::newRow("half a cent below collected is the same amount")
            << u"BILL_PART"_s << 999.996 << 0.0 << QString();
    }
    void updateBillDetailsRefusesInOrder()
    {
        QFETCH(QString, billId);
        QFETCH(double, base);
        QFETCH(double, adjustments);
        QFETCH(QString, sentence);
        // Counts up with each saved bill, so each has a period of its own, from 2024-01 to
        // 2024-05. The period is built as "2024-0" plus the number, which holds for up to nine
        // bills.
        int month = 0;
        const auto save = [this, &month](
                              const QString &id, BillStatus status, double total, double paid) {
            Bill bill = makeBill(id, _agreement, u"2024-0"_s + QString::number(++month));
            bill.status = status;
            bill.baseAmount = bill.totalAmount = total;
            bill.paidAmount = paid;
            // Cancelled and waived bills owe nothing even though their total is unpaid. For the
            // others it is the difference: 0 for the paid bill and 1000 for the partly paid one.
            bill.remainingAmount = status == BillStatus::cancelled || status == BillStatus::waived
                ? 0
                : total - paid;
            runSync(_bills.saveBill(bill));
        };
        save(u"BILL_PAID"_s, BillStatus::paid, 2000, 2000);
        save(u"BILL_CANCELLED"_s, BillStatus::cancelled, 2000, 0);
        save(u"BILL_WAIVED"_s, BillStatus::waived, 2000, 0);
        save(u"BILL_ZERO"_s, BillStatus::due, 0, 0);
        save(u"BILL_PART"_s, BillStatus::partiallyPaid, 2000, 1000);
        model(); // its first load brings the statuses up to date
        // Has to come after the first load, or a status written by that load would look like a
        // trace of the refused edit. The fixed order keeps the comparison independent of how
        // SQLite returns the rows.
        const QList<QVariantMap> before = rows(u"SELECT * FROM bills ORDER BY id"_s);

        BillingViewModel::BillDetails details { .billId = billId,
            .baseAmount = base,
            .adjustments = adjustments,
            .dueDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0)),
            .status = BillStatus::due };
        if (sentence.isEmpty()) {
            runSync(model().updateBillDetails(std::move(details)));
            const Bill edited = stored(billId);
            QVERIFY(edited.totalAmount == 1000.0);
            QVERIFY(edited.remainingAmount == 0.0);
            return;
        }
        try {
            runSync(model().updateBillDetails(std::move(details)));
            QFAIL("the edit was not refused");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), sentence);
        }
        QCOMPARE(rows(u"SELECT * FROM bills ORDER BY id"_s), before);
    }

    void updateBillDetailsSavesTheEdit_data()
    {
        // An empty optional stands for a value left out of the edit. Notes that are left out keep
        // the stored text, and readings that are left out keep the stored ones.
        QTest::addColumn<BillStatus>("status");
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<std::optional<double>>("current");
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<qint64>("remainingCents");
        QTest::addColumn<std::optional<double>>("units");
        QTest::addColumn<QString>("storedNotes");

        // The bill: total 2000, 1000 paid, previous reading 100, 7 units, notes "old notes".
        QTest::newRow("current reading alone recomputes the units")
            << BillStatus::due << std::optional<double>() << std::optional<double>(130.5)
            << std::optional<QString>(u"new"_s) << qint64(53) << std::optional<double>(30.5)
            << u"new"_s;
        // Units are worked out only from a current reading. The previous reading still changes
        // from 100 to 90, while the 7 units stay.
        QTest::newRow("no current reading: stored units stay")
            << BillStatus::overdue << std::optional<double>(90.0) << std::optional<double>()
            << std::optional<QString>() << qint64(53) << std::optional<double>(7) << u"old notes"_s;
        // The new total is still saved, but the remaining amount is 0 where an open status would
        // leave 53 cents.
        QTest::newRow("waived owes nothing")
            << BillStatus::waived << std::optional<double>() << std::optional<double>()
            << std::optional<QString>() << qint64(0) << std::optional<double>(7) << u"old notes"_s;
        QTest::newRow("cancelled owes nothing")
            << BillStatus::cancelled << std::optional<double>() << std::optional<double>()
            << std::optional<QString>() << qint64(0) << std::optional<double>(7) << u"old notes"_s;
    }
    void updateBillDetailsSavesTheEdit()
    {
        QFETCH(BillStatus, status);
        QFETCH(std::optional<double>, previous);
        QFETCH(std::optional<double>, current);
        QFETCH(std::optional<QString>, notes);
        QFETCH(qint64, remainingCents);
        QFETCH(std::optional<double>, units);
        QFETCH(QString, storedNotes);
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::partlyPaid);
        Bill bill = stored(u"BILL_MAY"_s);
        // Lifts the seeded bill from 500 to 1000 paid of 2000. The old update time is carried
        // along, and the clock moves only afterwards, so the time checked below can only come from
        // the edit.
        runSync(_bills.saveBill(bill.copyWith({ .status = BillStatus::partiallyPaid,
            .remainingAmount = 1000,
            .updatedAt = bill.updatedAt,
            .totalAmount = 2000,
            .paidAmount = 1000 })));
        _platform.clock.advanceSeconds(120);

        BillingViewModel::BillDetails details { .billId = u"BILL_MAY"_s,
            .baseAmount = 950.333,
            .adjustments = 50.2,
            .dueDate = QDateTime(QDate(2024, 7, 1), QTime(0, 0)),
            .status = status,
            .meterPreviousReading = previous,
            .meterCurrentReading = current,
            .notes = notes };
        runSync(model().updateBillDetails(std::move(details)));
        const Bill edited = stored(u"BILL_MAY"_s);
        // Both parts are rounded to cents, 950.333 to 950.33 and 50.2 to 50.20, and the total is
        // 1000.53. The three checks together show that the stored parts add up to the stored
        // total.
        QCOMPARE(cents(edited.baseAmount), 95033);
        QCOMPARE(cents(edited.adjustments), 5020);
        QCOMPARE(cents(edited.totalAmount), 100053);
        QCOMPARE(cents(edited.remainingAmount), remainingCents);
        QVERIFY(edited.paidAmount == 1000.0);
        // A previous reading given with the edit replaces the stored one; without it the seeded
        // 100 stays.
        QCOMPARE(edited.meterPreviousReading, previous ? previous : std::optional<double>(100));
        QCOMPARE(edited.meterUnitsConsumed, units);
        QCOMPARE(edited.notes, std::optional<QString>(storedNotes));
        QCOMPARE(edited.dueDate.date(), QDate(2024, 7, 1));
        QCOMPARE(edited.updatedAt, _platform.clock.now());
        QCOMPARE(edited.billingPeriod, u"2024-05"_s);
        // The chosen status is stored; the reload works out due, overdue and upcoming afresh.
        const BillStatus loaded = model().findBill(u"BILL_MAY"_s)->status;
        // Waived and cancelled survive the status refresh of a reload. The other rows asked for
        // due or overdue, but with 1000 of 1000.53 paid the reload makes the bill partially paid.
        if (status == BillStatus::waived || status == BillStatus::cancelled)
            QCOMPARE(loaded, status);
        else
            QCOMPARE(loaded, BillStatus::partiallyPaid);
        if (status == BillStatus::waived)
            QVERIFY(model().getTotalBalanceForAgreement(u"AGR_1"_s) == 0.0);
    }

    // A meter does not run backwards: a current reading below the previous one is refused, the
    // stored previous reading counting when none is given.
    void updateBillDetailsRefusesBackwardReadings_data()
    {
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<std::optional<double>>("current");
        // 50 is below the seeded previous reading of 100, although the edit itself names no
        // previous reading.
        QTest::newRow("below the stored previous")
            << std::optional<double>() << std::optional<double>(50.0);
        // 150 would pass against the stored 100, so this row fails only if the check uses the 200
        // given in the same edit.
        QTest::newRow("below the given previous")
            << std::optional<double>(200.0) << std::optional<double>(150.0);
    }
    void updateBillDetailsRefusesBackwardReadings()
    {
        QFETCH(std::optional<double>, previous);
        QFETCH(std::optional<double>, current);
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::partlyPaid);
        const Bill before = stored(u"BILL_MAY"_s);
        BillingViewModel::BillDetails details { .billId = u"BILL_MAY"_s,
            .baseAmount = 2000,
            .adjustments = 0,
            .dueDate = before.dueDate,
            .status = BillStatus::due,
            .meterPreviousReading = previous,
            .meterCurrentReading = current };
        try {
            runSync(model().updateBillDetails(std::move(details)));
            QFAIL("a backward reading was saved");
        } catch (const ValidationFailure &failure) {
            QCOMPARE(failure.message(),
                u"The current reading cannot be lower than the previous reading."_s);
        }
        QCOMPARE(stored(u"BILL_MAY"_s).updatedAt, before.updatedAt);
    }

    // A payment started while an edit of the same bill is under way: the edit reads the bill
    // inside its own unit, so it never writes back the paid amount from before the payment.
    void aPaymentDuringAnEditIsKept()
    {
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::unpaid);
        // Builds the model and finishes its first load here, so that only the edit and the payment
        // overlap below.
        model();
        BillingViewModel::BillDetails details { .billId = u"BILL_MAY"_s,
            .baseAmount = 21000,
            .adjustments = 0,
            .dueDate = QDateTime(QDate(2024, 5, 5), QTime(0, 0)),
            .status = BillStatus::due };
        PaymentService::Request request { .billId = u"BILL_MAY"_s,
            .amount = 5000,
            .paymentDate = _platform.clock.now(),
            .paymentMethod = PaymentMethod::cash,
            .recordedBy = u"USR_1"_s };
        // A QCoro task starts at the call and runs to its first suspension, so both operations are
        // begun before either is waited for. Waiting for the edit first would put them one after
        // the other and test nothing.
        QCoro::Task<void> editing = model().updateBillDetails(std::move(details));
        QCoro::Task<Payment> paying = model().recordPayment(std::move(request));
        runSync(std::move(editing));
        runSync(std::move(paying));
        const Bill bill = stored(u"BILL_MAY"_s);
        // The new total and the payment both have to survive: 21000 less 5000 is 16000. An edit
        // that wrote back a paid amount read earlier would leave 0 paid.
        QVERIFY(bill.totalAmount == 21000.0);
        QVERIFY(bill.paidAmount == 5000.0);
        QVERIFY(bill.remainingAmount == 16000.0);
    }

    void generatesDuesAndReloads()
    {
        QList<bool> loadingSeen;
        // The handler notes the loading state at each signal. Only the first and the last entry
        // are checked below, so the number of signals in between stays open.
        connect(&model(), &ViewModel::changed, this,
            [this, &loadingSeen] { loadingSeen << _model->isLoading(); });
        // April and May: rent and internet each.
        QCOMPARE(runSync(model().generateUpcomingDues(1)), 4);
        QVERIFY(!model().isLoading());
        QCOMPARE(loadingSeen.first(), true);
        QCOMPARE(loadingSeen.last(), false);
        QCOMPARE(model().bills().size(), 4);
        // The dues for April and May exist already, so nothing is added. Asking for two months
        // ahead adds only June, rent and internet, which makes 6 in all.
        QCOMPARE(runSync(model().generateDuesForAgreement(_agreement, 1)), 0);
        QCOMPARE(runSync(model().generateDuesForAgreement(_agreement, 2)), 2);
        QCOMPARE(model().getBillsForAgreement(u"AGR_1"_s).size(), 6);
    }

    void serviceDuesOfAUnit()
    {
        const Unit unit = runSync(_units.getUnitById(u"UNIT_1"_s)).value();
        // The unit has a single service, so one bill is made. The second call finds it and makes
        // none.
        QCOMPARE(runSync(model().generateServiceDuesForUnit(unit)), 1);
        QCOMPARE(model().bills().size(), 1);
        QCOMPARE(model().bills().first().serviceName, std::optional<QString>(u"Internet"_s));
        QCOMPARE(runSync(model().generateServiceDuesForUnit(unit)), 0);

        // A failure is swallowed: listeners hear of it, the result is 0.
        exec(u"DELETE FROM bills"_s);
        // The model reads the emptied table again by itself.
        QTRY_VERIFY(model().bills().isEmpty());
        // The wait for the empty list comes first, because an idle model may simply not have
        // noticed the deletion yet. The bills are replaced before the payments, so the load can
        // still be running when the list is empty.
        settle();
        failBillInserts();
        // Starts counting only after the reload has ended; otherwise its signals would be counted
        // together with the one for the failure.
        QSignalSpy changes(&model(), &ViewModel::changed);
        QCOMPARE(runSync(model().generateServiceDuesForUnit(unit)), 0);
        QCOMPARE(changes.size(), 1);
        QVERIFY(!model().isLoading());
    }

    void loadingClearsOnEveryPath_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("dues of all agreements") << u"upcoming"_s;
        QTest::newRow("dues of one agreement") << u"agreement"_s;
        QTest::newRow("several periods") << u"periods"_s;
    }
    void loadingClearsOnEveryPath()
    {
        QFETCH(QString, operation);
        // The first load has to be over before the handler is connected, or its signals would be
        // mixed into the recorded states.
        model();
        failBillInserts();
        QList<bool> loadingSeen;
        connect(&model(), &ViewModel::changed, this,
            [this, &loadingSeen] { loadingSeen << _model->isLoading(); });
        // The lambda is an ordinary function that returns the task of the chosen call, not a
        // coroutine of its own, so nothing refers to its captures once it has returned. An unknown
        // operation name would end up in the last branch.
        QCoro::Task<int> running = [&]() -> QCoro::Task<int> {
            // 0 months ahead still covers the current month, so there is an insert for the trigger
            // to refuse.
            if (operation == u"upcoming"_s)
                return model().generateUpcomingDues(0);
            if (operation == u"agreement"_s)
                return model().generateDuesForAgreement(_agreement, 0);
            BillingViewModel::PeriodBills request {
                .agreement = _agreement, .periods = { u"2024-05"_s }, .dueDay = 5, .amount = 100
            };
            return model().createBillsForMultiplePeriods(std::move(request));
        }();
        // These three pass the database error on to the caller, whereas the service dues of a unit
        // turn it into a result of 0.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runSync(std::move(running)));
        QVERIFY(!model().isLoading());
        // Exactly two signals, loading on and loading off. The flag has to be cleared although the
        // exception leaves the operation early.
        QCOMPARE(loadingSeen, (QList<bool> { true, false }));
        QCOMPARE(count(u"bills"_s), 0);
    }

    void failedLoadKeepsWhatItHadNotReplaced()
    {
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::unpaid);
        runSync(_payments.savePayment(
            makePayment(u"PAY_1"_s, stored(u"BILL_MAY"_s), QDate(2024, 4, 1))));
        model();
        QCOMPARE(model().payments().size(), 1);
        seedBill(u"BILL_JUNE"_s, u"2024-06"_s, Existing::unpaid);
        // Takes the table away from the query for payments while the bills stay readable, so the
        // load fails halfway.
        exec(u"ALTER TABLE payments RENAME TO payments_gone"_s);
        // The failure is not thrown: the call returns normally and the error is found in
        // lastError(). An exception here would end the test.
        runSync(model().loadBillingData());
        QVERIFY(!model().isLoading());
        QCOMPARE(model().bills().size(), 2); // replaced before the failure
        QCOMPARE(model().payments().size(), 1); // kept
        QVERIFY(model().lastError().has_value());
    }

    // What the model works out with its lists (off the event loop, once per load) answers as a
    // scan of the lists would, after every kind of change; a reload over unchanged rows keeps
    // the lists and the revision, any change moves the revision on.
    void answersMatchAFullRecomputeAfterEachChange_data()
    {
        // Each row makes one change, and the same comparison runs before and after it, so answers
        // left over from the earlier lists would show up.
        QTest::addColumn<Change>("change");
        QTest::newRow("part payment") << Change::partPayment;
        QTest::newRow("settling payment") << Change::settlingPayment;
        QTest::newRow("cancelled") << Change::cancelled;
        QTest::newRow("waived") << Change::waived;
        QTest::newRow("edited") << Change::edited;
        QTest::newRow("dues generated") << Change::generated;
        QTest::newRow("written elsewhere") << Change::writtenElsewhere;
        QTest::newRow("nothing") << Change::nothing;
    }
    void answersMatchAFullRecomputeAfterEachChange()
    {
        QFETCH(Change, change);
        // Amounts whose cents do not add up exactly in binary.
        const struct
        {
            QString id;
            QString period;
            double amount;
        } seeded[] = { { u"BILL_JAN"_s, u"2024-01"_s, 0.1 }, { u"BILL_FEB"_s, u"2024-02"_s, 0.2 },
            { u"BILL_MAR"_s, u"2024-03"_s, 1234.56 }, { u"BILL_APR"_s, u"2024-04"_s, 20000.07 } };
        for (const auto &entry : seeded) {
            Bill bill = makeBill(entry.id, _agreement, entry.period);
            // Base, total and remaining amount are all the same, as nothing has been paid on these
            // bills yet.
            bill.baseAmount = bill.totalAmount = bill.remainingAmount = entry.amount;
            runSync(_bills.saveBill(bill));
        }
        runSync(_payments.savePayment(
            makePayment(u"PAY_OLD"_s, stored(u"BILL_MAR"_s), QDate(2024, 3, 9))));
        model();
        compareWithAFullRecompute();
        // Both are taken after the first load. QList shares its data between copies, so this copy
        // costs little and also keeps the old storage alive, which makes the sharing check at the
        // end meaningful.
        const quint64 before = model().revision();
        const QList<Bill> billsBefore = model().bills();

        const auto pay = [this](const QString &billId, double amount) {
            PaymentService::Request request { .billId = billId,
                .amount = amount,
                .paymentDate = _platform.clock.now(),
                .paymentMethod = PaymentMethod::cash,
                .recordedBy = u"USR_1"_s };
            runSync(model().recordPayment(std::move(request)));
        };
        switch (change) {
        case Change::partPayment:
            // 1234.56 less 34.5 leaves 1200.06, so the bill stays among those awaiting payment
            // with a smaller balance.
            pay(u"BILL_MAR"_s, 34.5);
            break;
        case Change::settlingPayment:
            // Pays the full amount of the February bill, which then has to drop out of the bills
            // awaiting payment.
            pay(u"BILL_FEB"_s, 0.2);
            break;
        case Change::cancelled:
            runSync(model().cancelBill(u"BILL_JAN"_s));
            break;
        case Change::waived:
            runSync(model().waiveBill(u"BILL_APR"_s));
            break;
        case Change::edited: {
            // The new total is 19999.99 plus 0.03, so 20000.02 instead of 20000.07. The due date
            // is taken over unchanged.
            BillingViewModel::BillDetails details { .billId = u"BILL_APR"_s,
                .baseAmount = 19999.99,
                .adjustments = 0.03,
                .dueDate = stored(u"BILL_APR"_s).dueDate,
                .status = BillStatus::due };
            runSync(model().updateBillDetails(std::move(details)));
            break;
        }
        case Change::generated:
            QVERIFY(runSync(model().generateDuesForAgreement(_agreement, 2)) > 0);
            break;
        case Change::writtenElsewhere:
            // Changes the balance without going through the repositories. The load is awaited
            // here, so the comparison does not depend on when the model notices the write by
            // itself.
            exec(u"UPDATE bills SET remaining_amount = 0.3 WHERE id = 'BILL_JAN'"_s);
            runSync(model().loadBillingData());
            break;
        case Change::nothing:
            runSync(model().loadBillingData());
            break;
        }
        // A write can also make the model reload on its own; the lists are compared only once it
        // is idle.
        settle();
        compareWithAFullRecompute();
        if (change == Change::nothing) {
            // Comparing contents would not be enough: the model has to hold the very same list
            // data as before, and the revision must stand still, so that a reload without news
            // does not look like a change.
            QCOMPARE(model().revision(), before);
            QVERIFY(model().bills().isSharedWith(billsBefore));
        } else {
            QVERIFY(model().revision() != before);
        }
    }

    void paymentsInPartsSettleTheBillExactly()
    {
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::unpaid);
        model();
        const auto pay = [this](double amount) {
            PaymentService::Request request { .billId = u"BILL_MAY"_s,
                .amount = amount,
                .paymentDate = _platform.clock.now(),
                .paymentMethod = PaymentMethod::upi,
                .recordedBy = u"USR_1"_s };
            return runSync(model().recordPayment(std::move(request)));
        };
        // The two payments, 7000.10 and 12999.90, make up the 20000 of the bill. Neither has an
        // exact binary form, so a tail in the sum could leave the bill open by a fraction of a
        // cent.
        QCOMPARE(cents(pay(7000.1).amount), 700010);
        // There is no settle() in between: by the time the awaited payment is done, the lists
        // already show its result.
        QCOMPARE(model().findBill(u"BILL_MAY"_s)->status, BillStatus::partiallyPaid);
        QCOMPARE(model().payments().size(), 1);
        QCOMPARE(cents(pay(12999.9).amount), 1299990);
        const Bill paid = *model().findBill(u"BILL_MAY"_s);
        QCOMPARE(paid.status, BillStatus::paid);
        // Compared with == because even a tiny remainder would matter here, while a check in cents
        // would round it away.
        QVERIFY(paid.remainingAmount == 0.0);
        QVERIFY(paid.paidAmount == 20000.0);

        // A refusal reaches the caller unchanged and nothing is reloaded.
        QSignalSpy changes(&model(), &ViewModel::changed);
        try {
            pay(0);
            QFAIL("a payment of 0 was recorded");
        } catch (const ValidationFailure &failure) {
            QCOMPARE(failure.message(), u"Payment amount must be greater than zero."_s);
        }
        // Not even the loading flag was raised for the refused payment, as that would have sent a
        // signal.
        QCOMPARE(changes.size(), 0);
    }

    void cancelAndWaiveLeaveEveryBalance()
    {
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::unpaid);
        seedBill(u"BILL_JUNE"_s, u"2024-06"_s, Existing::unpaid);
        // Two open bills of 20000 each, so 40000 or 4000000 cents. Each of the two calls below
        // takes one of them out of the balance.
        QCOMPARE(cents(model().getTotalBalanceForAgreement(u"AGR_1"_s)), 4000000);
        runSync(model().cancelBill(u"BILL_MAY"_s));
        runSync(model().waiveBill(u"BILL_JUNE"_s));
        QCOMPARE(model().findBill(u"BILL_MAY"_s)->status, BillStatus::cancelled);
        QCOMPARE(model().findBill(u"BILL_JUNE"_s)->status, BillStatus::waived);
        // The remaining amount itself is set to 0, so the balance does not rest only on leaving
        // out the status.
        QVERIFY(model().findBill(u"BILL_JUNE"_s)->remainingAmount == 0.0);
        QVERIFY(model().getTotalBalanceForAgreement(u"AGR_1"_s) == 0.0);
    }

    void contextMakesItOnceAndItFollowsItsTables()
    {
        AppContext context(nullptr);
        // The factory captures the test object for its repositories and services. The context is
        // local and is destroyed at the end of the test, while these are still there.
        context.setFactory<BillingViewModel>([this](AppContext &) {
            return std::make_unique<BillingViewModel>(
                _bills, _engine, _payments, _paymentService, _work);
        });
        BillingViewModel &made = context.model<BillingViewModel>();
        // The addresses are compared: the second request has to return the existing model and not
        // build another.
        QCOMPARE(&context.model<BillingViewModel>(), &made);
        // This model belongs to the context and not to _model, so settle() and model() are of no
        // use here and the waiting is written out.
        QTRY_VERIFY(!made.isLoading());
        QVERIFY(made.bills().isEmpty());
        // A bill saved behind the model's back reaches it without anyone asking.
        QSignalSpy changes(&made, &ViewModel::changed);
        seedBill(u"BILL_MAY"_s, u"2024-05"_s, Existing::unpaid);
        // The list is waited for first, because right after the save the model may still be idle.
        // Only then does the end of loading say that the reload is complete.
        QTRY_COMPARE(made.bills().size(), 1);
        QTRY_VERIFY(!made.isLoading());
        // One reload accounts for both signals, loading on and loading off. A save that set off a
        // second reload would bring more.
        QCOMPARE(changes.size(), 2);
    }
};

// The test class carries Q_OBJECT inside a .cpp file, so the moc output has to be included after
// its full definition.
TOLVEX_TEST_MAIN(TestBillingViewModel)
#include "tst_billing_view_model.moc"
