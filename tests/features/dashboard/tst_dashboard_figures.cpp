/*
 * Checks the dashboard model against a second, simpler calculation on the same SQLite data. Each
 * test sets the fake clock, seeds the database and then builds the model, which loads by itself
 * and is waited for. The reference side reads the complete bill and payment lists through the same
 * repositories and adds them up in plain loops. A second test reloads the model and looks at
 * whether its lists were replaced or kept.
 */
#include "data/repositories/repository_fixture.h"
#include "support/exact_money.h"
#include "support/test_main.h"

#include "core/utils/app_date_utils.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "domain/services/money_math.h"
#include "features/dashboard/dashboard_view_model.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// The dashboard's figures worked out the plain way, over every bill and payment as the lists
// give them: what the summaries gathered by the database must agree with to the paisa.
namespace Reference {

// Voided bills drop out of the billed amounts, yet what was paid on them still counts as collected
// rent, so not every sum below asks this.
bool isVoided(BillStatus status)
{
    return status == BillStatus::cancelled || status == BillStatus::waived;
}

// Adds up amount(bill) over the bills that pick accepts. Rounding happens once, on the finished
// total, so the small errors of adding doubles do not pile up in the result; no matching bill
// gives 0.
template<typename Pick, typename Amount>
double sum(const QList<Bill> &bills, Pick pick, Amount amount)
{
    double total = 0;
    for (const Bill &bill : bills) {
        if (pick(bill))
            total += amount(bill);
    }
    return MoneyMath::roundCents(total);
}

// Bills and payments are kept as ids in list order, so a comparison checks both which records were
// chosen and how they are sorted.
struct Figures
{
    double expectedRent = 0;
    double collectedRent = 0;
    double outstanding = 0;
    double overdue = 0;
    QList<MonthlyFinancialData> trend;
    QStringList overdueIds;
    QStringList upcomingIds;
    QStringList recentPaymentIds;
};

// Nothing is sorted here: the id lists follow the order of the lists passed in, and a limit of
// five keeps the first five met. The caller must therefore hand over the lists in the order the
// repositories give them.
Figures of(const QList<Bill> &bills, const QList<Payment> &payments, const QDateTime &now)
{
    const QString period = AppDateUtils::toIsoPeriod(now);
    Figures f;
    f.expectedRent = sum(
        bills,
        [&](const Bill &b) {
            return b.billingType == BillingType::rent && b.billingPeriod == period
                && !isVoided(b.status);
        },
        [](const Bill &b) { return b.totalAmount; });
    // No check for voided bills, unlike the expected rent above: money paid on a rent bill before
    // it was cancelled or waived was still collected.
    f.collectedRent = sum(
        bills,
        [&](const Bill &b) {
            return b.billingType == BillingType::rent && b.billingPeriod == period;
        },
        [](const Bill &b) { return b.paidAmount; });
    // Upcoming bills are not owed yet, and paid, cancelled and waived ones are owed no longer, so
    // three statuses remain.
    f.outstanding = sum(
        bills,
        [](const Bill &b) {
            return b.status == BillStatus::due || b.status == BillStatus::partiallyPaid
                || b.status == BillStatus::overdue;
        },
        [](const Bill &b) { return b.remainingAmount; });
    f.overdue = sum(
        bills, [](const Bill &b) { return b.status == BillStatus::overdue; },
        [](const Bill &b) { return b.remainingAmount; });
    // Counting n down puts the oldest month first and the current one last: in January 2026 the
    // months are 2025-10, 2025-11, 2025-12 and 2026-01.
    const QDate first(now.date().year(), now.date().month(), 1);
    for (int n = 3; n >= 0; --n) {
        const QString month = AppDateUtils::toIsoPeriod(first.addMonths(-n));
        // The period must match the month exactly, so a bill for "2026-Annual" falls in no month
        // of the trend, though it can still be outstanding or overdue.
        const auto counted
            = [&](const Bill &b) { return b.billingPeriod == month && !isVoided(b.status); };
        f.trend << MonthlyFinancialData { AppDateUtils::formatPeriod(month),
            sum(bills, counted, [](const Bill &b) { return b.totalAmount; }),
            sum(bills, counted, [](const Bill &b) { return b.paidAmount; }) };
    }
    // Overdue ids are taken without a limit, while upcoming and due bills share one list that
    // stops at five.
    for (const Bill &b : bills) {
        if (b.status == BillStatus::overdue)
            f.overdueIds << b.id;
        if ((b.status == BillStatus::upcoming || b.status == BillStatus::due)
            && f.upcomingIds.size() < 5)
            f.upcomingIds << b.id;
    }
    // The reversed check comes before the count, so reversed payments use up none of the five
    // places.
    for (const Payment &p : payments) {
        if (!p.isReversed && f.recentPaymentIds.size() < 5)
            f.recentPaymentIds << p.id;
    }
    return f;
}

} // namespace Reference

