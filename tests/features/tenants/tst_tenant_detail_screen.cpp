/*
 * Shows one tenant's page over in-memory repositories and reads its labels back by object name. A
 * test first puts rows into the repositories, then calls `openDetail`, which loads them, builds a
 * window and opens the page for one tenant id; rows added later are not seen until the view model
 * loads again. The checks compare label texts, or look for a named widget that must be there or
 * must be absent. `_detail` follows the opened page, so a test can wait for the page to be
 * destroyed after going back.
 */
#include "core/errors/error_handler.h"
#include "features/tenants/add_edit_tenant_dialog.h"
#include "features/tenants/tenant_detail_screen.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/avatar.h"
#include "shared/components/empty_state.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TestSupport::MemoryAppContext;
using TestSupport::RecordingNoticePresenter;

namespace {

// Occupation, ID number and account id stay unset; a test that needs one sets it on the result.
// The phone and e-mail are the same for every tenant, so tests tell tenants apart by id and name.
Tenant tenant(const QString &id, const QString &name)
{
    Tenant t;
    t.id = id;
    t.fullName = name;
    t.phone = u"9811122334"_s;
    t.email = u"ira@example.com"_s;
    t.dateOfBirth = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
    t.createdAt = t.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    return t;
}

Bill bill(const QString &id, const QString &tenantId, double paid, double remaining)
{
    Bill b;
    b.id = id;
    b.tenantId = tenantId;
    b.agreementId = u"AGR_1"_s;
    b.billingType = BillingType::rent;
    b.billingPeriod = u"2026-02"_s;
    b.dueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
    b.baseAmount = b.totalAmount = paid + remaining;
    b.paidAmount = paid;
    b.remainingAmount = remaining;
    b.status = remaining > 0 ? BillStatus::partiallyPaid : BillStatus::paid;
    b.createdAt = b.updatedAt = QDateTime(QDate(2026, 1, 25), QTime(0, 0));
    return b;
}

// Collects the text of each label with this object name, at any depth. No match gives an empty
// list, so comparing with an empty `QStringList` proves that the line is not there.
QStringList texts(const QWidget *root, const QString &objectName)
{
    QStringList found;
    for (const ThemedLabel *label : root->findChildren<ThemedLabel *>(objectName))
        found << label->text();
    return found;
}

} // namespace

