/*
 * Drives the tenant portal screen as a renter would see it and reads the result back by looking up
 * child widgets by object name. A test first bends the in-memory records of the Portal object,
 * then calls open(), which signs Mira in, builds the screen and waits for its first load; records
 * changed after that would come too late for the page under test. The last test instead runs the
 * whole app shell over the same repositories, to watch one renter follow another in a single
 * window. init() and cleanup() rebuild the platform, portal and presenter around each test and
 * each data row.
 */
#include "features/tenant_portal/portal_fixture.h"
#include "support/fake_platform.h"
#include "support/fake_sync_service.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "app/app_shell.h"
#include "app/real_estate_app.h"
#include "core/errors/error_handler.h"
#include "core/utils/currency_formatter.h"
#include "features/tenant_portal/tenant_portal_screen.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "shared/components/app_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"

#include <QScrollArea>

using namespace Qt::StringLiterals;
using namespace PortalFixture;

namespace {

// Searches the whole subtree, not just direct children, and gives null when no object has both the
// name and the type T. The QWidget default suits checks that only ask whether something exists.
template<typename T = QWidget> T *child(const QObject &parent, const QString &name)
{
    return parent.findChild<T *>(name);
}

// A missing label gives an empty string instead of a crash. A comparison with real text then fails
// cleanly, but a comparison with QString() passes both for an empty label and for none at all.
QString textOf(const QObject &parent, const QString &name)
{
    const auto *label = child<QLabel>(parent, name);
    return label ? label->text() : QString();
}

// Every text a label of the window holds now, shown or about to be.
QStringList shownTexts(const QWidget &root)
{
    QStringList texts;
    // findChildren does not look at visibility, so hidden labels count too. That makes the search
    // strict when a test asserts that some text is nowhere in the window.
    for (const QLabel *label : root.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The card of the list whose property `key` is `id`.
QWidget *cardOf(const QWidget &screen, const QString &name, const char *key, const QString &id)
{
    // Cards of one list share an object name, so the dynamic property tells them apart. A card
    // without the property reads as an empty string and cannot match a real id.
    for (QWidget *card : screen.findChildren<QWidget *>(name)) {
        if (card->property(key).toString() == id)
            return card;
    }
    return nullptr;
}

} // namespace

// The portal screen over the view model and two renters' records: what it shows, in which
// order of precedence, and which receipts it offers.
class TestTenantPortalScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::FakePlatform> _platform;
    // Lives as long as the test object because ErrorHandler gets a plain pointer to it; init()
    // empties it so that one test's notices do not count in the next.
    TestSupport::RecordingNoticePresenter _notices;
    std::unique_ptr<Portal> _portal;
    // Built over the view model and session inside _portal, so it has to be destroyed before
    // _portal.
    std::unique_ptr<TenantPortalScreen> _screen;

    Portal &portal() { return *_portal; }

    // Mira signed in; the screen shown at the given width, its first load finished.
    TenantPortalScreen &open(int width = 1000, bool settle = true)
    {
        // A user whom a test signed in beforehand is kept; Mira is only the default.
        if (!_portal->session.currentUser())
            _portal->session.setUser(mira());
        _screen = std::make_unique<TenantPortalScreen>(_portal->vm(), _portal->session);
        _screen->resize(width, 900);
        _screen->show();
        // A load that never ends shows in the test's next check.
        if (settle && !QTest::qWaitFor([this] {
                // Both conditions are needed: a view model that has not begun to load may also
                // report that it is not loading, so the tenant read must have been made before the
                // flag means that the load is over.
                return _portal->repos.tenants.callCount(u"getTenantByUserId"_s) > 0
                    && !_portal->vm().isLoading();
            }))
            qWarning("The portal's first load did not end");
        return *_screen;
    }

    // Which face the screen shows: loading, noLease or page.
    QString face() const
    {
        // The faces are told apart by which named widget exists, asked in this order. If none
        // does, "none" comes back, so a failed comparison prints a readable value.
        if (child(*_screen, u"portalLoading"_s))
            return u"loading"_s;
        if (child(*_screen, u"portalNoLease"_s))
            return u"noLease"_s;
        if (child(*_screen, u"portalPage"_s))
            return u"page"_s;
        return u"none"_s;
    }

private slots:
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        // The clock is fixed before the portal is built, so whatever depends on today's date does
        // not follow the real calendar.
        _platform->clock.set(QDateTime(today(), QTime(9, 0)));
        _notices.clear();
        ErrorHandler::setPresenter(&_notices);
        _portal = std::make_unique<Portal>();
    }
    void cleanup()
    {
        // The order matters: the screen goes before the portal it is built over, and the fake
        // platform goes last because the others run on it.
        _screen.reset();
        _portal.reset();
        // Takes back the pointer to _notices, so the handler does not keep it beyond the test.
        ErrorHandler::setPresenter(nullptr);
        _platform.reset();
    }

