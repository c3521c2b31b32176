/*
 * Measures how smoothly a paged card list of the app scrolls, reloads and resets with thousands of
 * items. A factory builds made-up records, a row model and the matching card delegate, and returns
 * them as a ListUnderTest; main() puts that into a CardListView and steps through the pages until
 * every card is shown. A Heartbeat timer running on the same event loop records the longest time
 * the loop was blocked, and thread CPU time is read beside it. Each phase resets the heartbeat
 * first, lets the loop run afterwards so that layout and paint are included, and then reads the
 * figures.
 */
#include "core/app_resources.h"
#include "core/theme/app_fonts.h"
#include "features/agreements/agreement_card.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/billing/agreement_bills_screen.h"
#include "features/billing/bill_card.h"
#include "features/tenants/tenant_card.h"
#include "features/tenants/tenant_list_screen.h"
#include "features/units/unit_card.h"
#include "shared/components/card_list_view.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <memory>

#include "../support/event_loop_bench.h"

namespace {

// The unit list's own card, with a property name and a "2 Beds" chip on every seventh unit.
QString propertyOf(const Unit &unit)
{
    return QStringLiteral("Lotus Residency, Block %1").arg(unit.propertyId);
}

// Floors run from 0 to 11, so floors 0 and 7 get two agreements: units 0, 7, 12, 19 and so on.
int activeAgreementsOf(const Unit &unit)
{
    return unit.floor % 7 == 0 ? 2 : 1;
}


// Stored records carry the times they were made and changed.
QDateTime stamp()
{
    return QDateTime(QDate(2024, 1, 1), QTime(9, 30));
}

// Each field cycles with its own length, so neighbouring cards differ while the list stays the
// same from run to run. Rents go from 15000 to 34500 and start over after 40 units. The casts rely
// on the enums having at least 5, 3 and 4 values, numbered from 0.
QList<Unit> makeUnits(int count)
{
    QList<Unit> units;
    for (int i = 0; i < count; ++i) {
        Unit unit;
        unit.id = QStringLiteral("UNIT_%1").arg(i);
        unit.propertyId = QChar('A' + i % 6);
        unit.unitNumber = QStringLiteral("U-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        unit.floor = i % 12;
        unit.unitType = UnitType(i % 5);
        unit.furnishingStatus = FurnishingStatus(i % 3);
        unit.status = UnitStatus(i % 4);
        unit.monthlyRent = 15000.0 + (i % 40) * 500;
        unit.createdAt = unit.updatedAt = stamp();
        units << unit;
    }
    return units;
}

// The phone number is 98 followed by eight digits: tenant 0 has 9810000000. Every third tenant has
// no email and every fifth is inactive, so cards with missing parts are in the mix.
Tenant makeTenant(int i)
{
    Tenant tenant;
    tenant.id = QStringLiteral("TENANT_%1").arg(i);
    tenant.fullName = QStringLiteral("Tenant %1 Sharma").arg(i + 1);
    tenant.phone = QStringLiteral("98%1").arg(10000000 + i);
    tenant.email = i % 3 == 0 ? QString() : QStringLiteral("tenant%1@example.com").arg(i + 1);
    tenant.status = i % 5 == 0 ? TenantStatus::inactive : TenantStatus::active;
    tenant.createdAt = tenant.updatedAt = stamp();
    return tenant;
}

// Uses the same arithmetic as makeUnits(), so the text names unit i: tenant 1 gets "U-0002 (Lotus
// Residency, Block B)". Every fourth tenant has no unit.
std::optional<QString> assignedUnitOf(int i)
{
    if (i % 4 == 0)
        return std::nullopt;
    return QStringLiteral("U-%1 (Lotus Residency, Block %2)")
        .arg(i + 1, 4, 10, QLatin1Char('0'))
        .arg(QChar('A' + i % 6));
}


// An agreement of each tenant on one of the units, every fifth one ended.
struct AgreementItem
{
    TenancyAgreement agreement;
    Tenant tenant;
    Property property;
    Unit unit;
};

QList<AgreementItem> makeAgreements(int count)
{
    const QList<Unit> units = makeUnits(count);
    QList<AgreementItem> items;
    for (int i = 0; i < count; ++i) {
        AgreementItem item;
        item.tenant = makeTenant(i);
        item.unit = units.at(i);
        item.property.id = item.unit.propertyId;
        item.property.name = propertyOf(item.unit);
        item.property.createdAt = item.property.updatedAt = stamp();
        // A reference into item, so the fields must be filled before item is copied into the list
        // below.
        TenancyAgreement &agreement = item.agreement;
        agreement.id = QStringLiteral("AGR_%1").arg(i);
        agreement.tenantId = item.tenant.id;
        agreement.propertyId = item.property.id;
        agreement.unitId = item.unit.id;
        // Starts on the first of a month and ends the day before the same date a year later: item
        // 13 runs from 1 February 2024 to 31 January 2025.
        agreement.startDate = QDateTime(QDate(2024, 1 + i % 12, 1), QTime(0, 0));
        agreement.endDate = agreement.startDate.addYears(1).addDays(-1);
        agreement.monthlyRent = item.unit.monthlyRent;
        agreement.securityDeposit = item.unit.monthlyRent * 2;
        agreement.status = i % 5 == 0 ? AgreementStatus::terminated : AgreementStatus::active;
        agreement.createdAt = agreement.updatedAt = stamp();
        items << item;
    }
    return items;
}

// One list of the app as its screen sets it up: its rows and its delegate, the rows as the view
// model's list gives them, and a change of every item.
struct ListUnderTest
{
    QString noun {};
    int pageSize = 16;
    int spacing = 16;
    // The model and the delegate are children of the owner passed to the factory; this struct only
    // points to them.
    CardListModel *model = nullptr;
    CardDelegate *delegate = nullptr;
    std::function<void()> setRows {}; // the model's rows from the items as they are now
    std::function<int(int)> columns {};
    // Changes the items behind the model, not the model's rows. The view sees the change at the
    // next setRows().
    std::function<void()> changeEvery {};
};

ListUnderTest unitList(int cards, QObject *owner)
{
    // Shared by the two closures below, so that a change made by one is what the other turns into
    // rows, and the units live as long as either closure does.
    auto units = std::make_shared<QList<Unit>>(makeUnits(cards));
    auto *rows = new UnitCardDelegate::Rows(&UnitCardDelegate::readOut, owner);
    return { .noun = QStringLiteral("unit"),
        .model = rows,
        .delegate = new UnitCardDelegate(*rows, {}, owner),
        .setRows =
            [units, rows] {
                // Builds a fresh list of rows on every call. An unchanged reload therefore hands
                // over new rows with equal contents, as a view model does after loading again.
                QList<UnitCardDelegate::Row> shown;
                shown.reserve(units->size());
                for (const Unit &unit : *units)
                    shown << UnitCardDelegate::Row { unit, propertyOf(unit), activeAgreementsOf(unit) };
                rows->setRows(std::move(shown));
            },
        .columns =
            [](int width) {
                // The limits are exclusive and tested from the widest down: a width of 1000 gives
                // three columns, 800 gives two and 550 gives one.
                if (width > 1200)
                    return 4;
                if (width > 800)
                    return 3;
                return width > 550 ? 2 : 1;
            },
        // A new rent for each.
        .changeEvery =
            [units] {
                for (Unit &unit : *units)
                    unit.monthlyRent += 100;
            } };
}

ListUnderTest tenantList(int cards, QObject *owner)
{
    // Held by both closures, as in unitList(). The unit text is not stored but derived from the
    // index each time rows are made.
    auto tenants = std::make_shared<QList<Tenant>>();
    for (int i = 0; i < cards; ++i)
        *tenants << makeTenant(i);
    auto *rows = new TenantCardDelegate::Rows(&TenantCardDelegate::readOut, owner);
    // The columns function is left empty, unlike in unitList(), and the page size comes from the
    // screen itself so that a step here has the size of a step in the app.
    return { .noun = QStringLiteral("tenant"),
        .pageSize = TenantListScreen::pageSize,
        .spacing = 12,
        .model = rows,
        .delegate = new TenantCardDelegate(*rows, {}, owner),
        .setRows =
            [tenants, rows] {
                QList<TenantCardDelegate::Row> shown;
                shown.reserve(tenants->size());
                for (int i = 0; i < tenants->size(); ++i)
                    shown << TenantCardDelegate::Row { tenants->at(i), assignedUnitOf(i) };
                rows->setRows(std::move(shown));
            },
        // A new phone number for each.
        .changeEvery =
            [tenants] {
                // Adds a digit at each call, so the text differs from the previous one however
                // often it is called.
                for (Tenant &tenant : *tenants)
                    tenant.phone += QLatin1Char('0');
            } };
}

ListUnderTest agreementList(int cards, QObject *owner)
{
    // The records are made once; setRows copies the agreement, tenant, property and unit of each
    // into a row.
    auto items = std::make_shared<QList<AgreementItem>>(makeAgreements(cards));
    auto *rows = new AgreementCardDelegate::Rows(&AgreementCardDelegate::readOut, owner);
    return { .noun = QStringLiteral("agreement"),
        .pageSize = AgreementListScreen::pageSize,
        .spacing = 12,
        .model = rows,
        .delegate = new AgreementCardDelegate(*rows, {}, owner),
        .setRows =
            [items, rows] {
                QList<AgreementCardDelegate::Row> shown;
                shown.reserve(items->size());
                for (const AgreementItem &item : *items)
                    shown << AgreementCardDelegate::Row {
                        item.agreement, item.tenant, item.property, item.unit };
                rows->setRows(std::move(shown));
            },
        // A new rent for each.
        .changeEvery =
            [items] {
                // Only the agreement's rent changes; the unit keeps its own, so the two differ
                // from then on.
                for (AgreementItem &item : *items)
                    item.agreement.monthlyRent += 100;
            } };
}

// One agreement's bills, a month after another: the rent, every third month electricity with its
// readings, every fourth water; the older ones paid (with their payments), then a part paid, due
// and overdue, a note on every fifth.
struct BillItems
{
    BillingFigures::LeaseParties parties;
    TenancyAgreement agreement;
    QList<Bill> bills;
    QHash<QString, QList<Payment>> payments;
    BillCardDelegate::SharedLease lease;
};

BillItems makeBills(int count)
{
    // All bills belong to this one agreement, so its tenant, property and unit are kept once in
    // the parties.
    const AgreementItem lease = makeAgreements(1).first();
    BillItems items;
    items.parties = { .tenant = lease.tenant, .property = lease.property, .unit = lease.unit };
    items.agreement = lease.agreement;
    const QDate start(2020, 1, 1);
    for (int i = 0; i < count; ++i) {
        Bill bill;
        bill.id = QStringLiteral("BILL_%1").arg(i, 5, 10, QLatin1Char('0'));
        bill.agreementId = lease.agreement.id;
        bill.tenantId = lease.tenant.id;
        bill.propertyId = lease.property.id;
        bill.unitId = lease.unit.id;
        // Two bills share a month: bills 0 and 1 fall in January 2020, bills 2 and 3 in February.
        const QDate month = start.addMonths(i / 2);
        bill.billingPeriod = month.toString(QStringLiteral("yyyy-MM"));
        bill.dueDate = QDateTime(month.addDays(4), QTime(0, 0));
        bill.createdAt = bill.updatedAt = QDateTime(month, QTime(9, 0));
        // Even bills are rent. Among the odd ones, multiples of 3 are electricity, and the rest
        // are water when i % 4 is 1 and maintenance otherwise: bill 1 is water, 3 electricity, 5
        // water, 7 maintenance.
        if (i % 2 == 0) {
            bill.billingType = BillingType::rent;
            bill.baseAmount = lease.agreement.monthlyRent;
        } else if (i % 3 == 0) {
            bill.billingType = BillingType::electricity;
            bill.meterPreviousReading = 1000.0 + i * 60;
            bill.meterCurrentReading = 1060.0 + i * 60 + i % 7;
            // Taken from the two readings so that the card's figures agree. Bill 3 goes from 1180
            // to 1243, which is 63 units and an amount of 535.5.
            bill.meterUnitsConsumed = *bill.meterCurrentReading - *bill.meterPreviousReading;
            bill.meterRatePerUnit = 8.5;
            bill.baseAmount = *bill.meterUnitsConsumed * 8.5;
        } else {
            bill.billingType = i % 4 == 1 ? BillingType::water : BillingType::maintenance;
            bill.baseAmount = 450 + (i % 5) * 50;
        }
        bill.totalAmount = bill.baseAmount;
        // Counts from the newest bill, which has 1. Of 2000 bills, those up to 1993 are paid, 1994
        // and 1995 part paid, 1996 and 1997 overdue, and 1998 and 1999 due. A list of two or fewer
        // has due bills only.
        const int fromEnd = count - i;
        if (fromEnd > 6) {
            bill.status = BillStatus::paid;
            bill.paidAmount = bill.totalAmount;
        } else if (fromEnd > 4) {
            bill.status = BillStatus::partiallyPaid;
            bill.paidAmount = qRound(bill.totalAmount / 2);
        } else {
            bill.status = fromEnd > 2 ? BillStatus::overdue : BillStatus::due;
        }
        // Derived after the status is settled, so that rounding half of the total to a whole
        // number cannot make paid and remaining miss the total.
        bill.remainingAmount = bill.totalAmount - bill.paidAmount;
        if (i % 5 == 0)
            bill.notes = QStringLiteral("Collected with the deposit top-up; receipt sent by mail.");
        // Bills without a paid amount get no entry in the map. The others get one payment covering
        // exactly that amount, made the day before the due date.
        if (bill.paidAmount > 0) {
            Payment payment;
            payment.id = QStringLiteral("PAY_%1").arg(i);
            payment.billId = bill.id;
            payment.agreementId = bill.agreementId;
            payment.tenantId = bill.tenantId;
            payment.amount = bill.paidAmount;
            payment.paymentDate = bill.dueDate.addDays(-1);
            payment.paymentMethod = PaymentMethod(i % 3);
            payment.createdAt = payment.updatedAt = payment.paymentDate;
            items.payments[bill.id] << payment;
        }
        items.bills << bill;
    }
    // Newest first, as the page lists them.
    std::reverse(items.bills.begin(), items.bills.end());
    return items;
}

// The agreement bills page's list.
ListUnderTest billList(int cards, AppContext &context, QWidget *page, QObject *owner)
{
    // The bills, their payments and the lease live together here, and both closures hold on to
    // them.
    auto items = std::make_shared<BillItems>(makeBills(cards));
    auto *rows = new BillCardDelegate::Rows(&BillCardDelegate::readOut, owner);
    return { .noun = QStringLiteral("bill"),
        .pageSize = AgreementBillsScreen::pageSize,
        .spacing = 12,
        .model = rows,
        .delegate = new BillCardDelegate(*rows, context, page, owner),
        .setRows =
            [items, rows] {
                // As the page does: the lease is shared by every row, made once.
                if (!items->lease)
                    items->lease = BillCardDelegate::shareLease(
                        { .parties = items->parties, .agreement = items->agreement });
                QList<BillCardDelegate::Row> shown;
                shown.reserve(items->bills.size());
                // Payments are looked up by bill id, so the reversed order of the bills does not
                // matter, and a bill without an entry gets an empty list.
                for (const Bill &bill : items->bills)
                    shown << BillCardDelegate::Row { .bill = bill,
                        .payments = items->payments.value(bill.id),
                        .lease = items->lease };
                rows->setRows(std::move(shown));
            },
        // A revised amount for each.
        .changeEvery =
            [items] {
                // Both amounts rise together, so the remaining amount still equals the total less
                // what was paid.
                for (Bill &bill : items->bills) {
                    bill.totalAmount += 100;
                    bill.remainingAmount += 100;
                }
            } };
}

// CPU time of this thread: on a busy machine the wall-clock stall also holds other programs' time.
double threadCpuMs()
{
    // Seconds times 1e3 plus nanoseconds divided by 1e6 give milliseconds. Only differences
    // between two readings on the same thread mean something.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The longest gap between beats of a 1 ms timer, in wall-clock time and in this thread's CPU
// time: the CPU figure is the stall an idle machine would show, whatever else runs.
struct Heartbeat
{
    QElapsedTimer clock;
    // The clock time of the previous beat in nanoseconds. Zero fits the first beat, since the
    // clock starts in the constructor.
    qint64 last = 0;
    qint64 longest = 0;
    double lastCpu = 0;
    double longestCpu = 0;
    QTimer timer;

    // The handler captures this, so the object has to stay where it was built. The clock and the
    // first CPU reading are taken before the timer starts, so the first beat has something to
    // measure from.
    Heartbeat()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { beat(); });
        clock.start();
        lastCpu = threadCpuMs();
        timer.start();
    }
    // Beats arrive only when the event loop gets round to them, so work that holds the thread for
    // 40 ms shows up as a gap of about 40 ms. An idle loop gives about 1 ms. The two maxima are
    // kept separately and may come from different beats.
    void beat()
    {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    }
    // Starts a new measuring window. The time of the last beat moves to now as well; otherwise the
    // first gap would also count time from before the reset.
    void reset()
    {
        last = clock.nsecsElapsed();
        longest = 0;
        lastCpu = threadCpuMs();
        longestCpu = 0;
    }
    double longestMs() const { return longest / 1e6; }
};

// Runs the event loop, blocking between events, for the given time.
void runFor(int ms)
{
    // Timers, layout requests and paints are handled meanwhile. The precise timer type avoids the
    // tolerance of a few percent that Qt's default timers have.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes a copy because it sorts, leaving the caller's list in step order, which the "last step"
// figure needs. The index is p * size rounded down and held to the last element: of 40 values p95
// is index 38, and of 4 values the median is index 2, the upper of the middle two.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to happen before QApplication is built, which is when Qt picks the platform. A value
    // already in the environment wins, so the list can also be watched on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption cardsOption(
        QStringLiteral("cards"), QStringLiteral("Items in the list."), QStringLiteral("n"), "2000");
    QCommandLineOption pauseOption(QStringLiteral("pause-ms"),
        QStringLiteral("Pause before a step shows its cards."), QStringLiteral("ms"), "200");
    QCommandLineOption listOption(QStringLiteral("list"),
        QStringLiteral("The list: units, tenants, agreements or bills."), QStringLiteral("name"),
        QStringLiteral("units"));
    parser.addOptions({ cardsOption, pauseOption, listOption });
    parser.process(app);
    // At least one card, and no negative pause. Text that is not a number reads as 0 and so gives
    // one card or no pause.
    const int cards = qMax(1, parser.value(cardsOption).toInt());
    const int pauseMs = qMax(0, parser.value(pauseOption).toInt());
    const QString listName = parser.value(listOption);
    AppResources::init();
    AppFonts::load();
    ThemeController::instance(); // the app's fonts, palette and style sheet, as in the app

