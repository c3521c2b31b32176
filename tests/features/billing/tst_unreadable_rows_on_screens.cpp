#include "data/repositories/repository_fixture.h"
#include "support/exact_money.h"
#include "support/recording_notice_presenter.h"
#include "support/sqlite_screen_world.h"
#include "support/test_main.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/errors/error_handler.h"
#include "core/utils/currency_formatter.h"
#include "data/repositories/sql_rows.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_agreement_card.h"
#include "features/billing/billing_screen.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/properties/property_view_model.h"
#include "features/reports/reports_screen.h"
#include "features/reports/reports_view_model.h"
#include "features/tenants/tenant_list_screen.h"
#include "shared/components/card_list_view.h"
#include "shared/components/stat_card.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// A copy of a stored row under another id with some columns changed, written straight into the
// table: nothing reads it on the way in, as with a damaged file.
void storeDamaged(
    const QString &table, const QString &fromId, const QString &id, const QVariantMap &changes)
{
    QVariantMap row = rows(u"SELECT * FROM "_s + table + u" WHERE id = ?"_s, { fromId }).first();
    row.insert(u"id"_s, id);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row.insert(it.key(), it.value());
    const QStringList columns = row.keys();
    exec(SqlRows::insert(table, columns), SqlRows::values(row, columns));
}

template<typename Record> QStringList idsOf(const QList<Record> &records)
{
    QStringList ids;
    for (const Record &record : records)
        ids << record.id;
    ids.sort();
    return ids;
}

} // namespace

// A file with three good agreements and their bills and one row that does not read: the
// screens list every good record, the desk's figures are those of the good bills, and the user
// is told once per load what is not shown.
class TestUnreadableRowsOnScreens : public QObject
{
    Q_OBJECT

    TestSupport::SqliteScreenWorld _world;

