#include "data/repositories/repository_fixture.h"
#include "support/exact_money.h"
#include "support/recording_notice_presenter.h"
#include "support/test_main.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/errors/error_handler.h"
#include "data/repositories/sql_rows.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_agreement_card.h"
#include "features/billing/billing_screen.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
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

    TestSupport::FakePlatform _platform;
    TestSupport::RecordingNoticePresenter _notices;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppContext> _context;
    std::unique_ptr<QWidget> _window;

    // Three tenants, each with an active agreement on a unit of their own and one rent bill of
    // 12,000 still owed: 36,000 in all.
    void seed()
    {
        runSync(_services->properties->saveProperty(makeProperty(u"P1"_s)));
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            runSync(_services->units->saveUnit(makeUnit(u"U"_s + n, u"P1"_s, u"10"_s + n)));
            runSync(_services->tenants->saveTenant(makeTenant(u"T"_s + n, u"Tenant "_s + n)));
            const TenancyAgreement agreement
                = makeAgreement(u"A"_s + n, u"T"_s + n, u"P1"_s, u"U"_s + n);
            runSync(_services->agreements->saveAgreement(agreement));
            Bill bill = makeBill(u"B"_s + n, agreement, u"2026-03"_s);
            bill.baseAmount = bill.totalAmount = bill.remainingAmount = 12000;
            runSync(_services->bills->saveBill(bill));
        }
    }

    QList<TestSupport::RecordingNoticePresenter::Notice> errors() const
    {
        QList<TestSupport::RecordingNoticePresenter::Notice> found;
        for (const auto &notice : _notices.notices) {
            if (notice.kind == NoticeKind::error)
                found << notice;
        }
        return found;
    }

    template<typename Screen> std::unique_ptr<Screen> show()
    {
        auto screen = std::make_unique<Screen>(*_context, _window.get());
        screen->resize(1200, 900);
        screen->show();
        return screen;
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        _platform.clock.set(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
        ErrorHandler::setPresenter(&_notices);
        openFreshDatabase();
        _services = std::make_unique<AppServices>(AppServices::build());
        seed();
        _context = std::make_unique<AppServicesContext>(*_services);
        _window = std::make_unique<QWidget>();
        _window->resize(1200, 900);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup()
    {
        _window.reset();
        _context.reset();
        _services.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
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
            = runSync(_services->agreements->getAllAgreements(std::nullopt));
        const RecordList<Bill> storedBills = runSync(_services->bills->getAllBills(std::nullopt));
        QCOMPARE(idsOf(storedAgreements), agreements);
        QCOMPARE(idsOf(storedBills), bills);
        QCOMPARE(storedAgreements.unreadable.size() + storedBills.unreadable.size(), 1);

        // The view models.
        AgreementViewModel &agreementModel = _context->model<AgreementViewModel>();
        BillingViewModel &billing = _context->model<BillingViewModel>();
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

        // A repaint or a second screen over the same load says nothing more.
        agreementModel.setStatusFilter(std::nullopt);
        auto list = show<AgreementListScreen>();
        QTRY_COMPARE(list->findChild<CardListView *>()->cardCount(), 3);
        QCOMPARE(errors().size(), 1);

        // A new load tells it again, once.
        runSync(billing.loadBillingData());
        runSync(agreementModel.loadAgreements());
        QCoreApplication::processEvents();
        QTRY_COMPARE(errors().size(), 2);
        QCOMPARE(errors().last().message, notice);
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
        QTRY_VERIFY(!_context->model<BillingViewModel>().isLoading());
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

        DashboardViewModel &dashboard = _context->model<DashboardViewModel>();
        QTRY_VERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.unreadableCount(u"bills"_s), 1);
        QCOMPARE(dashboard.billCount(), 3);
    }
};

TOLVEX_TEST_MAIN(TestUnreadableRowsOnScreens)
#include "tst_unreadable_rows_on_screens.moc"
