// Dashboard and reports benchmark: a large portfolio on SQLite read through the real repositories
// and view models, then the figures, the trend, the screens and the reports' selection per preset,
// each with the longest time the event loop could not run (what the window feels).

#include "core/app_resources.h"
#include "core/database/connection/database_connection.h"
#include "core/theme/app_fonts.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_audit_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "data/repositories/sqlite_user_repository.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_screen.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/properties/property_view_model.h"
#include "features/reports/report_selection.h"
#include "features/reports/reports_screen.h"
#include "features/reports/reports_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <ctime>

#include "../support/event_loop_bench.h"

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::await;
using BenchSupport::StallMeter;

// Fills a database with properties, units, tenants, agreements, bills and payments, then prints
// one line of timings per step as it reads, shows and refreshes them. main sets up the platform,
// resources and theme and calls run, which seeds the data, registers view model factories in an
// AppContext and lets the screens draw their models from it. Each step goes through one of three
// helpers: timedOnLoop for synchronous work, timedAwait for awaited work and timedInteraction for
// actions on a screen. The steps build on each other, since later refreshes find models already
// loaded and bills changed by earlier steps, so moving one changes what its neighbours measure.
QString idOf(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + u'_' + QString::number(i).rightJustified(6, u'0');
}

// The widths match the two heading lines printed in run. Flushing at once lets each result appear
// when its step ends, even when the output goes to a pipe.
void row(const char *what, double ms, double stallWall, double stallCpu)
{
    std::printf("%-48s %10.1f %12.1f %10.1f\n", what, ms, stallWall, stallCpu);
    std::fflush(stdout);
}

// Work done in one go on the event loop: its time is its stall.
template<typename F> void timedOnLoop(const char *what, F &&work)
{
    QElapsedTimer timer;
    // Sampled outside the wall timer, so the cost of reading the CPU clock does not enter the
    // printed milliseconds.
    const double cpu0 = StallMeter::threadCpuMs();
    timer.start();
    work();
    const double ms = timer.nsecsElapsed() / 1e6;
    // Nothing else can run on the loop while work() does, so the same number serves as duration
    // and as wall stall. A CPU figure well below it means the thread was waiting.
    row(what, ms, ms, StallMeter::threadCpuMs() - cpu0);
}

// Awaited work with the loop running meanwhile, then the events it posted.
template<typename F> void timedAwait(const char *what, F &&start)
{
    StallMeter stalls;
    QElapsedTimer timer;
    stalls.start();
    timer.start();
    // The operation is started in here and not by the caller, so the part it does before first
    // giving up control is measured too.
    await(start());
    // One pass over the events that the finished work left behind, such as repaints, so they count
    // in both the time and the stall.
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    const StallMeter::Result stall = stalls.stop();
    row(what, ms, stall.wallMs, stall.cpuMs);
}

// A user's action on a shown screen: started from the event loop, which then runs on until the
// work it queued (cards made over several turns, freed lists) is done.
template<typename F> void timedInteraction(const char *what, F &&action, int settleMs = 600)
{
    StallMeter stalls;
    double actionMs = 0;
    QEventLoop loop;
    // The action runs from a timer so that it starts inside the running loop, as a click would.
    // Capturing by reference is fine because loop.exec() below keeps this frame alive until the
    // quit.
    QTimer::singleShot(0, [&] {
        QElapsedTimer timer;
        timer.start();
        action();
        // Only the action itself is timed here. What it leaves queued shows up in the stall
        // columns and not in the ms column, which would otherwise include the idle wait.
        actionMs = timer.nsecsElapsed() / 1e6;
    });
    // The settle time counts from here and not from the end of the action: with 600 ms, an action
    // of 250 ms leaves about 350 ms for the work it queued.
    QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    stalls.start();
    loop.exec();
    const StallMeter::Result stall = stalls.stop();
    row(what, actionMs, stall.wallMs, stall.cpuMs);
}