    AppContext context(nullptr);
    // Declared before the window, so it is destroyed after it: locals go in reverse order, and the
    // view is a child of the window.
    QObject owner; // of the rows and the delegate, which outlive the view
    QWidget window;
    ListUnderTest list;
    if (listName == QLatin1String("units")) {
        list = unitList(cards, &owner);
    } else if (listName == QLatin1String("tenants")) {
        list = tenantList(cards, &owner);
    } else if (listName == QLatin1String("agreements")) {
        list = agreementList(cards, &owner);
    } else if (listName == QLatin1String("bills")) {
        list = billList(cards, context, &window, &owner);
    } else {
        QTextStream(stderr) << "unknown list " << listName << "\n";
        return 2;
    }

    window.resize(1366, 768);
    auto *layout = new QVBoxLayout(&window);
    // Fills the model before the view is built, so the view starts with the full list and pages
    // through it.
    list.setRows();
    auto *view = new CardListView(
        { .paging = { .pageSize = list.pageSize, .step = list.pageSize, .pauseMs = pauseMs },
            .itemLabel = list.noun + QLatin1Char('s'),
            .columns = list.columns,
            .spacing = list.spacing },
        list.model, list.delegate, &window);
    layout->addWidget(view);
    window.show();
    // Lets the first page be laid out and painted, so that this is not counted in the first step.
    runFor(200);

