#include "support/screen_input.h"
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
#include "shared/components/app_card.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/card_list_view.h"
#include "shared/components/list_pager.h"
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
#include <QSignalSpy>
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
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;
    TestSupport::RecordingNoticePresenter _notices;

    TestSupport::MemoryRepositories &repos() { return _app->repos; }

    void seedPortfolio()
    {
        repos().properties.properties = { AgreementRecords::property(u"PROP_1"_s, u"Lake View"_s) };
        Unit shared = unit(u"UNIT_1"_s, u"PROP_1"_s, u"A-101"_s);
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
        for (int i = 0; i < count; ++i) {
            const bool expired = expiredEvery > 0 && i % expiredEvery == 0;
            repos().agreements.agreements.append(
                agreement(u"AGR_%1"_s.arg(i, 3, 10, QChar(u'0')), u"TNT_1"_s, u"PROP_1"_s,
                    u"UNIT_1"_s, expired ? AgreementStatus::expired : AgreementStatus::active,
                    at(2026, 1, 1).addDays(-i)));
        }
    }

    AgreementListScreen *makeScreen()
    {
        _app->loadAll();
        auto *screen = new AgreementListScreen(_app->context, _window.get());
        _window->layout()->addWidget(screen);
        return screen;
    }

    static const AgreementCardDelegate::Row &row(AgreementListScreen *screen, int index)
    {
        return screen->rows().row(index);
    }
    static AgreementCardDelegate::Face face(AgreementListScreen *screen, int index)
    {
        return AgreementCardDelegate::faceOf(row(screen, index));
    }
    // Clicks button `part` of card `index`, as the user does.
    static void press(AgreementListScreen *screen, int index, const QString &part)
    {
        QVERIFY(TestSupport::clickCard(*screen->list(), index, part));
    }

    static void chooseStatus(AgreementListScreen *screen, const QString &label)
    {
        QComboBox *combo = screen->statusFilter()->comboBox();
        const int index = combo->findText(label);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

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

    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        CurrencyFormatter::setCurrency(u"INR"_s, u"\u20B9"_s);
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
        seedPortfolio();
        _window = std::make_unique<QWidget>();
        new QVBoxLayout(_window.get());
        _window->resize(1100, 800);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanup()
    {
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
        _platform.reset();
    }

    void showsFifteenAtATime_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("none") << 0 << QList<int> { 0 };
        QTest::newRow("1") << 1 << QList<int> { 1 };
        QTest::newRow("15") << 15 << QList<int> { 15 };
        QTest::newRow("16") << 16 << QList<int> { 15, 16 };
        QTest::newRow("31") << 31 << QList<int> { 15, 30, 31 };
        QTest::newRow("40") << 40 << QList<int> { 15, 30, 40 };
        QTest::newRow("2000") << 2000 << QList<int> { 15, 30 };
    }

    void showsFifteenAtATime()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, steps);
        seedAgreements(total);
        AgreementListScreen *screen = makeScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), steps.first());
        if (total == 0) {
            QTRY_VERIFY(list->showsEmptyState());
            return;
        }
        if (steps.size() > 1)
            QCOMPARE(list->footer()->statusText(),
                u"Showing %1 of %2 agreements"_s.arg(steps.first()).arg(total));
        // Newest start first.
        QCOMPARE(row(screen, 0).agreement.id, u"AGR_000"_s);
        list->pager().setPauseMs(0); // the step on the next turn of the loop
        QSignalSpy stepped(&list->pager(), &ListPager::changed);
        for (int i = 1; i < steps.size(); ++i) {
            list->pager().loadMore();
            QVERIFY(list->footer()->showsSpinner());
            QVERIFY(stepped.wait());
            QCOMPARE(list->cardCount(), steps[i]);
        }
        QCOMPARE(list->footer()->statusText(),
            steps.last() == total
                ? u"All %1 agreements loaded"_s.arg(total)
                : u"Showing %1 of %2 agreements"_s.arg(steps.last()).arg(total));
        // The bar of how far along the list is, while some are still to come.
        QCOMPARE(list->footer()->showsProgressBar(), steps.last() < total);
    }

    // A filter change starts again at fifteen; "All Statuses" shows everything again.
    void theFilterStartsAgainAtTheFirstPage()
    {
        seedAgreements(40, 2);
        AgreementListScreen *screen = makeScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 15);
        QVERIFY(TestSupport::scrollToTheEnd(*list));
        QCOMPARE(list->cardCount(), 30);

        chooseStatus(screen, u"Expired"_s);
        QCOMPARE(_app->context.model<AgreementViewModel>().statusFilter(),
            std::optional(AgreementStatus::expired));
        QTRY_COMPARE(list->cardCount(), 15);
        QCOMPARE(list->footer()->statusText(), u"Showing 15 of 20 agreements"_s);
        for (int i = 0; i < list->cardCount(); ++i)
            QCOMPARE(row(screen, i).agreement.status, AgreementStatus::expired);

        chooseStatus(screen, u"Terminated"_s);
        QTRY_VERIFY(list->showsEmptyState());
        QStringList emptyTexts;
        for (const QLabel *label : list->emptyState()->findChildren<QLabel *>())
            emptyTexts << label->text();
        QVERIFY(emptyTexts.contains(u"No agreements found"_s));

        chooseStatus(screen, u"All Statuses"_s);
        QCOMPARE(_app->context.model<AgreementViewModel>().statusFilter(), std::nullopt);
        QTRY_COMPARE(list->cardCount(), 15);
        QCOMPARE(row(screen, 0).agreement.id, u"AGR_000"_s);
        QCOMPARE(list->footer()->statusText(), u"Showing 15 of 40 agreements"_s);

        // The filter lives in the view model: a new visit shows it chosen.
        chooseStatus(screen, u"Expired"_s);
        delete screen;
        AgreementListScreen *again = makeScreen();
        QCOMPARE(again->statusFilter()->comboBox()->currentText(), u"Expired"_s);
    }

    void cardsShowTheirRecordsOrTheirIdentifiers()
    {
        TenancyAgreement known = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        known.rentDueDay = 1;
        known.termsText = u"   "_s;
        TenancyAgreement unknown = agreement(u"AGR_2"_s, u"TNT_X"_s, u"PROP_X"_s, u"UNIT_X"_s,
            AgreementStatus::terminated, at(2025, 6, 1));
        repos().agreements.agreements = { known, unknown };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 2);

        const AgreementCardDelegate::Face first = face(screen, 0);
        QCOMPARE(first.title, u"Asha Rao"_s);
        QCOMPARE(first.subtitle, u"A-101 \u2022 Lake View"_s);
        QStringList values;
        for (const AgreementCardDelegate::Fact &fact : first.facts)
            values << fact.caption + u": "_s + fact.value;
        QCOMPARE(values,
            QStringList({ u"Monthly Rent: \u20B918,000"_s, u"Security Deposit: \u20B936,000"_s,
                u"Due Day: 1st of month"_s, u"Grace Period: 3 Days"_s,
                u"Lease Period: 01 Jan 2026 - 01 Jan 2027"_s }));
        QCOMPARE(first.chips, QStringList { u"Wi-Fi: \u20B9500 (/month)"_s });
        // Terms of blanks alone still show their box.
        QVERIFY(first.showsTerms);
        CardListView *list = screen->list();
        QCOMPARE(TestSupport::cardParts(*list, 0),
            (QStringList { u"view"_s, u"edit"_s, u"terminate"_s }));
        QCOMPARE(TestSupport::cardName(*list, 0), u"Asha Rao"_s);
        QVERIFY(TestSupport::cardDescription(*list, 0)
                    .startsWith(u"A-101 \u2022 Lake View, Active, Monthly Rent \u20B918,000"_s));

        const AgreementCardDelegate::Face second = face(screen, 1);
        QCOMPARE(second.title, u"Tenant ID: TNT_X"_s);
        QCOMPARE(second.subtitle, u"UNIT_X \u2022 PROP_X"_s);
        QVERIFY(second.chips.isEmpty());
        QVERIFY(!second.showsTerms);
        QCOMPARE(second.status.label, u"Terminated"_s);
        // Only active agreements can be edited or terminated from the list.
        QCOMPARE(TestSupport::cardParts(*list, 1), QStringList { u"view"_s });
    }

    // A reload that changes an agreement shows it on its card, with the buttons of its new
    // status acting on the new record.
    void aChangedAgreementIsShownOnItsCard()
    {
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        AgreementListScreen *screen = makeScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 1);
        QSignalSpy resets(list->cards(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(list->cards(), &QAbstractItemModel::dataChanged);
        AgreementViewModel &agreements = _app->context.model<AgreementViewModel>();
        const auto reloadWith = [&](const TenancyAgreement &changed) {
            repos().agreements.agreements = { changed };
            TestSupport::runSync(agreements.loadAgreements());
            QTRY_VERIFY(!list->isReloading());
        };

        TenancyAgreement ended = repos().agreements.agreements.first();
        ended.status = AgreementStatus::terminated;
        reloadWith(ended);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(face(screen, 0).status.label, u"Terminated"_s);
        QCOMPARE(TestSupport::cardParts(*list, 0), QStringList { u"view"_s });

        TenancyAgreement renewed = ended;
        renewed.status = AgreementStatus::active;
        renewed.monthlyRent = 21000;
        renewed.startDate = at(2026, 2, 1);
        reloadWith(renewed);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(face(screen, 0).facts.first().value, u"\u20B921,000"_s);
        press(screen, 0, u"edit"_s);
        QPointer<CreateAgreementDialog> form;
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
        QCOMPARE(form->startDate(), renewed.startDate);
        form->reject();
        QTRY_VERIFY(!form);
    }

    // In a window of 600 pixels or more the badge and buttons stand beside the names, where the
    // card has room for them (a card beside the docked sidebar is narrower than its window); in
    // a narrower window they wrap under them and the card grows to hold their lines. Buttons
    // never overlap or leave the card.
    void theActionsFollowTheWindowsWidth_data()
    {
        QTest::addColumn<int>("window"); // 0: as wide as the card
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("active"); // three buttons, else one
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide window") << 0 << 1000 << true << true;
        QTest::newRow("no room beside the names") << 0 << 700 << true << false;
        QTest::newRow("one button, at the breakpoint")
            << 0 << AgreementCardDelegate::breakpoint << false << true;
        QTest::newRow("one button, below it")
            << 0 << AgreementCardDelegate::breakpoint - 1 << false << false;
        QTest::newRow("phone") << 0 << 340 << true << false;
        QTest::newRow("a narrow card in a wide window") << 800 << 500 << false << true;
        QTest::newRow("a window below the breakpoint")
            << AgreementCardDelegate::breakpoint - 1 << 560 << false << false;
    }

    void theActionsFollowTheWindowsWidth()
    {
        QFETCH(int, window);
        QFETCH(int, width);
        QFETCH(bool, active);
        QFETCH(bool, wide);
        TenancyAgreement shown = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s,
            active ? AgreementStatus::active : AgreementStatus::expired);
        shown.termsText = u"Rent is due by the fifth. "_s.repeated(20);
        AgreementCardDelegate::Rows rows(&AgreementCardDelegate::readOut);
        rows.setShownLimit(1);
        rows.setRows({ { .agreement = shown, .tenant = tenant(u"TNT_1"_s, u"Asha Rao"_s) } });
        AgreementCardDelegate cards(rows, {});
        const bool narrowWindow = (window > 0 ? window : width) < AgreementCardDelegate::breakpoint;
        cards.setNarrowWindow(narrowWindow);
        const int cardWidth = width; // with the room for its shadow
        QCOMPARE(AgreementCardDelegate::isWide(rows.row(0), cardWidth, narrowWindow), wide);

        const QModelIndex index = rows.index(0, 0);
        const QSize size(cardWidth, cards.heightFor(index, cardWidth));
        const QRect surface = QRect(QPoint(0, 0), size).marginsRemoved(AppCard::shadowMargins());
        const QList<CardPart> buttons = cards.parts(index, size);
        QCOMPARE(buttons.size(), active ? 3 : 1);
        const int namesBottom = surface.top() + 16 + 40; // the padding and the tile
        for (const CardPart &button : buttons) {
            QVERIFY(!button.rect.isEmpty());
            QVERIFY(surface.contains(button.rect));
            QCOMPARE(button.rect.top() < namesBottom, wide);
            for (const CardPart &other : buttons)
                QVERIFY(other.name == button.name || !other.rect.intersects(button.rect));
        }
    }

    // The list's margin and the cards' arrangement follow the window's width too: 24 from 600
    // pixels, 12 below; a window of 600 or more lays the actions beside the names where the
    // card has room for them.
    void theMarginFollowsTheWindowsWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<int>("margin");
        QTest::newRow("beside the docked sidebar") << 900 << 260 << 24;
        QTest::newRow("wide") << 1100 << 0 << 24;
        QTest::newRow("narrow window") << 599 << 0 << 12;
    }
    void theMarginFollowsTheWindowsWidth()
    {
        QFETCH(int, window);
        QFETCH(int, sidebar);
        QFETCH(int, margin);
        repos().agreements.agreements = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s,
            u"UNIT_1"_s, AgreementStatus::expired) };
        _window->layout()->setContentsMargins(sidebar, 0, 0, 0); // where the sidebar stands
        AgreementListScreen *screen = makeScreen();
        _window->resize(window, 800);
        CardListView *list = screen->list();
        QTRY_COMPARE(list->contentMargins().left(), margin);
        QTRY_COMPARE(list->cardCount(), 1);
        const bool narrow = window < AgreementCardDelegate::breakpoint;
        QTRY_COMPARE(screen->cards().isNarrowWindow(), narrow);
        QTRY_VERIFY(list->isSettled());
        // The one button stands on the head line beside the names, or on a line under them.
        const QRect card = list->visualRect(list->model()->index(0, 0));
        const QRect view = list->partRect(0, u"view"_s);
        QVERIFY(!view.isEmpty());
        const int namesBottom
            = card.top() + AppCard::shadowMargins().top() + 16 + 40; // the padding and the tile
        QCOMPARE(view.top() < namesBottom, !narrow);
    }

    // "View / Print" opens the sheet; "Edit / Services" and "New Agreement" the form.
    void theButtonsOpenTheirDialogs()
    {
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        press(screen, 0, u"view"_s);
        QPointer<AgreementDetailDialog> sheet;
        QTRY_VERIFY((sheet = _window->findChild<AgreementDetailDialog *>()));
        QCOMPARE(sheet->shownAgreement().id, u"AGR_1"_s);
        sheet->reject();
        QTRY_VERIFY(!sheet);

        press(screen, 0, u"edit"_s);
        QPointer<CreateAgreementDialog> form;
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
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
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s),
                  agreement(u"AGR_2"_s, u"TNT_2"_s, u"PROP_1"_s, u"UNIT_1"_s,
                      AgreementStatus::active, at(2025, 12, 1)) };
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 2);
        PropertyViewModel &properties = _app->context.model<PropertyViewModel>();

        // Cancelled: nothing changes.
        press(screen, 0, u"terminate"_s);
        ConfirmDialog *question = confirmation();
        QVERIFY(question);
        QCOMPARE(question->findChildren<QLabel *>().first()->text(), u"Terminate Agreement"_s);
        QVERIFY(question->isDestructive());
        const QPointer<ConfirmDialog> asked(question);
        question->cancelButton()->click();
        // The dialog goes once its answer has reached the action.
        QTRY_VERIFY(!asked);
        QCOMPARE(repos().agreements.callCount(u"updateAgreementStatus"_s), 0);

        press(screen, 0, u"terminate"_s);
        confirmation()->confirmButton()->click();
        QTRY_COMPARE(repos().agreements.find(u"AGR_1"_s)->status, AgreementStatus::terminated);
        QTRY_VERIFY(!properties.isLoading());
        QCOMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::occupied);

        // The terminated card lost its actions; the other lease is still active.
        QTRY_COMPARE(TestSupport::cardParts(*screen->list(), 0), QStringList { u"view"_s });
        press(screen, 1, u"terminate"_s);
        confirmation()->confirmButton()->click();
        QTRY_COMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::available);
        // The units are read again, so unit screens show it free.
        QTRY_COMPARE(properties.units().first().status, UnitStatus::available);
        QVERIFY(_notices.notices.isEmpty());
    }

    void aFailedTerminationIsShownAndNothingEscapes()
    {
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        repos().agreements.failOn(u"updateAgreementStatus"_s);
        AgreementListScreen *screen = makeScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        press(screen, 0, u"terminate"_s);
        confirmation()->confirmButton()->click();
        QTRY_VERIFY(!_notices.notices.isEmpty());
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), u"An unexpected error occurred. Please try again."_s);
        QCOMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::occupied);
        QCOMPARE(repos().agreements.find(u"AGR_1"_s)->status, AgreementStatus::active);
    }
};

TOLVEX_TEST_MAIN(TestAgreementListScreen)
#include "tst_agreement_list_screen.moc"