// Returns 0 when every step has run; exceptions pass through to main. The steps that edit bills
// and record payments pick fixed bill numbers, so they expect at least 7 units with a month of
// bills each.
int run(int unitCount, int months)
{
    SqliteUserRepository users;
    SqliteSyncQueueRepository queue;
    SqlitePropertyRepository properties(queue);
    SqliteBuildingRepository buildings(queue);
    SqliteUnitRepository units(queue);
    SqliteTenantRepository tenants(queue);
    SqliteAgreementRepository agreements(queue);
    SqliteBillRepository bills(queue);
    SqlitePaymentRepository payments(queue);
    SqliteAuditRepository audit;
    SqliteUnitOfWork work;
    BillingEngine engine(bills, agreements, units, work);
    PaymentService paymentService(payments, bills, audit, work);

    // A random user name per run, so that the seeded ids do not meet rows from an earlier run.
    await(AppDatabase::switchUser(u"bench_"_s + QUuid::createUuid().toString(QUuid::Id128)));

    const QDate today = QDate::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDateTime stamp(thisMonth.addYears(-2), QTime(9, 0));
    QElapsedTimer seeding;
    seeding.start();
    constexpr int propertyCount = 20;
    for (int p = 0; p < propertyCount; ++p) {
        Property property;
        property.id = idOf("PROP", p);
        property.ownerId = u"API_1"_s;
        property.name = u"Bench Towers "_s + QString::number(p);
        property.address = u"12 Hill Road"_s;
        property.city = u"Pune"_s;
        property.createdAt = property.updatedAt = stamp;
        await(properties.saveProperty(property));
    }
    QList<Bill> billList;
    QList<Payment> paymentList;
    for (int i = 0; i < unitCount; ++i) {
        Unit unit;
        unit.id = idOf("UNIT", i);
        // Units are dealt out in turn, so unit 0 and unit 20 share the first property and each
        // property gets an equal share, give or take one.
        unit.propertyId = idOf("PROP", i % propertyCount);
        unit.unitNumber = QString::number(100 + i);
        unit.monthlyRent = 15000.0 + i;
        // The first match wins, so unit 170, divisible by both 10 and 17, is available and not
        // under maintenance. Of the first 170 units, 17 are available, 9 under maintenance and 144
        // occupied. The status does not affect the rest: every unit gets a tenant, an agreement
        // and bills.
        unit.status = i % 10 == 0 ? UnitStatus::available
            : i % 17 == 0         ? UnitStatus::maintenance
                                  : UnitStatus::occupied;
        unit.createdAt = unit.updatedAt = stamp;
        await(units.saveUnit(unit));
        Tenant tenant;
        tenant.id = idOf("TNT", i);
        tenant.fullName = u"Tenant "_s + QString::number(i);
        tenant.phone = u"9876543210"_s;
        tenant.createdAt = tenant.updatedAt = stamp;
        await(tenants.saveTenant(tenant));
        TenancyAgreement agreement;
        agreement.id = idOf("AGR", i);
        agreement.tenantId = tenant.id;
        agreement.propertyId = unit.propertyId;
        agreement.unitId = unit.id;
        // With 12 months the agreement starts 12 months before this one, while the bills below
        // reach back 11, so each bill falls inside the term.
        agreement.startDate = QDateTime(thisMonth.addMonths(-months), QTime(0, 0));
        agreement.endDate = QDateTime(thisMonth.addYears(2), QTime(0, 0));
        agreement.monthlyRent = unit.monthlyRent;
        agreement.rentDueDay = 1 + i % 28;
        agreement.createdAt = agreement.updatedAt = stamp;
        await(agreements.saveAgreement(agreement));
        for (int m = 0; m < months; ++m) {
            // m counts backwards: 0 is the current month, 1 the month before.
            const QDate month = thisMonth.addMonths(-m);
            Bill bill;
            // As m stays below months, the number is unique for each unit and month: with 12
            // months, unit 2 and m = 3 give bill 27. paymentRequest further down relies on this
            // formula to find a bill.
            bill.id = idOf("BILL", i * months + m);
            bill.agreementId = agreement.id;
            bill.tenantId = tenant.id;
            bill.propertyId = unit.propertyId;
            bill.unitId = unit.id;
            // Every fourth month back is an electricity bill, which for 12 months means m = 3, 7
            // and 11. The two newest months, where unpaid amounts occur, are therefore always
            // rent.
            bill.billingType = m % 4 == 3 ? BillingType::electricity : BillingType::rent;
            bill.billingPeriod = month.toString(u"yyyy-MM"_s);
            // The same day as the agreement's rentDueDay, kept to 28 at most so that the date is
            // valid in February too.
            bill.dueDate = QDateTime(QDate(month.year(), month.month(), 1 + i % 28), QTime(0, 0));
            bill.baseAmount = bill.totalAmount = agreement.monthlyRent;
            // Bills older than last month are all paid. In the two newest months every third unit,
            // starting with unit 0, still owes half.
            const bool settled = m > 1 || i % 3 != 0;
            // Unit 3, for example, has a rent of 15003, so 7501.5 is paid and 7501.5 remains. The
            // remainder is derived from the other two amounts, so the three always agree.
            bill.paidAmount = settled ? bill.totalAmount : bill.totalAmount / 2;
            bill.remainingAmount = bill.totalAmount - bill.paidAmount;
            // The same half payment counts as partly paid in the current month and as overdue in
            // the month before.
            bill.status = settled ? BillStatus::paid
                : m == 0          ? BillStatus::partiallyPaid
                                  : BillStatus::overdue;
            bill.createdAt = bill.updatedAt = stamp;
            billList << bill;
            Payment payment;
            // Each bill has exactly one payment, with the same number and the amount paid on that
            // bill, so the payments add up to the bills' paid amounts.
            payment.id = idOf("PAY", i * months + m);
            payment.billId = bill.id;
            payment.agreementId = agreement.id;
            payment.tenantId = tenant.id;
            payment.amount = bill.paidAmount;
            // Derived from the due date and not from today, so payments for the current month may
            // carry a date still to come.
            payment.paymentDate = bill.dueDate.addDays(2);
            payment.paymentMethod = PaymentMethod::upi;
            payment.createdAt = payment.updatedAt = payment.paymentDate;
            paymentList << payment;
        }
    }
    await(bills.saveBills(billList));
    {
        const DatabaseConnection db = await(AppDatabase::database());
        QStringList marks;
        // Named placeholders pair the values with their columns by name, so the order of the maps'
        // keys does not matter.
        for (const QString &column : Payment::columns())
            marks << u":"_s + column;
        const QString insert = u"INSERT INTO payments ("_s + Payment::columns().join(u", "_s)
            + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
        QList<QVariantMap> rows;
        for (const Payment &payment : paymentList)
            rows << payment.toMap();
        // Statement and rows are captured by value, so the callback holds all it needs wherever
        // the transaction runs it. All payments go into one transaction, which spares a commit per
        // row.
        const auto writeAll = [insert, rows](Transaction &tx) {
            for (const QVariantMap &r : rows)
                tx.execute(insert, r);
            return int(rows.size());
        };
        await(db.transaction(writeAll));
    }
    const double seedMs = seeding.nsecsElapsed() / 1e6;

    std::printf("Dashboard and reports benchmark: %d properties, %d units, tenants and agreements, "
                "%lld bills, %lld payments (seeding took %.0f ms)\n",
        propertyCount, unitCount, qint64(billList.size()), qint64(paymentList.size()), seedMs);
    std::printf("\n%-48s %10s %23s\n", "run", "ms", "longest stall ms");
    std::printf("%-48s %10s %12s %10s\n", "", "", "wall", "main CPU");
    // The lists are freed before anything is measured, and only after their sizes have been
    // printed above.
    billList.clear();
    paymentList.clear();

    // The factories below capture the repositories and services of this function by reference. The
    // context is declared after them and so is destroyed first, before anything its models refer
    // to.
    AppContext context(nullptr);
    context.setFactory<DashboardViewModel>([&](AppContext &) {
        return std::make_unique<DashboardViewModel>(
            DashboardViewModel::Repositories { bills, payments, properties, tenants, units });
    });
    context.setFactory<BillingViewModel>([&](AppContext &) {
        return std::make_unique<BillingViewModel>(bills, engine, payments, paymentService, work);
    });
    context.setFactory<PropertyViewModel>([&](AppContext &) {
        return std::make_unique<PropertyViewModel>(buildings, properties, units);
    });
    context.setFactory<TenantViewModel>(
        [&](AppContext &) { return std::make_unique<TenantViewModel>(tenants, users, work); });
    context.setFactory<AgreementViewModel>([&](AppContext &) {
        return std::make_unique<AgreementViewModel>(agreements, units, work);
    });
    // Asks the context for its three models instead of making its own, so the reports work on the
    // same billing, property and tenant models as the steps below.
    context.setFactory<ReportsViewModel>([](AppContext &c) {
        return std::make_unique<ReportsViewModel>(
            c.model<BillingViewModel>(), c.model<PropertyViewModel>(), c.model<TenantViewModel>());
    });

    // One bill changed, as an edit on another screen would change it.
    int written = 0;
    // Writes straight to the table, past the repositories and view models. The number moves on
    // with each call, so the first changes BILL_000001 and the second BILL_000002, with a new note
    // text each time.
    const auto writeOneBill = [&written] {
        const DatabaseConnection db = await(AppDatabase::database());
        ++written;
        await(db.execute(u"UPDATE bills SET notes = ? WHERE id = ?"_s,
            u"note "_s + QString::number(written), idOf("BILL", written)));
    };

    // One payment recorded on a bill still half paid, as the payment dialog records it.
    int paid = 0;
    // With 12 months the first call picks bill 36, which is unit 3 in the current month, and the
    // second bill 72, which is unit 6. Multiples of three are the units left half paid, so the
    // bill still owes far more than the 100 paid here, and no bill is used twice.
    const auto paymentRequest = [&paid, months] {
        ++paid;
        PaymentService::Request request;
        request.billId = idOf("BILL", 3 * paid * months);
        request.amount = 100;
        request.paymentDate = QDateTime::currentDateTime();
        request.paymentMethod = PaymentMethod::upi;
        request.recordedBy = u"API_1"_s;
        return request;
    };

    DashboardViewModel &dashboard = context.model<DashboardViewModel>();
    // Lets any load under way end first, so that the refresh timed next is a full one of its own
    // and not the tail of the first.
    while (dashboard.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    timedAwait("refreshDashboard", [&] { return dashboard.refreshDashboard(); });

    timedOnLoop("eleven figures", [&] {
        // Storing the sum in a volatile keeps the compiler from dropping the calls as unused.
        volatile double sink = dashboard.thisMonthExpectedRent()
            + dashboard.thisMonthCollectedRent() + dashboard.totalOutstandingAmount()
            + dashboard.totalOverdueAmount() + dashboard.occupancyRate() + dashboard.totalUnits()
            + dashboard.occupiedUnits() + dashboard.vacantUnits() + dashboard.maintenanceUnits()
            + dashboard.activeTenants() + dashboard.totalProperties();
        (void)sink;
    });
    timedOnLoop("monthlyFinancialTrends", [&] { (void)dashboard.monthlyFinancialTrends(); });
    timedOnLoop("the three lists", [&] {
        (void)dashboard.overdueBills();
        (void)dashboard.recentPayments();
        (void)dashboard.upcomingBills();
    });

    {
        // Held outside the lambda so that the screen lives on for the refreshes below. It is
        // destroyed at the end of this block, before the reports are measured.
        std::unique_ptr<OwnerDashboardScreen> screen;
        timedInteraction("dashboard screen, built and shown", [&] {
            screen = std::make_unique<OwnerDashboardScreen>(context);
            screen->resize(1280, 900);
            screen->show();
        });
        // The signal is emitted by hand with no data changed, so the figure is what the listeners
        // do in answer to it.
        timedInteraction("dashboard screen, one notification", [&] { emit dashboard.changed(); });
        {
            // As when the owner comes back to the dashboard: the faces it draws are loaded.
            std::unique_ptr<OwnerDashboardScreen> again;
            // The first screen is still alive at this point. The second goes at the end of the
            // inner block, so the refreshes that follow have one dashboard screen again.
            timedInteraction("dashboard screen, built again and shown", [&] {
                again = std::make_unique<OwnerDashboardScreen>(context);
                again->resize(1280, 900);
                again->show();
            });
        }
        timedAwait("dashboard refresh (F5: dashboard, billing)", [&] { return screen->refresh(); });
        // The first F5's status refresh wrote, so the dashboard reads again once.
        timedAwait("  F5 again, its status writes read", [&] { return screen->refresh(); });
        timedAwait("  F5 once more, nothing written", [&] { return screen->refresh(); });
        // Called outside the timed step, so only the refresh that follows is measured and not the
        // write.
        writeOneBill();
        timedAwait("  F5 after one bill was written", [&] { return screen->refresh(); });
        BillingViewModel &billingModel = context.model<BillingViewModel>();
        // The request is made inside the lambda, and each call to paymentRequest moves on to the
        // next bill, so it must be called once per recorded payment.
        timedAwait("  a payment recorded (its billing reload)",
            [&] { return billingModel.recordPayment(paymentRequest()); });
        timedAwait("  F5 after one payment was recorded", [&] { return screen->refresh(); });
    }

    BillingViewModel &billing = context.model<BillingViewModel>();
    PropertyViewModel &propertyModel = context.model<PropertyViewModel>();
    TenantViewModel &tenantModel = context.model<TenantViewModel>();
    // All three models must be filled before the selections, which read billing.bills() directly
    // and would otherwise run over a partial list.
    while (billing.isLoading() || propertyModel.isLoading() || tenantModel.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // One moment for all presets, so that a run across midnight does not shift the ranges between
    // them.
    const QDateTime now = QDateTime::currentDateTime();
    const QString presets[] = { ReportSelection::thisMonth, ReportSelection::last3months,
        ReportSelection::thisYear, ReportSelection::all };
    for (const QString &preset : presets) {
        // Kept in a named variable because the helper is given a bare pointer into it, which must
        // stay valid until the row is printed.
        const QByteArray label = (u"reports selection + totals: "_s + preset).toUtf8();
        qsizetype selected = 0;
        timedOnLoop(label.constData(), [&] {
            // A new selection for each preset, so no range or filter is left over from the one
            // before.
            ReportSelection selection;
            selection.applyPreset(preset, now);
            const QList<Bill> chosen = selection.select(billing.bills());
            const ReportTotals totals = ReportTotals::of(chosen);
            // Multiplying by 0 brings the totals into the result without changing it, so their
            // calculation cannot be dropped as unused: 6000 bills stay 6000.
            selected = chosen.size() + qsizetype(totals.totalBilled * 0);
        });
        std::printf("%-48s %10lld\n", "  bills selected", qint64(selected));
    }
    {
        std::unique_ptr<ReportsScreen> screen;
        timedInteraction("reports screen, built and shown", [&] {
            screen = std::make_unique<ReportsScreen>(context);
            screen->resize(1280, 900);
            screen->show();
        });
        // One screen goes through the presets in turn, so each figure is the cost of changing from
        // the preset before it, as for a user clicking through them.
        for (const QString &preset : presets) {
            const QByteArray label = (u"reports screen, preset "_s + preset).toUtf8();
            timedInteraction(label.constData(), [&] { screen->applyPreset(preset); });
        }
        timedInteraction("reports screen, a billing notification", [&] { emit billing.changed(); });
        timedInteraction(
            "reports screen, a tenants notification", [&] { emit tenantModel.changed(); });
        timedAwait(
            "reports refresh (billing, properties, tenants)", [&] { return screen->refresh(); });
        timedAwait("  reports refresh again, nothing written", [&] { return screen->refresh(); });
        // The second edit of this kind, so it touches another bill than the one in the dashboard
        // steps.
        writeOneBill();
        timedAwait(
            "  reports refresh after one bill was written", [&] { return screen->refresh(); });
        timedAwait("  a payment recorded (its billing reload)",
            [&] { return billing.recordPayment(paymentRequest()); });
        timedAwait(
            "  reports refresh after one payment was recorded", [&] { return screen->refresh(); });
    }
    {
        // The billing desk over loaded lists, as after the shell has read them.
        AgreementViewModel &agreementModel = context.model<AgreementViewModel>();
        // The billing model reloaded after the payment above, and the agreements may be loading
        // for the first time; the desk is to be timed over lists already there.
        while (agreementModel.isLoading() || billing.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::unique_ptr<BillingScreen> screen;
        timedInteraction("billing desk, built and shown", [&] {
            screen = std::make_unique<BillingScreen>(context);
            screen->resize(1280, 900);
            screen->show();
        });
        timedInteraction("billing desk, a billing notification", [&] { emit billing.changed(); });
    }
    await(AppDatabase::close());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen when QApplication is constructed, so this has to come first. A
    // value already set is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes the options it knows, such as -platform, out of the arguments, so the
    // parser below does not reject them as unknown.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TolvexIvrelBench"_s);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption unitsOption(
        u"units"_s, u"Units (one tenant and agreement each)."_s, u"n"_s, u"2000"_s);
    QCommandLineOption monthsOption(u"months"_s, u"Months of bills per unit."_s, u"n"_s, u"12"_s);
    parser.addOptions({ unitsOption, monthsOption });
    parser.process(app);
    // Lives until main returns, so the files are there for the whole run and are removed with the
    // directory afterwards.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    AppResources::init();
    AppFonts::load();
    // The theme (the application's font, palette and style sheet) is in place before any window,
    // as in the application.
    ThemeController::instance();
    try {
        // Text that is not a number becomes 0 here, which would leave the run without units or
        // bills.
        return run(parser.value(unitsOption).toInt(), parser.value(monthsOption).toInt());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}
