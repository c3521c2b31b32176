/*
 * Checks which bills the billing engine creates, what they contain and how their statuses change,
 * against in-memory repositories and a clock the tests set. A typical test fills the repositories,
 * runs an engine task to its end with runSync, then compares both the returned bills and the
 * stored ones. The engine and repositories live as long as the test object, so init() has to empty
 * them and reset the clock before every test. The later tests make a chosen save fail, or count
 * units of work, to pin down how a run is split into batches.
 */
#include "report_fixtures.h"
#include "support/fake_platform.h"
#include "support/memory_repositories.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include "domain/services/billing_engine.h"

using Fixtures::at;
using namespace Qt::StringLiterals;

namespace {
// Turns bills into short labels, "2025-06" for rent and "2025-06:Internet" for a service, keeping
// their order. Comparing the labels thus checks the order of creation as well as the set of bills.
QStringList periodsOf(const QList<Bill> &bills)
{
    QStringList periods;
    for (const Bill &b : bills)
        periods << b.billingPeriod + (b.serviceName ? u':' + *b.serviceName : QString());
    return periods;
}
} // namespace

class TestBillingEngine : public QObject
{
    Q_OBJECT

private:
    TestSupport::FakePlatform _platform;
    // The bills' writes, in their order.
    QStringList _writes;
    // Has to stay above the references and the engine: members are initialised in declaration
    // order, and those below bind to parts of this one.
    TestSupport::MemoryRepositories _repos;
    TestSupport::MemoryBillRepository &_bills = _repos.bills;
    TestSupport::MemoryAgreementRepository &_agreements = _repos.agreements;
    TestSupport::MemoryUnitRepository &_units = _repos.units;
    BillingEngine _engine { _bills, _agreements, _units, _repos.work };

private slots:
    void init()
    {
        // Makes June 2025 the current month. The expected periods and due dates in the tests count
        // from here unless a test moves the clock.
        _platform.clock.set(QDateTime(QDate(2025, 6, 15), QTime(9, 30)));
        _writes.clear();
        _bills.writes = &_writes;
        _bills.calls.clear();
        // A failure armed with failOnCall would otherwise carry over into the next test's saves.
        _bills.clearFailures();
        _bills.bills.clear();
        _agreements.agreements.clear();
        _units.services.clear();
        // The batch test counts the units of work, so runs from earlier tests must not be in the
        // list.
        _repos.work.calls.clear();
    }

