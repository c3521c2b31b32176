/*
 * Drives the agreement list the way a user would, with clicks, filter choices and window resizes,
 * then checks the cards, footer, dialogs, view models and stored records. For each test, init()
 * builds a fresh context, a seeded portfolio and a shown window. A test then puts its agreements
 * into the repositories, calls makeScreen() to load them and build the screen, and waits for the
 * cards. Much of the screen's work finishes in later event loop turns, so those results are
 * checked with the QTRY macros, while plain comparisons mark what must already hold.
 */
#include "support/test_main.h"

#include "agreement_records.h"
#include "core/errors/error_handler.h"
#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_card.h"
#include "features/agreements/agreement_detail_dialog.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/agreements/agreement_view_model.h"
#include "features/agreements/create_agreement_dialog.h"
#include "features/properties/property_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/paged_list_view.h"
#include "shared/components/status_badge.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/forms/app_dropdown.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;
using namespace AgreementRecords;
using TestSupport::MemoryAppContext;

// The agreement list over in-memory repositories: its rows, paging, filter and termination.
class TestAgreementListScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::FakePlatform> _platform;
    // Must outlive _window, because the screens inside the window are built on this object's
    // context. Members are destroyed in reverse order, so keep it declared above _window.
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;
    TestSupport::RecordingNoticePresenter _notices;

    TestSupport::MemoryRepositories &repos() { return _app->repos; }

    // The records the agreements point at: one property, one unit, one service of that unit and
    // two tenants. No agreement is added here, so each test decides which leases exist.
    void seedPortfolio()
    {
        // The namespace is spelled out because QObject has a member named property(), which would
        // be found first inside this class.
        repos().properties.properties = { AgreementRecords::property(u"PROP_1"_s, u"Lake View"_s) };
        Unit shared = unit(u"UNIT_1"_s, u"PROP_1"_s, u"A-101"_s);
        // The unit starts as occupied, so the termination tests can tell a unit that was freed
        // from one that was left alone.
        shared.status = UnitStatus::occupied;
        repos().units.add(shared);
        repos().units.services
            = { unitService(u"USVC_1"_s, u"UNIT_1"_s, u"SVC_WIFI"_s, u"Wi-Fi"_s, 500) };
        repos().tenants.tenants
            = { tenant(u"TNT_1"_s, u"Asha Rao"_s), tenant(u"TNT_2"_s, u"Ravi Kumar"_s) };
    }

    // `count` agreements, the i-th starting i days before the first, every `expiredEvery`-th
    // expired.
    void seedAgreements(int count, int expiredEvery = 0)
    {
        // With seedAgreements(40, 2) the even indexes 0 to 38 are expired, which gives 20 expired
        // and 20 active. The test for expiredEvery > 0 comes first so that the default of 0
        // expires none and is not used as a divisor.
        for (int i = 0; i < count; ++i) {
            const bool expired = expiredEvery > 0 && i % expiredEvery == 0;
            // The index is padded to three digits, so 7 becomes AGR_007. AGR_000 starts on 1
            // January 2026 and has the latest start, which is why the tests expect it on the first
            // card.
            repos().agreements.agreements.append(
                agreement(u"AGR_%1"_s.arg(i, 3, 10, QChar(u'0')), u"TNT_1"_s, u"PROP_1"_s,
                    u"UNIT_1"_s, expired ? AgreementStatus::expired : AgreementStatus::active,
                    at(2026, 1, 1).addDays(-i)));
        }
    }

    // Fill the repositories before calling this, since the records are loaded here. The window is
    // the screen's parent and owns it; a test may still delete the screen early, as the filter
    // test does.
    AgreementListScreen *makeScreen()
    {
        _app->loadAll();
        auto *screen = new AgreementListScreen(_app->context, _window.get());
        _window->layout()->addWidget(screen);
        return screen;
    }

    // Gives null when the list has no AgreementCard at that index, so callers first wait for the
    // card count or check the pointer.
    static AgreementCard *card(AgreementListScreen *screen, int index)
    {
        return qobject_cast<AgreementCard *>(screen->list()->cardAt(index));
    }

    // Picks a status by its visible label. QVERIFY leaves just this helper when the label is
    // missing: the test is marked as failed, but its caller carries on.
    static void chooseStatus(AgreementListScreen *screen, const QString &label)
    {
        QComboBox *combo = screen->statusFilter()->comboBox();
        const int index = combo->findText(label);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // Qt sends activated() for a choice made by the user and not for setCurrentIndex(), so it
        // is emitted by hand to make the change count as a user's choice.
        emit combo->activated(index);
    }

    // Polls for up to three seconds until a confirmation is on screen. The outcome of the wait is
    // dropped, so the result is null if no dialog was ever found. It takes the first ConfirmDialog
    // under the window, so an earlier one should be gone before the next is asked for.
    ConfirmDialog *confirmation()
    {
        ConfirmDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = _window->findChild<ConfirmDialog *>();
                return dialog && dialog->isVisible();
            },
            3000);
        return dialog;
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    // Runs before each test and again before each data row, so no row sees the records or the
    // window of another. The currency and the error presenter are set through static calls, and
    // are in place before the context is built.
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        CurrencyFormatter::setCurrency(u"INR"_s, u"\u20B9"_s);
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
        seedPortfolio();
        _window = std::make_unique<QWidget>();
        // A layout constructed with a widget installs itself there and belongs to it. makeScreen()
        // relies on this when it adds the screen to _window->layout().
        new QVBoxLayout(_window.get());
        _window->resize(1100, 800);
        _window->show();
        // The tests ask whether buttons and dialogs are visible, which in Qt also requires their
        // window to be shown.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    // The window goes first, as its screens use the context that is dropped next. The notices are
    // emptied because the recorder is a plain member that lives through the whole run, and a later
    // test expects to find it empty.
    void cleanup()
    {
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
        _platform.reset();
    }

    // The steps are running totals, not page sizes: 31 agreements show 15, then 30, then 31 cards.
    // The rows 16 and 31 leave a last page with a single card, while 40 ends on a page of ten.
    void showsFifteenAtATime_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("16") << 16 << QList<int> { 15, 16 };
        QTest::newRow("31") << 31 << QList<int> { 15, 30, 31 };
        QTest::newRow("40") << 40 << QList<int> { 15, 30, 40 };
    }

    void showsFifteenAtATime()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, steps);
        seedAgreements(total);
        AgreementListScreen *screen = makeScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), steps.first());
        QCOMPARE(list->footer()->statusText(),
            u"Showing %1 of %2 agreements"_s.arg(steps.first()).arg(total));
        // Newest start first.
        QCOMPARE(card(screen, 0)->agreement().id, u"AGR_000"_s);
        // Starts at 1 because the first page is already there. The spinner is checked straight
        // after loadMore(), before the event loop runs again, so it has to appear within that
        // call.
        for (int i = 1; i < steps.size(); ++i) {
            list->pager().loadMore();
            QVERIFY(list->footer()->showsSpinner());
            QTRY_COMPARE(list->cardCount(), steps[i]);
        }
        QCOMPARE(list->footer()->statusText(), u"All %1 agreements loaded"_s.arg(total));
        QVERIFY(!list->footer()->showsProgressBar());
    }

    // A filter change starts again at fifteen; "All Statuses" shows everything again.
    void theFilterStartsAgainAtTheFirstPage()
    {
        // Half of the 40 are expired. That makes 20, more than one page, so the filtered list
        // still has something left to load.
        seedAgreements(40, 2);
        AgreementListScreen *screen = makeScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 15);
        // Going on to 30 cards first gives the restart something to undo. A filter that kept the
        // old page limit would show all 20 expired cards instead of 15.
        list->pager().loadMore();
        QTRY_COMPARE(list->cardCount(), 30);

        chooseStatus(screen, u"Expired"_s);
        // Compared without waiting: the view model must hold the new status as soon as the choice
        // has been made. No value in this optional stands for all statuses.
        QCOMPARE(_app->context.model<AgreementViewModel>().statusFilter(),
            std::optional(AgreementStatus::expired));
        QTRY_COMPARE(list->cardCount(), 15);
        QCOMPARE(list->footer()->statusText(), u"Showing 15 of 20 agreements"_s);
        for (int i = 0; i < list->cardCount(); ++i)
            QCOMPARE(card(screen, i)->agreement().status, AgreementStatus::expired);

        // No seeded agreement is terminated, so this choice leads to the empty state. Its labels
        // are gathered and searched, which keeps the check free of their order.
        chooseStatus(screen, u"Terminated"_s);
        QTRY_VERIFY(list->showsEmptyState());
        QStringList emptyTexts;
        for (const QLabel *label : list->emptyState()->findChildren<QLabel *>())
            emptyTexts << label->text();
        QVERIFY(emptyTexts.contains(u"No agreements found"_s));

        chooseStatus(screen, u"All Statuses"_s);
        QCOMPARE(_app->context.model<AgreementViewModel>().statusFilter(), std::nullopt);
        QTRY_COMPARE(list->cardCount(), 15);
        QCOMPARE(card(screen, 0)->agreement().id, u"AGR_000"_s);
        QCOMPARE(list->footer()->statusText(), u"Showing 15 of 40 agreements"_s);

        // The filter lives in the view model: a new visit shows it chosen.
        chooseStatus(screen, u"Expired"_s);
        // Deleting the screen takes it out of the window and its layout, while the view model
        // stays alive in the context. The new screen must then read its filter from there, even
        // though makeScreen() has loaded everything again.
        delete screen;
        AgreementListScreen *again = makeScreen();
        QCOMPARE(again->statusFilter()->comboBox()->currentText(), u"Expired"_s);
    }

    void cardsShowTheirRecordsOrTheirIdentifiers()
    {
        TenancyAgreement known = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        // Of the facts checked below, just the due day is set here. Rent, deposit, grace period
        // and lease dates come from the agreement() helper, so changing its defaults changes the
        // expected texts.
        known.rentDueDay = 1;
        known.termsText = u"   "_s;
        // None of the three identifiers exists in the seeded portfolio, so the card has to fall
        // back to them. The start in June 2025 is earlier than that of the known lease and puts
        // this card second.
        TenancyAgreement unknown = agreement(u"AGR_2"_s, u"TNT_X"_s, u"PROP_X"_s, u"UNIT_X"_s,
            AgreementStatus::terminated, at(2025, 6, 1));
        repos().agreements.agreements = { known, unknown };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 2);

        AgreementCard *first = card(screen, 0);
        QCOMPARE(first->titleText(), u"Asha Rao"_s);
        QCOMPARE(first->subtitleText(), u"A-101 \u2022 Lake View"_s);
        QStringList values;
        for (const AgreementCard::Fact &fact : first->facts())
            values << fact.caption + u": "_s + fact.value;
        QCOMPARE(values,
            QStringList({ u"Monthly Rent: \u20B918,000"_s, u"Security Deposit: \u20B936,000"_s,
                u"Due Day: 1st of month"_s, u"Grace Period: 3 Days"_s,
                u"Lease Period: 01 Jan 2026 - 01 Jan 2027"_s }));
        QCOMPARE(first->serviceChips(), QStringList { u"Wi-Fi: \u20B9500 (/month)"_s });
        // Terms of blanks alone still show their box.
        QVERIFY(first->showsTerms());
        QVERIFY(first->findChild<AppButton *>(u"editAgreementButton"_s));
        QVERIFY(first->findChild<AppButton *>(u"terminateAgreementButton"_s));
        QCOMPARE(first->accessibleName(), u"Asha Rao"_s);
        // Just the beginning is fixed: place, status, then the first fact, separated by commas.
        // Whatever follows may change without breaking the test.
        QVERIFY(first->accessibleDescription().startsWith(
            u"A-101 \u2022 Lake View, Active, Monthly Rent \u20B918,000"_s));

        AgreementCard *second = card(screen, 1);
        QCOMPARE(second->titleText(), u"Tenant ID: TNT_X"_s);
        QCOMPARE(second->subtitleText(), u"UNIT_X \u2022 PROP_X"_s);
        QVERIFY(second->serviceChips().isEmpty());
        QVERIFY(!second->showsTerms());
        QCOMPARE(second->statusSpec().label, u"Terminated"_s);
        // Only active agreements can be edited or terminated from the list.
        QVERIFY(second->findChild<AppButton *>(u"viewAgreementButton"_s));
        QVERIFY(!second->findChild<AppButton *>(u"editAgreementButton"_s));
        QVERIFY(!second->findChild<AppButton *>(u"terminateAgreementButton"_s));
    }

    // A reload that changes an agreement shows it on the card already there, with the buttons
    // of its new status acting on the new record.
    void aChangedAgreementIsShownOnItsCard()
    {
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        // A QPointer turns null when its card is deleted. Comparing it with the card at index 0
        // after each reload shows that the same widget was updated and not replaced.
        const QPointer<AgreementCard> shown = card(screen, 0);
        AgreementViewModel &agreements = _app->context.model<AgreementViewModel>();
        // Swaps the stored record, loads it through the view model and waits until the list has
        // finished refreshing, so the checks after a call see the updated card.
        const auto reloadWith = [&](const TenancyAgreement &changed) {
            repos().agreements.agreements = { changed };
            TestSupport::runSync(agreements.loadAgreements());
            QTRY_VERIFY(!screen->list()->isRefreshing());
        };

        TenancyAgreement ended = repos().agreements.agreements.first();
        ended.status = AgreementStatus::terminated;
        reloadWith(ended);
        QCOMPARE(card(screen, 0), shown.data());
        QCOMPARE(shown->statusSpec().label, u"Terminated"_s);
        QVERIFY(!shown->findChild<AppButton *>(u"editAgreementButton"_s));
        QVERIFY(!shown->findChild<AppButton *>(u"terminateAgreementButton"_s));

        // Rent and start date change along with the status. A card still holding the old record
        // would show 18,000 instead of 21,000, and its edit form would open with 1 January instead
        // of 1 February.
        TenancyAgreement renewed = ended;
        renewed.status = AgreementStatus::active;
        renewed.monthlyRent = 21000;
        renewed.startDate = at(2026, 2, 1);
        reloadWith(renewed);
        QCOMPARE(card(screen, 0), shown.data());
        QCOMPARE(shown->facts().first().value, u"\u20B921,000"_s);
        AppButton *edit = shown->findChild<AppButton *>(u"editAgreementButton"_s);
        QVERIFY(edit);
        QTRY_VERIFY(edit->isVisible());
        edit->click();
        QPointer<CreateAgreementDialog> form;
        // The extra parentheses hold an assignment, so every retry searches again until the form
        // exists.
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
        QCOMPARE(form->startDate(), renewed.startDate);
        // Waiting for the pointer to turn null shows that the closed form has been deleted.
        form->reject();
        QTRY_VERIFY(!form);
    }

    // In a window of 600 pixels or more the badge and buttons stand beside the names, where the
    // card has room for them (a card beside the docked sidebar is narrower than its window); in
    // a narrower window they wrap under them and the card grows to hold their lines. Buttons
    // never overlap or leave the card.
    void theActionsFollowTheWindowsWidth_data()
    {
        QTest::addColumn<int>("window"); // 0: the card is a window of its own
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("active"); // three buttons, else one
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide window") << 0 << 1000 << true << true;
        // At 700 pixels the window is past the breakpoint, but three buttons do not fit beside the
        // names, so a wide window alone is not enough.
        QTest::newRow("no room beside the names") << 0 << 700 << true << false;
        QTest::newRow("one button, at the breakpoint")
            << 0 << AgreementCard::breakpoint << false << true;
        QTest::newRow("one button, below it")
            << 0 << AgreementCard::breakpoint - 1 << false << false;
        QTest::newRow("phone") << 0 << 340 << true << false;
        // The card is 500 pixels wide, below the breakpoint, yet stays wide because its window has
        // 800. The next row is the opposite case: a wider card of 560 wraps because its window has
        // 599.
        QTest::newRow("a narrow card in a wide window") << 800 << 500 << false << true;
        QTest::newRow("a window below the breakpoint")
            << AgreementCard::breakpoint - 1 << 560 << false << false;
    }

    void theActionsFollowTheWindowsWidth()
    {
        QFETCH(int, window);
        QFETCH(int, width);
        QFETCH(bool, active);
        QFETCH(bool, wide);
        TenancyAgreement shown = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s,
            active ? AgreementStatus::active : AgreementStatus::expired);
        // Long terms make the card's height depend on its width, so heightForWidth() has wrapped
        // text to account for.
        shown.termsText = u"Rent is due by the fifth. "_s.repeated(20);
        // Declared before the card, so the card is destroyed first and leaves its parent. In the
        // other order the host would try to delete a child that lives on the stack.
        QWidget host;
        AgreementCard card({ .agreement = shown, .tenant = tenant(u"TNT_1"_s, u"Asha Rao"_s) },
            window > 0 ? &host : nullptr);
        QWidget *shownWindow = &card;
        if (window > 0) {
            host.resize(window, 900);
            shownWindow = &host;
        }
        card.setGeometry(0, 0, width, card.heightForWidth(width));
        shownWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(shownWindow));
        // Applied again once the window is exposed, so the checks see the card laid out at exactly
        // this width.
        card.setGeometry(0, 0, width, card.heightForWidth(width));
        QCOMPARE(card.isNarrowWindow(), shownWindow->width() < AgreementCard::breakpoint);
        QCOMPARE(card.isWide(), wide);

        const QList<AppButton *> buttons = card.findChildren<AppButton *>();
        QCOMPARE(buttons.size(), active ? 3 : 1);
        // This comes to 56 pixels. A button whose top lies above that line stands beside the
        // names; one at or below it has wrapped under them.
        const int namesBottom = 16 + 40; // the padding and the tile
        for (AppButton *button : buttons) {
            QVERIFY(button->isVisible());
            // geometry() is relative to a widget's parent, so this comparison holds as long as the
            // buttons are direct children of the card.
            QVERIFY(card.surfaceRect().contains(button->geometry()));
            QCOMPARE(button->geometry().top() < namesBottom, wide);
            for (AppButton *other : buttons)
                QVERIFY(other == button || !other->geometry().intersects(button->geometry()));
        }
    }

    // The list's margin follows the window's width too: 24 from 600 pixels, 12 below.
    void theMarginFollowsTheWindowsWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<int>("margin");
        // The sidebar leaves the list 800 - 260 = 540 pixels, which is under the breakpoint. The
        // margin must still be 24, because the window's 800 decides.
        QTest::newRow("beside the docked sidebar") << 800 << 260 << 24;
        QTest::newRow("wide") << 1100 << 0 << 24;
        QTest::newRow("narrow window") << 599 << 0 << 12;
    }
    void theMarginFollowsTheWindowsWidth()
    {
        QFETCH(int, window);
        QFETCH(int, sidebar);
        QFETCH(int, margin);
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        _window->layout()->setContentsMargins(sidebar, 0, 0, 0); // where the sidebar stands
        AgreementListScreen *screen = makeScreen();
        // Resized after the screen was made in the 1100 pixel window, so in the narrow rows the
        // margin and the card have to follow a live change.
        _window->resize(window, 800);
        QTRY_COMPARE(screen->list()->widget()->layout()->contentsMargins().left(), margin);
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        QTRY_COMPARE(card(screen, 0)->isNarrowWindow(), window < AgreementCard::breakpoint);
    }

    // "View / Print" opens the sheet; "Edit / Services" and "New Agreement" the form.
    void theButtonsOpenTheirDialogs()
    {
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        card(screen, 0)->findChild<AppButton *>(u"viewAgreementButton"_s)->click();
        QPointer<AgreementDetailDialog> sheet;
        QTRY_VERIFY((sheet = _window->findChild<AgreementDetailDialog *>()));
        QCOMPARE(sheet->shownAgreement().id, u"AGR_1"_s);
        sheet->reject();
        QTRY_VERIFY(!sheet);

        card(screen, 0)->findChild<AppButton *>(u"editAgreementButton"_s)->click();
        QPointer<CreateAgreementDialog> form;
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
        // Editing and creating share one dialog class, so finding the form is not enough and its
        // mode is checked as well.
        QVERIFY(form->_isEdit());
        form->reject();
        QTRY_VERIFY(!form);

        screen->findChild<AppButton *>(u"newAgreementButton"_s)->click();
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
        QVERIFY(!form->_isEdit());
        form->reject();
        QTRY_VERIFY(!form);
    }

    // A unit shared by two leases stays occupied until the last one ends.
    void terminatingTheLastLeaseFreesTheUnit()
    {
        // Two tenants hold UNIT_1. AGR_1 starts later and is therefore card 0, with AGR_2 as card
        // 1.
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s),
                  agreement(u"AGR_2"_s, u"TNT_2"_s, u"PROP_1"_s, u"UNIT_1"_s,
                      AgreementStatus::active, at(2025, 12, 1)) };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 2);
        PropertyViewModel &properties = _app->context.model<PropertyViewModel>();

        // Cancelled: nothing changes.
        card(screen, 0)->findChild<AppButton *>(u"terminateAgreementButton"_s)->click();
        ConfirmDialog *question = confirmation();
        QVERIFY(question);
        QCOMPARE(question->findChildren<QLabel *>().first()->text(), u"Terminate Agreement"_s);
        QVERIFY(question->isDestructive());
        // Taken before the click, because the dialog is deleted afterwards and the plain pointer
        // would then dangle.
        const QPointer<ConfirmDialog> asked(question);
        question->cancelButton()->click();
        // The dialog goes once its answer has reached the action.
        QTRY_VERIFY(!asked);
        // Counting calls proves that no write was attempted, which an unchanged status alone would
        // not show.
        QCOMPARE(repos().agreements.callCount(u"updateAgreementStatus"_s), 0);

        card(screen, 0)->findChild<AppButton *>(u"terminateAgreementButton"_s)->click();
        confirmation()->confirmButton()->click();
        QTRY_COMPARE(repos().agreements.find(u"AGR_1"_s)->status, AgreementStatus::terminated);
        // The unit is looked at once the property view model is idle. AGR_2 is still active, so
        // the unit has to stay occupied.
        QTRY_VERIFY(!properties.isLoading());
        QCOMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::occupied);

        // The terminated card lost its actions; the other lease is still active.
        // The cards are made again over a few turns after the reload.
        QTRY_VERIFY(card(screen, 0)
            && !card(screen, 0)->findChild<AppButton *>(u"terminateAgreementButton"_s));
        QTRY_VERIFY(card(screen, 1));
        card(screen, 1)->findChild<AppButton *>(u"terminateAgreementButton"_s)->click();
        confirmation()->confirmButton()->click();
        // With AGR_2 ended no active lease is left on UNIT_1. The stored unit is checked first,
        // then the copy held by the view model.
        QTRY_COMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::available);
        // The units are read again, so unit screens show it free.
        QTRY_COMPARE(properties.units().first().status, UnitStatus::available);
        QVERIFY(_notices.notices.isEmpty());
    }

    void aFailedTerminationIsShownAndNothingEscapes()
    {
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        // Makes the status update fail in the repository. The error must arrive at the presenter
        // as a general message, and both the lease and its unit must keep their status, so the
        // unit is not freed when the termination could not be stored.
        repos().agreements.failOn(u"updateAgreementStatus"_s);
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        card(screen, 0)->findChild<AppButton *>(u"terminateAgreementButton"_s)->click();
        confirmation()->confirmButton()->click();
        QTRY_VERIFY(!_notices.notices.isEmpty());
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), u"An unexpected error occurred. Please try again."_s);
        QCOMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::occupied);
        QCOMPARE(repos().agreements.find(u"AGR_1"_s)->status, AgreementStatus::active);
    }
};

// The class is declared in a .cpp file, so the output of moc for it has to be included after it.
TOLVEX_TEST_MAIN(TestAgreementListScreen)
#include "tst_agreement_list_screen.moc"
