/*
 * Exercises AgreementBillsScreen as a live widget: in-memory repositories are filled with one
 * agreement and its bills, the page is opened in a shown window, and its labels, cards, menus and
 * dialogs are then read or clicked. A test seeds the World first and calls openPage() after,
 * because openPage() loads the models the page reads from. Later changes to the repositories reach
 * the page only through another load or an action of the billing service. Updates may arrive after
 * the event loop has turned, so many checks poll with QTRY_ macros and look widgets up again by
 * object name. HeldPrinter replaces the normal document output where a test has to look at the
 * page while a print is still running.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/focus_chain.h"
#include "support/test_main.h"

#include "core/platform/document_output.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "features/billing/agreement_bills_screen.h"
#include "features/billing/bill_card.h"
#include "features/billing/bill_detail_dialog.h"
#include "features/payments/record_payment_dialog.h"
#include "shared/components/avatar.h"
#include "shared/components/currency_display.h"
#include "shared/components/empty_state.h"
#include "shared/components/fit_label.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_text.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/paged_list_view.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/dialogs/confirm_dialog.h"

#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <qcoro/qcorosignal.h>

using namespace BillingDialogFixture;

Q_DECLARE_METATYPE(BillStatus)
Q_DECLARE_METATYPE(BillingType)

// A print dialog that stays open until released.
class HeldPrinter final : public QObject, public DocumentOutput
{
    Q_OBJECT
public:
    // Both arguments are ignored; what matters is that the task stays unfinished, which keeps the
    // page in its printing state.
    QCoro::Task<DocumentOutcome> printPages(const PrintablePages &, const QString &) override
    {
        // The coroutine is suspended here until released() is emitted. The signal is not
        // remembered, so release() has an effect only once a print is already waiting.
        co_await qCoro(this, &HeldPrinter::released);
        co_return DocumentOutcome::done();
    }
    // Finishes without suspending and reports a cancelled save; only printing is held open.
    QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &, const QString &, const QString &) override
    {
        co_return DocumentOutcome::cancelled();
    }
    void release() { emit released(); }

signals:
    void released();
};

// The page of Asha's agreement (AGR_1, unit 101 of Lake View) on 10 March 2026.
class TestAgreementBillsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;
    // Owns the page through Qt parenting. It is declared after _world, so even default destruction
    // takes the window down before the data its page refers to.
    std::unique_ptr<QWidget> _window;
    // Not an owner: the pointer becomes null when the window deletes the page.
    QPointer<AgreementBillsScreen> _page;

    // Appends a bill for AGR_1 to the repository and returns a copy. To change the stored bill
    // afterwards, go through repos.bills.bills, not the returned value. A page that is already
    // open does not see the new bill until the billing data is loaded again.
    Bill addBill(const QString &id, const QString &period, BillingType type, double total,
        double paid = 0, BillStatus status = BillStatus::due, const QString &notes = {})
    {
        Bill b = World::bill(id, _world->storedAgreement(u"AGR_1"_s), period, type, total, paid);
        // An unpaid bill passed as due keeps the status World::bill gave it. With a payment the
        // argument is stored even if it is the default, so a paid amount without a status gives a
        // due bill.
        if (paid > 0 || status != BillStatus::due)
            b.status = status;
        // The default argument is a null string, which leaves the notes as World::bill made them.
        if (!notes.isNull())
            b.notes = notes;
        _world->repos.bills.bills << b;
        return b;
    }

    // Five bills whose sums the tests rely on: invoiced 18500.5 + 18500.5 + 1200 + 2400 = 40601,
    // collected 18500.5 + 400 + 100 = 19001, outstanding 18500.5 + 800 + 2400 = 21700.5. The order
    // matters too, since changedBillIsShownOnItsCard() takes POWER_FEB by its index 2.
    void seedBills()
    {
        addBill(u"RENT_MAR"_s, u"2026-03"_s, BillingType::rent, 18500.5);
        addBill(u"RENT_FEB"_s, u"2026-02"_s, BillingType::rent, 18500.5, 18500.5, BillStatus::paid);
        addBill(u"POWER_FEB"_s, u"2026-02"_s, BillingType::electricity, 1200, 400,
            BillStatus::partiallyPaid, u"March reading corrected"_s);
        // Cancelled with 100 of its 300 already paid: this is the bill that separates money
        // collected from money invoiced.
        addBill(u"WATER_JAN"_s, u"2026-01"_s, BillingType::water, 300, 100, BillStatus::cancelled,
            u"meter swap"_s);
        Bill gym = addBill(u"GYM_2026"_s, u"2026-Annual"_s, BillingType::service, 2400);
        // These edits use last() because addBill() returned only a copy; no other bill may be
        // added between that call and these lines.
        _world->repos.bills.bills.last().serviceName = u"Gym Access"_s;
        _world->repos.bills.bills.last().serviceId = u"SVC_GYM"_s;
        _world->repos.bills.bills.last().dueDate = QDate(2026, 4, 10).startOfDay();
        Q_UNUSED(gym);
    }

    // Call this once the repositories hold what the page should start with. The models are loaded
    // before the page is built, and the window is shown before that too, so that visibility checks
    // on cards and dialogs mean something. The page gets the agreement as stored now, which it
    // falls back on if that agreement later leaves the loaded list.
    AgreementBillsScreen *openPage(int width = 1100)
    {
        _world->loadModels();
        _window = std::make_unique<QWidget>();
        _window->resize(width, 900);
        _window->show();
        _page = new AgreementBillsScreen(
            _window.get(), *_world->context, _world->storedAgreement(u"AGR_1"_s));
        _page->push();
        return _page;
    }

    // The dialog of that type now open over the page's window.
    template<typename Dialog> Dialog *dialog() const
    {
        // Hidden dialogs are passed over, so one that was closed but not yet deleted is not
        // mistaken for the current one. The result is null while none is open, which is why
        // callers poll for it.
        for (Dialog *d : _window->findChildren<Dialog *>()) {
            if (d->isVisible())
                return d;
        }
        return nullptr;
    }

    // Finds the label anew on each call, so a polling check also sees a label that was made again.
    // A missing label gives an empty string and the comparison fails with a readable message.
    QString text(const char *name) const
    {
        auto *label = _page->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // "<icon name>: <text>" of an icon-and-text line: the icon is a glyph of the icon font.
    QString iconText(const char *name) const
    {
        auto *line = _page->findChild<IconText *>(QString::fromLatin1(name));
        return line ? line->glyph()->name() + u": "_s + line->text() : QString();
    }
    // The search goes through the tile first, because the value labels share the name kpiValue and
    // only the tile's name tells them apart.
    QString kpi(const char *name) const
    {
        auto *tile = _page->findChild<TintBox *>(QString::fromLatin1(name));
        return tile ? tile->findChild<QLabel *>(u"kpiValue"_s)->text() : QString();
    }
    // Counts only a visible card, so the result is null while the list hides its cards during a
    // reload. Wait for it with QTRY_VERIFY before using it.
    BillCard *card(const QString &billId) const
    {
        for (BillCard *c : _page->findChildren<BillCard *>()) {
            if (c->bill().id == billId && c->isVisible())
                return c;
        }
        return nullptr;
    }
    // Reads the page's filtered bills rather than its cards, so bills on pages not yet loaded into
    // the list are included.
    QStringList filteredIds() const
    {
        QStringList ids;
        for (const Bill &b : _page->filteredBills())
            ids << b.id;
        return ids;
    }

private slots:
    // Each test gets a fresh World. The e-mail and address go to the first tenant and property,
    // the ones AGR_1 refers to, and must be set before openPage() loads the models.
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
        _world->repos.tenants.tenants[0].email = u"asha@example.com"_s;
        _world->repos.properties.properties[0].address = u"12 Lake Road"_s;
    }
    void cleanup()
    {
        // The window goes first: its page was given a reference to the World's context, which must
        // outlive it.
        _window.reset();
        _world.reset();
    }

    void leaseCardFollowsTheCurrentAgreement()
    {
        seedBills();
        openPage();
        QCOMPARE(text("agreementBillsTitle"), u"Asha Rao • Unit 101"_s);
        QCOMPARE(text("agreementBillsSubtitle"), u"Lake View • Agreement #AGR_1"_s);
        QCOMPARE(iconText("leasePhone"), u"phone: 9876543210"_s);
        QCOMPARE(iconText("leaseEmail"), u"email: asha@example.com"_s);
        // Only the beginning is compared, as the address continues after the street.
        QVERIFY(
            iconText("leaseLocation").startsWith(u"place: Lake View • Unit 101 (12 Lake Road"_s));
        QCOMPARE(text("leaseDueDay"), u"31st of month"_s);
        QCOMPARE_MONEY(_page->findChild<CurrencyDisplay *>(u"leaseRent"_s)->amount(), 18500.5);

        // Edited while open: the next build shows the stored values.
        _world->repos.agreements.agreements[0].monthlyRent = 21000;
        // A due day of 2 also checks the ordinal ending: "2nd" where 31 gave "31st".
        _world->repos.agreements.agreements[0].rentDueDay = 2;
        runSync(_world->agreements().loadAgreements());
        QTRY_COMPARE(text("leaseDueDay"), u"2nd of month"_s);
        QCOMPARE_MONEY(_page->findChild<CurrencyDisplay *>(u"leaseRent"_s)->amount(), 21000);

        // Gone from the loaded agreements: the page keeps the one it was opened for.
        _world->repos.agreements.agreements.removeFirst();
        runSync(_world->agreements().loadAgreements());
        // The day goes back to 31, not to the edited 2: the fallback is the agreement handed to
        // the constructor, not the last one loaded.
        QTRY_COMPARE(text("leaseDueDay"), u"31st of month"_s);
        QCOMPARE(_page->currentAgreement().id, u"AGR_1"_s);
        // The bills are still found although their agreement is no longer among the loaded ones.
        QCOMPARE(_page->filteredBills().size(), 5);
    }

    // The figures shrink to fit their tiles (FitLabel) instead of ending in "…".
    void figuresShrinkToFitTheirTiles()
    {
        // A nine-digit amount makes the invoiced and outstanding figures wide, while the collected
        // one stays at zero.
        addBill(u"BIG"_s, u"2026-03"_s, BillingType::rent, 987654321.0);
        openPage(1100);
        for (const char *tile :
            { "kpiInvoiced", "kpiCollected", "kpiOutstanding", "kpiInvoices" }) {
            auto *value = _page->findChild<TintBox *>(QString::fromLatin1(tile))
                              ->findChild<FitLabel *>(u"kpiValue"_s);
            // The cast to FitLabel is part of the check: a plain QLabel in the tile would give
            // null and fail, with the tile's name as the message.
            QVERIFY2(value && !value->elides(), tile);
        }
    }

    void missingTenantAndArchivedProperty()
    {
        seedBills();
        // The first tenant is the one AGR_1 names, so the agreement now points to a tenant that
        // cannot be found.
        _world->repos.tenants.tenants.removeFirst();
        _world->repos.properties.properties.clear(); // archived: not among the loaded ones
        openPage();
        QCOMPARE(text("agreementBillsTitle"), u"Tenant • Unit 101"_s);
        // The property's name is empty but the separator stays, hence the leading space.
        QCOMPARE(text("agreementBillsSubtitle"), u" • Agreement #AGR_1"_s);
        QCOMPARE(text("leaseTenantName"), u"Unknown Tenant"_s);
        // The initial agrees with the title's fallback "Tenant", not with the "Unknown Tenant"
        // shown on the card: the two texts are separate fallbacks.
        QCOMPARE(_page->findChild<Avatar *>(u"leaseAvatar"_s)->initial(), u"T"_s);
        QCOMPARE(iconText("leasePhone"), u"phone: -"_s);
        QCOMPARE(iconText("leaseEmail"), u"email: -"_s);
        QCOMPARE(iconText("leaseLocation"), u"place:  • Unit 101 ()"_s);

        // Without a tenant and property the print is refused with an error notice, and nothing
        // reaches the document output. The notice is there as soon as the click returns, so no
        // polling is needed.
        clickOn(_page->findChild<AppButton *>(u"leaseStatementButton"_s));
        QCOMPARE(_world->notices.lastMessage(), u"Required lease details missing for statement."_s);
        QVERIFY(_world->notices.lastIsError());
        QVERIFY(_world->platform.documentOutput.printed.isEmpty());
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        clickOn(card(u"RENT_MAR"_s)->findChild<AppButton *>(u"billPrintButton"_s));
        QCOMPARE(_world->notices.lastMessage(), u"Lease details missing for printing invoice."_s);
        QVERIFY(_world->platform.documentOutput.printed.isEmpty());
    }

    void statementAndInvoicePrint()
    {
        seedBills();
        openPage();
        auto *statement = _page->findChild<AppButton *>(u"leaseStatementButton"_s);
        clickOn(statement);
        QTRY_COMPARE(_world->platform.documentOutput.printed.size(), 1);
        // The name joins the tenant's name, its space turned into an underscore, and the unit
        // number.
        QCOMPARE(_world->platform.documentOutput.printed.first().jobName,
            u"Statement_Asha_Rao_101.pdf"_s);
        // The job is recorded before the page has left its printing state, so the end of that
        // state is waited for separately.
        QTRY_VERIFY(!_page->isPrintingStatement());
        QVERIFY(_page->findChild<AppButton *>(u"leaseStatementButton"_s)->isEnabled());

        QTRY_VERIFY(card(u"RENT_MAR"_s));
        clickOn(card(u"RENT_MAR"_s)->findChild<AppButton *>(u"billPrintButton"_s));
        QTRY_COMPARE(_world->platform.documentOutput.printed.size(), 2);
        // An invoice is named after the bill's stored period and the unit, without the tenant.
        QCOMPARE(
            _world->platform.documentOutput.printed.last().jobName, u"Invoice_2026-03_101.pdf"_s);
        // A print that succeeds posts no notice.
        QVERIFY(_world->notices.notices.isEmpty());
    }

    // A reload that changes another agreement's bills leaves the lease card as it is; a payment
    // on one of this agreement's bills makes it again with the new figures.
    void leaseCardFollowsOnlyItsAgreement()
    {
        seedBills();
        openPage();
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        // QPointers become null when their widget is deleted, so a later non-null check proves
        // that this same card survived and was not replaced by one that looks alike.
        const QPointer<QWidget> lease = _page->findChild<QWidget *>(u"leaseCard"_s);
        QVERIFY(lease);
        const QPointer<BillCard> rent = card(u"RENT_MAR"_s);

        // The new bill belongs to AGR_2, so the reload brings a changed list of bills but none
        // that concerns this page.
        _world->repos.bills.bills << World::bill(u"OTHER_MAR"_s,
            _world->storedAgreement(u"AGR_2"_s), u"2026-03"_s, BillingType::rent, 12000);
        runSync(_world->billing().loadBillingData());
        QTRY_VERIFY(!_world->billing().isLoading());
        // The list shows its cards again once the reload is in: the very card of before.
        QTRY_COMPARE(card(u"RENT_MAR"_s), rent.data());
        QVERIFY(lease);
        QVERIFY(lease->isVisible());

        // Paying 500 of 18500.5 leaves 18000.5 open: collected rises to 19501, outstanding falls
        // to 21200.5, and the invoiced sum does not move.
        PaymentService::Request request { .billId = u"RENT_MAR"_s,
            .amount = 500,
            .paymentDate = QDateTime(QDate(2026, 3, 10), QTime(10, 0)),
            .paymentMethod = PaymentMethod::cash,
            .recordedBy = u"USR_1"_s };
        runSync(_world->billing().recordPayment(std::move(request)));
        QTRY_COMPARE(kpi("kpiCollected"), CurrencyFormatter::format(18500.5 + 400 + 100 + 500));
        QCOMPARE(kpi("kpiOutstanding"), CurrencyFormatter::format(18000.5 + 800 + 2400));
        QCOMPARE(kpi("kpiInvoiced"), CurrencyFormatter::format(18500.5 + 18500.5 + 1200 + 2400));
        QCOMPARE(kpi("kpiInvoices"), u"5"_s);
        // The sums changed, not the lease: the card stays, its figures are new.
        QVERIFY(lease);
        QVERIFY(lease->isVisible());
        // Exactly one tile of that name: the new figures did not leave an old set behind.
        QCOMPARE(_page->findChildren<TintBox *>(u"kpiCollected"_s).size(), 1);
        QVERIFY(_page->findChild<TintBox *>(u"kpiOutstanding"_s)->property("highlighted").toBool());

        // Everything paid: the outstanding figure turns green in the same card.
        const QList<std::pair<QString, double>> rest { { u"RENT_MAR"_s, 18000.5 },
            { u"POWER_FEB"_s, 800 }, { u"GYM_2026"_s, 2400 } };
        for (const auto &[billId, amount] : rest) {
            PaymentService::Request payment { .billId = billId,
                .amount = amount,
                .paymentDate = QDateTime(QDate(2026, 3, 11), QTime(10, 0)),
                .paymentMethod = PaymentMethod::cash,
                .recordedBy = u"USR_1"_s };
            runSync(_world->billing().recordPayment(std::move(payment)));
        }
        QTRY_COMPARE(kpi("kpiOutstanding"), CurrencyFormatter::format(0));
        // The total is 40701, which is 100 more than was invoiced: the payment on the cancelled
        // bill counts as collected although that bill is not invoiced.
        QCOMPARE(kpi("kpiCollected"), CurrencyFormatter::format(18500.5 * 2 + 1200 + 100 + 2400));
        auto *outstanding = _page->findChild<TintBox *>(u"kpiOutstanding"_s);
        QVERIFY(!outstanding->property("highlighted").toBool());
        QCOMPARE(outstanding->findChild<IconGlyph *>(u"kpiIcon"_s)->name(), u"verified"_s);
        QVERIFY(lease);
    }

    void figuresIgnoreSearchAndFilters()
    {
        seedBills();
        openPage();
        // Run before filtering, after a status filter and after a search without hits, to show
        // that the tiles are summed over the agreement's bills and not over filteredBills().
        const auto expectFigures = [this] {
            // Cancelled water: out of invoiced and outstanding, its 100 paid still collected.
            QCOMPARE(
                kpi("kpiInvoiced"), CurrencyFormatter::format(18500.5 + 18500.5 + 1200 + 2400));
            QCOMPARE(kpi("kpiCollected"), CurrencyFormatter::format(18500.5 + 400 + 100));
            QCOMPARE(kpi("kpiOutstanding"), CurrencyFormatter::format(18500.5 + 800 + 2400));
            // The count takes in the cancelled bill, although the invoiced sum leaves it out.
            QCOMPARE(kpi("kpiInvoices"), u"5"_s);
        };
        expectFigures();
        QVERIFY(_page->findChild<TintBox *>(u"kpiOutstanding"_s)->property("highlighted").toBool());
        QCOMPARE(text("agreementBillsHeading"), u"Agreement Bills (5)"_s);

        // The field's values are the BillStatus numbers. The filter stays set for the search
        // below, so the two apply together.
        choose(_page->statusField(), int(BillStatus::paid));
        QCOMPARE(filteredIds(), QStringList { u"RENT_FEB"_s });
        QCOMPARE(text("agreementBillsHeading"), u"Agreement Bills (1)"_s);
        expectFigures();

        typeInto(_page->searchField(), u"nothing like it"_s);
        QCOMPARE(text("agreementBillsHeading"), u"Agreement Bills (0)"_s);
        QTRY_VERIFY(_page->list()->showsEmptyState());
        // The empty state offers to generate bills even when it is the search that hides the
        // existing ones.
        QCOMPARE(_page->list()->emptyState()->actionButton()->text(), u"Generate Bills"_s);
        expectFigures();
    }

    void settledAgreementShowsGreenOutstanding()
    {
        addBill(u"RENT_FEB"_s, u"2026-02"_s, BillingType::rent, 18500, 18500, BillStatus::paid);
        // Waived with nothing paid: its 300 must not count as outstanding, or the tile would show
        // 300 and stay highlighted.
        addBill(u"WATER"_s, u"2026-01"_s, BillingType::water, 300, 0, BillStatus::waived);
        openPage();
        auto *tile = _page->findChild<TintBox *>(u"kpiOutstanding"_s);
        QCOMPARE(kpi("kpiOutstanding"), CurrencyFormatter::format(0));
        QVERIFY(!tile->property("highlighted").toBool());
        QCOMPARE(tile->findChild<IconGlyph *>(u"kpiIcon"_s)->name(), u"verified"_s);
    }

    // The expected ids may be listed in any order, since the test sorts both sides before
    // comparing.
    void searchMatchesTheStoredText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("stored period")
            << u"2026-02"_s << QStringList { u"RENT_FEB"_s, u"POWER_FEB"_s };
        // RENT_MAR is stored as "2026-03" and is not found: the search does not turn periods into
        // month names. POWER_FEB matches through its notes, whatever the case.
        QTest::newRow("month name only in notes") << u"march"_s << QStringList { u"POWER_FEB"_s };
        // Upper case finds the stored "2026-Annual".
        QTest::newRow("annual period") << u"ANNUAL"_s << QStringList { u"GYM_2026"_s };
        QTest::newRow("service name") << u"gym"_s << QStringList { u"GYM_2026"_s };
        // As typed, not trimmed: a space matches only texts holding one.
        QTest::newRow("one space")
            << u" "_s << QStringList { u"POWER_FEB"_s, u"WATER_JAN"_s, u"GYM_2026"_s };
    }
    void searchMatchesTheStoredText()
    {
        QFETCH(QString, query);
        seedBills();
        openPage();
        typeInto(_page->searchField(), query);
        QFETCH(QStringList, ids);
        ids.sort();
        QStringList shown = filteredIds();
        shown.sort();
        QCOMPARE(shown, ids);
    }

    void typeFilterAndPagingReset()
    {
        for (int i = 0; i < 30; ++i) {
            // Thirty consecutive months from January 2024 give each bill a period of its own.
            // Every third index is electricity, which makes 10 electricity and 20 rent bills.
            const QDate month = QDate(2024, 1, 1).addMonths(i);
            addBill(u"B%1"_s.arg(i, 2, 10, QLatin1Char('0')), month.toString(u"yyyy-MM"_s),
                i % 3 == 0 ? BillingType::electricity : BillingType::rent, 1000);
        }
        openPage();
        PagedListView *list = _page->list();
        QTRY_COMPARE(list->cardCount(), 12);
        // Two requests in a row add a single page: 12 + 12 = 24 cards, not all 30.
        list->pager().loadMore();
        list->pager().loadMore();
        QTRY_COMPARE(list->cardCount(), 24);
        QCOMPARE(list->footer()->statusText(), u"Showing 24 of 30 bills"_s);
        // The last page is short: only 6 bills are left after 24.
        list->pager().loadMore();
        QTRY_COMPARE(list->cardCount(), 30);

        choose(_page->typeField(), int(BillingType::rent));
        QCOMPARE(_page->filteredBills().size(), 20);
        // Twenty bills match, yet only 12 cards are shown: changing the filter takes the pager
        // back to its first page.
        QTRY_COMPARE(list->cardCount(), 12);
        QCOMPARE(list->pager().displayCount(), 12);
        // The value -1 stands for no type filter.
        choose(_page->typeField(), -1);
        QCOMPARE(_page->filteredBills().size(), 30);
        QCOMPARE(_page->typeField()->comboBox()->currentText(), u"All Bill Types"_s);
    }

    // The "⋮" menu of a card at the window's right edge opens leftwards, inside the window.
    void theCardMenuOpensInsideTheWindow()
    {
        seedBills();
        // A narrow window leaves the menu little room beside the card's right edge.
        openPage(760);
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        BillCard *rent = card(u"RENT_MAR"_s);
        auto *more = rent->findChild<AppButton *>(u"billMenuButton"_s);
        clickOn(more);
        QTRY_VERIFY(rent->menu() && rent->menu()->isVisible());
        // Popup geometry is in screen coordinates, so the window's rectangle is mapped to the
        // screen before the two are compared.
        const QRect window(_window->mapToGlobal(QPoint(0, 0)), _window->size());
        const QRect menu = rent->menu()->geometry();
        QVERIFY2(window.contains(menu),
            qPrintable(u"menu %1,%2 %3x%4 in a window %5 wide"_s.arg(menu.x())
                           .arg(menu.y())
                           .arg(menu.width())
                           .arg(menu.height())
                           .arg(window.width())));
        // QRect::right() is the last pixel inside the rectangle, left + width - 1, so the button's
        // edge is taken at width() - 1 as well.
        QCOMPARE(menu.right(), more->mapToGlobal(QPoint(more->width() - 1, 0)).x());
        rent->menu()->close();
    }

    // Waiving a bill far down the list reloads the bills: the list stays where it was.
    void aRowActionKeepsTheListsScrollPosition()
    {
        // Twelve bills fill exactly one page, so the list has its full height without loading
        // more.
        for (int i = 0; i < 12; ++i)
            addBill(u"B%1"_s.arg(i, 2, 10, QLatin1Char('0')),
                QDate(2025, 1, 1).addMonths(i).toString(u"yyyy-MM"_s), BillingType::rent, 1000);
        openPage(1100);
        PagedListView *list = _page->list();
        QTRY_COMPARE(list->cardCount(), 12);
        QScrollBar *bar = list->verticalScrollBar();
        // The scroll range grows as the cards are laid out; a position set earlier would be cut to
        // a smaller maximum.
        QTRY_VERIFY(bar->maximum() > 800);
        // Neither end of the range, so both a jump to the top and one to the bottom would be
        // noticed.
        bar->setValue(bar->maximum() - 200);
        const int kept = bar->value();
        BillCard *target = nullptr;
        for (BillCard *c : _page->findChildren<BillCard *>()) {
            // The card's rectangle is mapped into the viewport, and only a card lying wholly
            // inside it qualifies; the last such card found is taken.
            const QRect shown(c->mapTo(list->viewport(), QPoint(0, 0)), c->size());
            if (c->isVisible() && list->viewport()->rect().contains(shown))
                target = c;
        }
        QVERIFY(target);
        const QString id = target->bill().id;
        target->runMenuEntry(u"waive"_s);
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = dialog<ConfirmDialog>()));
        // The reload the waiver starts is held while the page lays out its spinner.
        _world->repos.bills.hold(u"getAllBills"_s);
        // The hold must be in place before this click, as the waiver starts the reload. With the
        // reload waiting, the list is sure to pass through its loading state, where the shorter
        // content could lose the position.
        clickOn(confirm->confirmButton());
        QTRY_VERIFY(list->isLoading());
        QTRY_COMPARE(_world->repos.bills.waiting(), 1);
        QCoreApplication::processEvents(); // the spinner's layout
        _world->repos.bills.release();
        QTRY_COMPARE(_world->billing().findBill(id)->status, BillStatus::waived);
        QTRY_VERIFY(!_world->billing().isLoading() && !list->isLoading());
        QTRY_COMPARE(bar->value(), kept);
        // Still there once the cards are renewed and laid out.
        QTRY_VERIFY(!list->isRefreshing());
        // Lets pending layout events run, so a late change of the scroll position would show in
        // the next check.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), kept);
        // A new filter starts again at the top.
        choose(_page->typeField(), int(BillingType::rent));
        // These bills are all rent, so the filter removes none and the list is as long as before:
        // the return to the top comes from the filter change, not from shorter content.
        QTRY_COMPARE(bar->value(), 0);
    }

    // While the statement is made its button is disabled and a spinner turns in its icon's
    // place, the label where it stood; then the icon comes back.
    void theStatementSpinnerTakesTheIconsPlace()
    {
        seedBills();
        openPage();
        HeldPrinter held;
        Platform::setDocumentOutput(&held);
        // The guard also runs when a failed check returns early. It is declared after held and so
        // destroyed before it, which keeps the platform from pointing to a printer that is gone.
        const auto restore = qScopeGuard(
            [this] { Platform::setDocumentOutput(&_world->platform.documentOutput); });
        auto *button = _page->findChild<AppButton *>(u"leaseStatementButton"_s);
        // Place and size are taken before the click, while the icon is still shown.
        const QRect iconPlace = button->iconRect();
        const QSize size = button->size();
        clickOn(button);
        QTRY_VERIFY(_page->isPrintingStatement());
        // The button is looked up again because the card holding it may have been made anew.
        QTRY_VERIFY((button = _page->findChild<AppButton *>(u"leaseStatementButton"_s))
            && button->isBusy());
        QVERIFY(!button->isEnabled());
        auto *spinner = _page->findChild<ProgressSpinner *>(u"statementSpinner"_s);
        QVERIFY(spinner);
        // As a child of the button the spinner has its geometry in the button's coordinates, the
        // same ones iconRect() uses.
        QCOMPARE(spinner->parentWidget(), button);
        QTRY_VERIFY(spinner->isVisible());
        QCOMPARE(spinner->geometry(), iconPlace);
        QCOMPARE(button->size(), size);
        // Ends the waiting printPages() with a done outcome, after which the page leaves its
        // printing state.
        held.release();
        QTRY_VERIFY(!_page->isPrintingStatement());
        button = _page->findChild<AppButton *>(u"leaseStatementButton"_s);
        QVERIFY(button->isEnabled());
        QVERIFY(!button->isBusy());
        QCOMPARE(button->iconName(), u"print"_s);
    }

    void waiveAndCancelFromTheMenu()
    {
        seedBills();
        openPage();
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        card(u"RENT_MAR"_s)->runMenuEntry(u"waive"_s);
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = dialog<ConfirmDialog>()));
        // Waiving asks in the ordinary style, cancelling below in the destructive one.
        QVERIFY(!confirm->isDestructive());
        clickOn(confirm->confirmButton());
        QTRY_COMPARE(_world->billing().findBill(u"RENT_MAR"_s)->status, BillStatus::waived);
        // The waived 18500.5 drops out, leaving 800 + 2400 = 3200.
        QTRY_COMPARE(kpi("kpiOutstanding"), CurrencyFormatter::format(800 + 2400));

        QTRY_VERIFY(card(u"GYM_2026"_s));
        card(u"GYM_2026"_s)->runMenuEntry(u"cancel"_s);
        QTRY_VERIFY((confirm = dialog<ConfirmDialog>()));
        QVERIFY(confirm->isDestructive());
        // The answer reaches the action within the click (QDialog::finished).
        QSignalSpy answered(confirm, &QDialog::finished);
        clickOn(confirm->cancelButton());
        // The dialog has finished by the time the click returns, so the status can be read
        // directly. Polling would prove nothing here, since the bill is due beforehand as well.
        QCOMPARE(answered.count(), 1);
        QCOMPARE(_world->billing().findBill(u"GYM_2026"_s)->status, BillStatus::due);
        // Neither the completed waiver nor the declined cancellation posts a notice.
        QVERIFY(_world->notices.notices.isEmpty());
    }

    void failedWaiveShowsANotice()
    {
        seedBills();
        openPage();
        // Set after the page has loaded, so that only the status write fails.
        _world->repos.bills.failOn(u"updateBillStatus"_s);
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        card(u"RENT_MAR"_s)->runMenuEntry(u"waive"_s);
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = dialog<ConfirmDialog>()));
        clickOn(confirm->confirmButton());
        QTRY_VERIFY(_world->notices.lastIsError());
        // The loaded bill keeps its old status when the write fails.
        QCOMPARE(_world->billing().findBill(u"RENT_MAR"_s)->status, BillStatus::due);
    }

    void cardActionsAndTheirDialogs()
    {
        seedBills();
        openPage();
        QTRY_VERIFY(card(u"RENT_FEB"_s));
        BillCard *paid = card(u"RENT_FEB"_s);
        QVERIFY(paid->findChild<AppButton *>(u"billViewButton"_s));
        // A paid bill can be viewed but neither edited nor paid, while its menu still offers to
        // waive or cancel it.
        QVERIFY(!paid->findChild<AppButton *>(u"billEditButton"_s));
        QVERIFY(!paid->findChild<AppButton *>(u"billPayButton"_s));
        clickOn(paid->findChild<AppButton *>(u"billMenuButton"_s));
        QTRY_VERIFY(paid->menu() && paid->menu()->isVisible());
        QStringList entries;
        for (QAction *action : paid->menu()->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList { u"View Details"_s, u"Waive Charge"_s, u"Cancel Bill"_s }));
        paid->menu()->close();

        BillCard *power = card(u"POWER_FEB"_s);
        QCOMPARE(power->findChild<QLabel *>(u"billNotes"_s)->text(), u"March reading corrected"_s);
        QVERIFY(power->findChild<QWidget *>(u"billMeterStrip"_s));
        // The title spells out the month from the stored period "2026-02".
        QCOMPARE(power->findChild<QLabel *>(u"billCardTitle"_s)->text(),
            u"Electricity • February 2026"_s);
        clickOn(power->findChild<AppButton *>(u"billPayButton"_s));
        RecordPaymentDialog *pay = nullptr;
        QTRY_VERIFY((pay = dialog<RecordPaymentDialog>()));
        // The dialog opens with the card's own bill already chosen.
        QCOMPARE(pay->selectedBill()->id, u"POWER_FEB"_s);
        // Closed before the next step, so that no dialog stays open over the page.
        pay->reject();

        QTRY_VERIFY(card(u"GYM_2026"_s));
        clickOn(card(u"GYM_2026"_s)->findChild<QWidget *>(u"billCardHeader"_s));
        BillDetailDialog *detail = nullptr;
        QTRY_VERIFY((detail = dialog<BillDetailDialog>()));
        QCOMPARE(detail->shownBill().id, u"GYM_2026"_s);
        detail->reject();
    }

    // A reload shows a changed bill on the card that showed it: its actions, notes and strips
    // follow the bill, the keyboard still goes through the actions in order, and the menu of the
    // bill as it was is gone.
    void changedBillIsShownOnItsCard()
    {
        seedBills();
        openPage();
        QTRY_VERIFY(card(u"POWER_FEB"_s));
        QPointer<BillCard> power = card(u"POWER_FEB"_s);
        clickOn(power->findChild<AppButton *>(u"billMenuButton"_s));
        QTRY_VERIFY(power->menu());
        // The menu is tracked by itself, as it must be deleted while its card lives on.
        QPointer<QMenu> menu = power->menu();

        // Index 2 is POWER_FEB, the third bill seedBills() adds.
        Bill &stored = _world->repos.bills.bills[2];
        stored.status = BillStatus::paid;
        stored.paidAmount = stored.totalAmount;
        stored.remainingAmount = 0;
        stored.notes = std::nullopt;
        runSync(_world->billing().loadBillingData());
        // If the card was deleted the wait ends at once and the next check reports it, instead of
        // calling through a null pointer.
        QTRY_VERIFY(!power || !power->findChild<AppButton *>(u"billPayButton"_s));
        QVERIFY(power);
        QCOMPARE(card(u"POWER_FEB"_s), power.data());
        QVERIFY(!power->findChild<AppButton *>(u"billEditButton"_s));
        QVERIFY(!power->findChild<QLabel *>(u"billNotes"_s));
        // The meter strip stays on a paid bill; it goes below, once the type is water and the
        // readings are cleared.
        QVERIFY(power->findChild<QWidget *>(u"billMeterStrip"_s));
        QVERIFY(!menu);

        stored.status = BillStatus::partiallyPaid;
        stored.paidAmount = 200;
        // 1200 - 200 leaves 1000, so the bill can be edited and paid again.
        stored.remainingAmount = stored.totalAmount - 200;
        stored.notes = u"Reading checked twice"_s;
        stored.billingType = BillingType::water;
        stored.meterPreviousReading = stored.meterCurrentReading = stored.meterUnitsConsumed
            = std::nullopt;
        runSync(_world->billing().loadBillingData());
        QTRY_VERIFY(power->findChild<AppButton *>(u"billPayButton"_s));
        QCOMPARE(card(u"POWER_FEB"_s), power.data());
        QCOMPARE(power->findChild<QLabel *>(u"billNotes"_s)->text(), u"Reading checked twice"_s);
        QCOMPARE(
            power->findChild<QLabel *>(u"billCardTitle"_s)->text(), u"Water • February 2026"_s);
        QTRY_VERIFY(!power->findChild<QWidget *>(u"billMeterStrip"_s));
        _window->activateWindow();
        // Keyboard focus moves only within an active window, so the test waits for activation
        // before it sets focus.
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        power->findChild<AppButton *>(u"billViewButton"_s)->setFocus(Qt::TabFocusReason);
        // Four steps on from the View button. Edit and Pay were absent while the bill was paid,
        // and must come back between Print and the menu in the tab order, not at its end.
        QCOMPARE(TestSupport::tabChain(4),
            (QStringList { u"billPrintButton"_s, u"billEditButton"_s, u"billPayButton"_s,
                u"billMenuButton"_s }));
    }

    // Midnight at the end of a month with nothing written: a reload that brings the same bills
    // shows the partly paid bill due that day as late, on its card.
    void aNewDayShowsWhatFellDueWithNothingWritten()
    {
        addBill(u"RENT_MAR"_s, u"2026-03"_s, BillingType::rent, 1000, 400, BillStatus::partiallyPaid);
        _world->repos.bills.bills.last().dueDate = QDate(2026, 3, 31).startOfDay();
        // A copy of the bills as stored, compared after the reload to show that lateness comes
        // from the clock and not from a written change.
        const QList<Bill> stored = _world->repos.bills.bills;
        // Set before the page opens, so the card is first built ten minutes before midnight. A
        // bill is not late on its due day itself.
        _world->platform.clock.set(QDateTime(QDate(2026, 3, 31), QTime(23, 50)));
        openPage();
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        QVERIFY(!card(u"RENT_MAR"_s)->showsLate());

        // Twenty minutes later it is the day after the due date.
        _world->platform.clock.set(QDateTime(QDate(2026, 4, 1), QTime(0, 10)));
        runSync(_world->billing().loadBillingData());
        QVERIFY(_world->repos.bills.bills == stored);
        QTRY_VERIFY(card(u"RENT_MAR"_s) && card(u"RENT_MAR"_s)->showsLate());
    }

    // The list scrolls as far as its last card and footer, not into blank room below them.
    void listEndsAtItsFooter()
    {
        seedBills();
        openPage(1100);
        PagedListView *list = _page->list();
        QTRY_COMPARE(list->cardCount(), 5);
        QWidget *content = list->widget();
        const QWidget *footer = list->footer();
        // Maps the footer's lower edge into the content widget. It is worked out anew on each
        // call, so the polling below follows the layout as it settles.
        const auto footerBottom
            = [&] { return footer->mapTo(content, QPoint(0, footer->height())).y(); };
        // Once the cards are laid out.
        QTRY_VERIFY2(content->height() - footerBottom() < 40,
            qPrintable(
                u"content %1, footer ends at %2"_s.arg(content->height()).arg(footerBottom())));
    }

    void userTextStaysPlain()
    {
        addBill(u"RENT_MAR"_s, u"2026-03"_s, BillingType::rent, 1000, 0, BillStatus::due,
            u"<img src=x onerror=alert(1)><b>bold</b>"_s);
        openPage();
        QTRY_VERIFY(card(u"RENT_MAR"_s));
        auto *notes = card(u"RENT_MAR"_s)->findChild<QLabel *>(u"billNotes"_s);
        // QLabel's default format guesses from the text and could render these tags; plain text
        // shows the notes letter for letter.
        QCOMPARE(notes->textFormat(), Qt::PlainText);
        QCOMPARE(notes->text(), u"<img src=x onerror=alert(1)><b>bold</b>"_s);
    }
};

// The moc output is included below because classes with Q_OBJECT defined in a .cpp file need their
// generated code in the same translation unit.
TOLVEX_TEST_MAIN(TestAgreementBillsScreen)
#include "tst_agreement_bills_screen.moc"
