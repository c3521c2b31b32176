/*
 * Drives the reports page by clicks, choices and scrolling, and checks its labels, cards, totals
 * and exports. A fresh World holds the repositories, clock, window and view models. Tests usually
 * put bills into the repositories and then call open(), which loads the models; later changes
 * reach the page by a reload or a notice that a table was written. Cards and the tenant list are
 * built in later turns of the event loop, so checks on them wait with the QTRY_ macros. The dates
 * assume a clock at 10 March 2026 unless a test sets it.
 */
#include "../billing/billing_dialog_fixture.h"
#include "../dashboard/dashboard_fixture.h"
#include "support/table_writes.h"
#include "support/test_main.h"

#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "features/reports/date_range_dialog.h"
#include "features/reports/reports_screen.h"
#include "features/reports/widgets/report_widgets.h"
#include "features/reports/widgets/transaction_card.h"
#include "shared/components/app_card.h"
#include "shared/components/empty_state.h"
#include "shared/components/paged_list_view.h"

#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using BillingDialogFixture::choose;
using BillingDialogFixture::clickOn;
using BillingDialogFixture::pickDate;
using BillingDialogFixture::World;

class TestReportsScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<World> _world;
    // The screen is a child of the World's window; the QPointer only watches it and turns null if
    // the window deletes it first.
    QPointer<ReportsScreen> _screen;

    // Loads the models before the screen exists, so bills put into the repositories earlier are on
    // the page from the start; those added later need a reload or a notice. One round of events
    // runs before it returns, which need not be enough for all the cards.
    ReportsScreen *open(int width = 1200)
    {
        _world->loadModels();
        _world->window->resize(width, 800);
        _screen = new ReportsScreen(*_world->context, _world->window.get());
        _screen->setGeometry(0, 0, width, 800);
        _screen->show();
        QCoreApplication::processEvents();
        return _screen;
    }

    // Bills of unit 101 (Asha), due on the 10th of consecutive months back from March 2026.
    void addMonthlyBills(int count)
    {
        const TenancyAgreement a = _world->storedAgreement(u"AGR_1"_s);
        // Only the repository is filled, newest bill first: B0 is due on 10 March 2026, B1 on 10
        // February, B5 on 10 October 2025. Day 10 exists in every month, so addMonths never has to
        // shorten a date.
        for (int i = 0; i < count; ++i) {
            const QDate due = QDate(2026, 3, 10).addMonths(-i);
            Bill b = World::bill(
                u"B%1"_s.arg(i), a, AppDateUtils::toIsoPeriod(due), BillingType::rent, 1000, 0);
            b.dueDate = QDateTime(due, QTime(0, 0));
            _world->repos.bills.bills << b;
        }
    }

    // Searches by object name, not by caption, and needs open() to have run, as it looks inside
    // the screen.
    AppButton *button(const QString &name) const { return _screen->findChild<AppButton *>(name); }