    // Three tenants, each with an active agreement on a unit of their own and one rent bill of
    // 12,000 still owed: 36,000 in all.
    void seed()
    {
        runSync(_world.services->properties->saveProperty(makeProperty(u"P1"_s)));
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            runSync(_world.services->units->saveUnit(makeUnit(u"U"_s + n, u"P1"_s, u"10"_s + n)));
            runSync(_world.services->tenants->saveTenant(makeTenant(u"T"_s + n, u"Tenant "_s + n)));
            const TenancyAgreement agreement
                = makeAgreement(u"A"_s + n, u"T"_s + n, u"P1"_s, u"U"_s + n);
            runSync(_world.services->agreements->saveAgreement(agreement));
            Bill bill = makeBill(u"B"_s + n, agreement, u"2026-03"_s);
            bill.baseAmount = bill.totalAmount = bill.remainingAmount = 12000;
            runSync(_world.services->bills->saveBill(bill));
        }
    }

    QList<TestSupport::RecordingNoticePresenter::Notice> errors() const
    {
        QList<TestSupport::RecordingNoticePresenter::Notice> found;
        for (const auto &notice : _world.notices.notices) {
            if (notice.kind == NoticeKind::error)
                found << notice;
        }
        return found;
    }

    template<typename Screen> std::unique_ptr<Screen> show()
    {
        auto screen = std::make_unique<Screen>(*_world.context, _world.window.get());
        screen->resize(1200, 900);
        screen->show();
        return screen;
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        _world.openServices(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
        seed();
        QVERIFY(_world.showWindow(QSize(1200, 900)));
    }
    void cleanup()
    {
        _world.close();
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

    void everyGoodRecordIsShownAndTheLossIsToldOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("copyOf");
        QTest::addColumn<QVariantMap>("damage");
        QTest::addColumn<QString>("notice");
        const QString agreementLost = u"1 agreement could not be read and is not shown."_s;
        const QString billLost = u"1 bill could not be read and is not shown."_s;

        QTest::newRow("agreement with an empty start date")
            << u"tenancy_agreements"_s << u"A1"_s << QVariantMap { { u"start_date"_s, u""_s } }
            << agreementLost;
        QTest::newRow("agreement starting on \"not a date\"")
            << u"tenancy_agreements"_s << u"A2"_s
            << QVariantMap { { u"start_date"_s, u"not a date"_s } } << agreementLost;
        QTest::newRow("agreement ending \"never\"")
            << u"tenancy_agreements"_s << u"A3"_s << QVariantMap { { u"end_date"_s, u"never"_s } }
            << agreementLost;
        QTest::newRow("agreement rent a word")
            << u"tenancy_agreements"_s << u"A1"_s
            << QVariantMap { { u"monthly_rent"_s, u"lots"_s } } << agreementLost;
        QTest::newRow("bill due on \"x\"")
            << u"bills"_s << u"B1"_s
            << QVariantMap { { u"due_date"_s, u"x"_s }, { u"billing_period"_s, u"2026-04"_s } }
            << billLost;
        QTest::newRow("bill total a word") << u"bills"_s << u"B2"_s
                                           << QVariantMap { { u"total_amount"_s, u"lots"_s },
                                                  { u"billing_period"_s, u"2026-04"_s } }
                                           << billLost;
    }

    void everyGoodRecordIsShownAndTheLossIsToldOnce()
    {
        QFETCH(QString, table);
        QFETCH(QString, copyOf);
        QFETCH(QVariantMap, damage);
        QFETCH(QString, notice);
        storeDamaged(table, copyOf, u"BAD_1"_s, damage);
        const QStringList agreements { u"A1"_s, u"A2"_s, u"A3"_s };
        const QStringList bills { u"B1"_s, u"B2"_s, u"B3"_s };

        // The repositories' list reads.
        const RecordList<TenancyAgreement> storedAgreements
            = runSync(_world.services->agreements->getAllAgreements(std::nullopt));
        const RecordList<Bill> storedBills
            = runSync(_world.services->bills->getAllBills(std::nullopt));
        QCOMPARE(idsOf(storedAgreements), agreements);
        QCOMPARE(idsOf(storedBills), bills);
        QCOMPARE(storedAgreements.unreadable.size() + storedBills.unreadable.size(), 1);

        // The view models.
        AgreementViewModel &agreementModel = _world.context->model<AgreementViewModel>();
        BillingViewModel &billing = _world.context->model<BillingViewModel>();
        QTRY_VERIFY(!agreementModel.isLoading() && !billing.isLoading());
        QCOMPARE(idsOf(agreementModel.agreements()), agreements);
        QCOMPARE(idsOf(billing.bills()), bills);
        QCOMPARE(agreementModel.unreadableCount(table) + billing.unreadableCount(table), 1);
        QVERIFY(errors().isEmpty()); // no screen was shown yet

        // The desk: every good agreement, the figures of the good bills, one notice.
        auto desk = show<BillingScreen>();
        QTRY_COMPARE(desk->list()->cardCount(), 3);
        const BillingFigures::DeskFigures figures = desk->figures();
        QCOMPARE(figures.activeLeases, 3);
        QCOMPARE_MONEY(figures.totalOutstanding, 36000.0);
        QCOMPARE(figures.openBills, 3);
        QTRY_COMPARE(errors().size(), 1);
        QCOMPARE(errors().first().message, notice);

        // Another screen over the same load tells it once more when its own lists lost the row;
        // a repaint says nothing more.
        auto list = show<AgreementListScreen>();
        QTRY_COMPARE(list->findChild<CardListView *>()->cardCount(), 3);
        const int told = table == u"tenancy_agreements"_s ? 2 : 1;
        QTRY_COMPARE(errors().size(), told);
        QCOMPARE(errors().last().message, notice);
        agreementModel.setStatusFilter(std::nullopt);
        desk->hide();
        desk->show();
        QCoreApplication::processEvents();
        QCOMPARE(errors().size(), told);

        // A new load tells it again, once on each screen whose lists it fills.
        list.reset();
        runSync(billing.loadBillingData());
        runSync(agreementModel.loadAgreements());
        QCoreApplication::processEvents();
        QTRY_COMPARE(errors().size(), told + 1);
        QCOMPARE(errors().last().message, notice);
    }

    // The walk through a damaged file: one lease whose start is "not a date" with two readable
    // bills, and one bill due on "x". Every figure is worked out by hand below from the seed
    // (three leases with a March rent of 12,000 each) and these additions:
    //   A1: a February rent of 12,000 with 5,000 paid (7,000 owed);
    //   A2: an electricity bill of 2,250.25 (so A2 owes 14,250.25), then its row is damaged;
    //   A3: an April bill of 11,000 due on "x".
    void damagedLeaseKeepsItsBillsInTheFigures()
    {
        TenancyAgreement a1 = makeAgreement(u"A1"_s, u"T1"_s, u"P1"_s, u"U1"_s);
        Bill february = makeBill(u"B1_FEB"_s, a1, u"2026-02"_s);
        february.baseAmount = february.totalAmount = 12000;
        february.paidAmount = 5000;
        february.remainingAmount = 7000;
        february.status = BillStatus::partiallyPaid;
        runSync(_world.services->bills->saveBill(february));
        const TenancyAgreement a2 = makeAgreement(u"A2"_s, u"T2"_s, u"P1"_s, u"U2"_s);
        Bill power = makeBill(u"B2_POWER"_s, a2, u"2026-03"_s, BillingType::electricity);
        power.baseAmount = power.totalAmount = power.remainingAmount = 2250.25;
        runSync(_world.services->bills->saveBill(power));
        storeDamaged(u"bills"_s, u"B3"_s, u"BAD_BILL"_s,
            { { u"due_date"_s, u"x"_s }, { u"billing_period"_s, u"2026-04"_s },
                { u"total_amount"_s, 11000.0 }, { u"remaining_amount"_s, 11000.0 } });
        exec(u"UPDATE tenancy_agreements SET start_date = 'not a date' WHERE id = 'A2'"_s);

        // The desk: the two readable leases as cards; every readable bill in the totals.
        auto desk = show<BillingScreen>();
        BillingViewModel &billing = _world.context->model<BillingViewModel>();
        QTRY_VERIFY(
            !billing.isLoading() && !_world.context->model<AgreementViewModel>().isLoading());
        QTRY_COMPARE(desk->list()->cardCount(), 2);
        const BillingFigures::DeskFigures f = desk->figures();
        QCOMPARE(f.activeLeases, 2);
        QCOMPARE(f.unreadableLeases, 1);
        QCOMPARE(f.unreadableBills, 1);
        QCOMPARE(f.openBills, 5); // B1, B1_FEB, B2, B2_POWER, B3
        // A1 12,000 + 7,000, A2 12,000 + 2,250.25, A3 12,000; the bill due on "x" is not known.
        QCOMPARE_MONEY(f.totalOutstanding, 45250.25);
        QCOMPARE(f.overdueBills, 5); // all due before 2 April
        QCOMPARE_MONEY(f.overdueAmount, 45250.25);
        QCOMPARE_MONEY(f.collected, 0.0);
        QTRY_COMPARE(desk->findChild<StatCard *>(u"figureActiveLeases"_s)->subtitle(),
            u"5 active due bill(s), 1 lease could not be read"_s);
        QCOMPARE(desk->findChild<StatCard *>(u"figureTotalOutstanding"_s)->value(),
            CurrencyFormatter::format(45250.25));
        QCOMPARE(desk->findChild<StatCard *>(u"figureTotalOutstanding"_s)->subtitle(),
            u"1 bill could not be read"_s);
        QTRY_COMPARE(errors().size(), 1);
        QCOMPARE(errors().last().message,
            u"1 agreement and 1 bill could not be read and are not shown."_s);
        // A3's card: what it owes by the bills that read, and that one more is not known.
        QTRY_COMPARE(desk->rows().rowCount(), 2);
        for (const BillingAgreementCardDelegate::Row &row : desk->rows().rows()) {
            const auto values = BillingAgreementCardDelegate::valuesOf(row);
            QCOMPARE(values.last().first, u"Outstanding Balance"_s);
            QCOMPARE(values.last().second,
                row.agreement.id == u"A3"_s
                    ? CurrencyFormatter::format(12000) + u" + 1 unread bill"_s
                    : CurrencyFormatter::format(19000));
        }
        desk.reset();

        // The dashboard: its sums are over bills by status, the lease plays no part; each money
        // tile says a bill is left out.
        DashboardViewModel &dashboard = _world.context->model<DashboardViewModel>();
        runSync(dashboard.refreshDashboard()); // after the billing load set the statuses
        QCOMPARE_MONEY(dashboard.totalOutstandingAmount(), 45250.25);
        // By status: the part-paid February bill stays part-paid, the other four fell overdue.
        QCOMPARE_MONEY(dashboard.totalOverdueAmount(), 38250.25);
        auto board = show<OwnerDashboardScreen>();
        QTRY_VERIFY(board->findChild<QWidget *>(u"moneyTiles"_s));
        QTRY_COMPARE(
            board->findChild<QWidget *>(u"moneyTiles"_s)->findChildren<StatCard *>().size(), 4);
        for (auto *tile : board->findChild<QWidget *>(u"moneyTiles"_s)->findChildren<StatCard *>())
            QVERIFY2(tile->subtitle().endsWith(u" (excludes 1 unreadable bill)"_s),
                qPrintable(tile->subtitle()));
        QTRY_COMPARE(errors().size(), 2);
        QCOMPARE(errors().last().message, u"1 bill could not be read and is not shown."_s);
        board.reset();

        // The reports: every readable bill of the last three months, by its own rows.
        auto reports = show<ReportsScreen>();
        QTRY_VERIFY(reports->findChild<QWidget *>(u"unreadableTotalsNote"_s));
        QCOMPARE_MONEY(reports->totals().totalBilled, 50250.25); // 4 x 12,000 + 2,250.25
        QCOMPARE_MONEY(reports->totals().totalCollected, 5000.0);
        QCOMPARE_MONEY(reports->totals().totalOutstanding, 45250.25);
        QCOMPARE(reports->findChild<ThemedLabel *>(u"unreadableTotalsNote"_s)->text(),
            u"The totals exclude 1 bill that could not be read."_s);
        QTRY_COMPARE(errors().size(), 3);
        QCOMPARE(errors().last().message, u"1 bill could not be read and is not shown."_s);
        reports.reset();

        // The tenants: the damaged lease's tenant still has its unit.
        auto tenants = show<TenantListScreen>();
        const QHash<QString, QString> units
            = TenantListScreen::assignedUnits(_world.context->model<AgreementViewModel>(),
                _world.context->model<PropertyViewModel>());
        QCOMPARE(units.value(u"T2"_s), u"102 (Lake View)"_s);
        QCOMPARE(units.size(), 3);
        QTRY_COMPARE(errors().size(), 4);
        QCOMPARE(errors().last().message, u"1 agreement could not be read and is not shown."_s);
        tenants.reset();

        // The agreements: the two that read, and the notice.
        auto list = show<AgreementListScreen>();
        QTRY_COMPARE(list->findChild<CardListView *>()->cardCount(), 2);
        QTRY_COMPARE(errors().size(), 5);
        QCOMPARE(errors().last().message, u"1 agreement could not be read and is not shown."_s);
    }

    // The desk never calls dues clear while bills it could not read may owe money.
    void figuresNeverClaimClearOverLostBills()
    {
        exec(
            u"UPDATE bills SET paid_amount = total_amount, remaining_amount = 0, status = 'paid'"_s);
        storeDamaged(u"bills"_s, u"B1"_s, u"BAD_1"_s,
            { { u"due_date"_s, u"x"_s }, { u"billing_period"_s, u"2026-04"_s },
                { u"status"_s, u"due"_s }, { u"remaining_amount"_s, 12000.0 } });
        auto desk = show<BillingScreen>();
        QTRY_VERIFY(!_world.context->model<BillingViewModel>().isLoading());
        QTRY_COMPARE(desk->list()->cardCount(), 3);
        QCOMPARE(desk->figures().unreadableBills, 1);
        // The desk works its figures out again on the turn after the load tells it changed.
        QTRY_COMPARE(desk->findChild<StatCard *>(u"figureTotalOutstanding"_s)->subtitle(),
            u"1 bill could not be read"_s);
        QStringList chips;
        for (const BillingAgreementCardDelegate::Row &row : desk->rows().rows())
            chips << row.agreement.id + u": "_s + row.dues.text;
        chips.sort();
        QCOMPARE(chips,
            QStringList({ u"A1: 1 bill could not be read"_s, u"A2: All Dues Clear"_s,
                u"A3: All Dues Clear"_s }));

        DashboardViewModel &dashboard = _world.context->model<DashboardViewModel>();
        QTRY_VERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.unreadableCount(u"bills"_s), 1);
        QCOMPARE(dashboard.billCount(), 3);
    }
};

TOLVEX_TEST_MAIN(TestUnreadableRowsOnScreens)
#include "tst_unreadable_rows_on_screens.moc"