// A tenant's page: profile lines, the active agreement, the tenant's bills, a tenant that is
// gone, and the way back.
class TestTenantDetailScreen : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    RecordingNoticePresenter _notices;
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;
    // Turns null by itself when the page is deleted. Tests that wait for the page to close must
    // look at this, as the plain pointer returned by `openDetail` would dangle.
    QPointer<TenantDetailScreen> _detail;

    // Seed the repositories before calling this. A second call in the same test replaces the
    // window and with it the earlier page, so a pointer from the first call must not be used
    // afterwards.
    TenantDetailScreen *openDetail(const QString &tenantId, int width = 1000)
    {
        _app->loadAll();
        _window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(_window.get());
        // Without margins the contents get the full window width, which the 599 and 600 pixel
        // cases count on.
        layout->setContentsMargins(0, 0, 0, 0);
        // An empty widget sits where the list page would be; the detail page needs a widget to
        // open from, and nothing here depends on its contents.
        auto *list = new QWidget;
        layout->addWidget(list);
        _window->resize(width, 760);
        _window->show();
        // `QVERIFY` returns without a value on failure and so cannot be used in a function that
        // returns a pointer; `qFatal` stops the run instead.
        if (!QTest::qWaitForWindowExposed(_window.get()))
            qFatal("the window did not show");
        _detail = TenantDetailScreen::open(list, _app->context, tenantId);
        return _detail;
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        _platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
    }
    void cleanup()
    {
        // The page works with the app's context, so the window that holds it is destroyed before
        // the app.
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    // The columns are optionals because an absent value, not an empty one, is what drops a line.
    // The expected lists also fix the order: phone, e-mail, occupation, ID.
    void profileLines_data()
    {
        QTest::addColumn<std::optional<QString>>("occupation");
        QTest::addColumn<std::optional<QString>>("idNumber");
        QTest::addColumn<QStringList>("lines");
        const QString phone = u"Phone: 9811122334"_s;
        const QString email = u"Email: ira@example.com"_s;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>()
                                 << QStringList { phone, email };
        QTest::newRow("ID without occupation")
            << std::optional<QString>() << std::optional(u"P1234567"_s)
            << QStringList { phone, email, u"ID: Passport (P1234567)"_s };
        QTest::newRow("both") << std::optional(u"Architect"_s) << std::optional(u"P1"_s)
                              << QStringList { phone, email, u"Occupation: Architect"_s,
                                     u"ID: Passport (P1)"_s };
    }
    void profileLines()
    {
        QFETCH(std::optional<QString>, occupation);
        QFETCH(std::optional<QString>, idNumber);
        QFETCH(QStringList, lines);
        // The empty name is deliberate: the avatar has no letter to take from it and must fall
        // back to "T".
        Tenant t = tenant(u"TNT_1"_s, QString());
        t.occupation = occupation;
        // The ID type is set in all three rows, yet the "neither" row expects no ID line. The line
        // depends on the number, and the type only supplies the words in front of it.
        t.idType = IdType::passport;
        t.idNumber = idNumber;
        _app->repos.tenants.tenants << t;
        TenantDetailScreen *detail = openDetail(t.id);
        QCOMPARE(texts(detail, u"tenantProfileLine"_s), lines);
        QCOMPARE(detail->findChild<Avatar *>()->initial(), u"T"_s);
    }

    // The newest active agreement of the tenant, with its figures; its terms only when it has
    // a terms text, even an empty one.
    void agreementBox_data()
    {
        QTest::addColumn<bool>("withAgreement");
        QTest::addColumn<std::optional<QString>>("terms");
        QTest::addColumn<QStringList>("termsLine");
        QTest::newRow("no agreement") << false << std::optional<QString>() << QStringList();
        QTest::newRow("no terms") << true << std::optional<QString>() << QStringList();
        QTest::newRow("empty terms")
            << true << std::optional(QString()) << QStringList { u"Terms: "_s };
        QTest::newRow("terms") << true << std::optional(u"No pets."_s)
                               << QStringList { u"Terms: No pets."_s };
    }
    void agreementBox()
    {
        QFETCH(bool, withAgreement);
        QFETCH(std::optional<QString>, terms);
        QFETCH(QStringList, termsLine);
        _app->repos.tenants.tenants << tenant(u"TNT_1"_s, u"Ira Solenne"_s);
        // This expired agreement is present in each row, so "no agreement" really means "none that
        // is active". The page must pass over it and not show an old lease.
        TenancyAgreement older;
        older.id = u"AGR_OLD"_s;
        older.tenantId = u"TNT_1"_s;
        older.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        older.endDate = older.startDate.addYears(1);
        older.status = AgreementStatus::expired;
        _app->repos.agreements.agreements << older;
        if (withAgreement) {
            TenancyAgreement a = older;
            a.id = u"AGR_20260101_ABCDEF"_s;
            a.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
            a.endDate = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
            // Shown as an ordinal, so day 1 reads "1st of month"; the grace period of 3 reads "3
            // Days".
            a.rentDueDay = 1;
            a.gracePeriodDays = 3;
            a.status = AgreementStatus::active;
            a.termsText = terms;
            _app->repos.agreements.agreements << a;
        }
        TenantDetailScreen *detail = openDetail(u"TNT_1"_s);
        // The note about having no agreement must be there exactly when no active one exists, so
        // both a missing note and a needless one fail.
        QCOMPARE(bool(detail->findChild<QWidget *>(u"tenantNoAgreement"_s)), !withAgreement);
        QCOMPARE(texts(detail, u"tenantAgreementTerms"_s), termsLine);
        if (!withAgreement)
            return;
        QCOMPARE(texts(detail, u"tenantAgreementTitle"_s),
            QStringList { u"Lease Agreement #AGR_20260101_ABCDEF"_s });
        // Gathers the texts of the labels inside the figures box. The checks below ask for three
        // of them by content, so captions and other labels in the box do not matter, and a failure
        // prints the whole set.
        QStringList figures;
        for (const QLabel *label :
            detail->findChild<QWidget *>(u"tenantAgreementFigures"_s)->findChildren<QLabel *>())
            figures << label->text();
        for (const QString &shown :
            { u"1st of month"_s, u"3 Days"_s, u"01 Jan 2026 - 31 Dec 2026"_s })
            QVERIFY2(figures.contains(shown), qPrintable(figures.join(u" | "_s)));
    }

    // The tenant's own bills only, with the paid amount to the paisa and a fixed "₹".
    void billsOfTheTenant()
    {
        _app->repos.tenants.tenants << tenant(u"TNT_1"_s, u"Ira Solenne"_s)
                                    << tenant(u"TNT_2"_s, u"Oren Vask"_s)
                                    << tenant(u"TNT_3"_s, u"Chen Wei"_s);
        // B1 and B3 belong to the tenant and B2 to another, so the heading must count 2. The
        // amounts cover both forms of the paid figure: 12500.4 becomes "12,500.40" with two
        // decimals and a thousands separator, while 0 becomes a plain "0".
        _app->repos.bills.bills << bill(u"B1"_s, u"TNT_1"_s, 12500.4, 99.6)
                                << bill(u"B2"_s, u"TNT_2"_s, 100, 0)
                                << bill(u"B3"_s, u"TNT_1"_s, 0, 1500);
        TenantDetailScreen *detail = openDetail(u"TNT_1"_s);
        QCOMPARE(texts(detail, u"tenantBillsHeading"_s), QStringList { u"Bills & Dues (2)"_s });
        const QStringList subtitles = texts(detail, u"tenantBillSubtitle"_s);
        QCOMPARE(subtitles.size(), 2);
        QVERIFY(subtitles.contains(u"Due: 05 Feb 2026 \u2022 Paid: \u20B912,500.40"_s));
        QVERIFY(subtitles.contains(u"Due: 05 Feb 2026 \u2022 Paid: \u20B90"_s));
        // Both bills have the same type and period, so the first title reads the same whichever of
        // them comes first. The period "2026-02" is shown as "February 2026".
        QCOMPARE(texts(detail, u"tenantBillTitle"_s).first(), u"Rent \u2022 February 2026"_s);

        // Opens a tenant without bills while others still have some: the count must be 0 and the
        // note shown, with the heading kept.
        TenantDetailScreen *none = openDetail(u"TNT_3"_s);
        QCOMPARE(texts(none, u"tenantBillsHeading"_s), QStringList { u"Bills & Dues (0)"_s });
        QVERIFY(none->findChild<QWidget *>(u"tenantNoBills"_s));
    }

    // A tenant that is gone (or an empty list) shows a notice with a way back, never another
    // tenant.
    void aTenantThatIsGoneShowsAWayBack_data()
    {
        QTest::addColumn<bool>("othersExist");
        // With another tenant loaded, a page that fell back to the first row would show that
        // tenant's name; with an empty list, a lookup that assumes at least one row would fail.
        QTest::newRow("others remain") << true;
        QTest::newRow("empty list") << false;
    }
    void aTenantThatIsGoneShowsAWayBack()
    {
        QFETCH(bool, othersExist);
        if (othersExist)
            _app->repos.tenants.tenants << tenant(u"TNT_1"_s, u"Ira Solenne"_s);
        TenantDetailScreen *detail = openDetail(u"TNT_GONE"_s);
        QCOMPARE(detail->tenant(), std::nullopt);
        auto *missing = detail->findChild<EmptyState *>(u"tenantDetailMissing"_s);
        QVERIFY(missing);
        QVERIFY(texts(detail, u"tenantProfileName"_s).isEmpty());
        // There is no tenant to edit, so the edit button must be missing altogether, not merely
        // hidden.
        QVERIFY(!detail->findChild<QWidget *>(u"tenantDetailEdit"_s));
        QVERIFY(detail->isVisible());
        // Clicks the first button inside the notice. The page is then deleted some time later, so
        // the next line waits for `_detail` to become null.
        QTest::mouseClick(missing->findChild<QAbstractButton *>(), Qt::LeftButton);
        QTRY_VERIFY(!_detail);
    }

    // An edit from the page shows at once; a removal under the open page turns it into the
    // notice.
    void followsTheViewModel()
    {
        _app->repos.tenants.tenants << tenant(u"TNT_1"_s, u"Ira Solenne"_s);
        // Kept as a `QPointer` because the same page must live through the edit and the later
        // removal; it is never opened again in this test.
        QPointer<TenantDetailScreen> detail = openDetail(u"TNT_1"_s);
        QTest::mouseClick(
            detail->findChild<QAbstractButton *>(u"tenantDetailEdit"_s), Qt::LeftButton);
        AddEditTenantDialog *dialog = nullptr;
        // The assignment inside the macro runs again on each try, until the dialog has appeared as
        // a child of the window. The extra parentheses mark it as an intended assignment.
        QTRY_VERIFY((dialog = _window->findChild<AddEditTenantDialog *>()));
        dialog->findChild<AppTextField *>(u"tenantFullNameField"_s)->setText(u"Ira Vask"_s);
        dialog->submit();
        QTRY_COMPARE(texts(detail, u"tenantDetailTitle"_s), QStringList { u"Ira Vask"_s });
        QCOMPARE(texts(detail, u"tenantProfileName"_s), QStringList { u"Ira Vask"_s });

        // Emptying the repository changes nothing on the page by itself. The reload on the next
        // line is what updates the view model, and the page reacts to that.
        _app->repos.tenants.tenants.clear();
        runSync(_app->context.model<TenantViewModel>().loadTenants());
        QTRY_VERIFY(detail->findChild<EmptyState *>(u"tenantDetailMissing"_s));
        // With the tenant gone, the title goes back to the general word and must not keep the last
        // name shown.
        QCOMPARE(texts(detail, u"tenantDetailTitle"_s), QStringList { u"Tenant"_s });
    }

    void narrowWindowIsCompact_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // The two widths sit on either side of the limit: 599 is compact and 600 is not, so 600
        // itself belongs to the wide layout.
        QTest::newRow("599") << 599 << true;
        QTest::newRow("600") << 600 << false;
    }
    void narrowWindowIsCompact()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        _app->repos.tenants.tenants << tenant(u"TNT_1"_s, u"Ira Solenne"_s);
        TenantDetailScreen *detail = openDetail(u"TNT_1"_s, width);
        QTRY_COMPARE(detail->isCompact(), compact);
    }
};

TOLVEX_TEST_MAIN(TestTenantDetailScreen)
#include "tst_tenant_detail_screen.moc"