QStringList idsOf(const QList<Bill> &bills)
{
    QStringList ids;
    for (const Bill &b : bills)
        ids << b.id;
    return ids;
}

} // namespace

// The dashboard's figures come from summaries the database side gathers; on a varied file they
// are the figures the whole lists give.
class TestDashboardFigures : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    // Declared ahead of the repositories because members are built in declaration order and each
    // of them is initialised from it.
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteTenantRepository _tenants { _queue };
    SqliteAgreementRepository _agreements { _queue };
    SqliteBillRepository _bills { _queue };
    SqlitePaymentRepository _payments { _queue };

    // Three properties of two units, a lease each; for each lease seven months of rent, power,
    // water, a service and late fees (some left out) in every status, amounts in paise, due on
    // the first or the last second of their month, an annual service; payments of which the
    // newest many were reversed.
    void seed()
    {
        const BillStatus statuses[]
            = { BillStatus::upcoming, BillStatus::due, BillStatus::partiallyPaid, BillStatus::paid,
                  BillStatus::overdue, BillStatus::cancelled, BillStatus::waived };
        const BillingType types[] = { BillingType::rent, BillingType::electricity,
            BillingType::water, BillingType::service, BillingType::lateFee };
        QList<Bill> bills;
        QList<Bill> paidBills;
        for (int a = 0; a < 6; ++a) {
            const QString n = QString::number(a);
            // Halving a gives two leases to a property: 0 and 1 share PROP_0, 2 and 3 share
            // PROP_1. The property is saved on the even one only, so it goes in once.
            const QString property = u"PROP_"_s + QString::number(a / 2);
            if (a % 2 == 0)
                runSync(_properties.saveProperty(makeProperty(property, u"Block "_s + n)));
            runSync(_units.saveUnit(makeUnit(u"UNIT_"_s + n, property, u"10"_s + n)));
            runSync(_tenants.saveTenant(makeTenant(u"TNT_"_s + n, u"Tenant "_s + n)));
            const TenancyAgreement agreement = makeAgreement(
                u"AGR_"_s + n, u"TNT_"_s + n, property, u"UNIT_"_s + n, QDate(2025, 6, 1));
            runSync(_agreements.saveAgreement(agreement));
            for (int m = 0; m < 8; ++m) {
                const QDate month = QDate(2025, 9, 1).addMonths(m);
                for (int t = 0; t < 5; ++t) {
                    // Leaves out at most one type per lease and month, and none when a + m is a
                    // multiple of 6. Lease 0 has no water bill in its fourth month (0 + 3 + 2 =
                    // 5).
                    if ((a + m + t) % 6 == 5)
                        continue;
                    // The last month, April 2026, has the yearly bill in place of the monthly
                    // service. Lease 1 gets none, as the rule above skips it (1 + 7 + 3 = 11).
                    const bool annual = m == 7 && t == 3;
                    Bill b = makeBill(u"B_%1_%2_%3"_s.arg(a).arg(m).arg(t), agreement,
                        annual ? u"2026-Annual"_s : AppDateUtils::toIsoPeriod(month), types[t]);
                    if (types[t] == BillingType::service) {
                        b.serviceId = u"SVC_GYM"_s;
                        b.serviceName = u"Gym"_s;
                    }
                    // Both ends of the month appear, so a comparison that is off by one second at
                    // a month boundary has bills to go wrong on.
                    b.dueDate = (m + t) % 2 == 0
                        ? QDateTime(month, QTime(0, 0))
                        : QDateTime(QDate(month.year(), month.month(), month.daysInMonth()),
                            QTime(23, 59, 59));
                    // Each step of t moves one status on, so the bills of one lease in one month
                    // all differ in status. For a = 1, m = 2, t = 3 the index is 16 % 7 = 2,
                    // partly paid.
                    b.status = statuses[(a * 3 + m * 5 + t) % 7];
                    // That same bill comes to 1000 + 111.11 + 14.14 + 0.99 = 1126.24, of which
                    // 4/7, rounded to 643.57, is paid and 482.67 remains.
                    b.baseAmount = b.totalAmount
                        = MoneyMath::roundCents(1000 + a * 111.11 + m * 7.07 + t * 0.33);
                    const double part = MoneyMath::roundCents(b.totalAmount * (t + 1) / 7.0);
                    switch (b.status) {
                    case BillStatus::paid:
                        b.paidAmount = b.totalAmount;
                        break;
                    case BillStatus::upcoming:
                        b.paidAmount = 0;
                        break;
                    // Cancelled and waived bills also land here and get a part payment, which is
                    // what sets collected rent apart from expected rent.
                    default:
                        b.paidAmount = part;
                    }
                    b.remainingAmount = isVoidedStatus(b.status)
                        ? 0
                        : MoneyMath::roundCents(b.totalAmount - b.paidAmount);
                    // The month is not part of the stamp, so bills of one lease and type are
                    // created at the same moment in every month, and creation time alone cannot
                    // order them.
                    b.createdAt = b.updatedAt = stamp().addSecs(a * 60 + t);
                    bills << b;
                    // Payments are hung only on bills that show money paid, which leaves out the
                    // upcoming ones.
                    if (b.paidAmount > 0)
                        paidBills << b;
                }
            }
        }
        // Saved before the statements below, which change or copy rows already in the table. They
        // use SQL because a bill's status is an enum and cannot carry an odd spelling.
        runSync(_bills.saveBills(bills));
        // Spellings the record reads as known statuses.
        exec(u"UPDATE bills SET status = 'Partially_Paid ' WHERE status = 'partiallyPaid' "
             "AND id LIKE 'B_1_%'"_s);
        exec(
            u"UPDATE bills SET status = 'canceled' WHERE status = 'cancelled' AND id LIKE 'B_2_%'"_s);
        // A row that does not read stays out of both.
        QVariantMap damaged = rows(u"SELECT * FROM bills WHERE id = 'B_0_4_0'"_s).first();
        // The copy needs an id of its own beside the original. B_0_4_0 is a rent bill of 1028.28,
        // so counting this row by mistake would raise February's expected rent by that much.
        damaged.insert(u"id"_s, u"BAD_1"_s);
        damaged.insert(u"billing_period"_s, u"2026-02"_s);
        damaged.insert(u"due_date"_s, u"x"_s);
        damaged.insert(u"status"_s, u"overdue"_s);
        exec(SqlRows::insert(u"bills"_s, damaged.keys()), SqlRows::values(damaged, damaged.keys()));
        // One payment every second day, from 1 September 2025 to 26 February 2026. Numbers are
        // padded to two digits so that ids sort as text in date order; the five newest kept are
        // PAY_17 down to PAY_13.
        for (int i = 0; i < 90; ++i) {
            Payment p = makePayment(u"PAY_"_s + QString::number(i).rightJustified(2, u'0'),
                paidBills.at(i % paidBills.size()), QDate(2025, 9, 1).addDays(i * 2));
            p.amount = MoneyMath::roundCents(100 + i * 3.3);
            // The newest seventy-two were reversed: the latest five kept lie past a first page.
            p.isReversed = i >= 18;
            runSync(_payments.savePayment(p));
        }
    }

    static bool isVoidedStatus(BillStatus status)
    {
        return status == BillStatus::cancelled || status == BillStatus::waived;
    }