private slots:
    void init()
    {
        // A new World for each test keeps stored bills, the clock and call counts from leaking
        // into the next one. The currency is set through a static call, outside the World, so it
        // is set each time too.
        _world = std::make_unique<World>();
        CurrencyFormatter::setCurrency(u"INR"_s, u"₹"_s);
        _world->seedPortfolio();
    }
    void cleanup()
    {
        // The screen goes first because it was built on the World's context and window. If it is
        // already gone the pointer is null, and deleting that does nothing.
        delete _screen;
        _world.reset();
    }

    void startsOnTheLastThreeMonths()
    {
        addMonthlyBills(6);
        ReportsScreen *screen = open();
        QCOMPARE(screen->selection().datePreset, ReportSelection::last3months);
        // December 2025 to March 2026: four bills.
        QCOMPARE(screen->selectedBills().size(), 4);
        QCOMPARE(
            screen->findChild<QLabel *>(u"listTitle"_s)->text(), u"Filtered Transactions (4)"_s);
        // The second number counts the selection, not the six stored bills.
        QCOMPARE(
            screen->findChild<QLabel *>(u"showingLabel"_s)->text(), u"Showing 4 of 4 records"_s);
        QCOMPARE(screen->findChild<QLabel *>(u"activeFilterCount"_s)->text(), u"1"_s);
        QVERIFY(button(u"resetFiltersButton"_s)->isVisible());
        QVERIFY(screen->findChild<FilterChip *>(u"dateChip_last3months"_s)->isSelected());
        QTRY_COMPARE(screen->list()->cardCount(), 4);

        // Reset leads to all time rather than back to the opening range, so the bills of October
        // and November join in and no filter is left to count.
        clickOn(button(u"resetFiltersButton"_s));
        QCOMPARE(screen->selection().datePreset, ReportSelection::all);
        QCOMPARE(screen->selectedBills().size(), 6);
        QVERIFY(!button(u"resetFiltersButton"_s)->isVisible());
        QVERIFY(!screen->findChild<QLabel *>(u"activeFilterCount"_s)->isVisible());
    }

    // Bills and tenants written elsewhere reach the page at once, also while it is hidden.
    void followsWhatChangesElsewhere()
    {
        addMonthlyBills(2);
        ReportsScreen *screen = open();
        QCOMPARE(screen->selectedBills().size(), 2);
        // A copy of the February bill, moved to January: a third 1000, hence the total of 3000.
        Bill added = _world->repos.bills.bills.last();
        added.id = u"B_NEW"_s;
        added.billingPeriod = u"2026-01"_s;
        added.dueDate = QDateTime(QDate(2026, 1, 10), QTime(0, 0));
        _world->repos.bills.bills << added;
        // Appending to the repository tells nobody; the page learns of the new bill through this
        // notice, which names the table.
        TestSupport::tellWritten({ u"bills"_s });
        QTRY_COMPARE(screen->selectedBills().size(), 3);
        QCOMPARE_MONEY(screen->totals().totalBilled, 3000);

        screen->hide();
        Tenant newcomer = _world->repos.tenants.tenants.first();
        newcomer.id = u"TNT_9"_s;
        newcomer.fullName = u"Zara Khan"_s;
        _world->repos.tenants.tenants << newcomer;
        TestSupport::tellWritten({ u"tenants"_s });
        screen->show();
        auto *tenants = screen->findChild<AppDropdown *>(u"tenantFilter"_s);
        // The list holds one entry besides the tenants, hence the 1.
        QTRY_COMPARE(tenants->items().size(), 1 + _world->repos.tenants.tenants.size());
    }

    // The first turn makes only the cards the window can show; the rest of the page follows,
    // in order.
    void firstTurnMakesTheCardsInView()
    {
        const TenancyAgreement a = _world->storedAgreement(u"AGR_1"_s);
        for (int i = 0; i < 30; ++i) {
            Bill b = World::bill(u"B%1"_s.arg(i, 2, 10, QChar(u'0')), a, u"2026-03"_s,
                BillingType::rent, 1000 + i, 0);
            b.dueDate = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
            _world->repos.bills.bills << b;
        }
        // These steps are spelt out instead of calling open(), whose processEvents could already
        // run some of the later turns this test has to tell apart.
        _world->loadModels();
        _world->window->resize(1200, 800);
        _screen = new ReportsScreen(*_world->context, _world->window.get());
        PagedListView *list = _screen->list();
        QCOMPARE(_screen->selectedBills().size(), 30);
        // The constructor alone has already made cards, before the screen has its geometry or is
        // shown.
        QVERIFY(list->cardCount() > 0);
        // The 12 is added for the room between rows. With a card of 88, say, a row takes 100 and
        // at most 800 / 100 + 1 = 9 cards are allowed, the extra one being for a row cut off at
        // the edge.
        const int rowHeight = list->cardAt(0)->minimumHeight() + 12;
        QVERIFY2(list->cardCount() <= 800 / rowHeight + 1,
            qPrintable(QString::number(list->cardCount())));

        const int inView = list->cardCount();
        _screen->setGeometry(0, 0, 1200, 800);
        _screen->show();
        // The turn that paints the first frame (its events were posted by the showing) makes
        // neither the rest of the page nor the thousands of names of the two lists.
        QCoreApplication::sendPostedEvents();
        // sendPostedEvents delivers what is already queued and does not wait for timers or new
        // system events, unlike the QTRY_ macros below, which let the loop run on.
        QCOMPARE(list->cardCount(), inView);
        auto *tenants = _screen->findChild<AppDropdown *>(u"tenantFilter"_s);
        QCOMPARE(tenants->items().size(), 0);
        QTRY_COMPARE(list->cardCount(), 20);
        QTRY_COMPARE(tenants->items().size(), 1 + _world->repos.tenants.tenants.size());
        for (int i = 0; i < 20; ++i)
            QCOMPARE(
                list->cardAt(i)->property("billId").toString(), _screen->selectedBills().at(i).id);
    }

    void pagesOfTwenty()
    {
        addMonthlyBills(45);
        ReportsScreen *screen = open();
        // 45 monthly bills reach back to July 2022, far beyond the opening range, so all time has
        // to be chosen first.
        clickOn(screen->findChild<FilterChip *>(u"dateChip_all"_s));
        QCOMPARE(screen->selectedBills().size(), 45);
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 20);
        // Each scroll to the end adds the next page: 20 + 20 = 40, then the last 5.
        for (int expected : { 40, 45 }) {
            // While the maximum is 0 there is nothing to scroll, and setting the value to it would
            // move nothing, so the test waits for the layout.
            QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QTRY_COMPARE(list->cardCount(), expected);
        }
        QCOMPARE(
            screen->findChild<QLabel *>(u"showingLabel"_s)->text(), u"Showing 45 of 45 records"_s);
        // Any filter starts again at twenty.
        choose(screen->findChild<AppDropdown *>(u"tenantFilter"_s), u"TNT_1"_s);
        QCOMPARE(screen->selection().tenantId, std::optional<QString>(u"TNT_1"_s));
        QTRY_COMPARE(list->cardCount(), 20);
        // All time does not count as a filter, so the tenant is the only one.
        QCOMPARE(screen->selection().activeFilterCount(), 1);
    }

    void nothingSelected()
    {
        addMonthlyBills(2);
        ReportsScreen *screen = open();
        choose(screen->findChild<AppDropdown *>(u"statusFilter"_s), int(BillStatus::cancelled));
        QVERIFY(screen->selectedBills().isEmpty());
        // An empty selection turns both exports off, so no report without bills can be started.
        QVERIFY(!button(u"exportCsvButton"_s)->isEnabled());
        QVERIFY(!button(u"exportPdfButton"_s)->isEnabled());
        QTRY_VERIFY(screen->list()->showsEmptyState());
        QVERIFY(!screen->findChild<QLabel *>(u"showingLabel"_s)->isVisible());
        // The opening range is one filter, the status the other.
        QCOMPARE(screen->selection().activeFilterCount(), 2);
    }

    void cardsNameWhatTheyCan()
    {
        const TenancyAgreement a = _world->storedAgreement(u"AGR_1"_s);
        Bill orphan = World::bill(u"ORPHAN"_s, a, u"2026-03"_s, BillingType::electricity, 500, 0);
        // No tenant is found under this id, so the card falls back to the id itself, while the
        // property and unit are still named.
        orphan.tenantId = u"TNT_GONE"_s;
        _world->repos.bills.bills << orphan;
        ReportsScreen *screen = open();
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        auto *card = qobject_cast<TransactionCard *>(screen->list()->cardAt(0));
        QVERIFY(card);
        QCOMPARE(card->tenantText(), u"TNT_GONE"_s);
        QCOMPARE(card->titleText(), u"Electricity • March 2026"_s);
        QCOMPARE(card->placeText(), u"Lake View (101)"_s);
        // The accessible name is the title alone; the tenant goes into the description.
        QCOMPARE(card->accessibleName(), u"Electricity • March 2026"_s);
        QVERIFY(card->accessibleDescription().contains(u"TNT_GONE"_s));
    }

    // What a card shows of its bill: an annual period as stored, others spelt out; the due line
    // turns red only while something is left to pay after the due date (today is 10 March 2026).
    void cardFaces_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("pastDue");
        QTest::newRow("owed, past due")
            << u"2026-02"_s << QDate(2026, 2, 20) << 0.0 << u"Rent • February 2026"_s << true;
        QTest::newRow("paid, past due")
            << u"2026-02"_s << QDate(2026, 2, 20) << 1000.0 << u"Rent • February 2026"_s << false;
        QTest::newRow("owed, due later")
            << u"2026-03"_s << QDate(2026, 3, 20) << 0.0 << u"Rent • March 2026"_s << false;
        // 400 of 1000 paid leaves 600 owed since 5 January, so a part payment does not clear the
        // red.
        QTest::newRow("annual") << u"2026-Annual"_s << QDate(2026, 1, 5) << 400.0
                                << u"Rent • 2026-Annual"_s << true;
    }
    void cardFaces()
    {
        QFETCH(QString, period);
        QFETCH(QDate, due);
        QFETCH(double, paid);
        QFETCH(QString, title);
        QFETCH(bool, pastDue);
        const TenancyAgreement a = _world->storedAgreement(u"AGR_1"_s);
        Bill b = World::bill(u"B1"_s, a, period, BillingType::rent, 1000, paid);
        b.dueDate = QDateTime(due, QTime(0, 0));
        _world->repos.bills.bills << b;
        ReportsScreen *screen = open();
        // The range is lifted so that a row's due date cannot drop its bill from the list.
        screen->applyPreset(ReportSelection::all);
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        auto *card = qobject_cast<TransactionCard *>(screen->list()->cardAt(0));
        QVERIFY(card);
        QCOMPARE(card->titleText(), title);
        QCOMPARE(card->dueText(), u"Due: "_s + AppDateUtils::formatDate(due));
        QCOMPARE(card->isPastDue(), pastDue);
    }

    // Midnight at the end of a month with nothing written: a reload that brings the same bills
    // shows the partly paid bill due that day as past due.
    void aNewDayShowsWhatFellDueWithNothingWritten()
    {
        const TenancyAgreement a = _world->storedAgreement(u"AGR_1"_s);
        Bill owed = World::bill(u"B1"_s, a, u"2026-03"_s, BillingType::rent, 1000, 400);
        owed.dueDate = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
        _world->repos.bills.bills << owed;
        // Set before the screen opens, so the card is first judged at 23:50 on the due day itself,
        // which is not late yet.
        _world->platform.clock.set(QDateTime(QDate(2026, 3, 31), QTime(23, 50)));
        ReportsScreen *screen = open();
        // Fetches the card anew at each call, as a reload may replace it; having no card counts as
        // not past due.
        const auto pastDue = [screen] {
            auto *card = qobject_cast<TransactionCard *>(screen->list()->cardAt(0));
            return card && card->isPastDue();
        };
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        QVERIFY(!pastDue());

        // Twenty minutes later it is 1 April, and 600 of the 1000 is still owed.
        _world->platform.clock.set(QDateTime(QDate(2026, 4, 1), QTime(0, 10)));
        runSync(_world->billing().loadBillingData());
        // The stored bill is untouched, so the card's change comes from the new day and not from
        // new data.
        QVERIFY(_world->repos.bills.bills == QList<Bill> { owed });
        QTRY_VERIFY(pastDue());
        // The bill fits the range of either day: three months back from March start on 1 December,
        // from April on 1 January, and 31 March lies in both.
        QCOMPARE(screen->selectedBills().size(), 1);
    }

    // Another range or filter shows the new selection from its first page; a card that already
    // shows the bill now at its place stays, every other place gets a card of its own bill.
    void aSelectionChangeKeepsTheCardsThatStillFit()
    {
        addMonthlyBills(6); // due on the 10th, March back to October
        const TenancyAgreement a = _world->storedAgreement(u"AGR_1"_s);
        Bill power = World::bill(u"P1"_s, a, u"2026-03"_s, BillingType::electricity, 300, 0);
        // Two days later than the March rent, which puts this bill ahead of it: the latest due
        // date comes first.
        power.dueDate = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        _world->repos.bills.bills << power;
        ReportsScreen *screen = open();
        PagedListView *list = screen->list();
        const auto shownBills = [screen, list] {
            QStringList shown;
            for (int i = 0; i < list->cardCount(); ++i)
                shown << qobject_cast<TransactionCard *>(list->cardAt(i))->billId();
            return shown;
        };
        const auto selectedBills = [screen] {
            QStringList ids;
            for (const Bill &bill : screen->selectedBills())
                ids << bill.id;
            return ids;
        };
        // Four rents, December to March, and the power bill; the rents of October and November
        // fall outside the opening range.
        QTRY_COMPARE(list->cardCount(), 5);
        QCOMPARE(shownBills(), selectedBills());
        // A QPointer turns null when its widget is deleted, so it tells a card that was kept from
        // a new one for the same bill.
        const QPointer<QWidget> powerCard = list->cardAt(0);
        const QPointer<QWidget> marchRent = list->cardAt(1);

        clickOn(screen->findChild<FilterChip *>(u"dateChip_thisMonth"_s));
        QTRY_COMPARE(list->cardCount(), 2);
        QTRY_COMPARE(shownBills(), (QStringList { u"P1"_s, u"B0"_s }));
        // The widgets themselves are compared, not just their bills: both places show what they
        // showed before, so neither card may be remade.
        QCOMPARE(list->cardAt(0), powerCard.data());
        QCOMPARE(list->cardAt(1), marchRent.data());

        // Rent only: the March rent moves to the first place, the power bill's card goes.
        choose(screen->findChild<AppDropdown *>(u"typeFilter"_s), int(BillingType::rent));
        QTRY_COMPARE(shownBills(), QStringList { u"B0"_s });
        QTRY_VERIFY(!powerCard);

        // The type filter is still on, so all time brings the six rents and not the power bill.
        clickOn(screen->findChild<FilterChip *>(u"dateChip_all"_s));
        QTRY_COMPARE(list->cardCount(), 6);
        QTRY_COMPARE(shownBills(), selectedBills());
    }

    // A reload that brings the same bills and names keeps the cards and figures; a changed
    // amount or name rebuilds them.
    void aReloadOfTheSameRebuildsNothing()
    {
        addMonthlyBills(3);
        ReportsScreen *screen = open();
        QTRY_COMPARE(screen->list()->cardCount(), 3);
        // Takes the first card and the analysis section as QPointers. Had a reload rebuilt either,
        // the old pointer would be null and the new one not, so the comparison would fail even if
        // the new widget got the old address.
        const auto shown = [screen] {
            return std::make_pair(QPointer<QWidget>(screen->list()->cardAt(0)),
                QPointer<QWidget>(screen->findChild<QWidget *>(u"analysisSection"_s)));
        };
        const auto before = shown();
        // Bills, properties and tenants are all reloaded, since a card draws its texts from the
        // three together.
        runSync(_world->billing().loadBillingData());
        runSync(_world->context->model<PropertyViewModel>().loadAllData());
        runSync(_world->context->model<TenantViewModel>().loadTenants());
        QCoreApplication::processEvents();
        QCOMPARE(shown(), before);

        // The first bill goes from 0 to 400 collected while the other two stay at 0, so the total
        // is 400.
        _world->repos.bills.bills.first().paidAmount = 400;
        runSync(_world->billing().loadBillingData());
        QTRY_VERIFY(!before.second);
        QTRY_COMPARE(screen->list()->cardCount(), 3);
        QCOMPARE_MONEY(screen->totals().totalCollected, 400);

        // The first pair has served its turn, its section being gone, so a new pair is taken
        // before the rename.
        const auto renamed = shown();
        // The unit number is part of a card's place text, so the card has to be made again
        // although no bill changed.
        _world->repos.units.units.first().unitNumber = u"101A"_s;
        runSync(_world->context->model<PropertyViewModel>().loadAllData());
        QTRY_VERIFY(!renamed.first);
        QTRY_COMPARE(screen->list()->cardCount(), 3);
    }

    void customRange()
    {
        addMonthlyBills(6);
        ReportsScreen *screen = open();
        clickOn(screen->findChild<FilterChip *>(u"customRangeChip"_s));
        DateRangeDialog *dialog = nullptr;
        // The lookup sits inside the macro because it is repeated until the dialog is there; the
        // inner brackets mark the assignment as intended.
        QTRY_VERIFY((dialog = _world->open<DateRangeDialog>()));
        // It opens on the range in force and keeps to 2020 .. 1 January two years ahead.
        QCOMPARE(dialog->startField()->value(), std::optional<QDate>(QDate(2025, 12, 1)));
        QCOMPARE(dialog->endField()->lastDate(), QDate(2028, 1, 1));
        QCOMPARE(dialog->startField()->firstDate(), QDate(2020, 1, 1));
        // Both ends fall on a due date, so the outer two of the three bills count only because the
        // bounds are inclusive.
        pickDate(dialog->startField(), QDate(2025, 11, 10));
        pickDate(dialog->endField(), QDate(2026, 1, 10));
        clickOn(dialog->applyButton());
        QTRY_COMPARE(screen->selection().datePreset, ReportSelection::custom);
        QCOMPARE(screen->selection().endDate,
            std::optional<QDateTime>(QDateTime(QDate(2026, 1, 10), QTime(23, 59, 59))));
        QCOMPARE(screen->selectedBills().size(), 3); // due on 10 Nov, 10 Dec and 10 Jan
        auto *rangeChip = screen->findChild<FilterChip *>(u"customRangeChip"_s);
        QCOMPARE(rangeChip->text(), u"10 Nov 2025 - 10 Jan 2026"_s);
        // The chip grew to its new text, chosen.
        FilterChip measured(rangeChip->text(), u"date_range"_s);
        // Being chosen changes the weight of the text and with it the width, so the chip used for
        // measuring must be chosen too.
        measured.setSelected(true);
        // The chip gets its new width from a layout pass that may come in a later turn, hence the
        // wait.
        QTRY_COMPARE(rangeChip->width(), measured.sizeHint().width());

        // An end before the start cannot be applied.
        clickOn(screen->findChild<FilterChip *>(u"customRangeChip"_s));
        QTRY_VERIFY((dialog = _world->open<DateRangeDialog>()));
        // The start is still 10 November 2025, taken from the range in force, so 1 November comes
        // before it.
        pickDate(dialog->endField(), QDate(2025, 11, 1));
        QVERIFY(!dialog->applyButton()->isEnabled());
        dialog->reject();
        QTRY_VERIFY(!_world->open<DateRangeDialog>());
        // Rejecting the dialog leaves the applied range alone: still the same three bills.
        QCOMPARE(screen->selectedBills().size(), 3);
    }

    // A chip measured once measures again when its text or its weight (chosen or not) changes.
    void chipsFitTheirText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("a longer text")
            << u"Custom Range"_s << u"10 Nov 2025 - 10 Jan 2026"_s << u"date_range"_s << false;
        QTest::newRow("a shorter text, chosen")
            << u"10 Nov 2025 - 10 Jan 2026"_s << u"Custom Range"_s << u"date_range"_s << true;
        // Only the weight changes here, so a size remembered by text alone would be wrong.
        QTest::newRow("the same text, chosen")
            << u"Last 3 Months"_s << u"Last 3 Months"_s << QString() << true;
    }
    void chipsFitTheirText()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(QString, icon);
        QFETCH(bool, chosen);
        FilterChip chip(first, icon);
        // Measuring now gives the chip a size to remember, which the later changes must discard.
        // Without this call it would be as unmeasured as the fresh chip below, and the comparison
        // would prove nothing about that.
        const QSize before = chip.sizeHint();
        chip.setText(then);
        chip.setSelected(chosen);
        FilterChip fresh(then, icon);
        fresh.setSelected(chosen);
        QCOMPARE(chip.sizeHint(), fresh.sizeHint());
        QCOMPARE(chip.minimumSizeHint(), fresh.sizeHint());
        // Going back must give the first size again, not that of the text in between.
        chip.setText(first);
        chip.setSelected(false);
        QCOMPARE(chip.sizeHint(), before);
    }

    void exportsTheSelection()
    {
        addMonthlyBills(6);
        open();
        clickOn(button(u"exportCsvButton"_s));
        QTRY_COMPARE(_world->platform.documentOutput.saved.size(), 1);
        const auto &saved = _world->platform.documentOutput.saved.first();
        QCOMPARE(saved.suggestedName, u"Financial_Report_2026-03-10.csv"_s);
        // Five lines need four breaks, so the last line ends without one.
        QCOMPARE(saved.bytes.count("\r\n"), 4); // a header and four bills
        clickOn(button(u"exportPdfButton"_s));
        // The PDF goes to the print output, not among the saved files, and its job name takes the
        // place of a file name.
        QTRY_COMPARE(_world->platform.documentOutput.printed.size(), 1);
        QCOMPARE(_world->platform.documentOutput.printed.first().jobName,
            u"Financial_Report_2026-03-10.pdf"_s);
    }

    void narrowWindow()
    {
        // At 480 wide the export buttons carry short captions and the filters start folded away:
        // the tenant list exists, so it can be found, but stays hidden until the expand button is
        // clicked.
        ReportsScreen *screen = open(480);
        QVERIFY(screen->isNarrow());
        QCOMPARE(button(u"exportCsvButton"_s)->text(), u"CSV"_s);
        QCOMPARE(button(u"exportPdfButton"_s)->text(), u"PDF Report"_s);
        auto *expand = screen->findChild<QToolButton *>(u"expandFiltersButton"_s);
        QVERIFY(expand->isVisible());
        QCOMPARE(expand->toolTip(), u"Expand Filters"_s);
        auto *tenants = screen->findChild<AppDropdown *>(u"tenantFilter"_s);
        QVERIFY(!tenants->isVisible());
        clickOn(expand);
        QVERIFY(tenants->isVisible());
        QCOMPARE(expand->toolTip(), u"Collapse Filters"_s);
    }

    void refreshReloadsAllThree()
    {
        ReportsScreen *screen = open();
        // Opening has already read the repositories, so the present counts serve as a base and the
        // refresh is judged by what it adds.
        const int bills = _world->repos.bills.callCount(u"getAllBills"_s);
        const int statusReads = _world->repos.bills.callCount(u"getStatusFacts"_s);
        const int tenants = _world->repos.tenants.callCount(u"getAllTenants"_s);
        const int properties = _world->repos.properties.callCount(u"getAllProperties"_s);
        // Added after opening and without a notice, so it takes the refresh to bring this bill to
        // the page.
        addMonthlyBills(1);
        clickOn(button(u"refreshButton"_s));
        // This is the only read waited for. By then the bills, the status facts and the properties
        // must each have been read exactly once more, as they are checked straight away.
        QTRY_COMPARE(_world->repos.tenants.callCount(u"getAllTenants"_s), tenants + 1);
        // The bills, after the status refresh has read what it works statuses out from.
        QCOMPARE(_world->repos.bills.callCount(u"getAllBills"_s), bills + 1);
        QCOMPARE(_world->repos.bills.callCount(u"getStatusFacts"_s), statusReads + 1);
        QCOMPARE(_world->repos.properties.callCount(u"getAllProperties"_s), properties + 1);
        QTRY_COMPARE(screen->selectedBills().size(), 1);
        // The button has to be enabled again once the refresh is over, or the page could be
        // refreshed only once.
        QTRY_VERIFY(button(u"refreshButton"_s)->isEnabled());
    }
};

TOLVEX_TEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"