    QTextStream out(stdout);
    Heartbeat heartbeat;
    QList<double> stalls;
    QList<double> stallsCpu;
    QList<double> cpu;
    QElapsedTimer total;
    total.start();
    // One pass is one page step. Both breaks below guard against looping forever when the shown
    // count stops growing.
    while (view->pager().displayCount() < cards) {
        const int before = view->cardCount();
        // As the user does: scroll to the end of what is laid out (or press Load More while
        // everything fits). The scroll's own repaint is over before the pause ends; the figure
        // is the step: from the end of the pause until the loop is idle again.
        QScrollBar *bar = view->verticalScrollBar();
        // Moving the bar to its end is expected to start the step. When it is already there, or
        // there is nothing to scroll, the pager is asked directly.
        if (bar->value() < bar->maximum())
            bar->setValue(bar->maximum());
        else
            view->pager().loadMore();
        if (!view->pager().isLoadingMore()) {
            out << "no step started at " << before << " cards\n";
            break;
        }
        // Waits out most of the pause: 170 of the default 200 ms. The remaining 30 ms leave room
        // to reset the figures before the cards appear. A pause of 30 ms or less gives a wait of
        // 0.
        runFor(qMax(0, pauseMs - 30));
        heartbeat.reset();
        // Read next to the heartbeat's reset, so the CPU figure and the stall cover the same
        // stretch.
        const double cpuBefore = threadCpuMs();
        // A short pause can end inside runFor(): the step has then been taken already.
        if (view->pager().isLoadingMore()) {
            // Waits for the pager to report a change. The 5 s limit keeps the run from hanging if
            // none comes; the card count below then tells whether the step took place.
            QEventLoop loop;
            QObject::connect(&view->pager(), &ListPager::changed, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        runFor(60); // the step's layout and paint
        // One entry per step goes into each of the three lists, so they stay equally long.
        stalls << heartbeat.longestMs();
        stallsCpu << heartbeat.longestCpu;
        cpu << threadCpuMs() - cpuBefore;
        if (view->cardCount() == before) {
            out << "stuck at " << before << " cards\n";
            break;
        }
    }
    // Whole elapsed time, including the pauses and the fixed waits in the loop, so it is much more
    // than the work done.
    const double steppingMs = total.elapsed();
    // What every scroll of a screen full of cards costs, for comparison.
    QElapsedTimer repaint;
    repaint.start();
    // repaint() paints before it returns, so the timer covers the painting itself; update() would
    // only schedule it.
    view->viewport()->repaint();
    const double repaintMs = repaint.nsecsElapsed() / 1e6;

    // A reload of the view model while every card is shown: the same rows again.
    const auto settle = [view] {
        // Polls every 5 ms, which is also about the precision of the times measured around it, and
        // gives up after 60 s.
        QElapsedTimer waited;
        waited.start();
        while (!view->isSettled() && waited.elapsed() < 60000)
            runFor(5);
    };
    // Work left over from the last step is finished before the reset, so it does not count towards
    // the reload.
    settle();
    runFor(60);
    heartbeat.reset();
    QElapsedTimer rebuild;
    rebuild.start();
    list.setRows();
    settle();
    // Read before the extra 60 ms, which would otherwise be part of the reload time. The stall is
    // read after them, so that it includes a paint that follows the reload.
    const double refreshMs = rebuild.elapsed();
    runFor(60);
    const double refreshStall = heartbeat.longestMs();
    const double refreshStallCpu = heartbeat.longestCpu;

    // A reload in which every item changed: every row changes, and every card is measured and
    // the shown ones painted again.
    list.changeEvery();
    heartbeat.reset();
    // Started after the items were changed, so the cost of changing them is left out and the time
    // covers handing over the rows, painting and measuring.
    rebuild.restart();
    list.setRows();
    // Forces the visible cards to be painted right away, within the measured time, instead of at
    // some later turn of the loop.
    view->viewport()->repaint();
    settle();
    const double changedMs = rebuild.elapsed();
    runFor(60);
    const double changedStall = heartbeat.longestMs();
    const double changedStallCpu = heartbeat.longestCpu;

    heartbeat.reset();
    // Run with every page still loaded and the cards already measured, so the figure shows what
    // dropping back from a long list costs.
    view->resetPaging();
    runFor(40);
    const double resetStall = heartbeat.longestMs();
    const double resetStallCpu = heartbeat.longestCpu;

    // Precision settings stay in force on the stream: the total is printed without decimals, and
    // what follows the switch to 1 has one decimal.
    out << "card list of " << cards << " " << list.noun << " cards, " << stalls.size()
        << " steps of " << list.pageSize << " (" << Qt::fixed << qSetRealNumberPrecision(0)
        << steppingMs << " ms in all)\n"
        << qSetRealNumberPrecision(1) << "  longest event-loop stall per step: max "
        << *std::max_element(stalls.cbegin(), stalls.cend()) << " ms, p95 "
        << percentile(stalls, 0.95) << " ms, median " << percentile(stalls, 0.5)
        << " ms, last step " << stalls.last() << " ms\n"
        << "  longest turn per step in the interface thread's CPU time: max "
        << *std::max_element(stallsCpu.cbegin(), stallsCpu.cend()) << " ms, p95 "
        << percentile(stallsCpu, 0.95) << " ms, median " << percentile(stallsCpu, 0.5) << " ms\n"
        << "  CPU time of the interface thread per step (cards, layout, paint): max "
        << *std::max_element(cpu.cbegin(), cpu.cend()) << " ms, median " << percentile(cpu, 0.5)
        << " ms\n"
        << "  reload with every card shown, data unchanged: done in " << refreshMs
        << " ms, longest stall " << refreshStall << " ms\n"
        << "  reload with every card shown, every " << list.noun << " changed: all measured in "
        << changedMs << " ms, longest stall " << changedStall << " ms\n"
        << "  back to the first page: longest stall " << resetStall << " ms\n"
        << "  one repaint of a window full of cards (what each scroll costs): " << repaintMs
        << " ms\n"
        << "  longest turn in CPU time: reload unchanged " << refreshStallCpu
        << " ms, reload changed " << changedStallCpu << " ms, back to the first page "
        << resetStallCpu << " ms\n";
    return 0;
}