private slots:
    // Runs before every data row as well as every test, so each row seeds an empty database.
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        openFreshDatabase();
    }
    void cleanup() { _platform.reset(); }

    void sameAsOverTheWholeLists_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("mid January") << QDateTime(QDate(2026, 1, 15), QTime(12, 0));
        QTest::newRow("last second of January") << QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59));
        QTest::newRow("first moment of February") << QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        QTest::newRow("turn of the year") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
        // No bill belongs to July 2026, so both rent figures are 0 and the trend holds April's
        // bills followed by three empty months.
        QTest::newRow("past the last bills") << QDateTime(QDate(2026, 7, 1), QTime(9, 0));
    }
    void sameAsOverTheWholeLists()
    {
        QFETCH(QDateTime, now);
        // The same moment goes to the clock and to the reference, so both sides agree on which
        // month is the current one.
        _platform->clock.set(now);
        seed();
        const RecordList<Bill> bills = runSync(_bills.getAllBills(std::nullopt));
        const RecordList<Payment> payments = runSync(_payments.getAllPayments(std::nullopt));
        const Reference::Figures expected = Reference::of(bills, payments, now);

        DashboardViewModel model({ _bills, _payments, _properties, _tenants, _units });
        // The model starts its first load on its own and ends it through the event loop; its
        // figures mean nothing until then.
        QVERIFY(QTest::qWaitFor([&] { return !model.isLoading(); }, 5000));
        QCOMPARE_MONEY(model.thisMonthExpectedRent(), expected.expectedRent);
        QCOMPARE_MONEY(model.thisMonthCollectedRent(), expected.collectedRent);
        QCOMPARE_MONEY(model.totalOutstandingAmount(), expected.outstanding);
        QCOMPARE_MONEY(model.totalOverdueAmount(), expected.overdue);
        QCOMPARE(model.monthlyFinancialTrends(), expected.trend);
        QCOMPARE(idsOf(model.overdueBills()), expected.overdueIds);
        QCOMPARE(idsOf(model.upcomingBills()), expected.upcomingIds);
        QStringList recent;
        for (const Payment &p : model.recentPayments())
            recent << p.id;
        QCOMPARE(recent, expected.recentPaymentIds);
        QCOMPARE(model.billCount(), int(bills.size()));
        QCOMPARE(model.unreadableCount(u"bills"_s), 1);
        QCOMPARE(bills.unreadable.size(), 1);
        // The fixture reaches what it is meant to: lists past their limits, payments kept past
        // a first page of reversed ones.
        QVERIFY(expected.overdueIds.size() > 5);
        QCOMPARE(expected.upcomingIds.size(), 5);
        QCOMPARE(expected.recentPaymentIds.size(), 5);
    }

    // A reload that brings the same keeps what is held, so screens rebuild nothing; a change is
    // taken.
    void aReloadOfTheSameKeepsWhatIsHeld()
    {
        _platform->clock.set(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
        seed();
        DashboardViewModel model({ _bills, _payments, _properties, _tenants, _units });
        QVERIFY(QTest::qWaitFor([&] { return !model.isLoading(); }, 5000));
        // These copies share their data with the model's lists. isSharedWith then tells a list
        // that was kept from one rebuilt with equal contents, which a plain comparison could not
        // do.
        const QList<BillOverview::Sums> sums = model.billSums();
        const QList<Bill> overdue = model.overdueBills();
        const QList<Payment> recent = model.recentPayments();
        runSync(model.refreshDashboard());
        QVERIFY(model.billSums().isSharedWith(sums));
        QVERIFY(model.overdueBills().isSharedWith(overdue));
        QVERIFY(model.recentPayments().isSharedWith(recent));

        // Changes one overdue bill directly in the table, by a whole unit, so that the next
        // refresh finds different data and has to replace the list.
        exec(u"UPDATE bills SET remaining_amount = remaining_amount + 1 WHERE id = ?"_s,
            { overdue.first().id });
        runSync(model.refreshDashboard());
        QVERIFY(!model.overdueBills().isSharedWith(overdue));
        QCOMPARE(model.overdueBills().first().remainingAmount, overdue.first().remainingAmount + 1);
    }
};

TOLVEX_TEST_MAIN(TestDashboardFigures)
#include "tst_dashboard_figures.moc"
