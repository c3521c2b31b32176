/*
 * Runs the billing desk on an in-memory portfolio and checks its figures, agreement cards, search,
 * paging and the pages and dialogs it opens. A test puts its bills in the repositories first and
 * then calls makeScreen(), which loads the models before it builds the screen. Later changes reach
 * the screen through the billing model's notifications and a queued rebuild, so checks after a
 * change wait or turn the event loop. The totals expected in several tests are worked out from the
 * bills of seedBills(), so changing one of those amounts moves them together.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/recording_navigator.h"
#include "support/screen_input.h"
#include "support/test_main.h"

#include "core/utils/currency_formatter.h"
#include "features/billing/agreement_bills_screen.h"
#include "features/billing/billing_agreement_card.h"
#include "features/billing/billing_figures.h"
#include "features/billing/billing_screen.h"
#include "features/billing/generate_agreement_bills_dialog.h"
#include "features/billing/widgets/tile_grid.h"
#include "shared/components/empty_state.h"
#include "shared/components/icon_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/card_list_view.h"
#include "shared/components/list_pager.h"
#include "shared/components/stat_card.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <algorithm>

using namespace BillingDialogFixture;

// The billing desk over a small portfolio on 10 March 2026, 10:00.
class TestBillingScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;

    // Seven bills chosen so that each figure has something to leave out: an upcoming, a cancelled
    // and a paid bill, one due today, and one of a terminated agreement. They only go into the
    // repositories, so the models must be loaded afterwards.
    void seedBills()
    {
        const TenancyAgreement asha = _world->storedAgreement(u"AGR_1"_s);
        const TenancyAgreement ravi = _world->storedAgreement(u"AGR_2"_s);
        const TenancyAgreement old = _world->storedAgreement(u"AGR_OLD"_s);
        Bill rent = World::bill(u"B1"_s, asha, u"2026-03"_s, BillingType::rent, 18500);
        // The end of the month, so this bill is due but not overdue.
        rent.dueDate = QDate(2026, 3, 31).startOfDay();
        Bill power = World::bill(u"B2"_s, asha, u"2026-02"_s, BillingType::electricity, 1200);
        power.status = BillStatus::overdue;
        Bill next = World::bill(u"B3"_s, asha, u"2026-04"_s, BillingType::rent, 18500);
        next.status = BillStatus::upcoming;
        Bill voided = World::bill(u"B4"_s, asha, u"2026-02"_s, BillingType::water, 300);
        // Cancelled with its 300 still remaining, so a sum that looked only at remainders would be
        // too high.
        voided.status = BillStatus::cancelled;
        // Due at the start of today: overdue on the desk, still "due" on its card.
        Bill today = World::bill(u"C1"_s, ravi, u"2026-03"_s, BillingType::rent, 12000);
        today.dueDate = QDate(2026, 3, 10).startOfDay();
        // The last argument is the amount already paid, which leaves nothing remaining here.
        Bill paid = World::bill(u"C2"_s, ravi, u"2026-02"_s, BillingType::rent, 12000, 12000);
        paid.status = BillStatus::paid;
        Bill former = World::bill(u"D1"_s, old, u"2025-12"_s, BillingType::rent, 9000);
        former.status = BillStatus::overdue;
        _world->repos.bills.bills << rent << power << next << voided << today << paid << former;
        Payment full;
        full.id = u"P1"_s;
        full.billId = u"C2"_s;
        full.amount = 12000;
        full.paymentDate = QDateTime(QDate(2026, 2, 18), QTime(12, 0));
        // A second payment for the same bill. With it the collected total is 12000 + 500.25 =
        // 12500.25, more than the 12000 billed, so the figure has to come from the payments and
        // not from the bill's paid amount.
        Payment part = full;
        part.id = u"P2"_s;
        part.amount = 500.25;
        _world->repos.payments.payments << full << part;
    }

    // Loads the models and shows the screen. The caller owns it, and as a local of the test it is
    // destroyed before cleanup() drops the world whose context it uses.
    std::unique_ptr<BillingScreen> makeScreen(int width = 1200)
    {
        _world->loadModels();
        auto screen = std::make_unique<BillingScreen>(*_world->context);
        screen->resize(width, 900);
        screen->show();
        return screen;
    }

    // Looked up afresh for each check, because a tile may be replaced when its figure changes and
    // a kept pointer would then dangle.
    static StatCard *figure(BillingScreen &screen, const QString &name)
    {
        return screen.findChild<StatCard *>(name);
    }

    // Includes the labels of nested widgets, in the order findChildren() returns them.
    static QStringList labelTexts(QWidget *widget)
    {
        QStringList texts;
        for (QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // Reads the filtered agreements themselves, not the cards, so it covers matches beyond the
    // first page as well.
    static QStringList shownTenants(BillingScreen &screen)
    {
        QStringList names;
        for (const TenancyAgreement &agreement : screen.filteredAgreements())
            names << agreement.tenantId;
        return names;
    }

private slots:
    // The phone numbers are set before any model is loaded; the search test relies on a fragment
    // that occurs in only one of them.
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
        _world->repos.tenants.tenants[0].phone = u"9876500001"_s;
        _world->repos.tenants.tenants[1].phone = u"9123400002"_s;
    }
    void cleanup() { _world.reset(); }

    void figuresOverTheLoadedData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("subtitle");
        // Open bills: every loaded one with something left, the cancelled one included. The
        // outstanding total is over the active agreements only, upcoming bills included. Overdue:
        // the overdue bills of any agreement and the bill due at the start of today, never the
        // cancelled one.
        QTest::newRow("leases") << u"figureActiveLeases"_s << u"Active Leases"_s << u"2"_s
                                << u"6 active due bill(s)"_s;
        // 18500 + 1200 + 18500 + 12000 = 50200: Asha's two rents and her power bill, and Ravi's
        // rent due today. The terminated agreement's 9000 and the cancelled 300 stay out, though
        // the subtitle counts overdue bills of any agreement.
        QTest::newRow("outstanding") << u"figureTotalOutstanding"_s << u"Total Outstanding"_s
                                     << CurrencyFormatter::format(50200) << u"3 bill(s) overdue"_s;
        // 1200 + 12000 + 9000 = 22200, the 12000 being the bill due at the start of today.
        QTest::newRow("overdue") << u"figureOverdueDues"_s << u"Overdue Dues"_s
                                 << CurrencyFormatter::format(22200) << u"3 overdue notice(s)"_s;
        QTest::newRow("collected")
            << u"figureTotalCollected"_s << u"Total Collected"_s
            << CurrencyFormatter::format(12500.25) << u"Recorded rent & utilities"_s;
    }
    void figuresOverTheLoadedData()
    {
        QFETCH(QString, name);
        seedBills();
        auto screen = makeScreen();
        StatCard *card = figure(*screen, name);
        QVERIFY(card);
        QTEST(card->title(), "title");
        QTEST(card->value(), "value");
        QTEST(card->subtitle(), "subtitle");

        // The numbers behind the tiles are checked as well, since a formatted text could hide a
        // difference.
        const BillingFigures::DeskFigures f = screen->figures();
        QCOMPARE_MONEY(f.totalOutstanding, 50200);
        QCOMPARE_MONEY(f.overdueAmount, 22200);
        QCOMPARE_MONEY(f.collected, 12500.25);
    }

    // Without seedBills() the portfolio has no bills, which brings out the wording for a desk with
    // nothing owed.
    void clearFiguresWithoutDues()
    {
        auto screen = makeScreen();
        QCOMPARE(figure(*screen, u"figureTotalOutstanding"_s)->subtitle(), u"All dues clear"_s);
        QCOMPARE(figure(*screen, u"figureOverdueDues"_s)->subtitle(), u"Zero overdue payments"_s);
        QCOMPARE(figure(*screen, u"figureActiveLeases"_s)->subtitle(), u"0 active due bill(s)"_s);
    }

    // The waived power bill of 1200 was both overdue and outstanding, so both figures fall by it:
    // 22200 to 21000 and 50200 to 49000.
    void figuresFollowAWaiver()
    {
        seedBills();
        auto screen = makeScreen();
        runSync(_world->billing().waiveBill(u"B2"_s));
        QTRY_COMPARE(
            figure(*screen, u"figureOverdueDues"_s)->value(), CurrencyFormatter::format(21000));
        QCOMPARE(figure(*screen, u"figureTotalOutstanding"_s)->value(),
            CurrencyFormatter::format(49000));
    }

    // Midnight at the end of a month with nothing written: a reload that brings the same bills
    // counts the partly paid bill due at the start of the new day as overdue.
    void aNewDayCountsWhatFellDueWithNothingWritten()
    {
        // 1000 billed and 400 paid leave 600, the amount that becomes overdue at midnight.
        Bill owed = World::bill(u"B1"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-04"_s,
            BillingType::rent, 1000, 400);
        owed.dueDate = QDate(2026, 4, 1).startOfDay();
        _world->repos.bills.bills << owed;
        // Set before the screen is made, so the first figures are worked out ten minutes before
        // the due moment.
        _world->platform.clock.set(QDateTime(QDate(2026, 3, 31), QTime(23, 50)));
        auto screen = makeScreen();
        QCOMPARE(figure(*screen, u"figureOverdueDues"_s)->subtitle(), u"Zero overdue payments"_s);

        _world->platform.clock.set(QDateTime(QDate(2026, 4, 1), QTime(0, 10)));
        runSync(_world->billing().loadBillingData());
        // The stored bill is unchanged, status included, so the new figure can only come from the
        // clock having moved.
        QVERIFY(_world->repos.bills.bills == QList<Bill> { owed });
        QTRY_COMPARE(figure(*screen, u"figureOverdueDues"_s)->value(), CurrencyFormatter::format(600));
        QCOMPARE(figure(*screen, u"figureOverdueDues"_s)->subtitle(), u"1 overdue notice(s)"_s);
    }

    // The same lists, notified again as the clock moves on: the figures count what fell due
    // since they were last worked out, on the same day or a later one, and not before.
    void aNotificationCountsWhatFellDueSinceWithTheSameLists_data()
    {
        QTest::addColumn<QDateTime>("later");
        QTest::addColumn<QString>("overdue");
        QTest::newRow("before the due moment") << QDateTime(QDate(2026, 3, 10), QTime(14, 59))
                                               << CurrencyFormatter::format(0);
        QTest::newRow("past it, the same day")
            << QDateTime(QDate(2026, 3, 10), QTime(15, 1)) << CurrencyFormatter::format(600);
        QTest::newRow("the next day")
            << QDateTime(QDate(2026, 3, 11), QTime(9, 0)) << CurrencyFormatter::format(600);
    }
    // The bill falls due at 15:00, and the desk compares moments, not days: at 14:59 nothing is
    // overdue, at 15:01 the remaining 600 is.
    void aNotificationCountsWhatFellDueSinceWithTheSameLists()
    {
        QFETCH(QDateTime, later);
        QFETCH(QString, overdue);
        Bill owed = World::bill(u"B1"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s,
            BillingType::rent, 1000, 400);
        owed.dueDate = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        _world->repos.bills.bills << owed;
        _world->platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        auto screen = makeScreen();
        QCOMPARE(figure(*screen, u"figureOverdueDues"_s)->value(), CurrencyFormatter::format(0));

        _world->platform.clock.set(later);
        // Emitted without a reload, so the lists are the same as before. A screen that skipped its
        // work whenever the lists were unchanged would miss what the clock brought.
        emit _world->billing().changed();
        QCoreApplication::processEvents(); // the queued rebuild
        QTRY_COMPARE(figure(*screen, u"figureOverdueDues"_s)->value(), overdue);
    }

    // The widths come in pairs on either side of each limit. Four columns need 1050, two need 340,
    // and below that there is one. At 600 only the tile height and the spacing change.
    void figureColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("spacing");
        QTest::newRow("1050") << 1050 << 4 << 108 << 14;
        QTest::newRow("1049") << 1049 << 2 << 104 << 14;
        QTest::newRow("600") << 600 << 2 << 104 << 14;
        QTest::newRow("599") << 599 << 2 << 102 << 10;
        QTest::newRow("340") << 340 << 2 << 102 << 10;
        QTest::newRow("339") << 339 << 1 << 96 << 10;
    }
    void figureColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, height);
        QFETCH(int, spacing);
        auto screen = makeScreen();
        TileGrid *grid = screen->figureGrid();
        // The grid is resized directly, so the width under test isn't reduced by the margins of
        // the screen.
        grid->resize(width, grid->heightForWidth(width));
        QCOMPARE(grid->shape().columns, columns);
        QCOMPARE(grid->shape().tileHeight, height);
        QCOMPARE(grid->shape().spacing, spacing);
        // A tile whose content needs more room grows rather than clipping its figure.
        QWidget *tile = grid->tiles().at(1);
        // The layout's height is a minimum, so the expected value is the larger of it and what the
        // tile's content asks for.
        QCOMPARE(tile->height(), std::max(height, tile->minimumSizeHint().height()));
    }

    void duesChipByTheAgreementsBills_data()
    {
        QTest::addColumn<QList<int>>("statuses"); // BillStatus values
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("unreadable"); // the agreement's bills that could not be read
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("text");
        using S = BillStatus;
        // "All clear" needs both a zero balance and no unreadable bill.
        QTest::newRow("nothing owed")
            << QList<int> { int(S::paid) } << 0.0 << 0 << int(BillingFigures::DuesChip::Tone::clear)
            << u"All Dues Clear"_s;
        // An unreadable bill might still be owed, so a zero balance isn't reported as clear.
        QTest::newRow("nothing owed by the bills that could be read")
            << QList<int> { int(S::paid) } << 0.0 << 1
            << int(BillingFigures::DuesChip::Tone::unknown) << u"1 bill could not be read"_s;
        QTest::newRow("no bill could be read")
            << QList<int> {} << 0.0 << 2 << int(BillingFigures::DuesChip::Tone::unknown)
            << u"2 bills could not be read"_s;
        // A known debt comes before the warning: the chip shows the dues and doesn't mention the
        // unreadable bill.
        QTest::newRow("owed, and a bill could not be read")
            << QList<int> { int(S::due) } << 1500.0 << 1
            << int(BillingFigures::DuesChip::Tone::pending)
            << CurrencyFormatter::format(1500) + u" Dues (0 overdue, 1 due)"_s;
        // A partially paid bill adds to the balance but to neither count, hence 0 overdue and 0
        // due beside an amount.
        QTest::newRow("only partially paid")
            << QList<int> { int(S::partiallyPaid) } << 1500.0 << 0
            << int(BillingFigures::DuesChip::Tone::pending)
            << CurrencyFormatter::format(1500) + u" Dues (0 overdue, 0 due)"_s;
        // Upcoming bills are counted as due and cancelled ones aren't, so three bills give 2 due.
        QTest::newRow("due and upcoming")
            << QList<int> { int(S::due), int(S::upcoming), int(S::cancelled) } << 3000.0 << 0
            << int(BillingFigures::DuesChip::Tone::pending)
            << CurrencyFormatter::format(3000) + u" Dues (0 overdue, 2 due)"_s;
        // One overdue bill is enough to change the tone of the whole chip.
        QTest::newRow("one overdue")
            << QList<int> { int(S::overdue), int(S::due) } << 3000.0 << 0
            << int(BillingFigures::DuesChip::Tone::overdue)
            << CurrencyFormatter::format(3000) + u" Dues (1 overdue, 1 due)"_s;
    }
    // The bills carry nothing but a status. The amount in the text is the balance passed in, not a
    // sum over the bills, so a caller has to supply a balance that fits them.
    void duesChipByTheAgreementsBills()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(double, balance);
        QFETCH(int, unreadable);
        QList<Bill> bills;
        for (const int status : statuses) {
            Bill b;
            b.status = BillStatus(status);
            bills << b;
        }
        const BillingFigures::DuesChip chip = BillingFigures::duesChip(bills, balance, unreadable);
        QTEST(int(chip.tone), "tone");
        QTEST(chip.text, "text");
    }

    void cardsShowTheirAgreementsDues()
    {
        seedBills();
        auto screen = makeScreen();
        // The terminated agreement has a bill but gets no card.
        QTRY_COMPARE(screen->list()->cardCount(), 2);
        QHash<QString, QString> chips;
        QHash<QString, QString> totals;
        for (const BillingAgreementCardDelegate::Row &row : screen->rows().rows()) {
            chips.insert(row.agreement.id, row.dues.text);
            // The fourth of the card's values is the number of bills.
            totals.insert(row.agreement.id, BillingAgreementCardDelegate::valuesOf(row).at(3).second);
        }
        // 18500 + 1200 + 18500 = 38200 for Asha, with the power bill overdue and the March and
        // April rents counted as due.
        QCOMPARE(chips.value(u"AGR_1"_s),
            CurrencyFormatter::format(38200) + u" Dues (1 overdue, 2 due)"_s);
        // The bill due today counts as due on its card, not as overdue.
        QCOMPARE(chips.value(u"AGR_2"_s),
            CurrencyFormatter::format(12000) + u" Dues (0 overdue, 1 due)"_s);
        // The cancelled bill counts among the bills, not in the balance.
        QCOMPARE(totals.value(u"AGR_1"_s), u"4 generated"_s);
        // What a card reads out: the tenant, then what it shows in reading order.
        CardListView *list = screen->list();
        // Finds the card by its agreement, as the order of the two isn't assumed.
        const int asha = screen->rows().row(0).agreement.id == u"AGR_1"_s ? 0 : 1;
        QCOMPARE(TestSupport::cardName(*list, asha), u"Asha Rao"_s);
        const QString description = TestSupport::cardDescription(*list, asha);
        QVERIFY2(description.contains(chips.value(u"AGR_1"_s)), qPrintable(description));
        QVERIFY2(description.contains(u"Total Bills 4 generated"_s), qPrintable(description));
    }

    // Each button of a card reaches its action; a click on the card opens its bills, and so do
    // Tab and Enter.
    void theCardsButtonsReachTheirActions_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("opened");
        QTest::newRow("the card") << QString() << u"page"_s;
        QTest::newRow("View Bills") << u"bills"_s << u"page"_s;
        QTest::newRow("details") << u"details"_s << u"details AGR_2"_s;
        QTest::newRow("edit") << u"edit"_s << u"form AGR_2"_s;
    }
    // Viewing bills opens a page inside the window, while details and edit go through the
    // navigator. The recording navigator takes the place of the real one and notes each request as
    // text.
    void theCardsButtonsReachTheirActions()
    {
        QFETCH(QString, part);
        QFETCH(QString, opened);
        seedBills();
        auto navigator = std::make_unique<TestSupport::RecordingNavigator>();
        // A plain pointer is kept because the context takes over the navigator in the move below.
        TestSupport::RecordingNavigator *recorder = navigator.get();
        _world->context->setNavigator(std::move(navigator));
        auto screen = makeScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 2);
        const int row = screen->rows().row(0).agreement.id == u"AGR_2"_s ? 0 : 1;
        // This is also the order in which Tab walks through the buttons of a card.
        QCOMPARE(TestSupport::cardParts(*list, row),
            (QStringList { u"details"_s, u"edit"_s, u"generate"_s, u"bills"_s }));
        // An empty part name stands for a click on the card outside its buttons.
        QVERIFY(TestSupport::clickCard(*list, row, part));
        if (opened == u"page") {
            // The agreement's bills open on a page of their own, over the desk.
            QPointer<AgreementBillsScreen> page;
            // Searched from the top-level window because the page isn't a child of the desk's own
            // content; the assignment is repeated until the page exists.
            QTRY_VERIFY((page = screen->window()->findChild<AgreementBillsScreen *>()));
            QCOMPARE(page->openingAgreement().id, u"AGR_2"_s);
            QVERIFY(recorder->opened.isEmpty());
        } else {
            QTRY_COMPARE(recorder->opened, QStringList { opened });
        }
    }

    void generateFromTheCardOpensItsDialog()
    {
        seedBills();
        auto screen = makeScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 2);
        // By the keyboard: from the search field to the first card, then its buttons in order up
        // to Generate.
        QVERIFY(TestSupport::tabInto(*list, screen->searchField()->lineEdit()));
        // Focus lands on the first card as a whole, not on one of its buttons.
        QCOMPARE(list->currentIndex().row(), 0);
        // Three steps: details, edit, generate.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(list->focusedPart(), u"generate"_s);
        QTest::keyClick(list, Qt::Key_Return);
        QPointer<GenerateAgreementBillsDialog> dialog;
        QTRY_VERIFY((dialog = screen->findChild<GenerateAgreementBillsDialog *>()));
        dialog->reject();
        // Waits until the dialog is deleted, not merely hidden, before the screen goes away.
        QTRY_VERIFY(!dialog);
    }

    void searchOverTenantPhonePropertyAndUnit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tenants");
        QTest::newRow("name, any case") << u"ASHA"_s << QStringList { u"TNT_1"_s };
        QTest::newRow("blanks around") << u"  ravi "_s << QStringList { u"TNT_2"_s };
        QTest::newRow("phone fragment") << u"00001"_s << QStringList { u"TNT_1"_s };
        // Both units belong to the same property, so a match on its name brings up both tenants.
        QTest::newRow("property") << u"lake"_s << QStringList { u"TNT_1"_s, u"TNT_2"_s };
        QTest::newRow("unit") << u"102"_s << QStringList { u"TNT_2"_s };
        // The tenant exists but only under a terminated agreement, which the desk doesn't list at
        // all.
        QTest::newRow("terminated agreements never") << u"meera"_s << QStringList {};
    }
    // Types the query, compares the tenants and then clears it. The clear button shows only while
    // there is a query, and using it brings back both agreements.
    void searchOverTenantPhonePropertyAndUnit()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, tenants);
        auto screen = makeScreen();
        typeInto(screen->searchField(), query);
        QStringList shown = shownTenants(*screen);
        // Sorted because the test is about which agreements match, not their order.
        shown.sort();
        QCOMPARE(shown, tenants);
        QTRY_COMPARE(screen->list()->cardCount(), int(tenants.size()));
        // A search without a match has its own message and no button, unlike a desk with no
        // agreements at all, which offers to create one.
        if (tenants.isEmpty()) {
            QVERIFY(screen->list()->showsEmptyState());
            QVERIFY(labelTexts(screen->list()->emptyState())
                        .contains(u"No matching active agreements"_s));
            QVERIFY(!screen->list()->emptyState()->actionButton());
        }
        auto *clear = screen->findChild<AppButton *>(u"billingSearchClear"_s);
        QVERIFY(clear->isVisible());
        clickOn(clear);
        QCOMPARE(screen->filteredAgreements().size(), 2);
        QVERIFY(!clear->isVisible());
    }

    void emptyDeskOffersToCreateAnAgreement()
    {
        // Emptied before makeScreen() loads the models, so the screen never sees an agreement.
        _world->repos.agreements.agreements.clear();
        auto screen = makeScreen();
        QTRY_VERIFY(screen->list()->showsEmptyState());
        EmptyState *empty = screen->list()->emptyState();
        QVERIFY(empty->actionButton());
        QCOMPARE(empty->actionButton()->text(), u"Create Agreement"_s);
        QVERIFY(labelTexts(empty).contains(u"No active agreements found"_s));
    }

    // 28 copies and the two seeded agreements make 30, shown as 12, then 24, then the last 6. The
    // footer's total is the number of matches, not of cards on show.
    void pagesOfTwelve()
    {
        const TenancyAgreement base = _world->storedAgreement(u"AGR_1"_s);
        for (int i = 0; i < 28; ++i) {
            TenancyAgreement more = base;
            // Padded to two digits, so the ids are unique and all of the same length.
            more.id = u"AGR_X%1"_s.arg(i, 2, 10, QLatin1Char('0'));
            _world->repos.agreements.agreements << more;
        }
        auto screen = makeScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 12);
        QCOMPARE(list->footer()->statusText(), u"Showing 12 of 30 agreements"_s);
        list->pager().setPauseMs(0); // the step on the next turn of the loop
        // The spy is set up before the request so that the step can't slip past it.
        QSignalSpy stepped(&list->pager(), &ListPager::changed);
        list->pager().loadMore();
        // Without that rule the second call would lead to all 30 cards at once instead of 24.
        list->pager().loadMore(); // a second request while one is pending adds nothing
        QVERIFY(stepped.wait());
        QCOMPARE(list->cardCount(), 24);
        // Reaching the end of the list loads the next step without an explicit request.
        QVERIFY(TestSupport::scrollToTheEnd(*list));
        QCOMPARE(list->cardCount(), 30);
        QCOMPARE(list->footer()->statusText(), u"All 30 agreements loaded"_s);
        // A new search starts again at the first page. It matches 29, the copies and their
        // original, and leaves out only Ravi's agreement.
        typeInto(screen->searchField(), u"asha"_s);
        QTRY_COMPARE(list->cardCount(), 12);
        QCOMPARE(list->footer()->statusText(), u"Showing 12 of 29 agreements"_s);
    }

    // The desk sits in the layout of a plain window here, so the page has to find its place in a
    // window the desk doesn't own. Going back deletes the page and shows the same desk again.
    void viewBillsOpensTheAgreementsPageAndBackReturns()
    {
        seedBills();
        // Needed because this test doesn't use makeScreen(), which would do the loading.
        _world->loadModels();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *desk = new BillingScreen(*_world->context);
        layout->addWidget(desk);
        window.resize(1100, 800);
        window.show();
        QTRY_COMPARE(desk->list()->cardCount(), 2);
        const int row = desk->rows().row(0).agreement.id == u"AGR_2"_s ? 0 : 1;
        QVERIFY(TestSupport::clickCard(*desk->list(), row, u"bills"_s));
        QPointer<AgreementBillsScreen> page;
        QTRY_VERIFY((page = window.findChild<AgreementBillsScreen *>()));
        QVERIFY(page->isVisible());
        QCOMPARE(page->openingAgreement().id, u"AGR_2"_s);
        clickOn(page->backButton());
        QTRY_VERIFY(!page);
        QVERIFY(desk->isVisible());
    }

    // A notification that brings the same lists changes no widget and no row; a payment makes
    // again only the figure tiles whose figure it changed, and the cards and figures follow it;
    // a new theme makes every tile again.
    void widgetsFollowOnlyWhatChanged()
    {
        seedBills();
        auto screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 2);
        // A load still running would end in a rebuild that the spies below would count.
        QTRY_VERIFY(!_world->billing().isLoading());
        // Guarded pointers turn null when a tile is deleted. A comparison of bare addresses could
        // be misled by a new tile created at an old address.
        const auto tiles = [&screen] {
            QList<QPointer<QWidget>> shown;
            for (QWidget *tile : screen->figureGrid()->tiles())
                shown << tile;
            return shown;
        };
        const QList<QPointer<QWidget>> before = tiles();
        QSignalSpy resets(screen->list()->cards(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(screen->list()->cards(), &QAbstractItemModel::dataChanged);

        emit _world->billing().changed();
        runSync(_world->billing().loadBillingData());
        // Lets the queued rebuild run; without it the checks would pass before anything had a
        // chance to change.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(tiles(), before);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 0);

        // Part of Asha's March rent: collected and outstanding change, the open bills do not.
        PaymentService::Request request { .billId = u"B1"_s,
            .amount = 500,
            .paymentDate = QDateTime(QDate(2026, 3, 10), QTime(10, 0)),
            .paymentMethod = PaymentMethod::cash,
            .recordedBy = u"USR_1"_s };
        // 500 of the rent moves collected from 12500.25 to 13000.25 and outstanding from 50200 to
        // 49700. The bill still has 18000 remaining, so six bills stay open.
        runSync(_world->billing().recordPayment(std::move(request)));
        QTRY_COMPARE(figure(*screen, u"figureTotalCollected"_s)->value(),
            CurrencyFormatter::format(13000.25));
        QCOMPARE(figure(*screen, u"figureTotalOutstanding"_s)->value(),
            CurrencyFormatter::format(49700));
        QCOMPARE(figure(*screen, u"figureActiveLeases"_s)->subtitle(), u"6 active due bill(s)"_s);
        // The tiles are compared by position: leases, outstanding, overdue, collected. Those with
        // an unchanged figure must be the same widget, the other two must have been deleted.
        const QList<QPointer<QWidget>> after = tiles();
        QCOMPARE(after.at(0), before.at(0)); // active leases
        QVERIFY(!before.at(1)); // outstanding
        QCOMPARE(after.at(2), before.at(2)); // overdue: the rent was not overdue
        QVERIFY(!before.at(3)); // collected
        const BillingFigures::DeskFigures f = screen->figures();
        QCOMPARE_MONEY(f.totalOutstanding, 49700);
        QCOMPARE_MONEY(f.collected, 13000.25);
        const auto ashasChip = [&screen] {
            for (const BillingAgreementCardDelegate::Row &row : screen->rows().rows()) {
                if (row.agreement.id == u"AGR_1"_s)
                    return row.dues.text;
            }
            return QString();
        };
        // The rent is now partly paid, no longer counted as due.
        QTRY_COMPARE(ashasChip(), CurrencyFormatter::format(37700) + u" Dues (1 overdue, 1 due)"_s);

        // Every tile alive before the switch must be gone afterwards, while the figures stay as
        // they were.
        ThemeController::instance().setDarkMode(true);
        QTRY_VERIFY(std::none_of(after.cbegin(), after.cend(),
            [](const QPointer<QWidget> &tile) { return !tile.isNull(); }));
        QCOMPARE(figure(*screen, u"figureTotalCollected"_s)->value(),
            CurrencyFormatter::format(13000.25));
        // The theme controller is shared by the whole process, so the light theme is put back for
        // the tests that follow.
        ThemeController::instance().setDarkMode(false);
    }

    void theListWaitsForARunningDuesGeneration()
    {
        seedBills();
        auto screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 2);
        // Holds the repository's answer back so that the load stays pending long enough to be
        // observed.
        _world->repos.bills.hold(u"getAllBills"_s);
        // Only starts the load; waiting for it here would block, as the answer is released further
        // down.
        _world->billing().startLoad();
        QTRY_VERIFY(screen->list()->isLoading());
        _world->repos.bills.release();
        // Once the answer arrives the list leaves its loading state and shows the same two cards
        // again.
        QTRY_VERIFY(!screen->list()->isLoading());
        QTRY_COMPARE(screen->list()->cardCount(), 2);
    }
};

TOLVEX_TEST_MAIN(TestBillingScreen)
#include "tst_billing_screen.moc"