    // Spinner until the first load has ended, then the no-lease message with the user's name,
    // or the page.
    void precedence_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("active lease") << u"lease"_s << u"page"_s;
        // Both no-lease rows end at the same face by different routes: here the tenant record
        // exists without an active agreement, in the next row there is no tenant at all.
        QTest::newRow("lease terminated") << u"terminated"_s << u"noLease"_s;
        QTest::newRow("no tenant record") << u"noTenant"_s << u"noLease"_s;
    }
    void precedence()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        // Index 0 is Mira's agreement, and the first tenant removed below is hers too. Both
        // changes come before open() so that the first load already sees them.
        if (situation == u"terminated"_s)
            portal().repos.agreements.agreements[0].status = AgreementStatus::terminated;
        if (situation == u"noTenant"_s)
            portal().repos.tenants.tenants.removeFirst();
        // Holding the tenant read freezes the load in its middle, which makes the loading face
        // observable instead of a matter of timing.
        portal().repos.tenants.hold(u"getTenantByUserId"_s);
        open(1000, false);
        QCOMPARE(face(), u"loading"_s); // before the first frame: no flash of an empty portal
        // Waits until the load has really reached the held read; the face must still be the
        // spinner then.
        QTRY_COMPARE(portal().repos.tenants.waiting(), 1);
        QCOMPARE(face(), u"loading"_s);

        // The load goes on only as the event loop runs, hence the retrying comparison after the
        // release.
        portal().repos.tenants.release();
        QTRY_COMPARE(face(), expected);
        if (expected == u"noLease"_s) {
            // In the "no tenant record" row Mira's record is gone, so the name in this message has
            // to come from the signed-in user.
            const QStringList texts = shownTexts(*_screen);
            QVERIFY(texts.contains(u"No active lease found"_s));
            QVERIFY(texts.contains(u"Your user profile (Mira Sen) does not have an active tenancy "
                                   "agreement assigned by the property owner."_s));
        } else {
            QVERIFY(shownTexts(*_screen).contains(u"Welcome, Mira Sen"_s));
        }
        // One load per screen.
        QCOMPARE(portal().repos.tenants.callCount(u"getTenantByUserId"_s), 1);
    }

    void leaseCard()
    {
        TenantPortalScreen &screen = open();
        // The lookups below start from the card, so a label of the same name elsewhere on the page
        // cannot satisfy them.
        const QWidget *card = child(screen, u"leaseCard"_s);
        QVERIFY(card);
        QCOMPARE(textOf(*card, u"leaseUnit"_s), u"A-101"_s);
        QCOMPARE(textOf(*card, u"leaseProperty"_s), u"Lake View • Pune"_s);
        QCOMPARE(textOf(*card, u"leaseRent"_s), CurrencyFormatter::format(18000));
        QCOMPARE(textOf(*card, u"leaseDueDay"_s), u"Due on 5th of month"_s);
        // Written out in full, unlike the rent above, so it also pins the rupee sign and the digit
        // grouping, which a comparison through CurrencyFormatter would simply follow.
        QCOMPARE(textOf(*card, u"leaseDeposit"_s), u"Deposit: ₹36,000"_s);
        QCOMPARE(textOf(*card, u"leasePeriod"_s), u"Lease: 01 Jan 2026 to 01 Dec 2026"_s);
    }

    void dueCards()
    {
        // The electricity bill falls due after today: its date stays grey.
        portal().repos.bills.bills[1].dueDate = at(QDate(2026, 3, 25));
        TenantPortalScreen &screen = open();
        // Mira has four bills, but only the March rent and the electricity bill are open, so two
        // cards are expected.
        const QList<QWidget *> cards = screen.findChildren<QWidget *>(u"dueCard"_s);
        QCOMPARE(cards.size(), 2);

        const QWidget *rent = cardOf(screen, u"dueCard"_s, "billId", u"BILL_A_RENT_03"_s);
        QVERIFY(rent);
        QCOMPARE(child<IconGlyph>(*rent, u"dueIcon"_s)->name(), u"house"_s);
        QCOMPARE(textOf(*rent, u"dueTitle"_s), u"Rent • March 2026"_s);
        const auto *rentDue = child<ThemedLabel>(*rent, u"dueDate"_s);
        QCOMPARE(rentDue->text(), u"Due Date: 05 Mar 2026"_s);
        // The rent's date has passed and takes the owed colour. The muted role checked on the
        // electricity card is the other side of the same rule.
        QCOMPARE(rentDue->resolvedColor(), PortalColors::owed());
        QCOMPARE(textOf(*rent, u"dueBalance"_s), CurrencyFormatter::format(18000));
        QCOMPARE(child<StatusBadge>(*rent, u"dueStatus"_s)->spec().label, u"Overdue"_s);

        const QWidget *power = cardOf(screen, u"dueCard"_s, "billId", u"BILL_A_POWER_02"_s);
        QCOMPARE(child<IconGlyph>(*power, u"dueIcon"_s)->name(), u"bolt"_s);
        QCOMPARE(child<ThemedLabel>(*power, u"dueDate"_s)->role(), TextRole::muted);
        QCOMPARE(textOf(*power, u"dueBalance"_s), CurrencyFormatter::format(1400));
        QCOMPARE(child<StatusBadge>(*power, u"dueStatus"_s)->spec().label, u"Partially Paid"_s);
        QVERIFY(!child(screen, u"noDuesCard"_s));
    }

    void onlyUpcomingBillsMeanNoPendingDues()
    {
        // Indexes 0 and 1 are the two bills that otherwise get a card. One becomes upcoming and
        // one paid, so this covers both ways in which a bill stops being due.
        portal().repos.bills.bills[0].status = BillStatus::upcoming;
        portal().repos.bills.bills[1].status = BillStatus::paid;
        TenantPortalScreen &screen = open();
        QVERIFY(screen.findChildren<QWidget *>(u"dueCard"_s).isEmpty());
        QCOMPARE(
            textOf(screen, u"noDuesText"_s), u"No pending dues! All invoices are fully cleared."_s);
    }

    // "Receipt PDF" only where the bill of the payment is listed and the unit is known.
    void receiptButtons_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("withButton");
        QTest::addColumn<QString>("unitText");
        QTest::newRow("all known")
            << QString() << QStringList { u"PAY_A1"_s, u"PAY_A2"_s } << u"A-101"_s;
        // PAY_A1 belongs to the bill at index 3, which this row removes, so only PAY_A2 keeps its
        // button.
        QTest::newRow("bill gone") << u"dropBill"_s << QStringList { u"PAY_A2"_s } << u"A-101"_s;
        // The unit is shared by all receipts of the lease, so without it both buttons go and the
        // lease card falls back to a general text.
        QTest::newRow("unit missing") << u"dropUnit"_s << QStringList {} << u"Unit Assigned"_s;
    }
    void receiptButtons()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, withButton);
        QFETCH(QString, unitText);
        if (change == u"dropBill"_s)
            portal().repos.bills.bills.removeAt(3);
        if (change == u"dropUnit"_s)
            portal().repos.units.units.removeFirst();
        TenantPortalScreen &screen = open();
        QCOMPARE(textOf(screen, u"leaseUnit"_s), unitText);
        // Two cards in each row: a missing bill or unit withholds the button, never the payment
        // itself.
        QCOMPARE(screen.findChildren<QWidget *>(u"paymentCard"_s).size(), 2);
        for (const QString &id : { u"PAY_A1"_s, u"PAY_A2"_s }) {
            const QWidget *card = cardOf(screen, u"paymentCard"_s, "paymentId", id);
            QVERIFY(card);
            QCOMPARE(child(*card, u"receiptButton"_s) != nullptr, withButton.contains(id));
        }
    }

    void paymentCardsShowTheReceiptNumberOrTheIdentifier()
    {
        TenantPortalScreen &screen = open();
        const QList<QWidget *> cards = screen.findChildren<QWidget *>(u"paymentCard"_s);
        // Latest payment first.
        QCOMPARE(cards.at(0)->property("paymentId").toString(), u"PAY_A2"_s);
        // PAY_A2 has no receipt number to show, so its identifier stands in; the older payment
        // below shows its own number, RCPT-A-1.
        QCOMPARE(textOf(*cards.at(0), u"paymentReceipt"_s), u"Receipt #: PAY_A2"_s);
        QCOMPARE(textOf(*cards.at(0), u"paymentMethod"_s), u"UPI / QR • Paid on 02 Mar 2026"_s);
        QCOMPARE(textOf(*cards.at(0), u"paymentAmount"_s), CurrencyFormatter::format(1000));
        QCOMPARE(textOf(*cards.at(1), u"paymentReceipt"_s), u"Receipt #: RCPT-A-1"_s);
    }

    void noPaymentsYet()
    {
        // Removes the payments of both renters before the load, so the list is empty from the
        // start.
        portal().repos.payments.payments.clear();
        TenantPortalScreen &screen = open();
        QVERIFY(screen.findChildren<QWidget *>(u"paymentCard"_s).isEmpty());
        QCOMPARE(textOf(screen, u"noPaymentsText"_s), u"No payments recorded yet."_s);
    }

    void receiptButtonPrintsThatPaymentsReceipt()
    {
        TenantPortalScreen &screen = open();
        QWidget *card = cardOf(screen, u"paymentCard"_s, "paymentId", u"PAY_A1"_s);
        auto *button = child<AppButton>(*card, u"receiptButton"_s);
        QCOMPARE(button->text(), u"Receipt PDF"_s);
        QCOMPARE(button->iconName(), u"download"_s);
        button->click();
        // Printing finishes after click() has returned, so the test retries. A failed comparison
        // leaves the test here, which keeps first() below from running on an empty list.
        QTRY_COMPARE(_platform->documentOutput.printed.size(), 1);
        QCOMPARE(_platform->documentOutput.printed.first().jobName, u"Receipt_RCPT-A-1.pdf"_s);
        QCOMPARE(_platform->documentOutput.printed.first().pageCount, 1);
        // A failure presented through ErrorHandler would be recorded here, so an empty list shows
        // that the print ended without a message.
        QVERIFY(_notices.notices.isEmpty());
    }

    void termsSection_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addColumn<bool>("withTerms");
        QTest::newRow("text and terms") << true << true;
        QTest::newRow("text only") << true << false;
        QTest::newRow("terms only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void termsSection()
    {
        QFETCH(bool, withText);
        QFETCH(bool, withTerms);
        auto &repos = portal().repos;
        // The free text is optional in the agreement; the row decides between a value and none,
        // and the listed terms are cleared separately.
        repos.agreements.agreements[0].termsText
            = withText ? std::optional<QString>(u"11-month lease."_s) : std::nullopt;
        if (!withTerms)
            repos.agreements.terms.clear();
        TenantPortalScreen &screen = open();
        const QWidget *section = child(screen, u"termsSection"_s);
        QCOMPARE(section != nullptr, withText || withTerms);
        // In the "neither" row the missing section is the expected result and there is nothing
        // inside it to check.
        if (!section)
            return;
        QCOMPARE(textOf(*section, u"termsSectionTitle"_s), u"Rental Terms & Conditions"_s);
        QCOMPARE(textOf(*section, u"termsText"_s), withText ? u"11-month lease."_s : QString());
        // The divider depends on the free text alone: the "text only" row expects it although no
        // terms follow, and the "terms only" row expects none.
        QCOMPARE(child(*section, u"termsDivider"_s) != nullptr, withText);
        QCOMPARE(textOf(*section, u"termTitle"_s), withTerms ? u"No pets"_s : QString());
        QCOMPARE(textOf(*section, u"termDescription"_s),
            withTerms ? u"Pets need the owner's written consent."_s : QString());
    }

    void pageMarginsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        QTest::newRow("600 is wide") << 600 << 24;
        QTest::newRow("599 is narrow") << 599 << 12;
        // At 1180 the column stops at 1080, which leaves 100 to share: 50 on the left, plus the
        // wide margin of 24, puts the header at 74.
        QTest::newRow("the column is centred at most 1080 wide") << 1180 << 50 + 24;
    }
    void pageMarginsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, margin);
        TenantPortalScreen &screen = open(width);
        const QWidget *header = child(screen, u"portalHeader"_s);
        // mapTo adds up the offsets of all widgets between header and screen, so the result is the
        // margin a user sees. It retries because the layout may settle only after the window is
        // shown.
        QTRY_COMPARE(header->mapTo(&screen, QPoint(0, 0)).x(), margin);
    }

    // Mira signs out in the window and Ravi signs in: from then on nothing of Mira's records is
    // on screen at any moment, and Ravi sees his own.
    void nextRenterNeverSeesTheFirstOnesRecords()
    {
        TestSupport::FakeSyncService sync;
        AppContext context(&sync);
        PresetShellSession *session = nullptr;
        // The context takes ownership of the session; the raw pointer kept here lets the test sign
        // users in and out and is valid only while the context lives.
        context.setSessionFactory([&session](AppContext &) {
            auto made = std::make_unique<PresetShellSession>();
            session = made.get();
            return made;
        });
        auto &repos = portal().repos;
        // Uses the fixture's repositories, so that hold() and release() below act on the reads of
        // the window's own view model.
        context.setFactory<TenantPortalViewModel>([&repos](AppContext &c) {
            return std::make_unique<TenantPortalViewModel>(repos.agreements, repos.bills,
                repos.payments, repos.properties, repos.tenants, repos.units, c.session());
        });
        // Asking for the session runs the factory, which sets the pointer. Without this call the
        // next line would go through null.
        context.session();
        session->setUser(mira());

        RealEstateApp root(context);
        root.resize(1100, 800);
        root.show();
        QTRY_VERIFY(shownTexts(root).contains(u"Welcome, Mira Sen"_s));
        QVERIFY(shownTexts(root).contains(u"A-101"_s));

        // Matched as parts of a text, because labels wrap the values: "Receipt #: PAY_A2" is
        // caught by PAY_A2.
        const QStringList miras { u"Mira"_s, u"A-101"_s, u"RCPT-A-1"_s, u"PAY_A2"_s };
        QStringList leaked;
        // Collects instead of asserting: a failed QVERIFY would only leave the lambda, and the
        // test would run on. The list is judged once at the end.
        auto check = [&] {
            for (const QString &text : shownTexts(root)) {
                for (const QString &mark : miras) {
                    if (text.contains(mark))
                        leaked << text;
                }
            }
        };
        TenantPortalViewModel &model = context.model<TenantPortalViewModel>();
        runSync(session->logout());
        QCOMPARE(root.face(), RealEstateApp::Face::login);
        QVERIFY(!model.tenant() && model.bills().isEmpty() && model.payments().isEmpty());

        // Set before the sign-in, so that Ravi's load stops at its first read and the time between
        // his frame appearing and his data arriving can be inspected.
        repos.tenants.hold(u"getTenantByUserId"_s);
        // Checking on both signals catches a text that appears only briefly between two of the
        // direct checks below.
        connect(&model, &TenantPortalViewModel::changed, this, check);
        connect(&root, &RealEstateApp::faceChanged, this, check);
        session->setUser(ravi());
        QCOMPARE(root.face(), RealEstateApp::Face::frame);
        check();
        QTRY_COMPARE(repos.tenants.waiting(), 1);
        check();
        repos.tenants.release();
        QTRY_VERIFY(shownTexts(root).contains(u"Welcome, Ravi Kumar"_s));
        check();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(u" | "_s)));
        // Ravi's own unit and receipt must be there, so the test cannot pass merely because the
        // page stayed empty.
        QVERIFY(shownTexts(root).contains(u"B-202"_s));
        QVERIFY(shownTexts(root).contains(u"Receipt #: RCPT-B-1"_s));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc file has to be included after the class.
TOLVEX_TEST_MAIN(TestTenantPortalScreen)
#include "tst_tenant_portal_screen.moc"