    void billStatus_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        const QDate today(2025, 6, 15);
        const int due = int(BillStatus::due);
        // In the rule's order: the first test that holds decides.
        QTest::newRow("cancelled sticks")
            << "2025-06" << today << 100.0 << 100.0 << int(BillStatus::cancelled)
            << int(BillStatus::cancelled);
        QTest::newRow("waived sticks") << "2025-05" << today.addDays(-30) << 0.0 << 100.0
                                       << int(BillStatus::waived) << int(BillStatus::waived);
        QTest::newRow("paid in full")
            << "2025-05" << today.addDays(-30) << 100.0 << 100.0 << due << int(BillStatus::paid);
        // The shortfall of 0.004 is within the tolerance, so rounding noise does not leave a bill
        // open.
        QTest::newRow("paid within half a cent")
            << "2025-06" << today << 99.996 << 100.0 << due << int(BillStatus::paid);
        QTest::newRow("overpaid") << "2025-06" << today << 150.0 << 100.0 << due
                                  << int(BillStatus::paid);
        // Shows that a part payment is tested before the due date: 1 of 100 paid, 60 days late, is
        // partially paid and not overdue.
        QTest::newRow("partial, even if overdue") << "2025-04" << today.addDays(-60) << 1.0 << 100.0
                                                  << due << int(BillStatus::partiallyPaid);
        // A zero total does not count as paid in full although 5 exceeds 0; the payment then falls
        // to the partial rule.
        QTest::newRow("paid on a zero total is partial")
            << "2025-06" << today << 5.0 << 0.0 << due << int(BillStatus::partiallyPaid);
        QTest::newRow("nothing paid of nothing is by date")
            << "2025-06" << today << 0.0 << 0.0 << due << due;
        QTest::newRow("past due by a day")
            << "2025-05" << today.addDays(-1) << 0.0 << 100.0 << due << int(BillStatus::overdue);
        // The first day on which a bill is overdue is the day after its due date.
        QTest::newRow("on the due date still due")
            << "2025-05" << today << 0.0 << 100.0 << due << due;
        QTest::newRow("next month upcoming")
            << "2025-07" << QDate(2025, 8, 5) << 0.0 << 100.0 << due << int(BillStatus::upcoming);
        // The year has to weigh before the month: January is a smaller month number than June, yet
        // 2026-01 lies ahead of 2025-06.
        QTest::newRow("next year upcoming")
            << "2026-01" << QDate(2026, 2, 5) << 0.0 << 100.0 << due << int(BillStatus::upcoming);
        QTest::newRow("this month due")
            << "2025-06" << QDate(2025, 7, 5) << 0.0 << 100.0 << due << due;
        // The period has no month to compare, so the bill is due even though its year lies ahead.
        QTest::newRow("annual never upcoming")
            << "2026-Annual" << QDate(2026, 7, 5) << 0.0 << 100.0 << due << due;
        QTest::newRow("unreadable period")
            << "June" << QDate(2026, 7, 5) << 0.0 << 100.0 << due << due;
        // Unlike cancelled and waived, a stored paid status is worked out anew from the amounts:
        // with 0 of 100 paid the bill is due again.
        QTest::newRow("stored paid does not stick")
            << "2025-06" << QDate(2025, 7, 5) << 0.0 << 100.0 << int(BillStatus::paid) << due;
        QTest::newRow("stored overdue moved on")
            << "2025-07" << QDate(2025, 8, 5) << 0.0 << 100.0 << int(BillStatus::overdue)
            << int(BillStatus::upcoming);
    }

    void billStatus()
    {
        QFETCH(QString, period);
        QFETCH(QDate, due);
        QFETCH(double, paid);
        QFETCH(double, total);
        QFETCH(int, current);
        QFETCH(int, expected);
        // Today is not an argument; it comes from the clock set in init(). The due time of 23:59
        // should make no difference, since the rows are decided by day.
        QCOMPARE(int(BillingEngine::calculateBillStatus(
                     period, QDateTime(due, QTime(23, 59)), paid, total, BillStatus(current))),
            expected);
    }

    void rentDuesFollowTheAgreementDates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("monthsAhead");
        QTest::addColumn<QStringList>("periods");
        // A run covers the current month plus monthsAhead more, so 0 still means one period.
        QTest::newRow("current month only")
            << QDate(2025, 1, 1) << QDate(2026, 1, 1) << 0 << QStringList { "2025-06" };
        QTest::newRow("starts next month")
            << QDate(2025, 7, 1) << QDate(2026, 6, 30) << 0 << QStringList {};
        QTest::newRow("starts next month, one ahead")
            << QDate(2025, 7, 1) << QDate(2026, 6, 30) << 1 << QStringList { "2025-07" };
        // A month is billed when the agreement covers any part of it, even if the start, 25 June,
        // is still ten days away.
        QTest::newRow("starts mid-month")
            << QDate(2025, 6, 25) << QDate(2026, 6, 24) << 0 << QStringList { "2025-06" };
        QTest::newRow("ends on the last day")
            << QDate(2025, 1, 1) << QDate(2025, 6, 30) << 2 << QStringList { "2025-06" };
        QTest::newRow("ends on 31 July")
            << QDate(2025, 1, 1) << QDate(2025, 7, 31) << 2 << QStringList { "2025-06", "2025-07" };
        // One covered day is enough: the agreement ended on 1 June, before today, and June is
        // still billed while July is not.
        QTest::newRow("ends on the first")
            << QDate(2025, 1, 1) << QDate(2025, 6, 1) << 2 << QStringList { "2025-06" };
        QTest::newRow("already ended")
            << QDate(2024, 6, 1) << QDate(2025, 5, 31) << 3 << QStringList {};
        // Seven months ahead gives eight periods, and the month count has to roll over from
        // 2025-12 to 2026-01.
        QTest::newRow("into the next year")
            << QDate(2025, 1, 1) << QDate(2027, 1, 1) << 7
            << QStringList { "2025-06", "2025-07", "2025-08", "2025-09", "2025-10", "2025-11",
                   "2025-12", "2026-01" };
    }

    void rentDuesFollowTheAgreementDates()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, monthsAhead);
        QFETCH(QStringList, periods);
        TenancyAgreement agreement = Fixtures::agreement();
        agreement.startDate = QDateTime(start, QTime(0, 0));
        agreement.endDate = QDateTime(end, QTime(0, 0));
        const QList<Bill> made
            = runSync(_engine.generateDuesForSingleAgreement(agreement, monthsAhead));
        QCOMPARE(periodsOf(made), periods);
        // The returned list and the repository must agree, so a bill that is reported but not
        // saved is caught.
        QCOMPARE(periodsOf(_bills.bills), periods);
        // Holds for the row starting on 25 June as well: six covered days cost the full month's
        // rent.
        for (const Bill &bill : made)
            QCOMPARE(bill.totalAmount, agreement.monthlyRent); // no proration
        // A second run makes nothing.
        QVERIFY(runSync(_engine.generateDuesForSingleAgreement(agreement, monthsAhead)).isEmpty());
        // Also looks at the store, because an empty result alone would not show a duplicate saved
        // unreported.
        QCOMPARE(_bills.bills.size(), periods.size());
    }

    void rentBillFields()
    {
        const TenancyAgreement agreement = Fixtures::agreement();
        const QList<Bill> made = runSync(_engine.generateDuesForSingleAgreement(agreement, 1));
        // One month ahead gives June and July, both inside the agreement's dates of 15 March 2025
        // to 14 March 2026.
        QCOMPARE(made.size(), 2);
        const Bill &june = made[0];
        QVERIFY(june.id.startsWith(QStringLiteral("BILL_")));
        QCOMPARE(june.agreementId, agreement.id);
        QCOMPARE(june.tenantId, agreement.tenantId);
        QCOMPARE(june.propertyId, agreement.propertyId);
        QCOMPARE(june.unitId, agreement.unitId);
        QCOMPARE(june.billingType, BillingType::rent);
        // The fixture leaves rentDueDay untouched, so this is the default day, the 5th, in the
        // month after the period.
        QCOMPARE(june.dueDate, at(2025, 7, 5));
        QCOMPARE(june.baseAmount, 125000.0);
        QCOMPARE(june.adjustments, 0.0);
        QCOMPARE(june.remainingAmount, 125000.0);
        QCOMPARE(june.paidAmount, 0.0);
        QCOMPARE(june.status, BillStatus::due);
        QVERIFY(!june.serviceId && !june.serviceName && !june.meterUnitsConsumed);
        QCOMPARE(june.notes, QStringLiteral("Auto-generated rent due for June 2025"));
        QCOMPARE(june.createdAt, _platform.clock.now());
        // July lies after the current month, so its bill starts as upcoming, while June's starts
        // as due.
        QCOMPARE(made[1].status, BillStatus::upcoming);
        QCOMPARE(made[1].dueDate, at(2025, 8, 5));
    }

    void dueDayIsClampedToTheFollowingMonth()
    {
        _platform.clock.set(QDateTime(QDate(2025, 1, 20), QTime(9, 0)));
        TenancyAgreement agreement = Fixtures::agreement();
        agreement.startDate = at(2025, 1, 1);
        // No such day in February: the January bill moves back to 28 February. The clamp works
        // from 31 for each month anew, so the February bill is due on 31 March and not on the
        // 28th.
        agreement.rentDueDay = 31;
        const QList<Bill> made = runSync(_engine.generateDuesForSingleAgreement(agreement, 1));
        QCOMPARE(made[0].dueDate, at(2025, 2, 28));
        QCOMPARE(made[1].dueDate, at(2025, 3, 31));
    }

    void anyExistingBillBlocksItsPeriod_data()
    {
        QTest::addColumn<int>("status");
        // Takes the statuses from the enum itself, so the rows follow whatever values it lists.
        for (BillStatus s : Enums::values<BillStatus>())
            QTest::newRow(qPrintable(Enums::name(s))) << int(s);
    }

    // A period counts as billed once the agreement has a rent bill for it, whatever its status. A
    // cancelled or waived June bill is therefore not made again, and the run goes on with July.
    void anyExistingBillBlocksItsPeriod()
    {
        QFETCH(int, status);
        Bill existing = Fixtures::bill();
        existing.agreementId = Fixtures::agreement().id;
        existing.billingPeriod = QStringLiteral("2025-06");
        existing.status = BillStatus(status);
        // Its amount, 25000, differs from the agreement's 125000, which shows that the match does
        // not depend on amounts.
        _bills.bills << existing;
        const QList<Bill> made
            = runSync(_engine.generateDuesForSingleAgreement(Fixtures::agreement(), 1));
        QCOMPARE(periodsOf(made), QStringList { "2025-07" });
    }

    void serviceDues()
    {
        using I = ServiceCostingInterval;
        // Covers the ways a service is charged: monthly once per period, annual once per year. A
        // service included in the rent, or one costing 0, yields no bill.
        _units.services = {
            Fixtures::service(QStringLiteral("Internet"), 999, I::monthly),
            Fixtures::service(QStringLiteral("Parking"), 12000, I::annual),
            Fixtures::service(QStringLiteral("Water"), 300, I::includedInRent),
            Fixtures::service(QStringLiteral("Gym"), 0, I::monthly),
            Fixtures::service(QStringLiteral("Pool"), 0, I::annual),
        };
        const QList<Bill> made
            = runSync(_engine.generateDuesForSingleAgreement(Fixtures::agreement(), 2));
        // Two months ahead gives three rents, three internet bills and one parking bill, rent
        // first and then service by service. The indexes 3 and 6 used below rely on this order.
        QCOMPARE(periodsOf(made),
            (QStringList { "2025-06", "2025-07", "2025-08", "2025-06:Internet", "2025-07:Internet",
                "2025-08:Internet", "2025-Annual:Parking" }));
        const Bill &internet = made[3];
        QCOMPARE(internet.billingType, BillingType::service);
        QCOMPARE(internet.serviceId, QStringLiteral("SVC_Internet"));
        // The stored type carries the service id, which keeps bills of different services in the
        // same period apart.
        QCOMPARE(internet.storedBillingType(), QStringLiteral("svc_SVC_Internet"));
        QCOMPARE(internet.totalAmount, 999.0);
        QCOMPARE(internet.dueDate, at(2025, 7, 5));
        QCOMPARE(internet.notes, QStringLiteral("Internet service charge (/month) for June 2025"));
        const Bill &parking = made[6];
        QCOMPARE(parking.notes, QStringLiteral("Parking annual service charge for year 2025"));
        // An annual bill has no month of its own; its due date follows from the month of the run,
        // June, just like that of the June rent.
        QCOMPARE(parking.dueDate, at(2025, 7, 5));
        QCOMPARE(parking.status, BillStatus::due);
        QCOMPARE(parking.totalAmount, 12000.0);

        // Rerun: nothing; next month's run adds one internet bill and no second parking bill.
        QVERIFY(
            runSync(_engine.generateDuesForSingleAgreement(Fixtures::agreement(), 2)).isEmpty());
        _platform.clock.set(QDateTime(QDate(2025, 7, 2), QTime(9, 0)));
        // The window is now July to September. July and August already have their bills, so
        // September alone is new, and 2025-Annual still blocks a second parking bill.
        QCOMPARE(
            periodsOf(runSync(_engine.generateDuesForSingleAgreement(Fixtures::agreement(), 2))),
            (QStringList { "2025-09", "2025-09:Internet" }));

        // An annual bill is overdue once its due date has passed.
        _platform.clock.set(QDateTime(QDate(2025, 7, 6), QTime(9, 0)));
        // The due date was 5 July and the clock stands at the 6th, so the refresh has to move the
        // unpaid annual bill from due to overdue.
        runSync(_engine.refreshAllBillStatuses());
        for (const Bill &b : _bills.bills) {
            if (b.billingPeriod == QStringLiteral("2025-Annual"))
                QCOMPARE(b.status, BillStatus::overdue);
        }
    }

    // The agreement ended in January 2024, well before the clock's June 2025. Monthly internet
    // finds no covered month even 24 months ahead, while the annual charge is made for the clock's
    // year regardless.
    void annualServiceIgnoresTheAgreementDates()
    {
        TenancyAgreement ended = Fixtures::agreement();
        ended.startDate = at(2023, 1, 1);
        ended.endDate = at(2024, 1, 1);
        _units.services = { Fixtures::service(
                                QStringLiteral("Parking"), 12000, ServiceCostingInterval::annual),
            Fixtures::service(QStringLiteral("Internet"), 999, ServiceCostingInterval::monthly) };
        QCOMPARE(periodsOf(runSync(_engine.generateServiceDuesForAgreement(ended, 24))),
            QStringList { "2025-Annual:Parking" });
    }

    void runsOverActiveAgreementsOnly()
    {
        TenancyAgreement active = Fixtures::agreement();
        TenancyAgreement other = Fixtures::agreement();
        // A different unit without services, so this agreement should get its rent bill and
        // nothing else.
        other.id = QStringLiteral("AGR_2");
        other.unitId = QStringLiteral("UNIT_2");
        TenancyAgreement ended = Fixtures::agreement();
        ended.id = QStringLiteral("AGR_3");
        // The dates still cover June 2025; the status alone keeps this agreement out of the run.
        ended.status = AgreementStatus::terminated;
        _agreements.agreements = { active, other, ended };
        _units.services = { Fixtures::service(
            QStringLiteral("Internet"), 999, ServiceCostingInterval::monthly) };
        const QList<Bill> all = runSync(_engine.generateRecurringRentDues(0));
        QStringList owners;
        for (const Bill &b : all)
            owners << b.agreementId + u' ' + Enums::name(b.billingType);
        // The run finishes one agreement, rent then services, before it starts the next.
        QCOMPARE(owners,
            (QStringList { "AGR_3f9a0c21b7de rent", "AGR_3f9a0c21b7de service", "AGR_2 rent" }));

        // Without this the internet bill from the run above would block the one expected below.
        _bills.bills.clear();
        const QList<Bill> unitBills = runSync(_engine.generateServiceDuesForUnit(Fixtures::unit()));
        QCOMPARE(periodsOf(unitBills), QStringList { "2025-06:Internet" });
        Unit empty = Fixtures::unit();
        empty.id = QStringLiteral("UNIT_none");
        // No agreement and no service belongs to this unit; the result is an empty list, not an
        // error.
        QVERIFY(runSync(_engine.generateServiceDuesForUnit(empty)).isEmpty());
    }

    void refreshWritesOnlyChangedOpenBills()
    {
        auto make = [](const QString &id, BillStatus status, QDate due, const QString &period,
                        double paid = 0) {
            Bill b = Fixtures::bill();
            b.id = id;
            b.status = status;
            b.dueDate = QDateTime(due, QTime(0, 0));
            b.billingPeriod = period;
            b.paidAmount = paid;
            return b;
        };
        // With today at 15 June, three bills must change: due 14 June becomes overdue, a July
        // period stored as overdue becomes upcoming, and a June period stored as upcoming becomes
        // due. The one due today at midnight stays due although the clock reads 9:30, because days
        // are compared and not times. The settled ones stay as they are despite their old dates.
        _bills.bills = {
            make("paid-late", BillStatus::paid, QDate(2025, 1, 5), "2024-12", 25000),
            make("cancelled-late", BillStatus::cancelled, QDate(2025, 1, 5), "2024-12"),
            make("waived-late", BillStatus::waived, QDate(2025, 1, 5), "2024-12"),
            make("due-late", BillStatus::due, QDate(2025, 6, 14), "2025-05"),
            make("due-today", BillStatus::due, QDate(2025, 6, 15), "2025-05"),
            make("overdue-moved", BillStatus::overdue, QDate(2025, 8, 5), "2025-07"),
            make("upcoming-now", BillStatus::upcoming, QDate(2025, 7, 5), "2025-06"),
        };
        runSync(_engine.refreshAllBillStatuses());
        QStringList written = _writes;
        // The order of the writes is not part of what is tested here.
        written.sort();
        QCOMPARE(written,
            (QStringList { "updateBillStatus due-late overdue",
                "updateBillStatus overdue-moved upcoming", "updateBillStatus upcoming-now due" }));
    }

    // A run writes its agreements in batches, each as one unit: a failing write drops the whole
    // batch it is in and ends the run; the batches before it stay written.
    void aDatabaseErrorDropsItsBatchAndKeepsTheEarlierOnes_data()
    {
        QTest::addColumn<int>("agreements");
        QTest::addColumn<int>("monthsAhead");
        // The save of that bill, counted from 1 over the run, fails.
        QTest::addColumn<int>("failingSave");
        QTest::addColumn<int>("kept");
        // Read from the engine so that the rows follow a changed batch size. It must be at least
        // 5, or the last of batch + 5 agreements would fall into a third batch.
        const int batch = BillingEngine::kAgreementsPerBatch;
        // Three months ahead makes four bills for the one agreement. The second save fails, so the
        // first bill is dropped with it and 0 remain.
        QTest::newRow("second bill of one agreement") << 1 << 3 << 2 << 0;
        // Without services and with 0 months ahead an agreement makes one bill, so save number
        // batch + 1 is the first of the second batch.
        QTest::newRow("first bill of the second batch") << batch + 5 << 0 << batch + 1 << batch;
        QTest::newRow("last bill of the second batch") << batch + 5 << 0 << batch + 5 << batch;
    }

    void aDatabaseErrorDropsItsBatchAndKeepsTheEarlierOnes()
    {
        QFETCH(int, agreements);
        QFETCH(int, monthsAhead);
        QFETCH(int, failingSave);
        QFETCH(int, kept);
        for (int i = 0; i < agreements; ++i) {
            TenancyAgreement a = Fixtures::agreement();
            // The ids have to differ, since existing bills are looked up by agreement. Padding to
            // four digits gives AGR_0000, AGR_0001 and so on, so text order and number order
            // agree.
            a.id = u"AGR_%1"_s.arg(i, 4, 10, QChar(u'0'));
            _agreements.agreements << a;
        }
        _bills.failOnCall(u"saveBill"_s, failingSave);
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, runSync(_engine.generateRecurringRentDues(monthsAhead)));
        QCOMPARE(_bills.bills.size(), kept);
        // The log of writes must shrink along with the bills: a write undone with its batch leaves
        // no entry.
        QCOMPARE(_writes.size(), kept);
        // The surviving bills belong to the first agreements in order, which shows that the
        // earlier batch was kept and not some mixture.
        for (int i = 0; i < kept; ++i)
            QCOMPARE(_bills.bills[i].agreementId, _agreements.agreements[i].id);
    }

    void aRunIsAFewUnitsOfWorkNotOnePerBill()
    {
        // Two full batches and one agreement left over, so the incomplete last batch is covered
        // too.
        for (int i = 0; i < 2 * BillingEngine::kAgreementsPerBatch + 1; ++i) {
            TenancyAgreement a = Fixtures::agreement();
            a.id = u"AGR_%1"_s.arg(i, 4, 10, QChar(u'0'));
            _agreements.agreements << a;
        }
        // Two months ahead means three rent bills per agreement.
        QCOMPARE(runSync(_engine.generateRecurringRentDues(2)).size(),
            3 * _agreements.agreements.size());
        // One unit of work per batch: two full ones and one for the remaining agreement, however
        // many bills they hold.
        QCOMPARE(_repos.work.callCount(u"run"_s), 3);
    }
};

TOLVEX_CORE_TEST_MAIN(TestBillingEngine)
#include "tst_billing_engine.moc"
